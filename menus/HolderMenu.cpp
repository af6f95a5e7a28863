/*
 * Scrolls a strip sideways under a finger and lets it glide to rest inside its bounds. OnDrag
 * moves the strip and remembers the last step; Update notices that the finger has lifted, asks
 * SettleTarget where to stop and starts a tween there. A new drag first removes that tween, so the
 * two never move the strip together. OnDrop handles the press that was too short to be a scroll
 * and may run the selected button.
 */
#include "menus/HolderMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "tween/DovurIvere.h"
#include "tween/DovurIvereParams.h"
#include "ui/DynamicUI.h"

namespace lw {

namespace {

// The strip moves 767 / screen width x 3 canvas units per pixel of travel.
constexpr float kDragScale = 767.0f * 3.0f;
constexpr float kFlingReach = 7;

const engine::Touch* TouchOf(int fingerId) {
  for (const engine::Touch& t : engine::Input::touches())
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

// The x of the pointer of `event`, window pixels.
float PointerX(const engine::PointerEvent& event) {
  // A pointer with no matching touch falls back to the event's own position.
  if (const engine::Touch* touch = TouchOf(event.pointerId)) return touch->position.x;
  return event.screenPosition.x;
}

// Gives each strip its own tween id, so stopping one strip leaves the others gliding.
int nextSettleId = 1;

}  // namespace

float HolderMenu::offset() const {
  const engine::RectTransform* rect = rectTransform();
  return rect ? rect->anchoredPosition().x : 0;
}

void HolderMenu::Measure() {
  _myRec = rectTransform();
  engine::GameObject* parent = gameObject()->parent();
  _maskRec = parent ? parent->rectTransform() : nullptr;
  // Until both rectangles exist the bounds keep their previous values.
  if (!_myRec || !_maskRec) return;
  // A strip narrower than its parent rests at _xMin and never scrolls.
  _xMax = std::min(_xMin, _xMin - (_myRec->rect().width - _maskRec->rect().width));
}

void HolderMenu::Start() {
  settleId = "HolderMenu settle " + std::to_string(nextSettleId++);
  Measure();
  if (_myRec) _myRec->SetAnchoredPosition({_xMin, 0});
}

// _xMin is the right-hand, larger bound and _xMax the left-hand one. With bounds 0 and -400, a
// strip released at -300 with a last step of -20 aims for -440 and stops at -400. Outside the
// bounds the speed is ignored and the strip returns to the nearer edge.
float HolderMenu::SettleTarget(float x, float dragSpeed) const {
  if (x > _xMin) return _xMin;
  if (x < _xMax) return _xMax;
  return std::clamp(x + kFlingReach * dragSpeed, _xMax, _xMin);
}

void HolderMenu::StopSettling() {
  engine::GameObject* container = DovurIvere::container.Get();
  if (!container || container->IsDestroying()) return;
  // Finds the tween by its object's name, so this prefix must match the name the tween object is
  // given.
  const std::string name = "DovurIvere Object " + settleId;
  for (const auto& child : container->Children())
    if (child->name == name && !child->IsDestroying()) engine::Destroy(child.get());
}

void HolderMenu::OnDrag(engine::PointerEvent& event) {
  if (!_myRec) Measure();
  if (!_myRec) return;
  const float x = PointerX(event);
  // The first event only records the starting points; its travel is zero, so the strip does not
  // jump to the finger.
  if (!isDraggin) {
    StopSettling();
    fingerId = event.pointerId;
    _lastX = _xPosStart = x;
    _anchorXStart = _myRec->anchoredPosition().x;
  } else if (event.pointerId != fingerId) {
    return;  // a second finger does not take the strip over
  }
  isDraggin = true;
  _xPosNow = x - _xPosStart;
  const float width = static_cast<float>(std::max(1, engine::Input::screenWidth()));
  // Computed from the start of the drag rather than added up per event, so rounding does not build
  // up. In a window 1534 pixels wide the factor is 1.5, and 10 pixels of travel move the strip 15
  // units.
  _myRec->SetAnchoredPosition({_anchorXStart + kDragScale / width * _xPosNow, 0});
  _dragSpeed = x - _lastX;
  _lastX = x;
}

void HolderMenu::Update() {
  // Measured every frame, so the bounds follow changes in the size of the strip or its parent.
  Measure();
  if (!isDraggin || !_myRec) return;
  const engine::Touch* touch = TouchOf(fingerId);
  // A finger that is no longer listed counts as lifted, just like an ended or cancelled touch.
  if (touch && touch->phase != engine::TouchPhase::Ended && touch->phase != engine::TouchPhase::Canceled) return;
  const float target = SettleTarget(_myRec->anchoredPosition().x, _dragSpeed);
  isDraggin = false;
  StopSettling();
  DovurIvere::Create(gameObject(), kSettleTime,
                     DovurIvereParams::New()
                         .Id(settleId)
                         .Property(NTPropType::rectAnchoredPosition, engine::Vector2{target, 0})
                         .Ease(DovurIvere::EaseType::ExpoEaseOut));
}

void HolderMenu::OnDrop(engine::PointerEvent& event) {
  // Event positions are in canvas units and kTapDistance is compared in window pixels: a canvas
  // 800 wide in a window 1600 wide doubles the distance.
  const float canvasToWindow = static_cast<float>(engine::Input::screenWidth()) / engine::Input::canvasSize().x;
  if ((event.position - event.pressPosition).Magnitude() * canvasToWindow >= kTapDistance) return;
  engine::EventSystem* events = engine::EventSystem::current();
  engine::GameObject* selected = events ? events->selectedGameObject() : nullptr;
  if (!selected || selected->IsDestroying()) return;
  DynamicUI* button = selected->GetComponent<DynamicUI>();
  if (!button) return;
  // The button ran its action on the release already when it was a tap for it.
  if (button->over > 0 && button->dragAmount < DynamicUI::kTapTravel) return;
  button->onExecute.Invoke();
}

LW_REGISTER_COMPONENT(HolderMenu) {
  type.Field("isDraggin", &HolderMenu::isDraggin)
      .Field("_xPosStart", &HolderMenu::_xPosStart)
      .Field("_xPosNow", &HolderMenu::_xPosNow)
      .Field("_anchorXStart", &HolderMenu::_anchorXStart)
      .Field("_dragSpeed", &HolderMenu::_dragSpeed)
      .Field("_lastX", &HolderMenu::_lastX)
      .Field("_xMin", &HolderMenu::_xMin)
      .Field("_xMax", &HolderMenu::_xMax);
}

}  // namespace lw
