#pragma once
// Sound: one short sound of the game (an interface effect, a spoken word or
// letter, praise), with its clip, its own audio source on "AudioContainer"
// and its flags. Sounds are made by AudioManager::NewSound and live in the
// registry AudioManager::sounds until the sweep after their end.
//
// What a caller may rely on:
// - `progress` is the play position over the clip's length, 0..1; it reads 1
//   once the sound has no source or no clip (it has ended).
// - `finished` is true for a sound that does not loop and has reached its end.
// - `playing` is true while the source plays and no interrupting sound holds
//   it; SetPlaying(v) is PlayOrPause(v, interrupts).
// - Finish() ends the sound once: the unique id goes back, the sounds this
//   one interrupted play on, the callback runs (once), the clip's user count
//   drops (the clip goes back to the asset cache after its last user) and the
//   source is destroyed. Calling it again changes nothing.
// - An interrupting sound pauses every other playing sound when it starts;
//   they play on when it is switched off through `playing` or when it ends,
//   by itself or through Finish().
// - Reset() puts the play position back to the start; a sound that does not
//   loop takes the jump back as its end at its next per-frame step.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ResourcesManager.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace lw {

class Sound;

using SoundCallback = std::function<void(Sound&)>;

// Raised when a sound's clip is missing or is not audio. The message names
// the clip between single quotes and says which of the two it is: a file that
// is there but does not decode is "damaged", never "missing".
class MissingClipError : public std::runtime_error {
 public:
  explicit MissingClipError(const std::string& clipPath, bool damaged = false);
  const std::string& clipPath() const { return path; }

 private:
  std::string path;
};

class Sound {
 public:
  // Loads the clip `newName` from the folder `path` in the language of index
  // `localization` (-1: the UI language) through the asset cache and counts
  // it in usedClips. Throws MissingClipError when no clip comes back.
  Sound(std::string newName, AssetsPath path, int localization);
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;
  ~Sound();

  std::string name;
  std::shared_ptr<engine::AudioClip> clip;
  // Empty once the sound has ended.
  engine::Ref<engine::AudioSource> source;
  // Run once, when the sound ends.
  SoundCallback callback;
  // Above 0: the id is held while the sound lives; at or below 0: not unique.
  int unique = -1;
  bool loop = false;
  bool interrupts = false;
  // Held (paused) by an interrupting sound.
  bool interrupted = false;
  // The sounds this one holds, in the order it paused them.
  std::vector<std::weak_ptr<Sound>> interruptedSounds;
  float highestProgress = 0;

  // Where the clip came from, as asked (for the scene dump and the sound log).
  AssetsPath assetsPath;
  int language;
  // The clip's resource path ("ThemePacks/audio/en/animals/cat").
  std::string clipPath;

  // Unique ids held by live sounds.
  static std::vector<int> uniques;
  // Live sounds per clip.
  static std::map<std::shared_ptr<engine::AudioClip>, int> usedClips;

  float progress() const;
  bool finished() const;
  bool playing() const;
  void SetPlaying(bool play) { PlayOrPause(play, interrupts); }
  void PlayOrPause(bool play, bool pauseOthers);

  // The per-frame step, run by AudioManager's sweep.
  void Step();
  void Finish();
  void Reset();

  // True once Finish (or Release) has run.
  bool hasEnded() const { return ended; }
  // What Finish does, without the callback: for a sound whose source was
  // destroyed from outside, so its id and clip are not held for ever.
  void Release();

  // Raised whenever a sound's source starts from its beginning (not when it
  // resumes). The sound log listens here.
  static engine::Event<const Sound&> onStarted;

  // Every id free, no clip counted, no listener.
  static void ResetStaticsForTests();

 private:
  void End(bool runCallback);
  bool ended = false;
  void ResumeInterrupted();
};

}  // namespace lw
