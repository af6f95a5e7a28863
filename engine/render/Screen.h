#pragma once
// The size of what is drawn on: the renderer's output in pixels. The renderer
// sets it every frame (so a resize, a switch to full screen or a rotated
// device shows at once); before any renderer exists it is 1280x720, and tests
// set it by hand. The canvas derives its height from it (CanvasSpace).
//
// `pixelScale` is output pixels per window point: pointer events arrive in
// window points, which differ from pixels on high-density displays.

#include "engine/math/Vector.h"

namespace engine {

class Screen {
 public:
  static int width() { return screenWidth; }
  static int height() { return screenHeight; }
  static float pixelScale() { return scale; }
  // Sizes below 1 are taken as 1.
  static void SetSize(int width_, int height_);
  static void SetPixelScale(float pixelsPerPoint);

  // Canvas units for this screen (2048 wide, height from the aspect).
  static float canvasHeight();
  // Pixels per canvas unit.
  static float canvasScale();
  // A window point (as pointer events give it) in output pixels.
  static Vector2 WindowToPixels(Vector2 point) { return point * scale; }

 private:
  static int screenWidth, screenHeight;
  static float scale;
};

}  // namespace engine
