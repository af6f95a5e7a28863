/*
 * Places two UI rectangles between fixed start and end points along a curve. Init records the
 * points and the clock, then Init and each Update go through Step, which works out the position
 * afresh from the elapsed time, so a slow frame makes a bigger jump but does not add up to a
 * longer slide.
 */
#include "tween/ScreenMover.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"

namespace lw {

using engine::RectTransform;
using engine::Vector2;

namespace {
RectTransform* RectOf(const engine::Ref<engine::GameObject>& screen) {
  engine::GameObject* o = screen.Get();
  return o && !o->IsDestroying() ? o->rectTransform() : nullptr;
}
}  // namespace

void ScreenMover::Init(RectTransform* newScreen, RectTransform* oldScreen, int direction, float offsetWidth,
                       float transitionTime, const engine::AnimationCurve& transitionCurve) {
  done = false;
  nScr = newScreen ? newScreen->gameObject() : nullptr;
  oScr = oldScreen ? oldScreen->gameObject() : nullptr;
  // With an offset of 1000 and direction +1, a new screen resting at x 0 goes from -1000 to 0
  // while the old one goes from 0 to 1000.
  const Vector2 shift(offsetWidth * static_cast<float>(direction), 0);
  if (newScreen) {
    // The place where the new screen stands now becomes its destination, so it must be at rest
    // there before Init.
    nEndPoint = newScreen->anchoredPosition();
    nStartPoint = nEndPoint - shift;
    newScreen->SetAnchoredPosition(nStartPoint);
  }
  if (oldScreen) {
    oStartPoint = oldScreen->anchoredPosition();
    oEndPoint = oStartPoint + shift;
  }
  time = transitionTime;
  startingTime = engine::Time::time;
  curve = transitionCurve;
  Step();
}

void ScreenMover::Update() { Step(); }

void ScreenMover::Step() {
  if (done) return;
  RectTransform* n = RectOf(nScr);
  RectTransform* o = RectOf(oScr);
  const float elapsed = engine::Time::time - startingTime;
  // A time of 0 fails this test, so the division below never meets a zero.
  if (elapsed < time) {
    const float f = engine::Mathf::Clamp01(curve.Evaluate(elapsed / time));
    if (n) n->SetAnchoredPosition(Vector2::Lerp(nStartPoint, nEndPoint, f));
    if (o) o->SetAnchoredPosition(Vector2::Lerp(oStartPoint, oEndPoint, f));
    return;
  }
  // Written directly, so the curve need not finish at 1.
  if (n) n->SetAnchoredPosition(nEndPoint);
  if (o) o->SetAnchoredPosition(oEndPoint);
  done = true;
}

LW_REGISTER_COMPONENT(ScreenMover) {
  type.Field("nScr", &ScreenMover::nScr)
      .Field("oScr", &ScreenMover::oScr)
      .Field("nStartPoint", &ScreenMover::nStartPoint)
      .Field("nEndPoint", &ScreenMover::nEndPoint)
      .Field("oStartPoint", &ScreenMover::oStartPoint)
      .Field("oEndPoint", &ScreenMover::oEndPoint)
      .Field("time", &ScreenMover::time)
      .Field("startingTime", &ScreenMover::startingTime)
      .Field("curve", &ScreenMover::curve)
      .Field("done", &ScreenMover::done);
}

}  // namespace lw
