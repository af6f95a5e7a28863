#pragma once
// GameFlashcards: the flashcards game. One word at a time as a card
// (FlashcardsGamePart) on the shared page carousel: the child swipes or taps
// the arrows between cards, the list wraps at both ends, every card speaks
// its word when it arrives, and a card left alone for ten seconds is
// followed by the next one. GameFlashcardsDragListener is the carousel's
// drag listener on the game screen's swipe area.
//
// What a caller may rely on:
// - `flashcards` is the running game, set by StartGame.
// - The idle timer `inputCooldown` counts the seconds of game time since
//   the last input or page movement, from the start of the game: it is set
//   to 0 by every Move (so in every frame of page movement), an applied
//   drag (Drag or the drag listener), NextPart/PreviousPart when they start
//   a turn, Shout, PlaySound (of the game, of a card and of a letter) and
//   ResetInputCD. The idle step runs every frame after the paging step,
//   also while an automatic turn is under way: at 10 s it sets the timer to
//   0 and calls NextPart. It keeps running while a finger rests on the
//   swipe area without moving; the turn it starts then waits for the finger
//   to lift, like any automatic turn.
// - With an empty word list no card is made, the idle timer stands still,
//   `emptyState` is shown and `playControls` hidden; the home button and the
//   back key still leave through the load popup.
// - The scene dump's "game" section adds inputCooldown and, for the current
//   card, `letters`: each as {"text", "sound" (the letter clip it plays, or
//   null), "center": [x, y]} in canvas units, as `tap X,Y` takes them.

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Object.h"
#include "games/CarouselDragListener.h"
#include "games/CarouselGame.h"

namespace engine {
class GameObject;
}

namespace lw {

class GameFlashcards : public CarouselGame {
 public:
  static constexpr float kIdleSeconds = 10;

  static engine::Ref<GameFlashcards> flashcards;
  float inputCooldown = 0;
  // Shown instead of the cards when there are no words (a friendly card and
  // the way home); hidden otherwise.
  engine::Ref<engine::GameObject> emptyState;
  // The arrows and the speak button, hidden when there are no words.
  engine::Ref<engine::GameObject> playControls;

  GameFlashcards() { partName = "FlashcardsGamePart"; }

  void StartGame() override;
  // The idle timer back to 0 (an action for the screen's controls).
  void ResetInputCD() { inputCooldown = 0; }
  // One idle step of `dt` seconds.
  void IdleStep(float dt);

  void AddToDump(nlohmann::json& out) const override;

 protected:
  void SetPart(engine::GameObject& part, int wordIndex) override;
  void ShoutPart(engine::GameObject& part, float delay) override;
  void OnActivity() override { inputCooldown = 0; }
  void AfterPagingStep(float dt, bool pagingStopped) override;
};

class GameFlashcardsDragListener : public CarouselDragListener {};

}  // namespace lw
