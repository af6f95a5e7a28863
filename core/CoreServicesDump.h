#pragma once
// The state of the core services for the scene dump's "core" section:
//   uiLanguage        the UI language code ("en")
//   uiLanguageIndex   its index in the language table (1)
//   learningLanguage  the learning language code, "null" when none is chosen
//   dictionaryReady   whether the UI dictionary has been read
//   cachePaths        the asset cache's full paths, in order, with
//   cacheMisses       those of them whose last load found nothing
// The catalogue's own lines (packIds, hasInit, hasSpecial) join the same
// section from the packs layer (AddCatalogueDump in packs/CatalogueDump.h).

#include <nlohmann/json.hpp>

namespace lw {

nlohmann::json CoreServicesDump();

}  // namespace lw
