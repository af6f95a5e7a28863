#pragma once
// GameMatch: the letter-match game. One word at a time as a page
// (MatchGamePart) on the shared page carousel: the child drags the word's
// letters onto its slots, a solved word is spoken and the next one slides
// in; the child may also swipe or tap the arrows between words at any time,
// and the list wraps at both ends. GameMatchDragListener is the carousel's
// drag listener on the game screen's swipe area.
//
// What a caller may rely on:
// - `match` is the running game, set by StartGame.
// - Every page arrives fresh: its slots empty and its pins freshly shuffled.
//   With a single word the page that slides out is the one that comes back,
//   and it starts over on arrival.
// - With an empty word list no page is made, `emptyState` is shown and
//   `playControls` hidden; the home button and the back key still leave
//   through the load popup.
// - The scene dump's "game" section adds, for the current page, `letters`
//   (its targets in slot order, "" once filled), `slots` (each {"letter",
//   "filled", "position": [x, y]}), `pins` (each {"letter", "placed",
//   "position": [x, y]}) and `solved`; positions are canvas centres, as
//   `tap X,Y` and `drag` take them.

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Object.h"
#include "games/CarouselDragListener.h"
#include "games/CarouselGame.h"
#include "games/MatchText.h"

namespace engine {
class GameObject;
}

namespace lw {

class MatchGamePart;

class GameMatch : public CarouselGame {
 public:
  // A word of this many characters or more is cut to its last piece for
  // slots and pins.
  static constexpr int maxLength = MatchText::kMaxLength;

  static engine::Ref<GameMatch> match;
  // Shown instead of the pages when there are no words; hidden otherwise.
  engine::Ref<engine::GameObject> emptyState;
  // The arrows and the speak button, hidden when there are no words.
  engine::Ref<engine::GameObject> playControls;

  GameMatch() { partName = "MatchGamePart"; }

  void StartGame() override;
  // The page of the current word, or null.
  MatchGamePart* currentPage() const;

  void AddToDump(nlohmann::json& out) const override;

  static void ResetStaticsForTests() { match = nullptr; }

 protected:
  void SetPart(engine::GameObject& part, int wordIndex) override;
  void ShoutPart(engine::GameObject& part, float delay) override;
  void AfterPagingStep(float dt, bool pagingStopped) override;

 private:
  // The carousel moved in the last frame that ended: a shout now is an
  // arrival.
  bool movedSinceRest = false;
};

class GameMatchDragListener : public CarouselDragListener {};

}  // namespace lw
