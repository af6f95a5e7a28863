#pragma once
// The game's word list for the scene dump's "services" section, as "game":
//   selectedPacks  the selection the game was started with
//   hasInit        whether the word list is ready
//   languageOrder  the game's language order
//   currentIndex   the current entry
//   words          "pack/id" of every entry, in list order
// followed by the fields the running mode adds. Null while no game settings
// component lives.

#include <nlohmann/json.hpp>

namespace lw {

nlohmann::json GameServicesDump();

}  // namespace lw
