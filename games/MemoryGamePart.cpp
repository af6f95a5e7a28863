/*
 * Moves a memory card by flags that Update reads each frame: Activate, Turn, Show and Hide set
 * state, while Fly, StepTurn and the scaling step do the motion. Set comes first, then Activate
 * before the delay runs out, because a card with a word that is not entering and has no flight
 * progress destroys itself. Cards meet through the game's firstTurned and secondTurned: Turn fills
 * them, and OnEndTurn or the delayed turn-back empties them. Two static tables shared by the cards
 * count picture users and remember picture colours.
 */
#include "games/MemoryGamePart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/HSBColor.h"
#include "core/ResourcesManager.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/platform/StaticState.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "games/GameMemory.h"
#include "games/PictureUsers.h"

namespace lw {

// [SECTION] Sections: the card's setup; flying in and out; turning; the end
// of a turn; the picture's colour; the registry.

PictureUsers<const engine::Sprite*> MemoryGamePart::usedSprites;
// Keyed by bare address, which does not keep a picture alive; the life token stored beside the
// colour tells whether the entry still belongs to a living picture.
std::map<const engine::Sprite*, MemoryGamePart::KnownColour> MemoryGamePart::pictureColours;

namespace {

constexpr float kMismatchDelay = 0.5f;
// A turn curve that falls to 0 or below would leave the card hanging half
// turned: the turn never goes slower than this share of angularVelocity.
constexpr float kSlowestTurn = 0.05f;

engine::Vector2 AnchoredPositionOf(const engine::GameObject* o) {
  const engine::RectTransform* rt = o ? o->rectTransform() : nullptr;
  return rt ? rt->anchoredPosition() : engine::Vector2{};
}

}  // namespace

void MemoryGamePart::ResetStaticsForTests() {
  usedSprites.clear();
  pictureColours.clear();
}

// [SECTION] the card's setup ----------------------------------------------------------------

void MemoryGamePart::Awake() { myRect = rectTransform(); }

engine::RectTransform* MemoryGamePart::rect() const { return myRect; }

engine::RectTransform* MemoryGamePart::AnchorRect() const {
  return rotationAnchor ? rotationAnchor->rectTransform() : nullptr;
}

void MemoryGamePart::Set(GameMemory* gameMemory, int partIndex, engine::GameObject* spawnPointObj,
                         std::shared_ptr<engine::Sprite> front, std::shared_ptr<engine::Sprite> back, float myTimeSkip,
                         float animSpeed) {
  game = gameMemory;
  spawnPoint = spawnPointObj;
  part = partIndex;
  timeSkip = myTimeSkip;
  animationSpeed = animSpeed;
  if (frontImage) frontImage->sprite = std::move(front);
  if (backImage) backImage->sprite = std::move(back);

  const std::string name = gameMemory ? gameMemory->PackPlusId(part) : "";
  sprite = gameMemory ? gameMemory->GetPicture(part) : nullptr;
  if (sprite) {
    if (partImage) partImage->sprite = sprite;
    CountPicture(sprite);
  } else {
    engine::Log::WarningOnce("memory-missing-part " + name, "Missing part: " + name);
  }

  entering = false;
  // The board place must be read before the card is moved to the spawn point, or the flight would
  // end where it began. myRect comes from Awake, so without it no place is recorded here.
  if (myRect) {
    targetPosition = myRect->anchoredPosition();
    myRect->SetAnchoredPosition(AnchoredPositionOf(spawnPoint.Get()));
  }
  if (frontGO) frontGO->SetActive(false);

  // Half a turn round the hue circle gives the opposite hue: 0.8 becomes 1.3, which wraps to 0.3.
  // The low saturation keeps the face background pale behind the picture.
  const engine::Color c = PictureColour(sprite);
  const float h = HSBColor::FromColor(c).h;
  if (frontImage) frontImage->color = HSBColor::ToColor({std::fmod(h + 0.5f, 1.0f), 0.3f, 1.0f, c.a});
}

void MemoryGamePart::OnDestroy() { ReleasePicture(sprite); }

void MemoryGamePart::CountPicture(const std::shared_ptr<engine::Sprite>& picture) { usedSprites.Add(picture); }

void MemoryGamePart::ReleasePicture(const std::shared_ptr<engine::Sprite>& picture) {
  // Erasing returns the next entry, so the loop header has no step of its own. The sweep also
  // drops entries of other pictures that have died since the last one.
  if (usedSprites.Remove(picture)) {
    // Colours of pictures that are gone are forgotten.
    for (auto known = pictureColours.begin(); known != pictureColours.end();)
      known = known->first == picture.get() || known->second.life.expired() ? pictureColours.erase(known) : ++known;
  }
}

// [SECTION] flying in and out, and the attempt's moves --------------------------------------

void MemoryGamePart::Activate() {
  entering = true;
  Hide();
}

void MemoryGamePart::Deactivate() {
  entering = false;
  // A matched card does not fly back, because Update skips Fly while it scales; there the cleared
  // entering flag leads to its destruction instead.
  Hide();
  // A turn-back still pending would empty the game's two turned slots, whichever cards hold them
  // by then.
  CancelInvoke("OnEndTurnDelay");
}

void MemoryGamePart::Show() {
  if (showing) return;
  showing = true;
  turning = true;
}

// A change of mind in mid-turn does not reverse the card. Hidden at 120 degrees, it runs on past
// 180 and stops at 360.
void MemoryGamePart::Hide() {
  if (!showing) return;
  showing = false;
  turning = true;
}

bool MemoryGamePart::canTurn() const {
  // A card leaving the board takes no part in an attempt any more.
  if (showing || !entering) return false;
  const GameMemory* g = game.Get();
  if (!engine::IsLive(g)) return false;
  return !g->firstTurned || !g->secondTurned;
}

void MemoryGamePart::Turn() {
  // The turning test stands apart from canTurn, which looks only at the card's side, its place on
  // the board and whether the attempt has a free slot.
  if (turning || !canTurn()) return;
  GameMemory* g = game.Get();
  turning = true;
  showing = !showing;
  // A card hidden again while it was the attempt's first card stays that
  // card when turned anew; it never makes a pair with itself.
  if (!g->firstTurned)
    g->firstTurned = this;
  else if (g->firstTurned != this)
    g->secondTurned = this;
}

void MemoryGamePart::Update() {
  const float dt = engine::Time::deltaTime;
  // While the delay runs, a requested turn stays pending in its flags. Once a card scales away it
  // neither flies nor turns again.
  if (delay > 0 || scaling) {
    delay -= dt;
  } else {
    Fly(dt);
    // Fly may just have destroyed the card, and a turn ending now could still speak or complete a
    // pair.
    if (IsDestroying()) return;
    if (turning) StepTurn(dt);
  }
  if (scaling && scaleProgression > 0) {
    // At the default velocity of 2, progress falls from 1 to 0 in half a second. The curve is read
    // backwards, so its value at 0 is the card's final size.
    scaleProgression = engine::Mathf::Clamp01(scaleProgression - dt * scaleVelocity);
    const float s = scaleCurve.Evaluate(scaleProgression);
    const engine::Vector3 scale{s, s, s};
    if (myRect && myRect->localScale() != scale) myRect->SetLocalScale(scale);
  }
  // A matched card of a board dealt anew leaves once it has scaled away.
  if (scaling && !entering && scaleProgression <= 0 && part != -1) engine::Destroy(gameObject());
}

void MemoryGamePart::Fly(float dt) {
  // A part of -1 marks a card that was given no word; it stays in the scene instead of destroying
  // itself.
  if (!entering && initProgression <= 0) {
    if (part != -1) engine::Destroy(gameObject());
    return;
  }
  const bool moving = entering ? initProgression < 1 : initProgression > 0;
  if (!moving) return;
  initProgression = engine::Mathf::Clamp01(initProgression + (entering ? dt : -dt) * animationSpeed);
  const engine::Vector2 spawn = AnchoredPositionOf(spawnPoint.Get());
  // A timeSkip of 0.25 starts the curve at 0.25 and reaches its end at progress 0.75; the inner
  // clamp holds it there for the rest. The outer clamp keeps a curve that overshoots from carrying
  // the card past its place.
  const float f = engine::Mathf::Clamp01(animationCurve.Evaluate(engine::Mathf::Clamp01(initProgression + timeSkip)));
  if (myRect) myRect->SetAnchoredPosition(spawn + (targetPosition - spawn) * f);
}

// [SECTION] turning -----------------------------------------------------------------------

float MemoryGamePart::turnAngle() const {
  // The stored angle is returned unchanged, so a card at rest face up reads exactly 180, which
  // StepTurn compares for equality. An angle recovered from the rotation could be off by a
  // rounding error.
  const engine::RectTransform* anchor = AnchorRect();
  if (!anchor || anchor->localRotation() == writtenRotation) return angle;
  // Someone else turned the anchor: take its angle about the vertical axis.
  return engine::Mathf::Repeat(anchor->localEulerAngles().y, 360);
}

void MemoryGamePart::WriteAngle(float degrees) {
  engine::RectTransform* anchor = AnchorRect();
  if (!anchor) return;
  if (degrees == angle && anchor->localRotation() == writtenRotation) return;
  angle = degrees;
  writtenRotation = engine::Quaternion::Euler(0, degrees, 0);
  anchor->SetLocalRotation(writtenRotation);
}

void MemoryGamePart::ShowSides(float a) {
  // At exactly 90 and 270 both sides are active, so there is no angle at which the card shows
  // neither.
  const bool face = a >= 90 && a <= 270;
  const bool back = a <= 90 || a >= 270;
  if (frontGO && frontGO->activeSelf() != face) frontGO->SetActive(face);
  if (backGO && backGO->activeSelf() != back) backGO->SetActive(back);
}

void MemoryGamePart::StepTurn(float dt) {
  float a = turnAngle();
  if (a >= 360) a -= 360;
  auto advance = [&] {
    // The curve is read afresh for each half-turn: 45 and 225 degrees both give 0.25. With the
    // default 270 degrees per second, the floor still leaves 13.5.
    const float factor = std::max(rotationCurve.Evaluate(std::fmod(a, 180.0f) / 180.0f), kSlowestTurn);
    a += dt * angularVelocity * factor;
  };
  bool ended = false;
  if (showing) {
    if (a == 180) {
      ended = true;  // shown again before the turn back had moved
    } else {
      // Where the step began decides whether crossing 180 ends the turn. From 178 a step of 4.5
      // gives 182.5, which is set back to 180; a card already at 200 must go round through 360
      // first.
      const bool beforeFace = a < 180;
      advance();
      if (beforeFace && a >= 180) {
        ended = true;
        a = 180;
      } else if (a >= 360) {
        a -= 360;  // shown while turning back: on round to the face
      }
    }
  } else if (a <= 0) {
    // Hidden while it still lay face down: there is no turn to make.
    ended = true;
    a = 0;
  } else {
    advance();
    if (a >= 360) {
      ended = true;
      a = 0;
    }
  }
  // Cleared before OnEndTurn, so that whatever runs from there finds the card at rest.
  if (ended) turning = false;
  WriteAngle(a);
  const float half = std::fmod(a, 180.0f) / 180.0f;
  // Growth is full over the middle third of each half-turn. At 30 degrees half is 1/6, the clamped
  // term is 0.5 and the default scale is 1.075; from 60 to 120 it is 1.15, and at 180 it is back
  // to 1.
  const float s = 1 + scaleMult * engine::Mathf::Clamp01(1.5f * (1 - std::fabs(2 * half - 1)));
  if (engine::RectTransform* anchor = AnchorRect()) {
    const engine::Vector3 scale{s, s, s};
    if (anchor->localScale() != scale) anchor->SetLocalScale(scale);
  }
  ShowSides(a);
  if (ended) OnEndTurn();
}

// [SECTION] the end of a turn ----------------------------------------------------------------

void MemoryGamePart::OnEndTurn() {
  if (!showing) return;
  GameMemory* g = game.Get();
  if (!engine::IsLive(g)) return;
  // Only the second card settles an attempt, when it lands. The first card, or one turned up by
  // Show, falls through to speaking its word.
  if (g->secondTurned == this && g->firstTurned != this) {
    MemoryGamePart* first = g->firstTurned.Get();
    if (engine::IsLive(first) && first->part == part) {
      for (MemoryGamePart* card : {first, this}) {
        card->scaling = true;
        card->scaleProgression = 1;
        // A found pair is done with: however it swells and shrinks away,
        // taps go to the cards around it.
        if (auto* target = card->GetComponent<engine::Image>()) target->raycastTarget = false;
      }
      // The slots are emptied before CardMatch, so the game hears of the match with the attempt
      // already closed.
      g->firstTurned = nullptr;
      g->secondTurned = nullptr;
      g->CardMatch();
      return;
    }
    // A mismatch (or a first card that is gone): both turn back soon.
    Invoke("OnEndTurnDelay", kMismatchDelay, [this] { OnEndTurnDelay(); });
  }
  SpeakWord();
}

void MemoryGamePart::OnEndTurnDelay() {
  GameMemory* g = game.Get();
  // Without a live game the first card cannot be reached, so this one turns back alone.
  if (!engine::IsLive(g)) {
    Hide();
    return;
  }
  if (MemoryGamePart* first = g->firstTurned.Get(); engine::IsLive(first)) first->Hide();
  Hide();
  // Both slots stayed filled through the wait, which made canTurn refuse other cards; emptying
  // them opens the next attempt.
  g->firstTurned = nullptr;
  g->secondTurned = nullptr;
}

void MemoryGamePart::SpeakWord() {
  if (GameMemory* g = game.Get(); engine::IsLive(g)) g->PlayWordAudioCurrLang(part);
}

void MemoryGamePart::PlaySound() {
  if (GameMemory* g = game.Get(); engine::IsLive(g)) g->PlayWordAudioUniqueCurrLang(part);
}

// [SECTION] the picture and its colour --------------------------------------------------------

engine::Color MemoryGamePart::PictureColour(const std::shared_ptr<engine::Sprite>& picture) {
  if (!picture) return GetPredominantColor(picture);
  // A new picture may get the address of a dead one. The expired token exposes the stale entry,
  // which is then overwritten with the new colour.
  auto known = pictureColours.find(picture.get());
  if (known != pictureColours.end() && !known->second.life.expired()) return known->second.colour;
  const engine::Color colour = GetPredominantColor(picture);
  pictureColours[picture.get()] = {colour, picture->LifeToken()};
  return colour;
}

std::shared_ptr<engine::Sprite> MemoryGamePart::CardPicture(const std::shared_ptr<engine::Sprite>& full,
                                                            float cardSide) {
  if (!full) return full;
  // Read before the reduction, while the full picture is certainly held. Storing it under the copy
  // as well spares Set a second reading, which would sample different pixels.
  const engine::Color colour = PictureColour(full);
  auto card = ResourcesManager::KeepReduced(full, cardSide * engine::Sprite::kSharpPixelsPerUnit);
  if (card != full) pictureColours[card.get()] = {colour, card->LifeToken()};
  return card;
}

engine::Color MemoryGamePart::GetPredominantColor(const std::shared_ptr<engine::Sprite>& sprite) {
  if (!sprite || sprite->missing() || sprite->pixelCount() == 0) return engine::Color::magenta();
  // Bytes are summed whole; an alpha above 0.9 is a byte of 230 or more.
  long long r = 0, g = 0, b = 0;
  const int w = sprite->width(), n = sprite->pixelCount();
  int x = 0, y = 0;
  const std::uint8_t* row = sprite->RowBytes(0);
  for (int i = 0; i < n; i += 32) {
    const std::uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
    if (p[3] >= 230) {
      r += p[0];
      g += p[1];
      b += p[2];
    }
    // Steps on as if the rows were joined. At width 100, x runs 0, 32, 64, 96, then 128 becomes 28
    // in the next row; a width of 10 skips several rows at once. The height test prevents reading
    // a row past the end.
    for (x += 32; x >= w && y + 1 < sprite->height();) {
      x -= w;
      row = sprite->RowBytes(++y);
    }
  }
  // Starting from 1 keeps the length above zero, so a picture with no opaque sample comes out grey
  // instead of dividing by zero.
  double v[3] = {1 + r / 255.0, 1 + g / 255.0, 1 + b / 255.0};
  auto normalise = [&v] {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& c : v) c /= length;
  };
  normalise();
  // Squaring widens the gaps between channels: (2, 1, 1) ends near (0.94, 0.24, 0.24), a ratio of
  // 4 to 1 instead of 2 to 1.
  for (double& c : v) c *= c;
  normalise();
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), 1};
}

