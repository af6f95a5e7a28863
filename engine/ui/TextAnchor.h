#pragma once
// Where a text, or a group's content, sits inside its rectangle. In
// templates: the name ("MiddleCenter") or its number (0..8).

#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/TypeRegistry.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// 0 left, 0.5 centre, 1 right.
inline float HorizontalFraction(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// 0 bottom, 0.5 middle, 1 top.
inline float VerticalFraction(TextAnchor a) {
  const int row = static_cast<int>(a) / 3;  // upper, middle, lower
  return 1.0f - static_cast<float>(row) * 0.5f;
}

const char* TextAnchorName(TextAnchor a);

template <>
struct FieldCodec<TextAnchor> {
  static bool Read(const nlohmann::json& j, TextAnchor& v, const FieldContext&);
  static nlohmann::json Write(const TextAnchor& v, const FieldContext&) { return TextAnchorName(v); }
};

}  // namespace engine
