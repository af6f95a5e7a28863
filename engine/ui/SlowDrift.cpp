/*
 * Multiplies a step above kStillPixels by the screen's pixel scale, taken as at least 1, so a
 * scale of 0.5 leaves it unchanged.
 */
#include "engine/ui/SlowDrift.h"

#include <algorithm>

#include "engine/render/Screen.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

float RedrawPixels(float points) {
  if (points <= DrawCommand::kStillPixels) return points;
  return points * std::max(1.0f, Screen::pixelScale());
}

LW_REGISTER_COMPONENT(SlowDrift) { type.Field("step", &SlowDrift::step); }

}  // namespace engine
