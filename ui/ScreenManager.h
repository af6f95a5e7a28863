#pragma once
// ScreenManager: the whole interface, one full-size UI rectangle holding one
// current screen, the dimmer and the open popups above it. Screens and popups
// are templates loaded by name ("Screens/<name>", "Popups/<name>").
//
// What a caller may rely on:
// - One screen change at a time: ChangeScreen is refused while a change is
//   under way, a popup is open or the load popup is up, ChangeScreenForced
//   (the load popup's own swap) only while a change is under way. Direction
//   0 swaps in the same step; 1 and -1 slide both screens by one manager
//   width (towards +x and -x) over transitionTime along transitionCurve, and
//   move the background the same way. A name without a template, or a
//   template without a UIScreen, opens nothing and leaves the current screen
//   (with a warning). A change that does not finish, whatever the reason (a
//   template that fails to build, a routine that throws or is stopped),
//   leaves the manager usable: not transitioning, the old screen shown and
//   taking input again.
// - `popups` holds the open popups newest first; `popupsCount` is its size.
// - The back key goes to the newest popup, else to the current screen; it
//   does nothing during a change or while the load popup is up. No popup
//   opens while the load popup is up: nothing may wait under its cover.
// - `loadGamePopup` is the one record of the load popup: it names the load
//   popup's object from its creation until it is destroyed.
// - Before its first frame the manager clears screens and popups left in
//   the scene, creates the dimmer ("Utils/ScreenDimmer"), opens
//   startingScreenName at once and, while no learning language has been
//   chosen, the popup "LanguagePopup".

#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/time/Routine.h"

namespace engine {
class RectTransform;
}

namespace lw {

class UIScreen;
class UIPopup;
class ScreenDimmer;

class ScreenManager : public engine::Component {
 public:
  static constexpr const char* kStartingScreen = "MainMenu";
  std::string startingScreenName = kStartingScreen;
  static engine::Ref<ScreenManager> instance;
  engine::Ref<UIScreen> currentScreen;
  // 1 flashcards, 2 letter-match, 3 memory; 0 until one is chosen.
  int selectedGameMode = 0;
  float transitionTime = 1;
  engine::AnimationCurve transitionCurve;
  int popupsCount = 0;
  std::vector<engine::Ref<UIPopup>> popups;  // newest first
  engine::Ref<ScreenDimmer> dimmer;
  // A screen change is under way; true until the manager has started.
  bool transitioning = true;
  // The load popup's object while it exists (it registers itself here).
  engine::Ref<engine::GameObject> loadGamePopup;
  // While this names a live object the load popup's cover waits before its
  // swap: whoever animates over the cover (the pack grid's mix) holds it
  // here and lets go. The load popup reads it as `pauseIfExists`.
  static engine::Ref<engine::GameObject> loadPopupHold;
  // How long the holder said it holds (its blend's length); below 0: unsaid.
  static float loadPopupHoldSeconds;
  static void HoldLoadPopup(engine::GameObject* holder, float seconds) {
    loadPopupHold = holder;
    loadPopupHoldSeconds = seconds < 0 ? 0 : seconds;
  }

  // The manager's own rectangle: screens, dimmer and popups fill it.
  engine::RectTransform* rect() const;

  void ChangeScreen(const std::string& name, int direction);
  void ChangeScreenForced(const std::string& name, int direction);
  // The popup component of the new popup, or null.
  UIPopup* CreatePopup(const std::string& popupName);
  void LoadPopup(const std::string& popupName);
  // Shows "Popups/LoadGamePopup" as the last child, unless one exists. A
  // template without a LoadGamePopup component opens nothing (a warning).
  void ShowLoadGamePopup();
  bool loadGamePopupExists() const;
  void CreateDimmer();
  // Makes `rt` a child of `par` that fills it: scale 1, anchors (0,0)-(1,1),
  // offsets 0; it becomes the last child.
  static void SetParent(engine::RectTransform* rt, engine::RectTransform* par);

  // Ends a change that could not finish (see above).
  void AbandonChange();

  // No live manager, no hold on the load popup.
  static void ResetStaticsForTests();
  // Starts decoding, on the loading thread, the pictures of what a manager
  // builds before its first frame: the starting screen, the dimmer and,
  // while no learning language has been chosen ("null"), the language popup.
  static void LoadFirstScreensAhead(const std::string& startingScreen, const std::string& learningLanguage);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine ChangeScreenProcess(std::string nextScreen, int direction);
  void BeginChange(const std::string& name, int direction);
  bool changeFailed = false;  // the change begun last was abandoned
};

}  // namespace lw
