/*
 * Writes the current word into whichever of a text and an image sits beside the component, and
 * plays its audio on request. Awake checks the language index and then hands SetAsset to the wait,
 * which runs it now or on the announcement. Pictures are counted in usedSprites, with `counted`
 * marking an Add still to be undone.
 */
#include "games/SetThemePackAsset.h"

#include <string>

#include "core/ResourcesManager.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/GameSettings.h"
#include "games/PictureUsers.h"

namespace lw {

PictureUsers<> SetThemePackAsset::usedSprites;

void SetThemePackAsset::Awake() {
  if (!LanguageIndexValid()) {
    engine::Log::ErrorOnce("SetThemePackAsset-index " + engine::Engine::Describe(this),
                           "SetThemePackAsset: " + engine::Engine::Describe(this) + " has languageIndex " +
                               std::to_string(languageIndex) +
                               ", outside the game's ten languages (0..9); it shows nothing");
    // Text left over from the template would otherwise stay visible.
    if (auto* text = GetComponent<engine::Text>()) text->text.clear();
    return;
  }
  ready.RunWhenReady([this] { SetAsset(); });
}

void SetThemePackAsset::OnDestroy() {
  // Cancelled first, so no later announcement can call SetAsset on a destroyed component.
  ready.Cancel();
  ReleaseSprite();
}

bool SetThemePackAsset::LanguageIndexValid() const {
  return languageIndex >= 0 && languageIndex < ResourcesManager::kLanguageCount;
}

void SetThemePackAsset::ReleaseSprite() {
  // Without an outstanding count there is nothing to give back, which makes repeated calls
  // harmless.
  if (!sprite || !counted) return;
  counted = false;
  usedSprites.Remove(sprite);
}

void SetThemePackAsset::SetAsset() {
  const GameSettings* game = GameSettings::instance.Get();
  // Checked again here because SetAsset is also a registered action and can run without passing
  // through Awake.
  if (!game || !LanguageIndexValid()) return;
  if (auto* text = GetComponent<engine::Text>()) text->text = game->GetWordString(languageIndex);
  auto* image = GetComponent<engine::Image>();
  if (!image) return;
  // Must come before `sprite` is overwritten, since the old pointer is the key to its count.
  ReleaseSprite();
  sprite = game->GetWordSprite();
  if (!sprite) return;
  image->sprite = sprite;
  usedSprites.Add(sprite);
  counted = true;
}

void SetThemePackAsset::PlaySound() {
  if (GameSettings* game = GameSettings::instance.Get(); game && LanguageIndexValid())
    game->PlayWordAudioUnique(languageIndex);
}

LW_REGISTER_COMPONENT(SetThemePackAsset) {
  type.Field("languageIndex", &SetThemePackAsset::languageIndex)
      .Action("SetAsset", &SetThemePackAsset::SetAsset)
      .Action("PlaySound", &SetThemePackAsset::PlaySound);
}

LW_STATIC_RESET("SetThemePackAsset", Game, [] { SetThemePackAsset::ResetStaticsForTests(); })

}  // namespace lw
