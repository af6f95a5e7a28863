#pragma once
// The state of the core services for the scene dump's "services" section:
//   uiLanguage        the UI language code ("en")
//   uiLanguageIndex   its index in the language table (1)
//   learningLanguage  the learning language code, "null" when none is chosen
//   dictionaryReady   whether the UI dictionary has been read
//   packIds           the catalogue's pack ids in order
//   hasInit           whether the catalogue is ready
//   hasSpecial        whether it holds a special pack
//   cachePaths        the asset cache's full paths, in order, with
//   cacheMisses       those of them whose last load found nothing
// It lives with the catalogue because the core layer knows no layer above it.

#include <nlohmann/json.hpp>

nlohmann::json CoreServicesDump();
