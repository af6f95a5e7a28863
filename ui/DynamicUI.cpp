// The pressable element.
// [SECTION] anchor
// [SECTION] pointer events
// [SECTION] each frame
// [SECTION] registration
#include "ui/DynamicUI.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Camera.h"

namespace lw {

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kMinChange = 1e-10f;  // squared: smaller changes are not written
// Compared with the change in acceleration between two frames; a change of this size or less
// counts as no shake.
constexpr float kShakeThreshold = 0.2f;
constexpr float kSpringReach = 150.0f;

// The z rotation in degrees, -180..180, so that turning back to 0 takes the
// short way.
float ZAngle(const engine::Transform& t) {
  float z = t.localEulerAngles().z;
  // 350 becomes -10, while exactly 180 stays as it is.
  if (z > 180.0f) z -= 360.0f;
  return z;
}

// The pointer's screen position as a world point at depth 0, through the
// main camera.
Vector3 PointerWorld(const engine::PointerEvent& event) {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  const Vector2 pixel = engine::Screen::WindowToPixels(event.screenPosition);
  Vector3 p = engine::Camera::MainView(w, h).ScreenToWorld({pixel.x, pixel.y, 0}, w, h);
  p.z = 0;
  return p;
}

}  // namespace

// [SECTION] anchor ---------------------------------------------------------------------

void DynamicUI::Awake() {
  // A fresh element (a copy included) is neither pressed nor hovered.
  over = holding = 0;
  dragAmount = 0;
  CreateAnchor();
}

// True when another element already holds `anchor` (a copy made by
// Instantiate still points at its original's anchor until it makes its own).
bool DynamicUI::AnchorHeldByAnother(const engine::GameObject& anchor) const {
  auto holds = [&](const engine::GameObject& sibling) {
    for (DynamicUI* d : sibling.GetComponents<DynamicUI>())
      if (d != this && d->springObject.Get() == &anchor) return true;
    return false;
  };
  // Anchors are created under their element's own parent, so the holder is looked for among the
  // anchor's siblings, or among the scene roots when the anchor has no parent.
  if (const engine::GameObject* parent = anchor.parent()) {
    for (const auto& child : parent->Children())
      if (holds(*child)) return true;
    return false;
  }
  for (const auto& root : engine::Engine::Current().Roots())
    if (holds(*root)) return true;
  return false;
}

// False without an anchor, when the element is its own anchor, and while the anchor is being
// destroyed. The methods that write to or destroy the anchor check this first.
bool DynamicUI::HasSeparateAnchor() const {
  return springObject && springObject.Get() != gameObject() && !springObject->IsDestroying();
}

void DynamicUI::CreateAnchor() {
  myRect = rectTransform();
  if (!(springStrength > 0) || !myRect) {
    // The element's own rectangle stands in for the anchor, or null when it has none.
    springRect = myRect;
    return;
  }
  // An anchor that is already there is kept if no other element holds it. Otherwise this element
  // is a copy, and it only drops the reference, because the anchor still belongs to the original.
  if (HasSeparateAnchor()) {
    if (!AnchorHeldByAnother(*springObject) && springObject->rectTransform()) {
      springRect = springObject->rectTransform();
      return;
    }
    springObject = nullptr;
  }
  engine::GameObject* anchor = engine::GameObject::CreateUI(gameObject()->name + " (anchor)", gameObject()->parent());
  springObject = anchor;
  springRect = anchor->rectTransform();
  ResetAnchor();
}

void DynamicUI::ResetAnchor() {
  if (!HasSeparateAnchor() || !myRect) return;
  engine::GameObject* anchor = springObject.Get();
  // Parent and anchor corners are copied before the anchored position, since that position means
  // the same place only when both rectangles measure it from the same reference.
  if (anchor->parent() != gameObject()->parent()) anchor->SetParent(gameObject()->parent());
  springRect = anchor->rectTransform();
  springRect->SetAnchorMin(myRect->anchorMin());
  springRect->SetAnchorMax(myRect->anchorMax());
  springRect->SetAnchoredPosition(myRect->anchoredPosition());
  springRect->SetRotation(myRect->rotation());
}

void DynamicUI::SetAnchorPosition(Vector3 pos) {
  if (!HasSeparateAnchor()) return;
  springObject->transform()->SetPosition(pos);
}

void DynamicUI::OnDestroy() {
  if (HasSeparateAnchor()) engine::Destroy(springObject.Get());
}

// [SECTION] pointer events -------------------------------------------------------------

