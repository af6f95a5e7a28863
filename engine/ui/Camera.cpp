/*
 * Works out which rectangle of the world a screen shows and converts points between world and
 * pixels. CameraView does the arithmetic; Camera feeds it the transform's position, its own
 * orthographicSize and the Screen size. Each Camera joins a shared list when constructed and
 * leaves it when destroyed, and main uses that list to find the active one.
 */
#include "engine/ui/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/render/Screen.h"
#include "engine/scene/CanvasSpace.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

CameraView CameraView::Make(Vector3 position, float orthographicSize, int screenW, int screenH) {
  CameraView v;
  float w = static_cast<float>(screenW > 0 ? screenW : 1), h = static_cast<float>(screenH > 0 ? screenH : 1);
  // A size of 0 or less falls back to half the canvas height. Otherwise size 5 on 1920x1080 gives
  // halfHeight 5 and halfWidth about 8.89.
  v.halfHeight = orthographicSize > 0 ? orthographicSize : CanvasSpace::Height(screenW, screenH) * 0.5f;
  v.halfWidth = v.halfHeight * w / h;
  v.center = {position.x, position.y};
  v.depth = position.z;
  return v;
}

Affine2 CameraView::WorldToPixels(int screenW, int screenH) const {
  float sx = static_cast<float>(screenW) / (2 * halfWidth), sy = static_cast<float>(screenH) / (2 * halfHeight);
  // World y grows upward and pixel y downward, hence -sy. Centered on the origin with half sizes 8
  // and 4.5, a 1600x900 screen has scale 100 and offset (800, 450), so world (1, 1) lands on pixel
  // (900, 350).
  return {sx, 0, 0, -sy, -(center.x - halfWidth) * sx, (center.y + halfHeight) * sy};
}

Vector3 CameraView::ScreenToWorld(Vector3 screen, int screenW, int screenH) const {
  float u = screen.x / static_cast<float>(screenW > 0 ? screenW : 1);
  float v = screen.y / static_cast<float>(screenH > 0 ? screenH : 1);
  return {center.x - halfWidth + u * 2 * halfWidth, center.y + halfHeight - v * 2 * halfHeight, depth + screen.z};
}

Vector3 CameraView::WorldToScreen(Vector3 world, int screenW, int screenH) const {
  Vector2 p = WorldToPixels(screenW, screenH).Apply({world.x, world.y});
  return {p.x, p.y, world.z - depth};
}

namespace {
// Every live camera (one engine exists at a time).
std::vector<Camera*>& LiveCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Camera::Camera() { LiveCameras().push_back(this); }

// A copy must register itself too, or main would not count it.
Camera::Camera(const Camera& other)
    : Component(other),
      orthographicSize(other.orthographicSize),
      backgroundColor(other.backgroundColor),
      clearBackground(other.clearBackground) {
  LiveCameras().push_back(this);
}

Camera::~Camera() {
  auto& cameras = LiveCameras();
  cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Camera* Camera::main() {
  if (!Engine::HasCurrent()) return nullptr;
  // One active camera is the main one whatever its tag; among several the
  // scene's order decides.
  Camera* only = nullptr;
  int active = 0;
  for (Camera* c : LiveCameras())
    if (c->isActiveAndEnabled() && ++active == 1) only = c;
  // With at most one active camera the scene search is skipped; the result is null when there is
  // none.
  if (active <= 1) return only;
  Camera* first = nullptr;
  for (Camera* c : Engine::Current().FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    // The first active camera tagged MainCamera wins at once; first is only the fallback when no
    // active one has the tag.
    if (c->gameObject()->tag == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

CameraView Camera::MainView(int screenW, int screenH) {
  if (Camera* c = main()) return c->View(screenW, screenH);
  // Size 0 makes Make use the canvas height, centered on the origin.
  return CameraView::Make({0, 0, 0}, 0, screenW, screenH);
}

CameraView Camera::View(int screenW, int screenH) const {
  return CameraView::Make(transform()->position(), orthographicSize, screenW, screenH);
}
CameraView Camera::View() const { return View(Screen::width(), Screen::height()); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return View().ScreenToWorld(screen, Screen::width(), Screen::height());
}
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return View().WorldToScreen(world, Screen::width(), Screen::height());
}
Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  // Viewport y runs from the bottom up, so it is flipped: 0.25 on a 900 pixel high screen becomes
  // pixel row 675.
  return ScreenToWorldPoint({viewport.x * static_cast<float>(Screen::width()),
                             (1 - viewport.y) * static_cast<float>(Screen::height()), viewport.z});
}
Ray Camera::ScreenPointToRay(Vector2 screen) const {
  // The z of 0 starts the ray at the camera's own depth, and it points along +z.
  return Ray{ScreenToWorldPoint({screen.x, screen.y, 0}), {0, 0, 1}};
}
float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

LW_REGISTER_COMPONENT(Camera) {
  type.Field("orthographicSize", &Camera::orthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("clearBackground", &Camera::clearBackground);
}

}  // namespace engine
