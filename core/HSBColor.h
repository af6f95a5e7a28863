#pragma once
// HSBColor: a colour as hue, saturation and brightness, the form the memory
// cards' face tint is worked out in.
//
// What a caller may rely on:
// - Every field is a fraction 0..1; `h` is the hue as a fraction of a full
//   turn (red 0, green 1/3, blue 2/3).
// - FromColor of a colour without brightness (its largest channel 0 or less)
//   is (0, 0, 0, alpha); of a grey its hue and saturation are 0.
// - ToColor gives channels clamped to 0..1 and keeps the alpha; a hue past a
//   full turn gives black.
// - ToColor(FromColor(c)) gives c back, to float rounding, for any colour
//   with channels 0..1.

#include "engine/math/Color.h"

namespace lw {

struct HSBColor {
  float h = 0;  // hue, fraction of a full turn
  float s = 0;  // saturation
  float b = 0;  // brightness
  float a = 1;  // alpha

  constexpr HSBColor() = default;
  constexpr HSBColor(float h_, float s_, float b_, float a_ = 1.0f) : h(h_), s(s_), b(b_), a(a_) {}

  static HSBColor FromColor(const engine::Color& color);
  static engine::Color ToColor(const HSBColor& hsbColor);
  engine::Color ToColor() const { return ToColor(*this); }
};

}  // namespace lw
