#pragma once
// AudioMixer: adds every playing voice into one stereo buffer at the mix rate,
// each with its volume, the listener's volume on top, then clamps the sum to
// -1..1. The device (sound card or headless) calls Mix; AudioSource and
// AudioListener change voices and settings from the main thread.
//
// Sharing: the mixer's mutex guards every voice field and every setting.
// Mix holds it while it runs (a few microseconds per buffer); the main thread
// holds it only to read or change a few fields, never while decoding or
// allocating large buffers. Positions read under it are those of the samples
// already mixed. The audio thread never logs, allocates or frees.

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

class AudioClip;

// One sound as the mixer sees it. Owned by its AudioSource, which adds it to
// the mixer when made and removes it before freeing it; every field is read
// and written under the mixer's mutex.
struct AudioVoice {
  const AudioClip* clip = nullptr;  // kept alive by the owning source
  int64_t position = 0;             // frames of the clip already mixed
  float volume = 1;                 // 0..1
  bool loop = false;
  bool mute = false;     // silent, but the position runs on
  bool playing = false;  // started, not stopped and not at its end
  bool paused = false;   // playing but held

  // The mixer's own: the gain reached at the end of the last buffer. A
  // volume change glides over one buffer instead of stepping (no clicks).
  float appliedGain = 0;
  bool gainKnown = false;  // false: start the next buffer at the target gain
};

class AudioMixer {
 public:
  // The mixer every AudioSource plays through. It lives as long as the
  // process (the audio thread may still run while statics are torn down).
  static AudioMixer& Main();

  std::mutex& Mutex() const { return mutex; }

  // Under no lock held by the caller.
  void Add(AudioVoice* voice);
  void Remove(AudioVoice* voice);

  // Writes `frames` stereo frames (frames * 2 floats) into `out`: the sum of
  // every playing, unpaused voice, clamped. Advances each of those voices by
  // `frames`: a looping voice wraps to its start, any other stops at its end
  // with its position at the clip's length. While paused (the listener's
  // pause) writes silence and advances nothing. Without an enabled listener
  // the voices advance but nothing is heard.
  void Mix(float* out, int frames);

  // --- Listener settings (lock inside) ------------------------------------------
  float masterVolume() const;
  void SetMasterVolume(float volume);
  bool paused() const;
  void SetPaused(bool paused_);
  int listenerCount() const;
  void AddListener(int delta);

  // Frames written by Mix since the process started, silent ones included
  // (tests wait on it; the dump may show it).
  long long FramesMixed() const;

  // Main thread, once per engine frame (the device does it): decodes the
  // clips decoded as they play up to `frames` past where each playing voice
  // is (AudioClip::DecodeTo), outside the lock.
  void DecodeAhead(int64_t frames = kAheadFrames);
  static constexpr int64_t kAheadFrames = 2 * 48000;

  int VoiceCount() const;
  // Voices playing and not paused.
  int PlayingCount() const;

 private:
  void MixVoice(AudioVoice& voice, float* out, int frames, float master);

  mutable std::mutex mutex;
  std::vector<AudioVoice*> voices;
  // DecodeAhead's list, kept between frames (main thread only).
  std::vector<std::pair<const AudioClip*, int64_t>> undecoded;
  float master = 1;
  bool isPaused = false;
  int listeners = 0;
  long long framesMixed = 0;
};

}  // namespace engine
