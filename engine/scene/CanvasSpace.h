#pragma once
// Canvas units: the UI canvas is always 2048 units wide, its height follows
// the window's aspect (1536 at 4:3, 1152 at 16:9). Origin at the lower-left
// corner, y up. Window pixels have their origin at the upper-left, y down.

#include "engine/math/Vector.h"

namespace engine {

struct CanvasSpace {
  static constexpr float kWidth = 2048.0f;

  static float Height(int windowWidth, int windowHeight) {
    return windowWidth > 0 ? kWidth * static_cast<float>(windowHeight) / static_cast<float>(windowWidth) : kWidth;
  }
  static float Scale(int windowWidth) { return windowWidth > 0 ? static_cast<float>(windowWidth) / kWidth : 1.0f; }
  static Vector2 FromScreen(Vector2 pixel, int windowWidth, int windowHeight) {
    float s = Scale(windowWidth);
    return {pixel.x / s, (static_cast<float>(windowHeight) - pixel.y) / s};
  }
  static Vector2 ToScreen(Vector2 canvas, int windowWidth, int windowHeight) {
    float s = Scale(windowWidth);
    return {canvas.x * s, static_cast<float>(windowHeight) - canvas.y * s};
  }
};

}  // namespace engine
