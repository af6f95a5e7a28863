#pragma once
// FlashcardsLetterController: the row of tappable letters on a flashcard,
// one object per character of the word (template "Objects/FlashcardsLetter")
// laid out inside the controller's own rectangle.
//
// What a caller may rely on:
// - The word is the card's word in language `languageIndex` of the game's
//   language order (0, the learning language), in lower case; every
//   character (a Unicode code point, spaces included) gets an object named
//   by its position, "0", "1", ..., showing the character in upper case.
// - Only letters (Unicode letters) speak: a tap plays "alphabet/" and the
//   letter's plain form (ç: "alphabet/cs") from the learning language's
//   letter sounds, never twice at once (its unique id is the stable hash of
//   the plain form), and restarts the game's idle timer. Spaces, hyphens and
//   apostrophes are shown without a tile and stay silent.
// - The row always fits its rectangle: letters are as large as
//   `letterSize` allows and shrink to fit; a phrase breaks into at most
//   `maxLines` lines at its spaces, a long word without spaces (or a CJK
//   word) at the middle when it would otherwise be smaller than
//   `minLetterSize`. Nothing runs off the card.
// - The letters take the colours of `palette` in turn; the row is laid out
//   again whenever its rectangle changes size (a resized window).
// - Before the word list is ready, Init waits for it (onGameInit) and the
//   wait ends when the controller is destroyed.

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "games/WordListWait.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace lw {

class FlashcardsLetterController : public engine::Component {
 public:
  int languageIndex = 0;
  int wordIndex = -1;
  std::vector<engine::Ref<engine::GameObject>> letters;
  // Layout, in canvas units.
  float letterSize = 190;
  float minLetterSize = 80;
  float spacing = 14;
  float lineSpacing = 16;
  int maxLines = 2;  // 1 to 3
  // Letter colours, taken in turn along the word (empty: the template's).
  std::vector<engine::Color> palette;

  // Its own rectangle: the letters are its children.
  engine::RectTransform* rect() const { return rectTransform(); }

  void Init(int index);
  void SetAsset();
  // Speaks a letter (its plain form) in the learning language.
  void PlaySound(const std::string& letter);

  // The plain form a letter object speaks ("" for a silent one).
  static std::string SoundOf(const engine::GameObject& letter);

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Layout(const std::vector<std::string>& characters);

  std::vector<std::string> laidOut;  // the characters of the row
  engine::Vector2 laidOutSize;       // the rectangle they were laid out in
  WordListWait ready;
};

}  // namespace lw
