#pragma once
// MoreGamesRateController: opens the maker's page in the store (the address
// of StoreLinks). A scene component without state; the action is static.
// Nothing here asks for the child lock: callers go through it first.

#include "engine/scene/Component.h"

namespace lw {

class MoreGamesRateController : public engine::Component {
 public:
  // Hands the maker's page to the platform; with no address, only a warning.
  static void MoreGames();
  // Hands this game's page to the platform; with no address, only a warning.
  static void GamePage();
};

}  // namespace lw
