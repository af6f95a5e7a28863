/*
 * Picks a picture for the neighbouring image and keeps this component's share of the use counts
 * balanced. Awake fills at once or subscribes to the announcement; both ways lead to SetAsset,
 * which gives up the old picture, chooses the next and counts it. `counted` records that an Add
 * has not yet been matched by a Remove, so every release goes through ReleaseSprite.
 */
#include "games/SetCustomThemePackImage.h"

#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "core/ResourcesManager.h"
#include "engine/math/Random.h"
#include "engine/platform/StaticState.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "games/GameSettings.h"
#include "games/PictureUsers.h"
#include "packs/ThemePack.h"
#include "packs/ThemePackController.h"

namespace lw {

PictureUsers<> SetCustomThemePackImage::usedSprites;

void SetCustomThemePackImage::Awake() {
  if (ThemePackController::hasInit) {
    SetAsset();
    return;
  }
  handle = ThemePackController::onControllerInit.Subscribe([this] { SetAsset(); });
  subscribed = true;
}

void SetCustomThemePackImage::OnDestroy() {
  // The subscribed callback captures a bare `this`, so it has to be dropped before the component
  // is gone.
  if (subscribed) ThemePackController::onControllerInit.Unsubscribe(handle);
  subscribed = false;
  ReleaseSprite();
}

void SetCustomThemePackImage::ReleaseSprite() {
  // Clearing `counted` makes a second call do nothing, so one Add never leads to two Removes.
  if (!sprite || !counted) return;
  counted = false;
  usedSprites.Remove(sprite);
}

std::shared_ptr<engine::Sprite> SetCustomThemePackImage::FindRandomThumbnail(const std::string& packId) const {
  const ThemePackController* catalogue = ThemePackController::instance.Get();
  const ThemePack* pack = catalogue ? catalogue->GetPackage(packId) : nullptr;
  if (!pack || pack->words.empty()) return nullptr;
  // Each word once, in a random order: the first thumbnail nobody shows wins.
  const int n = static_cast<int>(pack->words.size());
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Shuffles in place from the end: with three words, i is 2 and then 1, each swapped with a slot
  // in 0..i. A single word needs no swap.
  for (int i = n - 1; i > 0; --i) std::swap(order[static_cast<size_t>(i)], order[engine::Random::Range(0, i + 1)]);
  std::shared_ptr<engine::Sprite> leastShown;
  int leastCount = std::numeric_limits<int>::max();
  for (const int index : order) {
    auto thumb = ResourcesManager::Load<engine::Sprite>(
        AssetsPath::ThemePacksAssets, packId + "/" + pack->words[static_cast<size_t>(index)].id + "_thumb");
    if (!thumb) return nullptr;
    const auto used = usedSprites.find(thumb);
    if (used == usedSprites.end()) return thumb;
    // The strict comparison keeps the earlier word of the shuffled order on a tie: counts 2, 1, 1
    // pick the second.
    if (used->second < leastCount) {
      leastCount = used->second;
      leastShown = thumb;
    }
  }
  return leastShown;
}

void SetCustomThemePackImage::SetAsset() {
  auto* image = GetComponent<engine::Image>();
  if (!image) return;
  const std::string& selection = GameSettings::selectedPacks;
  // Released before the search, so this image's own count does not make its current thumbnail look
  // taken.
  ReleaseSprite();
  if (mode == ImageMode::RandomObject)
    sprite = FindRandomThumbnail(selection);
  else
    sprite = ResourcesManager::Load<engine::Sprite>(AssetsPath::ThemePacksAssets, selection + "_unlocked");
  image->sprite = sprite;
  image->SetEnabled(sprite != nullptr);
  if (!sprite) return;
  usedSprites.Add(sprite);
  counted = true;
}

LW_REGISTER_COMPONENT(SetCustomThemePackImage) {
  type.Field("mode", &SetCustomThemePackImage::mode).Action("SetAsset", &SetCustomThemePackImage::SetAsset);
}

LW_STATIC_RESET("SetCustomThemePackImage", Game, [] { SetCustomThemePackImage::ResetStaticsForTests(); })

}  // namespace lw
