#pragma once
// MatchRowController: what the two rows of a letter-match page share, the
// slots (MatchLetterController) and the pins (MatchPinController): the word
// they spell, the page they belong to and the wait for the word list.
//
// What a caller may rely on:
// - Init stores the word and the page and runs SetAsset at once when the
//   word list is ready, else on its readiness announcement (the subscription
//   ends when the row is destroyed).
// - Game() is the page's game, or the running game when the page has none.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "games/WordListWait.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace lw {

class GameSettings;
class MatchGamePart;

class MatchRowController : public engine::Component {
 public:
  int languageIndex = 0;
  int wordIndex = 0;
  // The row's objects (slots or pins), as the row made them.
  std::vector<engine::Ref<engine::GameObject>> letters;
  engine::Ref<MatchGamePart> matchGamePart;

  engine::RectTransform* rect() const { return rectTransform(); }

  void Init(int index, MatchGamePart* part);
  // Builds the row afresh for the word.
  virtual void SetAsset() = 0;

 protected:
  void OnDestroy() override;
  GameSettings* Game() const;

 private:
  WordListWait ready;
};

}  // namespace lw
