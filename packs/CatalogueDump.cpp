#include "packs/CatalogueDump.h"

#include "packs/ThemePackController.h"

namespace lw {

void AddCatalogueDump(nlohmann::json& core) {
  nlohmann::json packIds = nlohmann::json::array();
  nlohmann::json ownPacks = nlohmann::json::array();
  if (ThemePackController* catalogue = ThemePackController::instance.Get())
    for (const ThemePack& pack : catalogue->packList) {
      packIds.push_back(pack.id);
      if (pack.own) ownPacks.push_back({{"id", pack.id}, {"damaged", pack.damaged}, {"words", pack.words.size()}});
    }
  core["packIds"] = packIds;
  // A family's own packs: which can be played, and how many words they play.
  core["ownPacks"] = ownPacks;
  core["hasInit"] = ThemePackController::hasInit;
  core["hasSpecial"] = ThemePackController::hasSpecial;
}

}  // namespace lw
