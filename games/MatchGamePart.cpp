// One page of the letter-match game.
// [SECTION] filling the page
// [SECTION] speaking and the pop
// [SECTION] dropping a pin
// [SECTION] the stamp
// [SECTION] the dump
// [SECTION] registration
#include "games/MatchGamePart.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/platform/StaticState.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"
#include "engine/text/Unicode.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/GameSettings.h"
#include "games/MatchLetterController.h"
#include "games/MatchPinController.h"
#include "games/PictureUsers.h"
#include "ui/DynamicUI.h"
#include "ui/UIEventHelper.h"

namespace lw {

using engine::Vector2;
using engine::Vector3;

PictureUsers<> MatchGamePart::usedSprites;

// [SECTION] filling the page ------------------------------------------------------------

void MatchGamePart::Awake() {
  // A copy of a live page counts no picture of its own yet.
  counted = false;
}

// Can still return null when neither game exists, so callers must test the result.
GameSettings* MatchGamePart::Game() const {
  if (GameSettings* own = game.Get()) return own;
  return GameSettings::instance.Get();
}

std::string MatchGamePart::LetterLanguageOf(const GameSettings* game_) {
  const std::string& learning = Settings::learningLanguage();
  if (ResourcesManager::IsLanguageCode(learning)) return learning;
  // With no game, or with an empty order, the choice falls through to the current language code,
  // so a null game is a valid argument.
  if (game_ && !game_->languageOrder.empty()) return game_->languageOrder.front();
  return ResourcesManager::currentLanguageCode();
}

std::shared_ptr<const engine::Template> MatchGamePart::LoadObject(const std::string& name) {
  const auto path = ResourcesManager::FullPath(AssetsPath::Objects, name);
  if (!path) return nullptr;
  return engine::Template::Load(*path);
}

void MatchGamePart::Set(int index, GameSettings* gameReference) {
  game = gameReference;
  myPartIndex = index;
  GameSettings* g = Game();
  if (engine::Image* picture = partImage.Get()) {
    if (g) {
      if (engine::Text* first = partFirstText.Get()) first->text = engine::Unicode::ToUpper(g->GetWordString(1, index));
      if (engine::Text* second = partSecondText.Get())
        second->text = engine::Unicode::ToUpper(g->GetWordString(2, index));
      ReleaseSprite();
      sprite = g->GetWordSprite(index);
    }
    if (sprite) {
      picture->sprite = sprite;
      usedSprites.Add(sprite);
      counted = true;
      picture->SetNativeSize();
    }
  }
  if (engine::GameObject* decoration = paint.Get())
    decoration->transform()->SetLocalEulerAngles({0, 0, engine::Random::Range(0.0f, 360.0f)});
  if (MatchLetterController* slots = letterController.Get()) slots->Init(index, this);
  if (MatchPinController* tiles = pinController.Get()) tiles->Init(index, this);
}

void MatchGamePart::ReleaseSprite() {
  if (!sprite || !counted) return;
  counted = false;
  usedSprites.Remove(sprite);
}

void MatchGamePart::OnDestroy() { ReleaseSprite(); }

// Entries are emptied when a pin is accepted, not when its stamp ends, so this can be true while
// the last pin is still flying. The empty test is needed because all_of is true for an empty list.
bool MatchGamePart::solved() const {
  return !letters.empty() &&
         std::all_of(letters.begin(), letters.end(), [](const std::string& l) { return l.empty(); });
}

// [SECTION] speaking and the pop --------------------------------------------------------

void MatchGamePart::Shout(float delay) {
  Invoke("Shout", delay, [this] { Shout(); });
}

void MatchGamePart::Shout() {
  // Without this, a delayed Shout still waiting would speak the word a second time.
  CancelInvoke("Shout");
  PlaySound(0);
  // Starts the pop: Update counts this down from 1 to 0, and a negative value means that no pop is
  // running.
  animValue = 1;
}

void MatchGamePart::PlaySound(int languageIndex) {
  // Only the language is passed on, so the game, not myPartIndex, decides which word is heard.
  if (GameSettings* g = Game()) g->PlayWordAudioUnique(languageIndex);
}

void MatchGamePart::PlayLetterSound(const std::string& letter) {
  if (letter.empty()) return;
  UIEventHelper* helper = UIEventHelper::instance();
  if (!helper) return;
  // The unique id is the letter's own hash: the same letter never sounds
  // over itself, different letters may overlap.
  helper->TryPlaySound("alphabet/" + letter + ",unique(" + letter + ")", LetterLanguage(),
                       AssetsPath::LocalizationAudio);
}

void MatchGamePart::Update() {
  if (animValue < 0) return;
  engine::GameObject* popped = obj.Get();
  if (popped) {
    // The factor runs 1, 2, 1 as animValue goes 1, 0.5, 0. With shoutScale 1.1 the object jumps to
    // 1.1, swells to 2.2 halfway and shrinks back to 1.1.
    const float s = shoutScale * (2.0f - 2.0f * std::fabs(animValue - 0.5f));
    popped->transform()->SetLocalScale({s, s, s});
  }
  // A duration of 0.5 s and a frame of 0.1 s take off 0.2. A duration of zero or less ends the pop
  // in this frame instead of dividing by it.
  animValue = shoutDuration > 0 ? animValue - engine::Time::deltaTime / shoutDuration : 0.0f;
  if (animValue <= 0) {
    // Back to the idle value. The scale is reset as well, since the curve above ends at shoutScale
    // and not at 1.
    animValue = -1;
    if (popped) popped->transform()->SetLocalScale({1, 1, 1});
  }
}

// [SECTION] dropping a pin --------------------------------------------------------------

int MatchGamePart::TargetAt(Vector3 world) const {
  const MatchLetterController* row = letterController.Get();
  if (!row) return -1;
  // The slot the pin lands on is the nearest of the whole row (pre-filled
  // slots included): a pin between two slots belongs to neither once it is
  // past half the way to the next.
  const engine::GameObject* nearest = nullptr;
  float nearestDistance = 0;
  for (const auto& ref : row->letters) {
    const engine::GameObject* slot = ref.Get();
    if (!engine::IsLive(slot)) continue;
    const Vector3 at = slot->transform()->position();
    const float d = Vector2::Distance({world.x, world.y}, {at.x, at.y});
    if (!nearest || d < nearestDistance) {
      nearest = slot;
      nearestDistance = d;
    }
  }
  if (!nearest || nearestDistance > std::min(acceptRange, row->SlotPitch() * 0.5f)) return -1;
  for (size_t j = 0; j < lettersRects.size() && j < letters.size(); ++j)
    if (lettersRects[j].Get() == nearest) return static_cast<int>(j);
  return -1;
}

void MatchGamePart::OnReleasePin(engine::RectTransform* pinTransform, const std::string& letter) {
  if (pinTransform && engine::IsLive(pinTransform->gameObject())) {
    // Where the pin shows, its middle, whatever its pivot.
    Vector3 corners[4];
    pinTransform->GetWorldCorners(corners);
    const int j = TargetAt((corners[0] + corners[2]) * 0.5f);
    engine::GameObject* slot = j >= 0 ? lettersRects[static_cast<size_t>(j)].Get() : nullptr;
    if (slot && letters[static_cast<size_t>(j)] == letter) {
      const Vector3 target = slot->transform()->position();
      letters[static_cast<size_t>(j)].clear();
      engine::GameObject* pin = pinTransform->gameObject();
      if (DynamicUI* press = pin->GetComponent<DynamicUI>()) {
        press->SetAnchorPosition(target);
        engine::Destroy(press);
      }
      if (MatchPinController* tiles = pinController.Get())
        if (MatchPinController::Pin* record = tiles->PinOf(pin)) {
          record->placed = true;
          record->slot = j;
        }
      const bool last = solved();
      StartRoutine(PinAnimation(slot->rectTransform(), pinTransform, last));
    }
  }
  PlayLetterSound(LanguageManager::RemoveDiacritics(letter));
}

// [SECTION] the stamp -------------------------------------------------------------------

engine::Routine MatchGamePart::PinAnimation(engine::RectTransform* letter, engine::RectTransform* pin, bool last) {
  // Everything is held weakly: a slot, pin or burst destroyed meanwhile ends
  // the step that needs it, never touches freed memory.
  engine::Ref<engine::GameObject> slot = letter ? letter->gameObject() : nullptr;
  engine::Ref<engine::GameObject> tile = pin ? pin->gameObject() : nullptr;
  if (!slot || !tile) co_return;
  engine::Ref<engine::Image> slotImage = slot->GetComponent<engine::Image>();
  engine::Ref<engine::Text> slotText = slot->GetComponentInChildren<engine::Text>(true);
  engine::Ref<engine::Text> pinText = tile->GetComponentInChildren<engine::Text>(true);
  // From here on the flying pin should not catch pointer input.
  if (auto* image = tile->GetComponent<engine::Image>()) image->raycastTarget = false;

  // The stamp: the pin flies into the slot and settles to its own size.
  float start = engine::Time::time;
  const Vector3 from = tile->transform()->position();
  const Vector3 fromScale = tile->transform()->localScale();
  for (;;) {
    // Checked again on each pass, because either object may have been destroyed during the wait
    // for the next frame.
    if (!slot || !tile) co_return;
    const float p = stampTime > 0 ? engine::Mathf::Clamp01((engine::Time::time - start) / stampTime) : 1.0f;
    // Read afresh each frame, since Layout may move the slot while the pin is in flight.
    const Vector3 to = slot->transform()->position();
    // Clamped so that a curve that overshoots cannot carry the pin past the slot. The scale curve
    // below is not clamped and may overshoot.
    const float reach = engine::Mathf::Clamp01(stampRepositionAnim.Evaluate(p));
    tile->transform()->SetPosition({from.x + (to.x - from.x) * reach, from.y + (to.y - from.y) * reach, 0});
    const float grow = stampScale.Evaluate(p);
    // Blends from the scale at release towards 1, then applies the curve: from 1.2 at p 0.5 the
    // blend is 1.1, times `grow`.
    tile->transform()->SetLocalScale((fromScale + (Vector3{1, 1, 1} - fromScale) * p) * grow);
    // Tested after the pin is placed, so the end values at p 1 are applied before the loop is
    // left.
    if (p >= 1) break;
    co_await engine::EndOfFrame{};
  }

  if (slotImage) slotImage->color = slotImage->color.WithAlpha(0);
  // The slot's own label takes over the pin's look, so the letter stays visible once the tile is
  // gone. The colour has to be read before the tile is destroyed.
  if (slotText && pinText) slotText->color = pinText->color;
  engine::Destroy(tile.Get());

  // The burst, over the slot row.
  engine::Ref<engine::GameObject> stars;
  // The burst hangs beside the row, not in it. If the template is missing, `stars` stays empty and
  // the fade is skipped, but the sound and the last-slot steps still run.
  if (engine::GameObject* row = slot->parent(); row && row->parent())
    if (const auto source = LoadObject("Stars")) stars = engine::Instantiate(*source, row->parent());
  if (engine::GameObject* burst = stars.Get()) {
    burst->transform()->SetLocalScale({1, 1, 1});
    // `slot` needs no new check here: nothing has been awaited since the flight loop last tested
    // it.
    burst->transform()->SetPosition(slot->transform()->position());
    burst->transform()->SetLocalEulerAngles({0, 0, engine::Random::value() * 360.0f});
  }
  std::vector<engine::Ref<engine::Image>> starImages;
  Vector2 size;
  if (stars) {
    for (engine::Image* image : stars->GetComponentsInChildren<engine::Image>(true)) starImages.emplace_back(image);
    // Kept as the base for the curve, so each frame scales the original size and not the result of
    // the frame before.
    if (stars->rectTransform()) size = stars->rectTransform()->sizeDelta();
  }
  if (UIEventHelper* helper = UIEventHelper::instance()) helper->TryPlaySound("fx_letterMatch", "", AssetsPath::Audio);
  start = engine::Time::time;
  while (stars) {
    const float q = starsTime > 0 ? engine::Mathf::Clamp01((engine::Time::time - start) / starsTime) : 1.0f;
    if (engine::RectTransform* rt = stars->rectTransform()) rt->SetSizeDelta(size * starsScale.Evaluate(q));
    const float alpha = starsOpacity.Evaluate(q);
    for (auto& image : starImages)
      if (image) image->color = image->color.WithAlpha(alpha);
    if (q >= 1) break;
    co_await engine::EndOfFrame{};
  }
  if (stars) engine::Destroy(stars.Get());
  if (!last) co_return;

  co_await engine::Seconds{0.5f};
  Shout();
  // With shoutDuration 0.5 this waits 1.5 s, so the next part comes 2 s after the burst ends.
  co_await engine::Seconds{shoutDuration + 1.0f};
  if (GameSettings* g = Game()) g->NextPart();
}

// [SECTION] the dump --------------------------------------------------------------------

namespace {

nlohmann::json CanvasCentre(const engine::GameObject* object) {
  if (!engine::IsLive(object)) return nullptr;
  const auto r = engine::Canvas::CanvasRectOf(object);
  if (!r) return nullptr;
  const Vector2 c = r->center();
  return {std::round(c.x * 10) / 10, std::round(c.y * 10) / 10};
}

}  // namespace

void MatchGamePart::AddToDump(nlohmann::json& out) const {
  out["letters"] = letters;
  nlohmann::json slots = nlohmann::json::array();
  if (const MatchLetterController* row = letterController.Get()) {
    const auto& chars = row->slotCharacters();
    for (size_t i = 0; i < row->letters.size() && i < chars.size(); ++i) {
      const engine::GameObject* slot = row->letters[i].Get();
      // Stays true for a slot that is not among the targets, which means a pre-filled one; a
      // target is filled once its entry is empty.
      bool filled = true;
      for (size_t j = 0; j < lettersRects.size() && j < letters.size(); ++j)
        if (lettersRects[j].Get() == slot) filled = letters[j].empty();
      slots.push_back({{"letter", chars[i]}, {"filled", filled}, {"position", CanvasCentre(slot)}});
    }
  }
  out["slots"] = slots;
  nlohmann::json pins = nlohmann::json::array();
  if (const MatchPinController* tiles = pinController.Get())
    for (const MatchPinController::Pin& pin : tiles->pins) {
      nlohmann::json position = CanvasCentre(pin.object.Get());
      // A stamped pin's object has been destroyed, so the position of the slot it filled is
      // reported instead.
      if (position.is_null() && pin.placed && pin.slot >= 0 && pin.slot < static_cast<int>(lettersRects.size()))
        position = CanvasCentre(lettersRects[static_cast<size_t>(pin.slot)].Get());
      pins.push_back({{"letter", pin.letter}, {"placed", pin.placed}, {"position", position}});
    }
  out["pins"] = pins;
  out["solved"] = solved();
}

// [SECTION] registration ----------------------------------------------------------------

LW_REGISTER_COMPONENT(MatchGamePart) {
  // Shout has two overloads, so the casts below pick one for each action, and the two need
  // different action names.
  type.Field("myPartIndex", &MatchGamePart::myPartIndex)
      .Field("game", &MatchGamePart::game)
      .Field("shoutDuration", &MatchGamePart::shoutDuration)
      .Field("shoutScale", &MatchGamePart::shoutScale)
      .Field("acceptRange", &MatchGamePart::acceptRange)
      .Field("partImage", &MatchGamePart::partImage)
      .Field("partFirstText", &MatchGamePart::partFirstText)
      .Field("partSecondText", &MatchGamePart::partSecondText)
      .Field("letterController", &MatchGamePart::letterController)
      .Field("pinController", &MatchGamePart::pinController)
      .Field("obj", &MatchGamePart::obj)
      .Field("paint", &MatchGamePart::paint)
      .Field("letters", &MatchGamePart::letters)
      .Field("lettersRects", &MatchGamePart::lettersRects)
      .Field("stampRepositionAnim", &MatchGamePart::stampRepositionAnim)
      .Field("stampTime", &MatchGamePart::stampTime)
      .Field("stampScale", &MatchGamePart::stampScale)
      .Field("starsTime", &MatchGamePart::starsTime)
      .Field("starsScale", &MatchGamePart::starsScale)
      .Field("starsOpacity", &MatchGamePart::starsOpacity)
      .Field("animValue", &MatchGamePart::animValue)
      .Action("Shout", static_cast<void (MatchGamePart::*)()>(&MatchGamePart::Shout))
      .Action("ShoutAfter", static_cast<void (MatchGamePart::*)(float)>(&MatchGamePart::Shout))
      .Action("PlaySound", &MatchGamePart::PlaySound);
}

LW_STATIC_RESET("MatchGamePart", Game, [] { MatchGamePart::ResetStaticsForTests(); })

}  // namespace lw
