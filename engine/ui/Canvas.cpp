/*
 * Keeps a root canvas placed and sized, runs the layout groups beneath it, and converts between
 * canvas, world and screen coordinates. OnEnable lays out once and then registers UpdateLayout for
 * the Layout phase; OnDisable takes that handler away. Only the outermost enabled canvas does this
 * work, and its walk also reaches groups under nested canvases.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/render/Screen.h"
#include "engine/scene/CanvasSpace.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Camera.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

// layoutHandler is left out because it names the original's handler; a copy holding it would
// remove that handler when disabled.
Canvas::Canvas(const Canvas& other)
    : Component(other), sortingOrder(other.sortingOrder), worldCamera(other.worldCamera) {}

// The walk goes on to the top and overwrites found, so the outermost enabled canvas wins over
// nearer ones. The object itself counts, and null gives null.
Canvas* Canvas::RootCanvasOf(const GameObject* object) {
  Canvas* found = nullptr;
  for (const GameObject* o = object; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) found = c;
  return found;
}

bool Canvas::isRootCanvas() const { return enabled() && RootCanvasOf(gameObject()) == this; }

Vector2 Canvas::size() const { return {CanvasSpace::kWidth, Screen::canvasHeight()}; }

Vector3 Canvas::CanvasToWorld(Vector2 canvasPoint) const {
  // Canvas points start at the lower-left corner while local space is centred, so the canvas point
  // equal to half becomes local (0, 0).
  Vector2 half = size() * 0.5f;
  return transform()->TransformPoint({canvasPoint.x - half.x, canvasPoint.y - half.y, 0});
}

Vector2 Canvas::WorldToCanvas(Vector3 world) const {
  const Vector2 half = size() * 0.5f;
  // A canvas scaled to nothing shows everything at its middle.
  const std::optional<Vector3> local = transform()->InverseTransformPoint(world);
  if (!local) return half;
  return {local->x + half.x, local->y + half.y};
}

std::optional<Rect> Canvas::CanvasRectOf(const GameObject* object) {
  Canvas* c = object ? RootCanvasOf(object) : nullptr;
  const RectTransform* rt = object ? object->rectTransform() : nullptr;
  if (!c || !rt) return std::nullopt;
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  // Starts the box at the first corner and widens it by the others, so a rotated rect yields the
  // upright box around it.
  Vector2 lo = c->WorldToCanvas(corners[0]), hi = lo;
  for (int i = 1; i < 4; ++i) {
    Vector2 p = c->WorldToCanvas(corners[i]);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::optional<Rect> Canvas::ScreenRectOf(const GameObject* object) {
  std::optional<Rect> r = CanvasRectOf(object);
  if (!r) return std::nullopt;
  // Screen y runs down, so the rect's origin is its top edge on the canvas, y + height.
  Vector2 upperLeft = CanvasSpace::ToScreen({r->x, r->y + r->height}, Screen::width(), Screen::height());
  float s = Screen::canvasScale();
  return Rect{upperLeft.x, upperLeft.y, r->width * s, r->height * s};
}

namespace {
// A parent's groups run before its children are visited, so inner groups work within what the
// outer ones have set. An inactive object ends the walk for its whole subtree.
void RunLayouts(GameObject* object) {
  if (!object->activeInHierarchy()) return;
  for (auto& c : object->Components())
    if (auto* group = dynamic_cast<LayoutGroup*>(c.get()); group && group->isActiveAndEnabled())
      Engine::Guard(group, "ApplyLayout", [group] { group->ApplyLayout(); });
  for (auto& child : object->Children()) RunLayouts(child.get());
}
}  // namespace

void Canvas::UpdateLayout() {
  if (!isRootCanvas()) return;
  RectTransform* rt = rectTransform();
  if (rt) {
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size());
    rt->SetAnchoredPosition({0, 0});
  }
  Transform* t = transform();
  t->SetLocalRotation(Quaternion::identity());
  if (Camera* cam = worldCamera.Get(); cam && cam->isActiveAndEnabled()) {
    CameraView view = cam->View();
    // Scales the canvas to the height of the camera's view: halfHeight 288 with a canvas 1152 high
    // gives 0.5. Position takes the view's centre but keeps z, so the canvas stays at its depth.
    float s = 2 * view.halfHeight / size().y;
    t->SetLocalScale({s, s, 1});
    Vector3 p = t->position();
    t->SetPosition({view.center.x, view.center.y, p.z});
  } else {
    Vector3 p = t->localPosition();
    t->SetLocalPosition({0, 0, p.z});
    t->SetLocalScale({1, 1, 1});
  }
  RunLayouts(gameObject());
}

void Canvas::OnEnable() {
  UpdateLayout();
  // The handler captures this, so it must be removed before the canvas goes away.
  layoutHandler = Engine::Current().AddPhaseHandler(Phase::Layout, [this] { UpdateLayout(); });
}

void Canvas::OnDisable() {
  if (layoutHandler) Engine::Current().RemovePhaseHandler(layoutHandler);
  // 0 stands for no handler, so a second call removes nothing.
  layoutHandler = 0;
}

LW_REGISTER_COMPONENT(Canvas) {
  type.Field("sortingOrder", &Canvas::sortingOrder).Field("worldCamera", &Canvas::worldCamera);
}

}  // namespace engine
