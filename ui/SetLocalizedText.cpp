/*
 * Two notifications, one for each language, lead to SetText, which looks `key` up again and writes
 * the word into the components beside it. No word is kept here, so each call starts from the
 * present settings.
 */
#include "ui/SetLocalizedText.h"

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"

namespace lw {

void SetLocalizedText::Awake() {
  uiHandle = ResourcesManager::onLanguageUpdate.Subscribe([this] { SetText(); });
  learningHandle = Settings::onLearningLanguageUpdate.Subscribe([this] { SetText(); });
  subscribed = true;
  // Until the dictionary is ready the text keeps what it has, and a later notification writes the
  // word.
  if (LanguageManager::ready()) SetText();
}

// Both callbacks capture `this`, so they must be gone before the object is. `subscribed` keeps
// unset handles from being passed on.
void SetLocalizedText::OnDestroy() {
  if (!subscribed) return;
  ResourcesManager::onLanguageUpdate.Unsubscribe(uiHandle);
  Settings::onLearningLanguageUpdate.Unsubscribe(learningHandle);
  subscribed = false;
}

void SetLocalizedText::SetText() {
  const std::string& learning = Settings::learningLanguage();
  const std::string word = learningLanguage && ResourcesManager::IsLanguageCode(learning)
                               ? LanguageManager::GetWord(learning, key)
                               : LanguageManager::GetWord(key);
  if (auto* text = GetComponent<engine::Text>()) text->text = word;
  if (auto* mesh = GetComponent<engine::TextMesh>()) mesh->text = word;
}

LW_REGISTER_COMPONENT(SetLocalizedText) {
  type.Field("key", &SetLocalizedText::key)
      .Field("learningLanguage", &SetLocalizedText::learningLanguage)
      .Action("SetText", &SetLocalizedText::SetText);
}

}  // namespace lw
