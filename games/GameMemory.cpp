#include "games/GameMemory.h"

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/MemoryGamePart.h"
#include "tween/ExplosionAnimation.h"
#include "ui/UIEventHelper.h"

namespace lw {

// [SECTION] Sections: starting; the buttons; a match and the win; the dump;
// the registry. The deal itself is in GameMemoryDeal.cpp.

GameMemory* GameMemory::memory() {
  auto* game = dynamic_cast<GameMemory*>(GameSettings::instance.Get());
  return engine::IsLive(game) ? game : nullptr;
}

void GameMemory::Awake() { GameSettings::Awake(); }

void GameMemory::OnDestroy() {
  // A screen closed during a deal's loading text lets go of its pictures.
  ReleasePreloaded();
  GameSettings::OnDestroy();
}

// [SECTION] starting ----------------------------------------------------------------------------

void GameMemory::StartGame() {
  // A missing template is logged and leaves partReference null, yet Rebuild is still called, so
  // the deal has to cope with a null template.
  const auto path = ResourcesManager::FullPath(AssetsPath::Objects, partName);
  partReference = path ? engine::Template::Load(*path) : nullptr;
  if (!partReference)
    engine::Log::Error("GameMemory: there is no card template \"Objects/" + partName + "\"; no cards can be dealt");
  Rebuild(currentSetup);
}

// [SECTION] the buttons --------------------------------------------------------------------------

void GameMemory::RebuildMinus() {
  // Setup 0 is the smallest index, so from there the button does nothing.
  if (currentSetup - 1 >= 0) Rebuild(currentSetup - 1);
}

void GameMemory::RebuildPlus() {
  const int next = currentSetup + 1;
  // The bounds test has to come before CanFill, which would otherwise be asked about an index past
  // the end of setups.
  if (next < static_cast<int>(setups.size()) && CanFill(next)) Rebuild(next);
}

void GameMemory::LockBoard() { UpdateBtnStates(true); }

void GameMemory::UnlockBoard() {
  ResourcesManager::Clear();
  UpdateBtnStates(false);
}

void GameMemory::SetBoardLock(bool state) { UpdateBtnStates(state); }

void GameMemory::UpdateBtnStates(bool state) {
  // Both buttons go dim whatever the current size; the size is looked at only when the state is
  // false.
  if (state) {
    SetMinusAlpha(false);
    SetPlusAlpha(false);
    return;
  }
  // Each button is bright exactly when a tap on it would deal another size.
  const bool any = wordCount() > 0;
  // These limits repeat the ones in RebuildMinus and RebuildPlus, so change them together. With
  // four setups and currentSetup 3, next is 4 and the plus button stays dim. With no words at all,
  // both are dim.
  const int next = currentSetup + 1;
  SetMinusAlpha(any && currentSetup > 0);
  SetPlusAlpha(any && next < static_cast<int>(setups.size()) && CanFill(next));
}

namespace {

void SetAlpha(const std::vector<engine::Ref<engine::Image>>& images, float alpha) {
  for (const auto& image : images)
    if (engine::IsLive(image.Get()) && image->color.a != alpha) image->color = image->color.WithAlpha(alpha);
}

}  // namespace

void GameMemory::SetMinusAlpha(bool state) { SetAlpha(minusBtn, state ? 1.0f : alphaValue); }

void GameMemory::SetPlusAlpha(bool state) { SetAlpha(plusBtn, state ? 1.0f : alphaValue); }

// [SECTION] a match and the win -----------------------------------------------------------------------

void GameMemory::PlayUiSound(const std::string& name, const std::string& language, AssetsPath folder) {
  if (UIEventHelper* helper = UIEventHelper::instance()) helper->TryPlaySound(name, language, folder);
}

// Must be called once per matched pair, since the count alone decides when the board is won: with
// one pair left, the next call brings it to 0 and starts the win after the match sound.
void GameMemory::CardMatch() {
  pairsRemaining -= 1;
  PlayUiSound("fx_memoryMatch", "", AssetsPath::Audio);
  if (pairsRemaining <= 0) {
    LockBoard();
    PlayWinAnimation();
  }
}

void GameMemory::PlayWinAnimation() {
  Invoke("PlayWinAnimationParticles", 0.4f, [this] { PlayWinAnimationParticles(); });
  Invoke("PlayWinAnimationAudio", 0.6f, [this] { PlayWinAnimationAudio(); });
  Invoke("UnlockBoard", winAnimationDuration, [this] { UnlockBoard(); });
  Invoke("Rebuild", winAnimationDuration, [this] { Rebuild(); });
}

void GameMemory::PlayWinAnimationParticles() { ExplosionAnimation::Play(); }

void GameMemory::PlayWinAnimationAudio() {
  // Unlike the match sound, which passes no language, the praise is spoken in the current
  // language.
  PlayUiSound("very_good", ResourcesManager::currentLanguageCode(), AssetsPath::LocalizationAudio);
}

// [SECTION] the dump ---------------------------------------------------------------------------------

void GameMemory::AddToDump(nlohmann::json& out) const {
  out["currentSetup"] = currentSetup;
  out["pairsRemaining"] = pairsRemaining;
  out["rebuilding"] = rebuilding;
  nlohmann::json cards = nlohmann::json::array();
  for (const auto& ref : parts) {
    const MemoryGamePart* card = ref.Get();
    if (!engine::IsLive(card)) continue;
    engine::Vector2 at;
    if (auto r = engine::Canvas::CanvasRectOf(card->gameObject())) at = r->center();
    cards.push_back({{"part", card->part},
                     {"word", PackPlusId(card->part)},
                     {"showing", card->showing},
                     {"scaling", card->scaling},
                     {"position", {at.x, at.y}}});
  }
  out["cards"] = cards;
}

// [SECTION] the registry ---------------------------------------------------------------------------------

}  // namespace lw

