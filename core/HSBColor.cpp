/*
 * Converts colours both ways through the six 60-degree sectors of the hue circle, working in
 * degrees and storing the hue as a fraction.
 */
#include "core/HSBColor.h"

#include <algorithm>

#include "engine/math/Mathf.h"

namespace lw {

HSBColor HSBColor::FromColor(const engine::Color& color) {
  const float r = color.r, g = color.g, bl = color.b;
  const float max = std::max({r, g, bl});
  // Returning here keeps d / max from dividing by zero.
  if (max <= 0) return {0, 0, 0, color.a};
  const float min = std::min({r, g, bl});
  const float d = max - min;
  HSBColor out{0, d / max, max, color.a};
  float hue = 0;
  if (d != 0) {
    // Green and blue are tested before red, so a colour with two equal
    // largest channels takes the hue of the later one's sector.
    if (g == max)
      hue = 60 * (bl - r) / d + 120;
    else if (bl == max)
      hue = 60 * (r - g) / d + 240;
    else
      hue = 60 * (g - bl) / d;
    // Reds that lean to blue come out negative: (1, 0, 0.5) gives 60 * (0 - 0.5) / 1 = -30, stored
    // as 330 / 360.
    if (hue < 0) hue += 360;
  }
  out.h = hue / 360;
  return out;
}

engine::Color HSBColor::ToColor(const HSBColor& c) {
  float r = 0, g = 0, bl = 0;
  if (c.s == 0) {
    r = g = bl = c.b;
  } else {
    const float max = c.b, d = c.b * c.s, min = max - d;
    const float hue = c.h * 360;
    // Rises from min to max over 60 degrees: with d = 1 and min = 0, hue 30 gives 0.5. Falling
    // channels pass the distance to their sector's end instead.
    auto ramp = [d, min](float x) { return x * d / 60 + min; };
    if (hue < 60) {
      r = max, g = ramp(hue), bl = min;
    } else if (hue < 120) {
      r = ramp(120 - hue), g = max, bl = min;
    } else if (hue < 180) {
      r = min, g = max, bl = ramp(hue - 120);
    } else if (hue < 240) {
      r = min, g = ramp(240 - hue), bl = max;
    } else if (hue < 300) {
      r = ramp(hue - 240), g = min, bl = max;
    } else if (hue <= 360) {
      r = max, g = min, bl = ramp(360 - hue);
    }
  }
  return {engine::Mathf::Clamp01(r), engine::Mathf::Clamp01(g), engine::Mathf::Clamp01(bl), c.a};
}

}  // namespace lw
