/*
 * Gathers the state of the language, pack and resource services into one JSON object, reading
 * their statics and the catalogue instance without changing them.
 */
#include "packs/CoreServicesDump.h"

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "packs/ThemePackController.h"

nlohmann::json CoreServicesDump() {
  nlohmann::json packIds = nlohmann::json::array();
  // Without a catalogue the list of ids stays empty, while the static flags are still reported.
  if (ThemePackController* catalogue = ThemePackController::instance.Get())
    for (const ThemePack& pack : catalogue->packList) packIds.push_back(pack.id);
  nlohmann::json cachePaths = nlohmann::json::array();
  nlohmann::json cacheMisses = nlohmann::json::array();
  for (const auto& [path, asset] : ResourcesManager::loadedAssets()) {
    cachePaths.push_back(path);
    // A path cached with a null asset appears in both lists, so the misses are a subset of the
    // cached paths.
    if (!asset) cacheMisses.push_back(path);
  }
  return {
      {"uiLanguage", ResourcesManager::currentLanguageCode()},
      {"uiLanguageIndex", ResourcesManager::currentLanguage()},
      {"learningLanguage", Settings::learningLanguage()},
      {"dictionaryReady", LanguageManager::ready()},
      {"packIds", packIds},
      {"hasInit", ThemePackController::hasInit},
      {"hasSpecial", ThemePackController::hasSpecial},
      {"cachePaths", cachePaths},
      {"cacheMisses", cacheMisses},
  };
}
