/*
 * Creates the popup, fills in its question and turns the first answer into its result. Yes and No
 * share the `answered` flag, so whichever comes first wins and later presses do nothing while the
 * popup closes.
 */
#include "menus/ConfirmPopup.h"

#include "core/LanguageManager.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "ui/ScreenManager.h"

namespace lw {

ConfirmPopup* ConfirmPopup::Ask(const std::string& questionKey, const std::string& name, std::function<void()> yes) {
  ScreenManager* manager = ScreenManager::instance.Live();
  if (!manager) {
    engine::Log::Warning("ConfirmPopup: there is no screen manager; nothing is asked");
    return nullptr;
  }
  UIPopup* popup = manager->CreatePopup("ConfirmPopup");
  if (!popup) return nullptr;
  auto* confirm = dynamic_cast<ConfirmPopup*>(popup);
  if (!confirm) {
    engine::Log::Warning("ConfirmPopup: the popup 'ConfirmPopup' has no ConfirmPopup; it is closed at once");
    engine::Destroy(popup->gameObject());
    return nullptr;
  }
  std::string text = LanguageManager::GetWord(questionKey);
  // Replaces the first "%name%" only; 6 is the length of that placeholder. A text without it is
  // shown unchanged.
  if (const size_t at = text.find("%name%"); at != std::string::npos) text.replace(at, 6, name);
  if (engine::Text* q = confirm->question.Live()) q->text = text;
  // An empty function is not added, so Yes then just closes the popup unless the template lists
  // actions of its own.
  if (yes) confirm->onYes.Add(std::move(yes));
  return confirm;
}

void ConfirmPopup::Yes() {
  if (answered || closing) return;
  // Set before onYes runs, so an action that calls Yes or No again has no effect.
  answered = true;
  onYes.Invoke();
  End();
}

void ConfirmPopup::No() {
  if (answered || closing) return;
  answered = true;
  End();
}

LW_REGISTER_COMPONENT(ConfirmPopup) {
  type.Base("UIPopup")
      .Field("question", &ConfirmPopup::question)
      .Field("onYes", &ConfirmPopup::onYes)
      .Action("Yes", &ConfirmPopup::Yes)
      .Action("No", &ConfirmPopup::No);
}

}  // namespace lw
