/*
 * Fills one pack cell from its ThemePack and keeps its cloud in step with what can be played. Init
 * stores the pack's facts, hooks the tap, then lets UpdateState draw the cover, show the version
 * object and set the cloud. From then on Update watches the change counter of RemoteStore and
 * recomputes the cloud only when that has moved. A tap asks PackAtHand afresh instead of relying
 * on `atHand`, and ends in the grid's PlayTheme or ShowOfflineCard.
 */
#include "packs/ThemePackGridElement.h"

#include <algorithm>

#include "core/ResourcesManager.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/resources/RemoteStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "packs/RectShake.h"
#include "packs/ThemePack.h"
#include "packs/ThemePackGrid.h"
#include "ui/UIEventHelper.h"

namespace lw {

void ThemePackGridElement::Awake() {
  // A button already wired wins, then one on this object, then one among its children.
  if (!buttontUI) buttontUI = GetComponent<engine::Button>();
  if (!buttontUI) buttontUI = GetComponentInChildren<engine::Button>(true);
  clickHooked = false;
}

void ThemePackGridElement::Init(const ThemePack& pack, ThemePackGrid* gridRef) {
  id = pack.id;
  own = pack.own;
  greyed = pack.damaged;
  if (engine::GameObject* mark = ownMark.Live()) mark->SetActive(own);
  grid = gridRef;
  if (engine::Button* button = buttontUI.Live()) {
    // Added once, so a second Init does not make one tap run twice. OnExecute reads `id` when
    // tapped, so the same listener serves the new pack.
    if (!clickHooked) button->onClick.Add([this] { OnExecute(); });
    clickHooked = true;
  } else {
    engine::Log::Warning("ThemePackGridElement: the element of '" + id + "' has no button; it cannot be tapped");
  }
  ReloadSprites();
  if (engine::Text* name = packName.Live())
    name->text = pack.GetPackNameLocalized(ResourcesManager::currentLanguageCode());
  InitBaloon();
  UpdateState();
}

void ThemePackGridElement::ReloadSprites() {
  engine::Image* image = packImage.Live();
  if (!image) {
    engine::Log::Warning("ThemePackGridElement: the element of '" + id + "' has no image for its cover");
    return;
  }
  // The cover is kept at the pixels its place on the grid shows, once for
  // every visit of the grid.
  const engine::Rect place = image->rectTransform() ? image->rectTransform()->rect() : engine::Rect{};
  // The longer side decides: a place of 200 by 150 asks for 200 * kSharpPixelsPerUnit. Without a
  // rectTransform the side passed is 0.
  auto sprite =
      ResourcesManager::LoadReduced(AssetsPath::ThemePacksAssets, id + "_unlocked",
                                    std::max(place.width, place.height) * engine::Sprite::kSharpPixelsPerUnit);
  if (!sprite && greyed) {
    // A damaged pack may have no picture left: the house stands for it.
    sprite = ResourcesManager::Load<engine::Sprite>(AssetsPath::Textures, "own_mark");
    // Has to run after Init's SetActive(own), which would show the small house again on top of the
    // large one.
    if (engine::GameObject* mark = ownMark.Live()) mark->SetActive(false);
  }
  if (!sprite) {
    engine::Log::WarningOfKind(
        "pack-cover",
        "ThemePackGridElement: no cover 'ThemePacks/assets/" + id + "_unlocked' for the pack '" + id + "'",
        "pack-cover " + id);
    // The image keeps the sprite and colour it had.
    return;
  }
  image->sprite = sprite;
  // A pack that cannot be played is shown, faded and grey.
  if (greyed) image->color = engine::Color{0.55f, 0.55f, 0.55f, 0.55f};
}

void ThemePackGridElement::ShowPack() {
  if (engine::GameObject* version = packVersion.Live(); version && !version->activeSelf()) version->SetActive(true);
}

void ThemePackGridElement::UpdateState() {
  ReloadSprites();
  ShowPack();
  UpdateCloud();
}

void ThemePackGridElement::UpdateCloud() {
  // Read before PackAtHand: a change arriving between the two calls leaves `seenChanges` behind,
  // so the next Update computes again.
  seenChanges = engine::RemoteStore::changes();
  atHand = ResourcesManager::PackAtHand(id);
  // Equal values mean the mark is wrong: active with the pack at hand gives true == true, and it
  // is hidden.
  if (engine::GameObject* mark = cloudMark.Live(); mark && mark->activeSelf() == atHand) mark->SetActive(!atHand);
}

void ThemePackGridElement::OnExecute() {
  if (greyed) return;  // it cannot be played; the press's own growth answers the tap
  if (!ResourcesManager::PackAtHand(id)) {
    // Brings the cloud into agreement with the card about to show.
    UpdateCloud();
    if (ThemePackGrid* owner = grid.Live()) owner->ShowOfflineCard();
    return;
  }
  // The result is not looked at, so the pack starts even without a helper.
  if (UIEventHelper* helper = UIEventHelper::instance())
    helper->TryPlaySound(id + ",unique(59)", ResourcesManager::currentLanguageCode(), AssetsPath::ThemePacksAudioLoc);
  if (ThemePackGrid* owner = grid.Live()) owner->PlayTheme(id);
}

bool ThemePackGridElement::BaloonMayOpen() const { return !shake.Live(); }

void ThemePackGridElement::Update() {
  UpdateBaloon();
  if (seenChanges != engine::RemoteStore::changes()) UpdateCloud();
}

LW_REGISTER_COMPONENT(ThemePackGridElement) {
  // `clickHooked` and `seenChanges` stay unregistered: they are running state, set by the code
  // above.
  type.Base("PackBalloon")
      .Field("id", &ThemePackGridElement::id)
      .Field("buttontUI", &ThemePackGridElement::buttontUI)
      .Field("grid", &ThemePackGridElement::grid)
      .Field("packVersion", &ThemePackGridElement::packVersion)
      .Field("packImage", &ThemePackGridElement::packImage)
      .Field("packName", &ThemePackGridElement::packName)
      .Field("packAsset", &ThemePackGridElement::packAsset)
      .Field("shake", &ThemePackGridElement::shake)
      .Field("cloudMark", &ThemePackGridElement::cloudMark)
      .Field("atHand", &ThemePackGridElement::atHand)
      .Field("ownMark", &ThemePackGridElement::ownMark)
      .Field("own", &ThemePackGridElement::own)
      .Field("greyed", &ThemePackGridElement::greyed)
      .Action("ReloadSprites", &ThemePackGridElement::ReloadSprites)
      .Action("ShowPack", &ThemePackGridElement::ShowPack)
      .Action("UpdateState", &ThemePackGridElement::UpdateState)
      .Action("UpdateCloud", &ThemePackGridElement::UpdateCloud)
      .Action("OnExecute", &ThemePackGridElement::OnExecute);
}

// Adds no fields. With ReloadSprites and ShowPack overridden as empty, Init still hooks the tap,
// writes the name and sets the cloud.
LW_REGISTER_COMPONENT(ThemePackSpecial) { type.Base("ThemePackGridElement"); }

}  // namespace lw
