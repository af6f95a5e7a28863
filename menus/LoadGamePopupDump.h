#pragma once
// The load popup's part of the scene dump's "services.ui" section:
//   loadGamePopupStage  the stage of the load popup that is up (1 closing ..
//                       5 done), or null when there is none
//   invert              true: the next swap goes back to the pack menu
//   pauseIfExists       whether a live object holds the cover

#include <nlohmann/json.hpp>

namespace lw {

void AddLoadGamePopupDump(nlohmann::json& ui);

}  // namespace lw
