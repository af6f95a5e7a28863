/*
 * Each frame, pins an object's world y to a fraction of the camera view's height and switches its
 * children by whether the view is tall enough.
 */
#include "menus/MenuViewAnchor.h"

#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Camera.h"

namespace lw {

namespace {
engine::CameraView View() { return engine::Camera::MainView(engine::Screen::width(), engine::Screen::height()); }
}  // namespace

float MenuViewAnchor::TargetY() const {
  const engine::CameraView view = View();
  // With the view centred on 0, a half height of 5, anchorY 0.75 and offsetY -1, this gives 0 - 5
  // + 7.5 - 1 = 1.5.
  return view.center.y - view.halfHeight + anchorY * 2 * view.halfHeight + offsetY;
}

bool MenuViewAnchor::Fits() const { return minViewHeight <= 0 || 2 * View().halfHeight >= minViewHeight; }

void MenuViewAnchor::Place() {
  engine::Vector3 p = transform()->position();
  const float y = TargetY();
  if (p.y != y) {
    p.y = y;
    transform()->SetPosition(p);
  }
  // Without a minimum the children's active state is left to others.
  if (minViewHeight <= 0) return;
  const bool fits = Fits();
  for (const auto& child : gameObject()->Children())
    if (child->activeSelf() != fits) child->SetActive(fits);
}

LW_REGISTER_COMPONENT(MenuViewAnchor) {
  type.Field("anchorY", &MenuViewAnchor::anchorY)
      .Field("offsetY", &MenuViewAnchor::offsetY)
      .Field("minViewHeight", &MenuViewAnchor::minViewHeight);
}

}  // namespace lw
