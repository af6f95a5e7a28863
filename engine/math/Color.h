#pragma once
// Colours: `Color` holds four floats 0..1, `Color32` four bytes.

#include <cstdint>

#include "engine/math/Mathf.h"

namespace engine {

struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

  // Per channel a + (b - a) * t with t clamped to 0..1.
  static Color Lerp(const Color& x, const Color& y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
};

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr bool operator==(const Color32&) const = default;

  // Rounds each channel of a 0..1 colour to the nearest byte, clamped.
  static Color32 From(const Color& c) {
    // Never negative: half up and truncation round to nearest without a call per channel.
    auto byte = [](float v) {
      return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  }
  constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace engine
