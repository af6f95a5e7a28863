/*
 * Runs a popup's life as two routines, one that grows it and one that shrinks and destroys it.
 * Awake enters the popup in the manager's list and starts the first; End starts the second, which
 * queues behind the static `inUse`. The list and popupsCount must change together, because the
 * count decides whether a closing popup clears the dimmer or passes the focus on.
 */
#include "ui/UIPopup.h"

#include <algorithm>

#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "ui/ScreenDimmer.h"
#include "ui/ScreenManager.h"

namespace lw {

engine::Ref<UIPopup> UIPopup::inUse;

namespace {

// The popup waits this long at scale 0 before it grows, so that it and the
// dimmer (three times the opening) reach their full state together.
constexpr float kOpeningWait = 0.4f;

ScreenDimmer* DimmerOf(const ScreenManager* manager) {
  if (!manager) return nullptr;
  ScreenDimmer* dimmer = manager->dimmer.Get();
  return dimmer && !dimmer->IsDestroying() ? dimmer : nullptr;
}

}  // namespace

void UIPopup::ResetStaticsForTests() { inUse.Reset(); }

void UIPopup::Awake() {
  UIScreenBase::Awake();
  ScreenManager* manager = screenManager.Get();
  if (manager && !manager->IsDestroying() && !manager->transitioning) {
    // Inserting at the front keeps the newest popup first, so after a removal front() is the one
    // to focus next.
    manager->popups.insert(manager->popups.begin(), engine::Ref<UIPopup>(this));
    manager->popupsCount += 1;
    Init();
  } else {
    // Popups cannot open during a screen change (nor without a manager).
    engine::Destroy(gameObject());
  }
}

void UIPopup::OnDestroy() {
  Forget();
  // The comparison keeps a dying popup from releasing the hold of another one that is still
  // closing.
  if (inUse == this) inUse.Reset();
}

// Both BeginDestroy and OnDestroy may call this. The second call finds no entry and returns, so
// the count drops once; a popup turned away in Awake was never listed and leaves it unchanged.
void UIPopup::Forget() {
  ScreenManager* manager = screenManager.Get();
  if (!manager) return;
  auto& list = manager->popups;
  auto it = std::find_if(list.begin(), list.end(), [this](const engine::Ref<UIPopup>& p) { return p == this; });
  if (it == list.end()) return;
  list.erase(it);
  manager->popupsCount -= 1;
}

void UIPopup::Back() { ExecuteBack(); }

void UIPopup::ExecuteBack() {
  if (!finishedInit || engine::IsLive(inUse.Get())) return;
  onBack.Invoke();
}

void UIPopup::End() {
  if (closing) return;
  closing = true;
  StartRoutine(BeginDestroy());
}

void UIPopup::Init() { StartRoutine(BeginInit()); }

// The order matters: the popup moves last and so lands above the dimmer, which covers the other
// siblings.
void UIPopup::SetFocus() {
  if (ScreenDimmer* dimmer = DimmerOf(screenManager.Get())) dimmer->transform()->SetAsLastSibling();
  transform()->SetAsLastSibling();
}

void UIPopup::BeginDim() {
  if (ScreenDimmer* dimmer = DimmerOf(screenManager.Get())) dimmer->Dim(animationDurationBegin);
}

void UIPopup::EndDim() {
  if (ScreenDimmer* dimmer = DimmerOf(screenManager.Get())) dimmer->Undim(animationDurationEnd);
}

void UIPopup::BringDimmerToFront() {
  if (ScreenDimmer* dimmer = DimmerOf(screenManager.Get())) dimmer->transform()->SetAsFirstSibling();
}

void UIPopup::SetScale(float s) { transform()->SetLocalScale({s, s, 1}); }

engine::Routine UIPopup::BeginInit() {
  BeginDim();
  SetFocus();
  co_await engine::Seconds{kOpeningWait};
  const float start = engine::Time::time;
  while (engine::Time::time - start < animationDurationBegin) {
    // With the default curve and 0.2 s, 0.1 s elapsed reads the curve at 0.5 and gives scale
    // 0.625. A duration of 0 skips the loop, so nothing divides by it.
    SetScale(animationCurve.Evaluate(1 - (engine::Time::time - start) / animationDurationBegin));
    co_await engine::EndOfFrame{};
  }
  // The loop's last frame usually falls short of the full duration, so the final scale is set
  // outright.
  SetScale(1);
  SetFocus();
  // Handlers run before finishedInit is set, so a back key handled inside them is still ignored.
  onLoaded.Invoke();
  finishedInit = true;
}

engine::Routine UIPopup::BeginDestroy() {
  co_await engine::EndOfFrame{};
  while (engine::IsLive(inUse.Get())) co_await engine::EndOfFrame{};
  // Nothing suspends between the wait's last check and this claim, so two waiting popups cannot
  // both take it.
  inUse = this;
  // This popup is still counted here, so 1 means it is the last; the dimmer then clears while the
  // popup shrinks.
  if (ScreenManager* manager = screenManager.Get(); manager && manager->popupsCount == 1) EndDim();
  const float start = engine::Time::time;
  while (engine::Time::time - start < animationDurationEnd) {
    SetScale(animationCurve.Evaluate((engine::Time::time - start) / animationDurationEnd));
    co_await engine::EndOfFrame{};
  }
  ScreenManager* manager = screenManager.Get();
  // With two open, Forget lowers the count to 1 and the remaining popup gets the dimmer placed
  // beneath it. The last popup instead stays listed until OnDestroy.
  if (manager && manager->popupsCount > 1) {
    Forget();
    if (!manager->popups.empty() && engine::IsLive(manager->popups.front().Get())) manager->popups.front()->SetFocus();
  } else {
    BringDimmerToFront();
  }
  inUse.Reset();
  engine::Destroy(gameObject());
}

LW_REGISTER_COMPONENT(UIPopup) {
  type.Base("UIScreenBase")
      .Field("animationDurationEnd", &UIPopup::animationDurationEnd)
      .Field("animationDurationBegin", &UIPopup::animationDurationBegin)
      .Field("animationCurve", &UIPopup::animationCurve)
      .Field("finishedInit", &UIPopup::finishedInit)
      .Field("closing", &UIPopup::closing)
      .Action("Back", &UIPopup::Back)
      .Action("End", &UIPopup::End)
      .Action("Init", &UIPopup::Init)
      .Action("SetFocus", &UIPopup::SetFocus)
      .Action("BeginDim", &UIPopup::BeginDim)
      .Action("EndDim", &UIPopup::EndDim)
      .Action("BringDimmerToFront", &UIPopup::BringDimmerToFront);
}

LW_STATIC_RESET("UIPopup", Game, [] { UIPopup::ResetStaticsForTests(); })

}  // namespace lw
