#pragma once
// MatchPinController: the pins of a letter-match page, one draggable tile
// ("Objects/MatchPin": an image with a text child and a sprung pressable
// element) per target letter of the word, in a random order, set out in a
// honeycomb row: neighbours step × apart, every second pin one row lower.
//
// What a caller may rely on:
// - Init and readiness as MatchLetterController; each SetAsset starts over
//   with freshly shuffled pins.
// - The pins cover exactly the page's targets (the same cut of a long phrase,
//   no pins for pre-filled characters). With h the controller's height,
//   step = h × 1.1547 × 0.5; pin k of n sits at (step × k − step × (n − 1) ×
//   0.5, −h × (k mod 2)) from the controller's top centre, and the
//   controller becomes step × (n − 1) wide (0 for a word without pins).
// - Releasing a dragged pin calls the page's OnReleasePin with the pin and
//   its letter; the page decides whether it stays. A tap (moved less than
//   DynamicUI::kTapTravel) only says the pin's letter.
// - `pins` describes every pin made by the last SetAsset, also once it has
//   been stamped and destroyed.

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Object.h"
#include "games/MatchRowController.h"

namespace lw {

// `letters`: the pin objects, in the order they were set out.
class MatchPinController : public MatchRowController {
 public:
  // Tints of the pin tiles, taken in turn along each row (touching pins
  // differ when there are at least four); empty keeps the template's colour.
  std::vector<engine::Color> pinColors;

  struct Pin {
    std::string letter;  // lower case
    engine::Ref<engine::GameObject> object;
    int characterIndex = 0;  // the character's position in the word
    bool placed = false;     // accepted by a slot
    int slot = -1;           // the target it fills, once placed
  };
  std::vector<Pin> pins;

  void SetAsset() override;
  // Plays "alphabet/" and the letter's plain form, in the learning language;
  // not unique.
  void PlaySound(const std::string& letter);
  // The record of a pin object, or null.
  Pin* PinOf(const engine::GameObject* object);
};

}  // namespace lw
