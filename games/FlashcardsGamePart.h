#pragma once
// FlashcardsGamePart: one flashcard (the template "Objects/FlashcardsGamePart"):
// the word's picture at its native size in a frame, the word in the second
// and third languages of the game's language order with their language
// labels, the row of letters in the learning language, an element that pops
// when the word is spoken and a paint decoration turned at random.
//
// What a caller may rely on:
// - Set(index) fills the card from word `index` of the running game's list
//   (its own index, never the current entry's), so a neighbour sliding in
//   mid-swipe shows its own word. Texts are upper case; a label whose
//   dictionary word is missing shows the missing-word text.
// - A picture larger than its frame is shrunk to fit, keeping its shape; a
//   word without a picture keeps the template's picture.
// - `usedSprites` counts the live cards showing each word picture; when the
//   last card showing one is destroyed the picture goes back to the asset
//   cache.
// - Shout(delay) runs Shout() after `delay` seconds (the delayed call
//   "Shout"); Shout() cancels a pending one, speaks the game's current word
//   in the learning language (at most once at a time) and pops `obj`:
//   scale 1 + shoutScale x (1 - 2 |v - 0.5|) while v runs from 1 to 0 over
//   shoutDuration seconds, then 1.
// - The panel follows the window's height (capped by maxPanelHeight).
// - Nothing here throws for a missing clip or picture: one warning names it.

#include <map>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "games/PictureUsers.h"

namespace engine {
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace lw {

class FlashcardsLetterController;
class GameFlashcards;

class FlashcardsGamePart : public engine::Component {
 public:
  static PictureUsers<> usedSprites;

  std::shared_ptr<engine::Sprite> sprite;
  int myPartIndex = -1;
  float shoutDuration = 0.5f;
  float shoutScale = 1.1f;
  engine::Ref<engine::Image> partImage;
  engine::Ref<engine::Text> partFirstText;
  engine::Ref<engine::Text> partSecondText;
  engine::Ref<engine::Text> partLang1;
  engine::Ref<engine::Text> partLang2;
  engine::Ref<FlashcardsLetterController> letterController;
  engine::Ref<engine::GameObject> obj;
  engine::Ref<engine::GameObject> paint;
  float animValue = -1;
  // The card's panel: it fills the page's height less `panelMargin` above
  // and below, but with maxPanelHeight > 0 it is no taller than that, so on
  // tall screens the card keeps its shape.
  engine::Ref<engine::GameObject> panel;
  float maxPanelHeight = 0;
  float panelMargin = 28;

  void Set(int index);
  void Shout(float delay);
  void Shout();
  // Speaks the game's current word in that language of the order.
  void PlaySound(int languageIndex);
  // One frame of the shout pop.
  void PopStep(float dt);

  // No counted pictures.
  static void ResetStaticsForTests() { usedSprites.clear(); }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void FitPanel();
  void ShowPicture(std::shared_ptr<engine::Sprite> picture);
  void ReleasePicture();
};

}  // namespace lw
