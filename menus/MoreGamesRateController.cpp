/*
 * Opens one of two store pages, both read from StoreLinks, through the platform, and logs a
 * warning when the address is empty.
 */
#include "menus/MoreGamesRateController.h"

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/TypeRegistry.h"
#include "menus/StoreLinks.h"

namespace lw {

void MoreGamesRateController::MoreGames() {
  const std::string& page = StoreLinks::makerPage();
  // An empty address stops here, so the platform is not asked to open nothing.
  if (page.empty()) {
    engine::Log::Warning("MoreGames: no maker's page is set in StoreLinks.json; nothing opens");
    return;
  }
  engine::Platform::OpenURL(page);
}

void MoreGamesRateController::GamePage() {
  const std::string& page = StoreLinks::gamePage();
  if (page.empty()) {
    engine::Log::Warning("GamePage: no page of this game is set in StoreLinks.json; nothing opens");
    return;
  }
  engine::Platform::OpenURL(page);
}

LW_REGISTER_COMPONENT(MoreGamesRateController) {}

}  // namespace lw
