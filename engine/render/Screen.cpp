/*
 * Keeps the output size and pixel scale in statics, corrected as they are set, and works out the
 * canvas measures from them on each call.
 */
#include "engine/render/Screen.h"

#include "engine/platform/StaticState.h"
#include "engine/scene/CanvasSpace.h"

namespace engine {

int Screen::screenWidth = 1280;
int Screen::screenHeight = 720;
float Screen::scale = 1.0f;

void Screen::SetSize(int width_, int height_) {
  screenWidth = width_ < 1 ? 1 : width_;
  screenHeight = height_ < 1 ? 1 : height_;
}

// Zero, negative and NaN all fail the test and become 1.
void Screen::SetPixelScale(float pixelsPerPoint) { scale = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f; }

float Screen::canvasHeight() { return CanvasSpace::Height(screenWidth, screenHeight); }
float Screen::canvasScale() { return CanvasSpace::Scale(screenWidth); }

}  // namespace engine

// These repeat the initial values above; change both together.
LW_STATIC_RESET("Screen", Engine, [] {
  engine::Screen::SetSize(1280, 720);
  engine::Screen::SetPixelScale(1);
})