void DynamicUI::OnPointerEnter(engine::PointerEvent&) {
  ++over;
  onPointerOver.Invoke();
}

void DynamicUI::OnPointerExit(engine::PointerEvent&) {
  --over;
  onPointerExit.Invoke();
}

void DynamicUI::OnPointerDown(engine::PointerEvent& event) {
  const Vector3 p = PointerWorld(event);
  const Vector3 at = transform()->position();
  // Keeps the grabbed point under the pointer. An element at x 100 pressed at 130 stores 30; when
  // the pointer reaches 180 the element goes to 150 instead of jumping its centre to the pointer.
  initialClickOffset = Vector2(p.x - at.x, p.y - at.y);
  ++holding;
  dragAmount = 0;
  if (bringToFront) transform()->SetAsLastSibling();
  onPointerDown.Invoke();
}

void DynamicUI::OnDrag(engine::PointerEvent& event) {
  // Adds up the length of the path, not the distance from the press: 20 pixels out and 20 back
  // make 40, which is no longer a tap. It is counted before the allowDrag check so that a drag
  // passed on to a parent also rules out the tap.
  dragAmount += engine::Screen::WindowToPixels(event.screenDelta).Magnitude();
  if (!allowDrag) {
    PassDragOn(event);
    return;
  }
  // Must come before the new position is set, because Apply writes the mirrored position and would
  // otherwise undo the drag.
  Apply();
  const Vector3 p = PointerWorld(event);
  transform()->SetPosition(Vector3(p.x - initialClickOffset.x, p.y - initialClickOffset.y, 0));
  if (dragAnchor && HasSeparateAnchor()) springObject->transform()->SetPosition(transform()->position());
  onDrag.Invoke();
}

void DynamicUI::OnPointerUp(engine::PointerEvent&) {
  onPointerUp.Invoke();
  // Lowered after onPointerUp, so those actions still see the element as held, and before
  // onExecute, which sees it released.
  --holding;
  if (over > 0 && dragAmount < kTapTravel) onExecute.Invoke();
}

// Climbs to the nearest ancestor with an enabled drag handler and gives the event to that one
// only. An inactive or dying ancestor ends the search. A parent DynamicUI counts as a handler too,
// and without allowDrag it passes the drag further up itself.
void DynamicUI::PassDragOn(engine::PointerEvent& event) {
  for (engine::GameObject* o = gameObject()->parent(); o; o = o->parent()) {
    if (!o->activeInHierarchy() || o->IsDestroying()) return;
    // Collected before any call, so a handler that adds or removes components does not disturb the
    // loop over them.
    std::vector<engine::IDragHandler*> handlers;
    for (const auto& c : o->Components())
      if (auto* h = dynamic_cast<engine::IDragHandler*>(c.get()); h && c->isActiveAndEnabled()) handlers.push_back(h);
    if (handlers.empty()) continue;
    for (engine::IDragHandler* h : handlers) h->OnDrag(event);
    return;
  }
}

// [SECTION] each frame -----------------------------------------------------------------

void DynamicUI::Update() {
  if (!myRect) return;
  // The mirrors are read first, so a move made by other code since the last frame is taken over
  // rather than overwritten. Spring and PressScale then change only the mirrors, and Apply writes
  // the result.
  Refresh();
  if (holding == 0 && springStrength > 0) Spring();
  if (respondClick) PressScale();
  Apply();
}

void DynamicUI::Refresh() {
  localPosition = myRect->anchoredPosition();
  rotation = ZAngle(*myRect);
  const Vector3 s = myRect->localScale();
  scale = Vector2(s.x, s.y);
  if (springRect) {
    springLocalPosition = springRect->anchoredPosition();
    springRotation = ZAngle(*springRect);
    springScale = springRect->localScale().x;
  }
}

