/*
 * Fills one flashcard for a word index and animates the short pop that goes with speaking the
 * word. Set reads texts and picture through the static GameFlashcards::flashcards, so that
 * reference has to be in place before a card is filled. Shout starts the pop by setting animValue,
 * and Update plays it down through PopStep. Pictures are counted in a static shared by the cards,
 * added in ShowPicture and taken out in ReleasePicture.
 */
#include "games/FlashcardsGamePart.h"

#include <algorithm>
#include <cmath>

#include "core/ResourcesManager.h"
#include "engine/math/Random.h"
#include "engine/platform/StaticState.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/text/Unicode.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/FlashcardsLetterController.h"
#include "games/GameFlashcards.h"
#include "games/PictureUsers.h"

namespace lw {

PictureUsers<> FlashcardsGamePart::usedSprites;

// [SECTION] Filling the card ------------------------------------------------------------------

void FlashcardsGamePart::FitPanel() {
  engine::GameObject* p = panel.Get();
  engine::RectTransform* rt = p ? p->rectTransform() : nullptr;
  if (!rt) return;
  const float height = rt->parentRect().height;
  float inset = 2 * panelMargin;
  // With a margin of 20 and a maximum of 800, a parent 1000 high gives max(40, 200) = 200 and one
  // 700 high gives 40. A maximum of 0 or less sets no limit.
  if (maxPanelHeight > 0) inset = std::max(inset, height - maxPanelHeight);
  const engine::Vector2 size = rt->sizeDelta();
  // Update calls this each frame, so the size is written only when it changes.
  if (size.y != -inset) rt->SetSizeDelta({size.x, -inset});
}

void FlashcardsGamePart::Set(int index) {
  myPartIndex = index;
  FitPanel();
  const GameFlashcards* game = GameFlashcards::flashcards.Get();
  if (!game) return;
  if (partImage) {
    if (engine::Text* first = partFirstText.Get())
      first->text = engine::Unicode::ToUpper(game->GetWordString(1, index));
    if (engine::Text* second = partSecondText.Get())
      second->text = engine::Unicode::ToUpper(game->GetWordString(2, index));
    if (auto picture = game->GetWordSprite(index)) ShowPicture(std::move(picture));
  }
  if (engine::GameObject* p = paint.Get())
    p->transform()->SetLocalEulerAngles({0, 0, engine::Random::Range(0.0f, 360.0f)});
  if (engine::Text* label = partLang1.Get()) label->text = game->GetFromDict(1, "languageupper");
  if (engine::Text* label = partLang2.Get()) label->text = game->GetFromDict(2, "languageupper");
  if (FlashcardsLetterController* letters = letterController.Get()) letters->Init(index);
}

void FlashcardsGamePart::ShowPicture(std::shared_ptr<engine::Sprite> picture) {
  // The earlier picture is given back first, so a card holds at most one count. partImage must be
  // set; Set tests it before calling.
  ReleasePicture();
  sprite = std::move(picture);
  usedSprites.Add(sprite);
  engine::Image* image = partImage.Get();
  image->sprite = sprite;
  image->SetEnabled(true);
  image->SetNativeSize();
  // A picture larger than its frame is shrunk to fit it, keeping its shape.
  engine::RectTransform* rt = image->rectTransform();
  const engine::Rect frame = rt->parentRect();
  // Holds the picture's own size only because SetNativeSize ran just before.
  const engine::Vector2 native = rt->sizeDelta();
  if (native.x > 0 && native.y > 0 && frame.width > 0 && frame.height > 0) {
    // An 800 x 400 picture in a 400 x 400 frame gets 0.5 and becomes 400 x 200; the 1.0 keeps
    // small pictures from being enlarged.
    const float fit = std::min({1.0f, frame.width / native.x, frame.height / native.y});
    rt->SetSizeDelta(native * fit);
  }
}

// [SECTION] Speaking and the pop ---------------------------------------------------------------

void FlashcardsGamePart::Shout(float delay) {
  Invoke("Shout", delay, [this] { Shout(); });
}

void FlashcardsGamePart::Shout() {
  // Drops a delayed shout still waiting, so speaking now does not bring a second one later.
  CancelInvoke("Shout");
  if (GameFlashcards* game = GameFlashcards::flashcards.Get()) game->PlayWordAudioUnique(0);
  animValue = 1;
}

void FlashcardsGamePart::PlaySound(int languageIndex) {
  GameFlashcards* game = GameFlashcards::flashcards.Get();
  if (!game) return;
  game->ResetInputCD();
  game->PlayWordAudioUnique(languageIndex);
}

void FlashcardsGamePart::PopStep(float dt) {
  if (animValue < 0) return;
  engine::GameObject* pop = obj.Get();
  // A triangle over animValue: 1 and 0 give scale 1, and 0.5 gives the peak, 1 + shoutScale. With
  // shoutScale 0.2, 0.75 gives 1.1.
  const float scale = 1 + shoutScale * (1 - 2 * std::fabs(animValue - 0.5f));
  if (pop) pop->transform()->SetLocalScale({scale, scale, 1});
  // A duration of 0 or less takes off a whole 1, which ends the pop in one step and avoids the
  // division.
  animValue -= shoutDuration > 0 ? dt / shoutDuration : 1;
  if (animValue <= 0) {
    // A negative value means idle. The scale is reset because the last drawn step may have been
    // above 1.
    animValue = -1;
    if (pop) pop->transform()->SetLocalScale({1, 1, 1});
  }
}

void FlashcardsGamePart::Update() {
  FitPanel();
  PopStep(engine::Time::deltaTime);
}

// [SECTION] The picture count -----------------------------------------------------------------------

void FlashcardsGamePart::ReleasePicture() {
  // Does nothing without a picture, so ShowPicture and OnDestroy can both call it and each Add is
  // matched by one Remove.
  if (!sprite) return;
  usedSprites.Remove(sprite);
  sprite.reset();
}

void FlashcardsGamePart::OnDestroy() { ReleasePicture(); }

LW_REGISTER_COMPONENT(FlashcardsGamePart) {
  type.Field("myPartIndex", &FlashcardsGamePart::myPartIndex)
      .Field("shoutDuration", &FlashcardsGamePart::shoutDuration)
      .Field("shoutScale", &FlashcardsGamePart::shoutScale)
      .Field("partImage", &FlashcardsGamePart::partImage)
      .Field("partFirstText", &FlashcardsGamePart::partFirstText)
      .Field("partSecondText", &FlashcardsGamePart::partSecondText)
      .Field("partLang1", &FlashcardsGamePart::partLang1)
      .Field("partLang2", &FlashcardsGamePart::partLang2)
      .Field("letterController", &FlashcardsGamePart::letterController)
      .Field("obj", &FlashcardsGamePart::obj)
      .Field("paint", &FlashcardsGamePart::paint)
      .Field("animValue", &FlashcardsGamePart::animValue)
      .Field("panel", &FlashcardsGamePart::panel)
      .Field("maxPanelHeight", &FlashcardsGamePart::maxPanelHeight)
      .Field("panelMargin", &FlashcardsGamePart::panelMargin)
      .Action("Shout", static_cast<void (FlashcardsGamePart::*)()>(&FlashcardsGamePart::Shout))
      .Action("ShoutAfter", static_cast<void (FlashcardsGamePart::*)(float)>(&FlashcardsGamePart::Shout))
      .Action("PlaySound", &FlashcardsGamePart::PlaySound);
}

LW_STATIC_RESET("FlashcardsGamePart", Game, [] { FlashcardsGamePart::ResetStaticsForTests(); })

}  // namespace lw
