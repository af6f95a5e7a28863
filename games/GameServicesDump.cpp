/*
 * Gathers the static and per-instance state of the running game's word list into one JSON object,
 * or returns JSON null when no live game exists.
 */
#include "games/GameServicesDump.h"

#include "games/GameSettings.h"

namespace lw {

nlohmann::json GameServicesDump() {
  const GameSettings* game = GameSettings::instance.Get();
  if (!game || game->IsDestroying()) return nullptr;
  nlohmann::json out;
  out["selectedPacks"] = GameSettings::selectedPacks;
  out["hasInit"] = GameSettings::hasInit;
  out["languageOrder"] = game->languageOrder;
  out["currentIndex"] = game->currentIndex;
  nlohmann::json words = nlohmann::json::array();
  for (int i = 0; i < static_cast<int>(game->gameParts.size()); ++i) words.push_back(game->PackPlusId(i));
  out["words"] = words;
  // Last, so a mode's own field replaces one of the same name.
  game->AddToDump(out);
  return out;
}

}  // namespace lw
