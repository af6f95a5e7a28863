/*
 * Runs the choice of the learning language, with the stored setting as the only record of whether
 * this is the first start. Each method asks that setting afresh, so one Change call turns the
 * answer around for whatever runs after it. A first choice ends the popup through a delayed call,
 * a later one through a routine that first stops the buttons.
 */
#include "menus/LanguagePopup.h"

#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "ui/DynamicUI.h"
#include "ui/ScreenDimmer.h"
#include "ui/ScreenManager.h"

namespace lw {

namespace {

constexpr const char* kNone = "null";
constexpr float kFirstChoiceClose = 0.5f;
constexpr float kButtonsStop = 0.1f;
constexpr float kBackAfterStop = 1.0f;

bool NoLanguageYet() { return Settings::learningLanguage() == kNone; }

// Passes over objects that are unset or being destroyed and those already in the wanted state, so
// a template may leave a pin out.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.Get(); o && !o->IsDestroying() && o->activeSelf() != active) o->SetActive(active);
}

}  // namespace

void LanguagePopup::Awake() {
  UIPopup::Awake();
  if (IsDestroying() || gameObject()->IsDestroying()) return;  // refused during a screen change
  UpdatePins(Settings::learningLanguage());
  if (NoLanguageYet()) SetActive(exitBtn, false);
}

void LanguagePopup::BeginDim() {
  if (!NoLanguageYet()) {
    UIPopup::BeginDim();
    return;
  }
  // The first start: the menu goes at once behind a full dimmer.
  ScreenManager* manager = screenManager.Get();
  ScreenDimmer* dimmer = manager ? manager->dimmer.Get() : nullptr;
  if (dimmer && !dimmer->IsDestroying()) dimmer->Dim(0);
}

void LanguagePopup::UpdatePins(const std::string& langId) {
  // Every pin goes off first, so a change from "de" to "fr" cannot leave both shown.
  for (const auto* pin : {&pinPt, &pinEn, &pinEs, &pinDe, &pinFr, &pinIt}) SetActive(*pin, false);
  if (langId == kNone) return;
  if (langId == "pt")
    SetActive(pinPt, true);
  else if (langId == "es")
    SetActive(pinEs, true);
  else if (langId == "de")
    SetActive(pinDe, true);
  else if (langId == "fr")
    SetActive(pinFr, true);
  else if (langId == "it")
    SetActive(pinIt, true);
  else
    SetActive(pinEn, true);
}

void LanguagePopup::Change(const std::string& langId) {
  if (locked) return;
  if (!ResourcesManager::IsLanguageCode(langId)) {
    engine::Log::Warning("LanguagePopup: '" + langId + "' is not a language to learn");
    return;
  }
  // Must be asked before ChangeLearningLanguage stores the code: afterwards the first choice would
  // look like a later one.
  if (NoLanguageYet()) {
    ChangeLearningLanguage(langId);
    UpdatePins(langId);
    // Without this a second tap within the half second would be taken as a later choice, since a
    // language is now set.
    locked = true;
    Invoke("End", kFirstChoiceClose, [this] { End(); });
    return;
  }
  StartRoutine(BackAfterPlay());
  ChangeLearningLanguage(langId);
  UpdatePins(langId);
}

void LanguagePopup::TryEnd() {
  if (NoLanguageYet()) return;
  End();
}

engine::Routine LanguagePopup::BackAfterPlay() {
  // The later choice is locked here, not in Change.
  locked = true;
  co_await engine::Seconds{kButtonsStop};
  for (DynamicUI* button : GetComponentsInChildren<DynamicUI>(true)) button->SetEnabled(false);
  co_await engine::Seconds{kBackAfterStop};
  Back();
}

// Templates reach the fields and actions by these strings, so renaming one breaks their wiring.
LW_REGISTER_COMPONENT(LanguagePopup) {
  type.Base("UIPopup")
      .Field("pinPt", &LanguagePopup::pinPt)
      .Field("pinEn", &LanguagePopup::pinEn)
      .Field("pinEs", &LanguagePopup::pinEs)
      .Field("pinDe", &LanguagePopup::pinDe)
      .Field("pinFr", &LanguagePopup::pinFr)
      .Field("pinIt", &LanguagePopup::pinIt)
      .Field("exitBtn", &LanguagePopup::exitBtn)
      .Field("locked", &LanguagePopup::locked)
      .Action("Change", &LanguagePopup::Change)
      .Action("UpdatePins", &LanguagePopup::UpdatePins)
      .Action("TryEnd", &LanguagePopup::TryEnd);
}

}  // namespace lw