// [SECTION] the registry -----------------------------------------------------------------------

LW_REGISTER_COMPONENT(MemoryGamePart) {
  // The picture, the game and the spawn point are not registered, as Set supplies them for each
  // card.
  type.Field("partImage", &MemoryGamePart::partImage)
      .Field("frontImage", &MemoryGamePart::frontImage)
      .Field("backImage", &MemoryGamePart::backImage)
      .Field("frontGO", &MemoryGamePart::frontGO)
      .Field("backGO", &MemoryGamePart::backGO)
      .Field("rotationAnchor", &MemoryGamePart::rotationAnchor)
      .Field("animationCurve", &MemoryGamePart::animationCurve)
      .Field("rotationCurve", &MemoryGamePart::rotationCurve)
      .Field("scaleCurve", &MemoryGamePart::scaleCurve)
      .Field("angularVelocity", &MemoryGamePart::angularVelocity)
      .Field("scaleVelocity", &MemoryGamePart::scaleVelocity)
      .Field("scaleMult", &MemoryGamePart::scaleMult)
      .Field("delay", &MemoryGamePart::delay)
      .Field("animationSpeed", &MemoryGamePart::animationSpeed)
      .Field("part", &MemoryGamePart::part)
      .Field("initProgression", &MemoryGamePart::initProgression)
      .Field("scaleProgression", &MemoryGamePart::scaleProgression)
      .Field("entering", &MemoryGamePart::entering)
      .Field("showing", &MemoryGamePart::showing)
      .Field("turning", &MemoryGamePart::turning)
      .Field("scaling", &MemoryGamePart::scaling)
      .Field("timeSkip", &MemoryGamePart::timeSkip)
      .Field("targetPosition", &MemoryGamePart::targetPosition)
      .Action("Turn", &MemoryGamePart::Turn)
      .Action("Show", &MemoryGamePart::Show)
      .Action("Hide", &MemoryGamePart::Hide)
      .Action("PlaySound", &MemoryGamePart::PlaySound);
}

// Both tables are static and outlast the cards, so they need a reset of their own.
LW_STATIC_RESET("MemoryGamePart", Game, [] { MemoryGamePart::ResetStaticsForTests(); })

}  // namespace lw
