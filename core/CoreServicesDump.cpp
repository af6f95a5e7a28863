/*
 * Gathers the language state and the asset cache into one JSON object through the accessors of the
 * core services.
 */
#include "core/CoreServicesDump.h"

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"

namespace lw {

nlohmann::json CoreServicesDump() {
  nlohmann::json cachePaths = nlohmann::json::array();
  nlohmann::json cacheMisses = nlohmann::json::array();
  for (const auto& [path, asset] : ResourcesManager::loadedAssets()) {
    cachePaths.push_back(path);
    // The cache keeps a path with a null asset after a failed load, so such a path stands in both
    // lists.
    if (!asset) cacheMisses.push_back(path);
  }
  return {
      {"uiLanguage", ResourcesManager::currentLanguageCode()},
      {"uiLanguageIndex", ResourcesManager::currentLanguage()},
      {"learningLanguage", Settings::learningLanguage()},
      {"dictionaryReady", LanguageManager::ready()},
      {"cachePaths", cachePaths},
      {"cacheMisses", cacheMisses},
  };
}

}  // namespace lw
