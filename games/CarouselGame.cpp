/*
 * Keeps one page slot per word in objectParts and moves the pages by a single number,
 * currTransValue. SetTransition places the live pages from it, Move adds the completion of a turn,
 * and PagingStep, run from LateUpdate, decides each frame how far to go. Pages can be made only
 * once partReference is set, which StartGame sees to before it creates the first one. The derived
 * game fills and speaks them through the SetPart and ShoutPart hooks.
 */
#include "games/CarouselGame.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "audio/AudioManager.h"
#include "audio/Sound.h"
#include "core/ResourcesManager.h"
#include "core/StableHash.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"

namespace lw {

// [SECTION] Indexes and relative positions -------------------------------------------------

int CarouselGame::WrapIndex(int index, int count) {
  if (count <= 0) return -1;
  // In C++ the remainder takes the sign of the dividend: -1 % 5 is -1, which becomes 4.
  const int r = index % count;
  return r < 0 ? r + count : r;
}

int CarouselGame::WrapIndex(int index) const { return WrapIndex(index, wordCount()); }

int CarouselGame::RelativePosition(int current, int index, int count, float direction) {
  if (count <= 0) return 0;
  // With 5 words and current 0, entry 4 gives 1 (previous); entry 1 gives 4, which the next step
  // turns into -1 (next).
  int o = WrapIndex(current - index, count);  // 0 .. N - 1
  if (2 * o > count) o -= count;
  // Halfway round an even list both ways are as near: the way of the movement.
  else if (2 * o == count && direction >= 0)
    o = -o;
  return o;
}

int CarouselGame::RelativePosition(int index) const {
  return RelativePosition(currentIndex, index, wordCount(), currTransValue);
}

engine::GameObject* CarouselGame::PartObject(int index) const {
  if (index < 0 || index >= wordCount()) return nullptr;
  engine::GameObject* part = objectParts[static_cast<size_t>(index)].Get();
  // A page already being destroyed counts as absent, so CreatePart builds a new one instead of
  // handing out one about to vanish.
  return part && !part->IsDestroying() ? part : nullptr;
}

// [SECTION] Pages ------------------------------------------------------------------------------

void CarouselGame::StartGame() {
  if (!partReference) {
    const auto path = ResourcesManager::FullPath(AssetsPath::Objects, partName);
    if (path) partReference = engine::Template::Load(*path);
    if (!partReference)
      engine::Log::Warning("CarouselGame: the page template \"" + partName +
                           "\" cannot be loaded; the game shows no pages");
  }
  if (wordCount() == 0) return;
  engine::RectTransform* part = CreatePart(currentIndex);
  if (!part) return;
  SetOffset(part, 0);
  ShoutPart(*part->gameObject(), 1);
}

engine::RectTransform* CarouselGame::CreatePart(int wordIndex) {
  const int index = WrapIndex(wordIndex);
  if (index < 0) return nullptr;
  if (engine::GameObject* existing = PartObject(index)) return existing->rectTransform();
  if (!partReference || !rect()) return nullptr;
  engine::GameObject* part = engine::Instantiate(*partReference, gameObject());
  if (!part) return nullptr;
  engine::RectTransform* rt = part->rectTransform();
  if (!rt) {
    engine::Log::WarningOnce("carousel-page-rect " + partName,
                             "CarouselGame: the page template \"" + partName + "\" has no rect; it is not used");
    engine::Destroy(part);
    return nullptr;
  }
  rt->SetLocalScale({1, 1, 1});
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
  // Parks the new page one page to the right; SetTransition and StartGame move it to its real
  // offset right after creating it.
  rt->SetAnchoredPosition({spawnDistance(), 0});
  // The slot is filled before SetPart runs, so the hook can already find its page through
  // PartObject.
  objectParts[static_cast<size_t>(index)] = part;
  SetPart(*part, index);
  return rt;
}

void CarouselGame::RemovePart(int wordIndex) {
  const int index = WrapIndex(wordIndex);
  if (index < 0) return;
  if (engine::GameObject* part = PartObject(index)) engine::Destroy(part);
  objectParts[static_cast<size_t>(index)] = nullptr;
}

void CarouselGame::SetOffset(engine::RectTransform* part, float offset) const {
  if (part) part->SetAnchoredPosition({-spawnDistance() * offset, 0});
}

void CarouselGame::RemoveFarOnes() {
  for (int i = 0; i < wordCount(); ++i)
    if (PartObject(i) && RelativePosition(i) != 0) RemovePart(i);
}

// [SECTION] Movement -------------------------------------------------------------------------------

void CarouselGame::SetTransition(float tValue) {
  if (wordCount() == 0) return;
  // Creation comes before the placing loop so that the new neighbour is placed in the same call.
  // With one word the index wraps to the current page, which is reused.
  if (std::fabs(tValue) > 0.1f) CreatePart(currentIndex + (tValue >= 0 ? 1 : -1));
  // The tie of a two-word list follows the new value's direction.
  currTransValue = tValue;
  for (int i = 0; i < wordCount(); ++i)
    if (engine::GameObject* part = PartObject(i))
      SetOffset(part->rectTransform(), static_cast<float>(RelativePosition(i)) + tValue);
}

void CarouselGame::Move(float target) {
  if (wordCount() == 0) return;
  OnActivity();
  SetTransition(target);
  // The exact comparison works because the paging step's clamp returns 1 itself once the sum
  // reaches or passes it.
  if (std::fabs(target) != 1) return;
  // The qualified calls reach the base class, which moves currentIndex; a plain NextPart() would
  // run the override that starts an automatic turn.
  if (target > 0)
    GameSettings::NextPart();
  else
    GameSettings::PreviousPart();
  // Index and t change together, so nothing jumps: the next page had o = -1 and t = 1, and now has
  // o = 0 and t = 0, offset 0 both times.
  currTransValue = 0;
  RemoveFarOnes();
  // The turn rests with the new page centred, whatever the list's length
  // (with one word the page that slid out is the one that comes back).
  SetTransition(0);
  inTransition = false;
  ResourcesManager::UnloadUnusedAssets();
  QuietOtherWords();
  if (engine::GameObject* current = PartObject(currentIndex)) ShoutPart(*current, 0);
}

void CarouselGame::QuietOtherWords() const {
  // The id PlayWordAudioUnique(0) gives every word: while one is spoken,
  // another is refused.
  static const int spoken = StableHash::AbsHash("770");
  // currentIndex has already moved here, so the word kept is the one of the page that arrived.
  const std::string word = PackPlusId(currentIndex);
  const auto sounds = AudioManager::sounds;  // Finish may end one's neighbours
  for (const auto& sound : sounds)
    if (sound && sound->unique == spoken && sound->assetsPath == AssetsPath::ThemePacksAudioLoc && sound->name != word)
      sound->Finish();
}

void CarouselGame::Drag(float amount) {
  if (inTransition || wordCount() == 0) return;
  OnActivity();
  SetTransition(currTransValue + amount / spawnDistance());
}

bool CarouselGame::ApplyDrag(float pages) {
  if (inTransition || wordCount() == 0) return false;
  OnActivity();
  // Goes through SetTransition, not Move, so a drag past a whole page leaves currentIndex alone
  // until the release; PagingStep then clamps the magnitude to 1 and completes the turn.
  SetTransition(currTransValue + pages);
  return true;
}

void CarouselGame::NextPart() {
  if (inTransition || wordCount() == 0) return;
  inTransition = true;
  currTransValue = 1;  // the direction; the turn itself starts from 0
  OnActivity();
}

void CarouselGame::PreviousPart() {
  if (inTransition || wordCount() == 0) return;
  inTransition = true;
  currTransValue = -1;
  OnActivity();
}

bool CarouselGame::PagingStep(float dt) {
  if (wordCount() == 0) return false;
  // A reference, so the checks below see the value Move leaves, including the 0 of a completed
  // turn.
  float& t = currTransValue;
  if (inTransition && !inSwipe) {
    const float s = t >= 0 ? 1.0f : -1.0f;
    // A magnitude of 1 marks a turn not yet begun. At speed 1.9 and steps of 0.1 s, t goes 1,
    // 0.19, 0.38 and so on to 0.95, then clamps to 1 and completes.
    const float v = std::fabs(t) == 1 ? 0.0f : std::fabs(t);
    Move(s * engine::Mathf::Clamp01(v + animationSpeed() * dt));
    if (inTransition) return true;
  }
  if (inSwipe) return false;
  if (t == 0) {
    RemoveFarOnes();
    return false;
  }
  // Left between pages: beyond a tenth of a page it moves on, else back.
  const float a = std::fabs(t);
  // At speed 1.9 and dt 0.02 the step is 0.038: 0.15 grows to 0.188, while 0.03 would fall below 0
  // and is clamped to rest there instead of swinging to the other side.
  const float next = engine::Mathf::Clamp01(a > 0.1f ? a + animationSpeed() * dt : a - animationSpeed() * dt);
  Move(t >= 0 ? next : -next);
  return false;
}

void CarouselGame::LateUpdate() {
  const float dt = engine::Time::deltaTime;
  const bool stopped = PagingStep(dt);
  AfterPagingStep(dt, stopped);
}

// [SECTION] Actions ----------------------------------------------------------------------------------

void CarouselGame::PlaySound(int languageIndex) {
  OnActivity();
  PlayWordAudioUnique(languageIndex);
}

void CarouselGame::Shout() {
  OnActivity();
  if (engine::GameObject* current = PartObject(currentIndex)) ShoutPart(*current, 0);
}

// [SECTION] Dump ----------------------------------------------------------------------------------------

void CarouselGame::AddToDump(nlohmann::json& out) const {
  out["currTransValue"] = currTransValue;
  out["inTransition"] = inTransition;
  out["inSwipe"] = inSwipe;
  nlohmann::json pages = nlohmann::json::array();
  for (int i = 0; i < wordCount(); ++i) {
    const engine::GameObject* part = PartObject(i);
    if (!part) continue;
    nlohmann::json page{{"word", PackPlusId(i)}, {"index", i}};
    // The offset is read back from the placed rect, not from t: x = -512 at a distance of 2048
    // gives 0.25.
    if (const engine::RectTransform* rt = part->rectTransform())
      page["offset"] = -rt->anchoredPosition().x / spawnDistance() + 0.0f;  // never -0
    if (auto r = engine::Canvas::CanvasRectOf(part)) page["center"] = {r->center().x, r->center().y};
    pages.push_back(std::move(page));
  }
  out["pages"] = pages;
}

LW_REGISTER_COMPONENT(CarouselGame) {
  type.Base("GameSettings")
      .Field("partName", &CarouselGame::partName)
      .Field("_spawnDistance", &CarouselGame::_spawnDistance)
      .Field("_animationSpeed", &CarouselGame::_animationSpeed)
      .Field("inTransition", &CarouselGame::inTransition)
      .Field("inSwipe", &CarouselGame::inSwipe)
      .Field("currTransValue", &CarouselGame::currTransValue)
      .Action("NextPart", &CarouselGame::NextPart)
      .Action("PreviousPart", &CarouselGame::PreviousPart)
      .Action("PlaySound", &CarouselGame::PlaySound)
      .Action("Shout", static_cast<void (CarouselGame::*)()>(&CarouselGame::Shout))
      .Action("Drag", &CarouselGame::Drag);
}

}  // namespace lw
