#pragma once
// One seedable random source for the whole process (`--seed N`), so a run can
// be replayed exactly. Tests seed it themselves.

#include <cstdint>

#include "engine/math/Vector.h"

namespace engine::Random {

void InitState(uint32_t seed);
// An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// A float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// A float in [0, 1].
float value();
// A point inside the ball of radius 1.
Vector3 insideUnitSphere();

}  // namespace engine::Random
