/*
 * Draws from one process-wide Mersenne Twister, so an extra draw anywhere shifts the numbers later
 * calls get from the same seed.
 */
#include "engine/math/Random.h"

#include <random>

namespace engine::Random {
namespace {
std::mt19937& Engine() {
  static std::mt19937 engine(12345u);
  return engine;
}
// 24 random bits as a float in [0, 1).
float Unit() { return static_cast<float>(Engine()() >> 8) * (1.0f / 16777216.0f); }
}  // namespace

void InitState(uint32_t seed) { Engine().seed(seed); }

int Range(int minInclusive, int maxExclusive) {
  // An empty range returns without drawing, leaving the sequence where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened to 64 bits because the span can exceed an int, as from -2000000000 to 2000000000.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  uint64_t draw = (static_cast<uint64_t>(Engine()()) << 32 | Engine()()) % span;
  return static_cast<int>(minInclusive + static_cast<int64_t>(draw));
}

float Range(float minInclusive, float maxInclusive) {
  // 24 bits over [0, 1] inclusive of both ends.
  float t = static_cast<float>(Engine()() >> 8) * (1.0f / 16777215.0f);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

float value() { return Range(0.0f, 1.0f); }

// Redraws points of the enclosing cube until one falls in the ball. About 52% do, so the number of
// draws varies.
Vector3 insideUnitSphere() {
  for (;;) {
    Vector3 p{Unit() * 2 - 1, Unit() * 2 - 1, Unit() * 2 - 1};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

}  // namespace engine::Random
