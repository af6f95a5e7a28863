#pragma once
// LoadGamePopup: the cover under which the screens change between the pack
// menu and a game. It closes over the current screen, swaps the screens and
// the music, empties the asset cache, opens again and removes itself. The
// screen manager shows it ("Popups/LoadGamePopup", ShowLoadGamePopup).
//
// The alpha of the cover image's colour is the cover's progress, not its
// opacity: 0 open (as the template starts), 0.5 closed, 1 open again. The
// template's look (LoadCoverLook) turns it into a picture.
//
// Stages: 1 closing (0 -> 0.5 in 1 s), 2 swap due, 3 swapped, 4 opening
// (0.5 -> 1 in 1 s), 5 done (the popup is destroyed).
//
// What a caller may rely on:
// - From its creation to its end the cover catches every pointer (its
//   image is a full-screen raycast target, kept the last child of the
//   manager after all per-frame work) and the back key (the manager ignores
//   it), and the manager opens no popup and changes no screen under it but
//   its own swap.
// - The swap goes into the game screen of the selected mode ("GameFlashcards",
//   "GameMatch", "GameMemory" for modes 1, 2, 3) or, with `invert`, back to
//   "PackMenu" with music track 0. `invert` flips only when a swap happened:
//   a swap refused (a change under way, no template for the mode, a mode
//   outside 1..3) keeps the direction, brings the menus' music back if it
//   was going into a game, and the cover opens again all the same. A cover
//   over "PackMenu" always goes into the game, one over a game screen
//   always goes back.
// - The asset cache is emptied at every swap, done or refused.
// - While `pauseIfExists` names a live object the cover waits, for at most
//   kLongestPause seconds (then it forgets it, with a warning); a holder
//   that says how long it holds (HoldCover) is waited for that long and
//   kPauseGrace more.
// - Closed, the cover waits for files still on their way over the network
//   (a browser: the game's pictures and speech), for at most kLongestFetch
//   seconds of real time (then it goes on with a warning; what comes later
//   fills in).
// - `instance()` and the screen manager's `loadGamePopup` are one record:
//   the load popup that exists, from its creation until it is destroyed.

#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "ui/ScreenManager.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace lw {

class LoadGamePopup : public engine::Component {
 public:
  // The longest wait on pauseIfExists, in seconds of game time.
  static constexpr float kLongestPause = 5;
  // How much longer than it said the cover waits for a HoldCover holder.
  static constexpr float kPauseGrace = 1;
  // The longest wait for files on their way, in real seconds.
  static constexpr float kLongestFetch = 30;

  // The cover picture; its colour's alpha carries the progress.
  engine::Ref<engine::Image> image;
  // 1 closing, 2 swap due, 3 swapped, 4 opening, 5 done.
  int stage = 0;
  engine::Color imageColor;
  // Seconds waited on pauseIfExists so far.
  float paused = 0;
  // Real seconds the closed cover waited for files on their way.
  float fetchWaited = 0;

  // While this names a live object the cover waits (the pack grid's mix
  // during its blend): the screen manager's hold on the load popup.
  static inline engine::Ref<engine::GameObject>& pauseIfExists = ScreenManager::loadPopupHold;
  // The longest wait on the present holder (kLongestPause unless the holder
  // said how long it holds, then that and kPauseGrace more).
  static float pauseLongest;
  // Holds the cover while `holder` lives, for `seconds` (a blend of that
  // length) and kPauseGrace more at most.
  static void HoldCover(engine::GameObject* holder, float seconds);
  // false: the next swap goes into a game; true: back to the pack menu.
  static bool invert;
  // The load popup that exists (the screen manager's record), or null.
  static LoadGamePopup* instance();

  // Its own rectangle.
  engine::RectTransform* rect() const;
  // The screen swap under the closed cover (its per-frame step calls it).
  void SwapScreens();

  // The game screen of a mode, or "" for a mode outside 1..3.
  static std::string GameScreenName(int mode);

  // Into a game next, nothing held.
  static void ResetStaticsForTests();

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  bool HeldByPause();
  bool HeldByFetching();
  void Advance(float& alpha, float limit, int nextStage);
};

}  // namespace lw
