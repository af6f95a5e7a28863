#pragma once
// MatchLetterController: the row of letter slots of a letter-match page, one
// slot ("Objects/MatchLetter": an image with a text child) per character of
// the word in the language `languageIndex` of the game's order, laid out
// side by side and centred in the controller's rectangle.
//
// What a caller may rely on:
// - Init stores the word and the page and builds the slots at once when the
//   word list is ready, else on its readiness announcement (the subscription
//   ends when the controller is destroyed; see MatchRowController).
// - Each SetAsset starts over: the slots made before are destroyed, and the
//   page's `letters` and `lettersRects` list the new targets in slot order.
// - A long phrase (see MatchText) shows its leading words in `extra`, upper
//   case, and gets slots for its last word only; otherwise `extra` is empty
//   and hidden.
// - A pre-filled character's slot has a transparent image and its text in
//   `filledColor`; it is no target. Every other slot is a target with its
//   character (lower case) in the page's `letters`.
// - Slots keep the template's size while they fit; a longer word shrinks them
//   evenly so the row never leaves the controller's width.

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/scene/Object.h"
#include "games/MatchRowController.h"

namespace engine {
class Text;
}  // namespace engine

namespace lw {

// `letters`: the slot objects, in word order (pre-filled ones included).
class MatchLetterController : public MatchRowController {
 public:
  engine::Ref<engine::Text> extra;
  engine::Color filledColor = engine::Color::white();
  // Room between neighbouring slots, in canvas units.
  float spacing = 12;

  // The distance from one slot's centre to the next, in world units, as the
  // row is laid out now (a single slot: its own width); 0 without slots.
  float SlotPitch() const;

  void SetAsset() override;
  // Plays "alphabet/<letter>" as it is, in the learning language; not unique.
  void PlaySound(const std::string& letter);

  // The characters of the slots in word order, lower case; "" for none.
  const std::vector<std::string>& slotCharacters() const { return characters; }

 protected:
  void Update() override;

 private:
  void Layout();
  engine::Vector2 templateSize;
  float laidOutWidth = -1;
  std::vector<std::string> characters;
};

}  // namespace lw
