#pragma once
// AudioManager: the audio service, a component on the persistent app root.
// It owns the music tracks, the registry of live sounds and the music mute,
// and does the per-frame work:
//
//   1. The sound sweep: every registered sound takes its per-frame step (and
//      ends when its clip has played out, or its position jumped back);
//      entries without a source any more leave the registry. Sounds made
//      during the sweep take their first step in the next frame.
//   2. The music: the current track (`currentBgm`) is started and rises to
//      `bgmVolume`, every other track falls to 0 and is paused there; each
//      moves by (scaled frame time) / `bgmTransitionTime` per frame, so two
//      tracks cross-fade. While muted every track is held at volume 0, still
//      running. A track index outside `bgm` fades everything out.
//
// What a caller may rely on:
// - Sounds are made only through NewSound; they always play, muted or not.
// - A unique id above 0 is held from NewSound to the sound's end: a second
//   NewSound with that id returns nothing and plays nothing. A failed NewSound
//   (missing clip) holds no id.
// - A missing clip, or a file that is not audio, makes NewSound throw
//   MissingClipError (which ends the calling action; the engine logs it),
//   and nothing is registered.
// - ChangeBGM before Init is ignored. "mutePP" (0 or 1) keeps the mute
//   setting across launches.
//
// Template fields: "bgm" (references to the audio sources of the tracks,
// e.g. { "path": "Music/Menu", "component": "AudioSource" }), "bgmClips" (the
// tracks' clips as resource paths; a clip for a track that does not exist
// yet adds one, see AddTrack), "bgmVolume", "bgmTransitionTime",
// "currentBgm". Actions: ChangeBGM(track), setMute().

#include <memory>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "core/ResourcesManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

namespace lw {

class AudioManager : public engine::Component {
 public:
  // One audio source per music track, the track number being the position:
  // 0 the menus, 1 the games.
  std::vector<engine::Ref<engine::AudioSource>> bgm;
  // The volume the current track rises to.
  float bgmVolume = 1;
  // Seconds for a fade over a volume range of 1 (0 or less: at once).
  float bgmTransitionTime = 1;
  // The track that should be heard; -1 none.
  int currentBgm = -1;

  static bool mute;
  // Every live sound, in the order they were made.
  static std::vector<std::shared_ptr<Sound>> sounds;
  static engine::Ref<AudioManager> instance;
  // "AudioContainer": the listener and the audio source of every sound.
  static engine::Ref<engine::GameObject> instanceObject;

  // The app root's start-up step: the audio container under the root, the
  // service component of the root, the stored mute setting, music track 0.
  static void Init();

  // --- Sounds ----------------------------------------------------------------------
  // Each returns the new sound, or nothing when `unique` (> 0) is held by a
  // live sound. A language index below 0, or a code that is not one of the
  // ten, means the UI language. Throws MissingClipError.
  static std::shared_ptr<Sound> NewSound(const std::string& soundName, AssetsPath assetsPath, bool play,
                                         const std::string& localization, int unique = -1, SoundCallback callback = {});
  static std::shared_ptr<Sound> NewSound(const std::string& soundName, AssetsPath assetsPath, bool play = true,
                                         int localization = -1, int unique = -1, SoundCallback callback = {});
  static std::shared_ptr<Sound> NewSound(const std::string& soundName, AssetsPath assetsPath, bool play,
                                         int localization, bool loop, bool interrupts = false, int unique = -1,
                                         SoundCallback callback = {});
  static std::shared_ptr<Sound> NewSound(const std::string& soundName, AssetsPath assetsPath, bool play,
                                         const std::string& localization, bool loop, bool interrupts = false,
                                         int unique = -1, SoundCallback callback = {});

  // Puts a sound into the registry (once) and gives it an audio source on
  // "AudioContainer" if it has none.
  static void RegisterSound(const std::shared_ptr<Sound>& sound);

  // --- Music -------------------------------------------------------------------------
  // Selects the track that should be heard; ignored without a live service.
  static void ChangeBGM(int index);
  // Toggles the music mute, stores it under "mutePP" and raises
  // onMuteChanged (the on-screen mute switch follows it).
  void setMute();
  // Raised at the end of every setMute, with `mute` already changed.
  static engine::Event<> onMuteChanged;

  // Adds a music track for `clip`: a child "Music<n>" of this object with a
  // looping audio source at volume 0 (it fades in once it is current).
  engine::AudioSource* AddTrack(std::shared_ptr<engine::AudioClip> clip);

  // No service, no sounds, not muted.
  static void ResetStaticsForTests();

 protected:
  void Update() override;

 private:
  void SweepSounds();
  void FadeMusic();
  // The container, making the service first (with a warning) when Init has
  // not run; nothing without an engine.
  static engine::GameObject* Container();
  static void EnsureService();
};

}  // namespace lw
