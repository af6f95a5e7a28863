#pragma once
// Camera: the orthographic view of the world that world-space sprites and
// texts are drawn through. The view is centred on the camera's position and
// axis-aligned; it is `2 x orthographicSize` world units high and as wide as
// the screen's aspect makes it. With orthographicSize 0 (the default) the view
// is exactly the canvas: 2048 world units wide, one world unit per canvas
// unit, so a canvas left at the world origin and a camera there agree.
//
// Screen points are output pixels with the origin at the upper-left, y down
// (as PointerEvent::screenPosition); their z is the distance in front of the
// camera. The main camera is the first active one tagged "MainCamera", else
// the first active one; a scene without a camera is drawn as if through a
// default camera at the origin. Finding it costs a look at each live camera
// (the scene is walked only when more than one is active), so code may ask
// for it every frame.

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct CameraView {
  Vector2 center;
  float halfWidth = 1024, halfHeight = 576;
  float depth = 0;  // the camera's z

  // The view of a camera at `position` with `orthographicSize` on a w x h screen.
  static CameraView Make(Vector3 position, float orthographicSize, int screenW, int screenH);
  Affine2 WorldToPixels(int screenW, int screenH) const;
  Vector3 ScreenToWorld(Vector3 screen, int screenW, int screenH) const;
  Vector3 WorldToScreen(Vector3 world, int screenW, int screenH) const;
};

class Camera : public Component {
 public:
  Camera();
  Camera(const Camera& other);  // a copy (Instantiate): the same fields
  ~Camera() override;
  Camera& operator=(const Camera&) = delete;

  float orthographicSize = 0;  // half the view height in world units; 0: as the canvas
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  bool clearBackground = true;

  static Camera* main();
  // The main camera's view, or the default one.
  static CameraView MainView(int screenW, int screenH);

  CameraView View(int screenW, int screenH) const;
  CameraView View() const;  // for the current Screen size

  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;  // (0, 0) lower-left, (1, 1) upper-right
  // The ray from the camera's plane through a screen point, into the scene.
  Ray ScreenPointToRay(Vector2 screen) const;
  float aspect() const;
};

}  // namespace engine
