#pragma once
// UIScreen: a full screen the manager shows ("MainMenu", "PackMenu", the game
// screens). It takes no input while a popup is open. Leaving, it fades out
// (BeginExit) and is then destroyed (EndExit). `onExit` runs as it begins
// to leave (the main menu sends its toys away with it).

#include "engine/scene/Event.h"
#include "ui/UIScreenBase.h"

namespace lw {

class UIScreen : public UIScreenBase {
 public:
  engine::ActionList onExit;

  // The stored flag, and false while any popup is open.
  bool allowInput() const override;

  // Raised as a mode is chosen, before its sound and the slide to
  // "PackMenu": what that screen shows can start loading meanwhile (the pack
  // grid's covers subscribe). One event for the process, never emptied.
  static engine::Event<>& PackMenuAhead();

  // The main menu's mode buttons: once per screen (further taps are
  // ignored), sets the game mode and the background theme, raises
  // PackMenuAhead, says
  // "gamemode<mode>" in the UI language and slides to "PackMenu" 0.3 s later.
  // When that slide is refused (a popup opened meanwhile), the screen takes
  // taps again, so the next mode tap tries anew.
  void MainMenuSelectMode(int mode);
  // ChangeScreenLeft("PackMenu"). Refused because a change is still under
  // way (a mode tapped while the menu slides in), it asks again a moment
  // later; refused for any other reason, the menu takes input again: a
  // chosen mode never leaves the menu deaf.
  void GoToPackMenu();
  // Runs onExit, then fades the screen's group alpha out over 0.2 s.
  void BeginExit();
  // Destroys the screen's object.
  void EndExit();
};

}  // namespace lw
