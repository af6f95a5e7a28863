#include "packs/CatalogueDump.h"

#include "packs/ThemePackController.h"

void AddCatalogueDump(nlohmann::json& core) {
  nlohmann::json packIds = nlohmann::json::array();
  if (ThemePackController* catalogue = ThemePackController::instance.Get())
    for (const ThemePack& pack : catalogue->packList) packIds.push_back(pack.id);
  core["packIds"] = packIds;
  core["hasInit"] = ThemePackController::hasInit;
  core["hasSpecial"] = ThemePackController::hasSpecial;
}
