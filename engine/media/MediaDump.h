#pragma once
// The media units in the scene dump ("services" > "media"), for scripted
// checks of the pack editor:
//   "microphone": "fake", with "fakeMicrophone" naming its file, else "real"
//                 (the same in a window, headless and in a page, so their
//                 dumps compare)
//   "take":       the running take, else the last one that ended: "state"
//                 (StateName), "seconds", "level", "error" (CodeName) and,
//                 once done, "clipSeconds"; null before any take.

#include <nlohmann/json.hpp>

namespace engine::media {

nlohmann::json MediaServicesDump();

}  // namespace engine::media
