#pragma once
// Canvas: the root of a UI tree. Each frame, in the Layout phase, a root
// canvas sizes its RectTransform to the canvas (2048 units wide, height from
// the screen's aspect, pivot in the middle) and runs the layout groups of
// its tree, parents before children. Its tree is drawn on top of the world
// in hierarchy order (later siblings over earlier ones); several root
// canvases are drawn by sortingOrder, then in scene order.
//
// Canvas units: origin at the lower-left corner, y up (CanvasSpace). The
// root's own space has its origin in the middle of the canvas. A canvas with
// a worldCamera is placed in the world to fill that camera's view; without
// one it stays at its parent's origin, unscaled, which the default camera
// (and any camera at the origin with orthographicSize 0) sees exactly.
// A Canvas under another canvas does nothing of its own.

#include <optional>

#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Camera;
class GameObject;

class Canvas : public Component {
 public:
  Canvas() = default;
  Canvas(const Canvas& other);

  int sortingOrder = 0;
  Ref<Camera> worldCamera;

  // The outermost canvas above (or on) `object`, or null.
  static Canvas* RootCanvasOf(const GameObject* object);
  bool isRootCanvas() const;

  // The canvas size in canvas units for the current screen.
  Vector2 size() const;
  Vector3 CanvasToWorld(Vector2 canvasPoint) const;
  Vector2 WorldToCanvas(Vector3 world) const;

  // The box around a UI element's rect in canvas units (origin lower-left),
  // and in output pixels (origin upper-left); nothing outside a canvas or
  // without a rect. The automation runner taps and reports elements by these.
  static std::optional<Rect> CanvasRectOf(const GameObject* object);
  static std::optional<Rect> ScreenRectOf(const GameObject* object);

  // Sizes the root and runs the layout groups now (the Layout phase does
  // this every frame).
  void UpdateLayout();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int layoutHandler = 0;
};

}  // namespace engine
