#pragma once
// CarouselGame: the page carousel that the flashcards and letter-match games
// share. One page object per word, created on demand under the game's own
// UI rectangle, slid horizontally by whole canvas widths, destroyed once the
// carousel rests on another page; the word list wraps around at both ends.
// A game derives from it (GameFlashcards, GameMatch), names its page
// template in `partName` and fills the three page hooks below; its drag
// listener derives from CarouselDragListener.
//
// What a caller may rely on (the carousel's interface stays as it is):
// - t (`currTransValue`) is the offset in pages: 0 the current page centred,
//   +1 the next one, -1 the previous one. A page with relative position o
//   sits at anchored x = -spawnDistance x (o + t): pages move left as t grows.
// - The relative position o(i) of entry i is c - i brought to the value
//   nearest zero modulo N (N words, c = currentIndex): the next word is at
//   -1, the previous at +1, on lists of any length. When both are the same
//   entry (N = 2) the tie goes the way of the movement (t >= 0: -1). On
//   lists of 7 words or more this is the classic wrap-around rule.
// - Only the current page and, while moving, its neighbour in the direction
//   of movement (created once |t| passes 0.1) exist; at rest only the
//   current one. Every completed turn advances currentIndex by one (with
//   wrap), rests the carousel with the current page at offset 0, destroys
//   the other pages, asks the engine to release unused assets and shouts
//   the new page. A word of another page still being spoken in the learning
//   language ends first, so the page that arrives is always heard (its word
//   would otherwise be refused while the other holds the spoken-word id).
// - NextPart/PreviousPart start an automatic turn at animationSpeed pages per
//   second (1 / 1.9 s a turn); they are ignored while one runs, and the turn
//   waits while a pointer is down on the swipe area (`inSwipe`). Drag and the
//   drag listener are ignored during an automatic turn.
// - Released between pages, the carousel completes the turn beyond a tenth
//   of a page and springs back below it.
// - Frame order: the drag listener's step (its fling) runs in Update, the
//   paging step in this component's LateUpdate, so a release's fling counts
//   in the frame of the release; AfterPagingStep follows the paging step in
//   every frame, also when the step ended the carousel's work early.
// - An empty word list is allowed: no page is made, every operation does
//   nothing, nothing hangs. Indexes are wrapped with a modulo, never by
//   repeated subtraction.
// - No sound or missing picture throws out of the carousel: the pages speak
//   through GameSettings' word-audio operations.
//
// How a game uses it: derive, set `partName` (a template in "Objects/" whose
// root has a rect; the carousel stretches it over the game's rectangle),
// implement SetPart (the page's Set for its word index) and ShoutPart (the
// page's Shout() for a delay of 0, Shout(delay) otherwise); override
// StartGame to set the game's static and call CarouselGame::StartGame.
// Register the game with .Base("CarouselGame") and its drag listener (a
// CarouselDragListener subclass) with .Base("CarouselDragListener"), so
// the fields and actions here apply to them.
//
// The scene dump's "game" section gets currTransValue, inTransition,
// inSwipe and `pages`: each live page as {"word": PackPlusId, "index": entry,
// "offset": o + t as placed, "center": [x, y] canvas position}.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/scene/Object.h"
#include "games/GameSettings.h"

namespace engine {
class GameObject;
class RectTransform;
class Template;
}  // namespace engine

namespace lw {

class CarouselDragListener;

class CarouselGame : public GameSettings {
 public:
  // --- Settings ---------------------------------------------------------------
  // The page template in "Objects/".
  std::string partName;
  std::shared_ptr<const engine::Template> partReference;
  // Distance between neighbouring pages, in anchored-position units: one
  // canvas width.
  float _spawnDistance = 2048;
  // Pages per second of automatic movement.
  float _animationSpeed = 1.9f;
  float spawnDistance() const { return _spawnDistance; }
  float animationSpeed() const { return _animationSpeed; }

  // --- State --------------------------------------------------------------------
  bool inTransition = false;
  bool inSwipe = false;
  float currTransValue = 0;
  // The listener on the swipe area, once it has started (relays use it).
  engine::Ref<CarouselDragListener> dragListener;

  // --- The carousel ----------------------------------------------------------------
  // Loads the page template, makes the current page at offset 0 and shouts
  // it after one second. On an empty list it makes nothing.
  void StartGame() override;
  // The page of the (wrapped) entry, made if it holds none; null on an empty
  // list or when the template cannot be built.
  engine::RectTransform* CreatePart(int wordIndex);
  void RemovePart(int wordIndex);
  void SetOffset(engine::RectTransform* part, float offset) const;
  void SetTransition(float tValue);
  void Move(float target);
  void Drag(float amount);
  void RemoveFarOnes();
  void NextPart() override;
  void PreviousPart() override;
  // Speaks the current word in that language of the order.
  void PlaySound(int languageIndex);
  // The current page's shout, if it exists.
  void Shout();

  // An index brought into 0 .. N - 1; -1 on an empty list.
  int WrapIndex(int index) const;
  static int WrapIndex(int index, int count);
  // o(i) for the entry, with the tie of N = 2 broken by the sign of t.
  int RelativePosition(int index) const;
  static int RelativePosition(int current, int index, int count, float direction);
  // The page object of the entry, or null.
  engine::GameObject* PartObject(int index) const;
  int wordCount() const { return static_cast<int>(objectParts.size()); }

  // One paging step of `dt` seconds. True when it ended the carousel's work
  // for this frame early: an automatic turn is still under way.
  bool PagingStep(float dt);

  void AddToDump(nlohmann::json& out) const override;

 protected:
  void LateUpdate() final;

  // --- What a game adds ---------------------------------------------------------------
  // Fills a fresh page for word `wordIndex` (the page's Set).
  virtual void SetPart(engine::GameObject& part, int wordIndex) = 0;
  // The page's Shout(), or Shout(delay) with a delay above 0.
  virtual void ShoutPart(engine::GameObject& part, float delay) = 0;
  // The child or the carousel did something (a movement, a drag, a started
  // turn, a shout, a sound): flashcards restarts its idle timer here.
  virtual void OnActivity() {}
  // Each frame after the paging step, whatever the step returned.
  virtual void AfterPagingStep(float /*dt*/, bool /*pagingStopped*/) {}

 private:
  friend class CarouselDragListener;
  // The drag listener's movement: SetTransition(t + pages) unless a turn runs.
  bool ApplyDrag(float pages);
  // Ends the spoken words in the learning language that are not the current
  // entry's.
  void QuietOtherWords() const;
};

}  // namespace lw
