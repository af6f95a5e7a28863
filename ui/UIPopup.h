#pragma once
// UIPopup: a popup over the dimmer. At creation it joins the manager's
// `popups` (at the front) and opens: the dimmer dims, the popup waits 0.4 s
// at scale 0 and grows along animationCurve over animationDurationBegin,
// then runs onLoaded. End() closes it: one popup closes at a time (`inUse`),
// it shrinks over animationDurationEnd, the last open popup clears the
// dimmer, and it destroys itself.
//
// What a caller may rely on:
// - A popup created while no manager exists, or during a screen change,
//   destroys itself at once.
// - The back key (ExecuteBack) acts only once the opening has ended and
//   while no popup is closing.
// - Without a dimmer (its template missing) popups open and close undimmed.
// - The default curve is scale(u) = 3u^3 - 5u^2 + u + 1: 1 at u = 0, 0 at
//   u = 1, peaking at about 1.054 near u = 0.11. The opening reads it at
//   1 - elapsed / animationDurationBegin, the closing at elapsed /
//   animationDurationEnd.

#include "engine/math/AnimationCurve.h"
#include "engine/scene/Object.h"
#include "engine/time/Routine.h"
#include "ui/UIScreenBase.h"

namespace lw {

class UIPopup : public UIScreenBase {
 public:
  float animationDurationEnd = 0.5f;
  float animationDurationBegin = 0.2f;
  engine::AnimationCurve animationCurve{{0, 1, 0, 1}, {1, 0, 0, 0}};
  bool finishedInit = false;
  // End() has been called: the popup is closing (or waits to close).
  bool closing = false;
  // The popup whose closing runs, or none.
  static engine::Ref<UIPopup> inUse;

  void Back();
  void ExecuteBack() override;
  // Starts the closing; once only, later calls do nothing.
  void End();
  // Starts the opening.
  virtual void Init();
  // The dimmer, then the popup, to the end of their parent's children.
  void SetFocus();
  virtual void BeginDim();
  virtual void EndDim();
  // The dimmer to the first place among its siblings, under the screens.
  virtual void BringDimmerToFront();

  // No popup closing.
  static void ResetStaticsForTests();

 protected:
  // The screen's creation step, then joining the manager and opening.
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine BeginInit();
  engine::Routine BeginDestroy();
  void SetScale(float s);
  void Forget();
};

}  // namespace lw