void DynamicUI::Spring() {
  Vector2 v;
  if (useAccelerometer) {
    const Vector3 a = engine::Input::acceleration();
    const Vector2 now(a.x, a.y);
    // Only the change since the last frame counts, so the steady pull of gravity cancels out.
    v = now - lastAccelerometerValue;
    if (v.Magnitude() <= kShakeThreshold) v = Vector2();
    lastAccelerometerValue = now;
  }
  const float r = engine::Random::value();
  const float kick = 2.0f * r;
  // The random factor (2r)^4 runs from 0 to 16 but is mostly small: r 0.25 gives 0.0625 and r 0.5
  // gives 1. A change of 0.3 thus moves the element by 3 at r 0.5 and by nearly 48 at most.
  const Vector2 shaken = localPosition + v * 10.0f * (kick * kick * kick * kick);
  if ((shaken - localPosition).SqrMagnitude() >= kMinChange) localPosition = shaken;

  const float s = engine::Random::Range(-1.0f, 1.0f);
  rotation = s * rotation * v.Magnitude() * 12.0f;

  const float d = Vector2::Distance(springLocalPosition, localPosition);
  if (d > 0.01f) {
    // With strength 1 and a physics step of 0.02, a distance of 100 gives a step of 30, and from
    // 150 on it stays at 45. MoveTowards stops at the anchor, so a large strength cannot overshoot
    // it.
    const float step = springStrength * engine::Time::fixedDeltaTime * std::min(d, kSpringReach) * 15.0f;
    localPosition = Vector2::MoveTowards(localPosition, springLocalPosition, step);
  }
  rotation = engine::Mathf::Lerp(rotation, springRotation, engine::Time::deltaTime * 4.0f * springStrength);
}

void DynamicUI::PressScale() {
  const Vector2 target = over >= 1 && holding >= 1 ? clickScaleMod : Vector2(1, 1);
  // With the default clickScaleMod a press takes the scale from 1 to 1.125, then 1.1875, closing
  // in on 1.25 until the change is too small to write. Sliding off the element while holding sends
  // it back towards 1.
  const Vector2 next = scale + (target - scale) * 0.5f;
  if ((next - scale).SqrMagnitude() >= kMinChange) scale = next;
}

void DynamicUI::Apply() {
  if (!myRect) return;
  if ((myRect->anchoredPosition() - localPosition).SqrMagnitude() >= kMinChange)
    myRect->SetAnchoredPosition(localPosition);
  if (ZAngle(*myRect) != rotation) myRect->SetLocalEulerAngles(Vector3(0, 0, rotation));
  const Vector3 s(scale.x, scale.y, 1);
  if (myRect->localScale() != s) myRect->SetLocalScale(s);
  // Without a separate anchor springRect may be the element's own rectangle, and writing the
  // spring mirrors to it would undo the position, rotation and scale just set.
  if (!HasSeparateAnchor() || !springRect) return;
  if ((springRect->anchoredPosition() - springLocalPosition).SqrMagnitude() >= kMinChange)
    springRect->SetAnchoredPosition(springLocalPosition);
  if (ZAngle(*springRect) != springRotation) springRect->SetLocalEulerAngles(Vector3(0, 0, springRotation));
  const Vector3 ss(springScale, springScale, springScale);
  if (springRect->localScale() != ss) springRect->SetLocalScale(ss);
}

// [SECTION] registration ---------------------------------------------------------------

LW_REGISTER_COMPONENT(DynamicUI) {
  // The two rectangle pointers are not registered; CreateAnchor finds them again from the element
  // and from springObject.
  type.Field("allowDrag", &DynamicUI::allowDrag)
      .Field("dragAnchor", &DynamicUI::dragAnchor)
      .Field("springStrength", &DynamicUI::springStrength)
      .Field("useAccelerometer", &DynamicUI::useAccelerometer)
      .Field("respondClick", &DynamicUI::respondClick)
      .Field("bringToFront", &DynamicUI::bringToFront)
      .Field("clickScaleMod", &DynamicUI::clickScaleMod)
      .Field("onExecute", &DynamicUI::onExecute)
      .Field("onPointerDown", &DynamicUI::onPointerDown)
      .Field("onPointerUp", &DynamicUI::onPointerUp)
      .Field("onDrag", &DynamicUI::onDrag)
      .Field("onPointerOver", &DynamicUI::onPointerOver)
      .Field("onPointerExit", &DynamicUI::onPointerExit)
      .Field("over", &DynamicUI::over)
      .Field("holding", &DynamicUI::holding)
      .Field("initialClickOffset", &DynamicUI::initialClickOffset)
      .Field("lastAccelerometerValue", &DynamicUI::lastAccelerometerValue)
      .Field("dragAmount", &DynamicUI::dragAmount)
      .Field("springObject", &DynamicUI::springObject)
      .Field("localPosition", &DynamicUI::localPosition)
      .Field("rotation", &DynamicUI::rotation)
      .Field("scale", &DynamicUI::scale)
      .Field("springLocalPosition", &DynamicUI::springLocalPosition)
      .Field("springRotation", &DynamicUI::springRotation)
      .Field("springScale", &DynamicUI::springScale)
      .Action("ResetAnchor", &DynamicUI::ResetAnchor)
      .Action("SetAnchorPosition", &DynamicUI::SetAnchorPosition);
}

}  // namespace lw
