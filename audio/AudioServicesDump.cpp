/*
 * Builds a JSON snapshot of the audio service without changing it: the music settings, one entry
 * per track, one per registered sound, and the unique ids now held. AudioServicesDump gathers it
 * from the statics of AudioManager and Sound, and DescribeSound fills in each sound with the help
 * of the two name functions. It can be called with no service present, and then reports default
 * settings and an empty track list.
 */
#include "audio/AudioServicesDump.h"

#include <array>

#include "audio/AudioManager.h"
#include "audio/Sound.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace lw {

// The enum value is the index into the table, so the names must stay in the order of AssetsPath:
// value 5 gives "Audio". A value outside the table comes back as its number, 15 as "15".
std::string AssetsPathName(AssetsPath path) {
  static constexpr std::array<const char*, 15> kNames{"Root",
                                                      "Localization",
                                                      "LocalizationRoot",
                                                      "LocalizationAudio",
                                                      "LocalizationTextures",
                                                      "Audio",
                                                      "Textures",
                                                      "Screens",
                                                      "Popups",
                                                      "ThemePacks",
                                                      "ThemePacksAssets",
                                                      "ThemePacksAudio",
                                                      "ThemePacksAudioLoc",
                                                      "Objects",
                                                      "Utils"};
  const int index = static_cast<int>(path);
  if (index < 0 || index >= static_cast<int>(kNames.size())) return std::to_string(index);
  return kNames[static_cast<size_t>(index)];
}

// A sound made without a language of its own holds -1 and is reported with the UI language at the
// time of the dump, not the one in use when it was made.
std::string SoundLanguageCode(const Sound& sound) {
  if (sound.language >= 0 && sound.language < ResourcesManager::kLanguageCount)
    return std::string(ResourcesManager::availableLanguages[static_cast<size_t>(sound.language)]);
  return ResourcesManager::currentLanguageCode();
}

nlohmann::json DescribeSound(const Sound& sound) {
  return {
      {"name", sound.name},
      {"folder", AssetsPathName(sound.assetsPath)},
      {"language", SoundLanguageCode(sound)},
      {"clip", sound.clipPath},
      {"unique", sound.unique},
      {"progress", sound.progress()},
      {"playing", sound.playing()},
      {"interrupted", sound.interrupted},
      {"loop", sound.loop},
      {"interrupts", sound.interrupts},
  };
}

namespace {

// Paused is what a finished fade-out leaves behind.
const char* TrackState(const engine::AudioSource& track) {
  if (track.isPlaying()) return "playing";
  if (track.isPaused()) return "paused";
  return "stopped";
}

}  // namespace

nlohmann::json AudioServicesDump() {
  nlohmann::json tracks = nlohmann::json::array();
  const AudioManager* manager = AudioManager::instance.Get();
  if (manager) {
    for (size_t i = 0; i < manager->bgm.size(); ++i) {
      const engine::AudioSource* track = manager->bgm[i].Get();
      nlohmann::json entry = {{"index", i}};
      // A lost track still gets an entry, so positions in the list match the track numbers that
      // currentBgm refers to.
      if (!track) {
        entry["clip"] = nullptr;
        entry["volume"] = 0;
        entry["state"] = "missing";
      } else {
        // Both branches are wrapped as JSON because a string and nullptr share no common type for
        // the conditional.
        entry["clip"] = track->clip() ? nlohmann::json(track->clip()->path) : nlohmann::json(nullptr);
        entry["volume"] = track->volume();
        entry["state"] = TrackState(*track);
      }
      tracks.push_back(std::move(entry));
    }
  }
  nlohmann::json sounds = nlohmann::json::array();
  for (const auto& sound : AudioManager::sounds)
    if (sound) sounds.push_back(DescribeSound(*sound));
  // Without a manager the fallbacks equal the defaults of its fields: track -1, volume 1 and a
  // fade of 1 second.
  return {
      {"mute", AudioManager::mute},
      {"currentBgm", manager ? manager->currentBgm : -1},
      {"bgmVolume", manager ? manager->bgmVolume : 1.0f},
      {"bgmTransitionTime", manager ? manager->bgmTransitionTime : 1.0f},
      {"tracks", tracks},
      {"sounds", sounds},
      {"uniques", Sound::uniques},
  };
}

}  // namespace lw
