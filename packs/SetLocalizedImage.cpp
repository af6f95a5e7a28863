/*
 * Keeps a picture in step with a language: waking subscribes one handler to either the
 * learning-language or the UI-language event, and each notification loads the sprite again into
 * the image and the sprite renderer found on the same object. Destruction unsubscribes from the
 * event that was chosen at waking.
 */
#include "packs/SetLocalizedImage.h"

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteRenderer.h"
#include "packs/ThemePackController.h"

namespace lw {

void SetLocalizedImage::Awake() {
  // Kept apart from learningLanguage, a public field that can change after waking: OnDestroy has
  // to return the handle to the event that issued it.
  subscribedToLearning = learningLanguage;
  handle = learningLanguage ? Settings::onLearningLanguageUpdate.Subscribe([this] { SetTexture(); })
                            : ResourcesManager::onLanguageUpdate.Subscribe([this] { SetTexture(); });
  subscribed = true;
  // Until the language manager is ready nothing is loaded here, and the picture waits for the
  // first notification.
  if (LanguageManager::ready()) SetTexture();
}

void SetLocalizedImage::OnDestroy() {
  // Without an Awake there is no subscription, and handle belongs to neither event.
  if (!subscribed) return;
  if (subscribedToLearning)
    Settings::onLearningLanguageUpdate.Unsubscribe(handle);
  else
    ResourcesManager::onLanguageUpdate.Unsubscribe(handle);
  subscribed = false;
}

const std::string& SetLocalizedImage::selectedKey() const {
  return ThemePackController::hasSpecial && !specialKey.empty() ? specialKey : key;
}

void SetLocalizedImage::SetTexture() {
  // An unknown learning language ("null") gives index -1: the UI language.
  const int language = learningLanguage ? ResourcesManager::LanguageIndex(Settings::learningLanguage()) : -1;
  std::shared_ptr<engine::Sprite> sprite =
      ResourcesManager::Load<engine::Sprite>(AssetsPath::LocalizationTextures, selectedKey(), language);
  if (auto* image = GetComponent<engine::Image>()) {
    image->sprite = sprite;
    image->SetEnabled(sprite != nullptr);
  }
  if (auto* renderer = GetComponent<engine::SpriteRenderer>()) renderer->sprite = sprite;
}

LW_REGISTER_COMPONENT(SetLocalizedImage) {
  type.Field("key", &SetLocalizedImage::key)
      .Field("specialKey", &SetLocalizedImage::specialKey)
      .Field("learningLanguage", &SetLocalizedImage::learningLanguage)
      .Action("SetTexture", &SetLocalizedImage::SetTexture);
}

}  // namespace lw