bool engine::FieldCodec<lw::Point>::Read(const nlohmann::json& j, lw::Point& v, const FieldContext&) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer()) return false;
  v = {j[0].get<int>(), j[1].get<int>()};
  return true;
}

nlohmann::json engine::FieldCodec<lw::Point>::Write(const lw::Point& v, const FieldContext&) { return {v.x, v.y}; }

namespace lw {

// The names given here are the ones that data uses to set fields and call actions, so renaming one
// breaks whatever refers to it.
LW_REGISTER_COMPONENT(GameMemory) {
  type.Base("GameSettings")
      .Field("partName", &GameMemory::partName)
      .Field("spawnPoint", &GameMemory::spawnPoint)
      .Field("cardBackSprites", &GameMemory::cardBackSprites)
      .Field("cardFrontSprite", &GameMemory::cardFrontSprite)
      .Field("firstTurned", &GameMemory::firstTurned)
      .Field("secondTurned", &GameMemory::secondTurned)
      .Field("entryAnimationSpeed", &GameMemory::entryAnimationSpeed)
      .Field("winAnimationDuration", &GameMemory::winAnimationDuration)
      .Field("alphaValue", &GameMemory::alphaValue)
      .Field("minusBtn", &GameMemory::minusBtn)
      .Field("plusBtn", &GameMemory::plusBtn)
      .Field("loading", &GameMemory::loading)
      .Field("emptyState", &GameMemory::emptyState)
      .Field("spacing", &GameMemory::spacing)
      .Field("currentSetup", &GameMemory::currentSetup)
      .Field("setups", &GameMemory::setups)
      .Field("pairsRemaining", &GameMemory::pairsRemaining)
      .Field("rebuilding", &GameMemory::rebuilding)
      .Action("Rebuild",
              [](GameMemory& g, const nlohmann::json& args) {
                // One integer picks the setup, so [2] calls Rebuild(2). Any other arguments, such
                // as none, ["2"] or [1, 2], fall back to the plain Rebuild().
                if (args.is_array() && args.size() == 1 && args[0].is_number_integer())
                  g.Rebuild(args[0].get<int>());
                else
                  g.Rebuild();
              })
      .Action("RebuildPlus", &GameMemory::RebuildPlus)
      .Action("RebuildMinus", &GameMemory::RebuildMinus)
      .Action("LockBoard", &GameMemory::LockBoard)
      .Action("UnlockBoard", &GameMemory::UnlockBoard)
      .Action("SetBoardLock", &GameMemory::SetBoardLock)
      .Action("PlayWinAnimation", &GameMemory::PlayWinAnimation);
}

}  // namespace lw
