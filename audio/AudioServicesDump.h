#pragma once
// The audio service as the scene dump's "services" section shows it:
//   mute, currentBgm, bgmVolume, bgmTransitionTime
//   tracks   per music track: index, clip (resource path or null), volume,
//            state ("playing", "paused", "stopped"; "missing" for a track
//            whose source is gone)
//   sounds   per live sound, in registry order: name, folder (the AssetsPath
//            name), language (a code), clip (resource path), unique,
//            progress, playing, interrupted, loop, interrupts
//   uniques  the unique ids held
// Without a live service, tracks is empty and currentBgm is -1.

#include <nlohmann/json.hpp>
#include <string>

#include "core/ResourcesManager.h"

namespace lw {

class Sound;

nlohmann::json AudioServicesDump();
nlohmann::json DescribeSound(const Sound& sound);
// "ThemePacksAudioLoc" for AssetsPath::ThemePacksAudioLoc; the number for
// a value outside the enumeration.
std::string AssetsPathName(AssetsPath path);
// The language a sound was asked in: its code, or the UI language's code
// for a sound asked without one.
std::string SoundLanguageCode(const Sound& sound);

}  // namespace lw
