#pragma once
// Edges: four distances inward from the sides of a rectangle (a sprite's
// 9-slice border, a layout's padding). In templates: [left, right, top, bottom].

#include <nlohmann/json.hpp>

#include "engine/scene/TypeRegistry.h"

namespace engine {

struct Edges {
  float left = 0, right = 0, top = 0, bottom = 0;

  constexpr Edges() = default;
  constexpr Edges(float left_, float right_, float top_, float bottom_)
      : left(left_), right(right_), top(top_), bottom(bottom_) {}
  constexpr bool operator==(const Edges&) const = default;
  constexpr bool IsZero() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  constexpr float horizontal() const { return left + right; }
  constexpr float vertical() const { return top + bottom; }
};

template <>
struct FieldCodec<Edges> {
  // [left, right, top, bottom], or one number for all four.
  static bool Read(const nlohmann::json& j, Edges& v, const FieldContext&) {
    if (j.is_number()) {
      float e = 0;
      if (!ReadNumber(j, e)) return false;
      v = Edges{e, e, e, e};
      return true;
    }
    float f[4] = {0, 0, 0, 0};
    if (!ReadFloats(j, f, 4, 4)) return false;
    v = Edges{f[0], f[1], f[2], f[3]};
    return true;
  }
  static nlohmann::json Write(const Edges& v, const FieldContext&) { return {v.left, v.right, v.top, v.bottom}; }
};

}  // namespace engine
