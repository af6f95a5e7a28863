#pragma once
// The state of the UI framework for the scene dump's "services" section:
//   currentScreen     the name of the screen shown, or null
//   selectedGameMode  the mode chosen on the main menu (0 none)
//   transitioning     a screen change is under way
//   popupsCount       the number of open popups
//   popups            their names, newest first
//   popupInUse        the popup that is closing, or null
//   loadGamePopup     whether the load popup is up
//   dimLevel          the dimmer's level (0 clear .. 1 full), dimTarget where it goes
//   backgroundTheme   the background's colour theme (0 menu, 1..3 modes)
//   paperX            the paper's x
//   pendingMoves      background moves queued or running
// Fields of a missing manager, dimmer or background are null. The app adds
// the load popup's own fields (menus/LoadGamePopupDump.h).

#include <nlohmann/json.hpp>

namespace lw {

nlohmann::json UIServicesDump();

}  // namespace lw
