#pragma once
// The media units in the scene dump ("services" > "media"), for scripted
// checks of the pack editor:
//   "microphone": "device", "browser", "none" (a headless run without a fake
//                 one) or "fake" with "fakeMicrophone" naming its file
//   "take":       the running take, else the last one that ended: "state"
//                 (StateName), "seconds", "level", "error" (CodeName) and,
//                 once done, "clipSeconds"; null before any take.

#include <nlohmann/json.hpp>

namespace engine::media {

nlohmann::json MediaServicesDump();

}  // namespace engine::media
