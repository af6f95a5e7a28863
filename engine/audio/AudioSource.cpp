/*
 * Plays one clip by changing a voice that the mixer reads, possibly from the audio thread. The
 * voice's fields are touched under the mixer's mutex, while clipAsset keeps alive the clip that
 * the voice points to. Play and UnPause first check that the source can play and that a device is
 * running, then change the voice; the mixer clears playing itself when a clip ends. The mutex is
 * not recursive, so mixer calls that lock inside, such as Add or listenerCount, must stay outside
 * a Lock scope.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioMixer.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

namespace {
using Lock = std::lock_guard<std::mutex>;
AudioMixer& Mixer() { return AudioMixer::Main(); }
}  // namespace

AudioSource::AudioSource() : voice(std::make_unique<AudioVoice>()) { Mixer().Add(voice.get()); }

// The copy shares the clip and takes the settings, but has its own voice, stopped at position 0
// whatever the other source is doing.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), playOnAwake(other.playOnAwake), voice(std::make_unique<AudioVoice>()) {
  clipAsset = other.clipAsset;
  {
    Lock lock(Mixer().Mutex());
    voice->clip = clipAsset.get();
    voice->volume = other.voice->volume;
    voice->loop = other.voice->loop;
    voice->mute = other.voice->mute;
  }
  Mixer().Add(voice.get());
}

AudioSource::~AudioSource() {
  // Out of the mixer before the voice (and the clip it reads) are freed.
  Mixer().Remove(voice.get());
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip_) {
  {
    Lock lock(Mixer().Mutex());
    // Clip and position change under one lock, so the mixer cannot pair the new clip with an old
    // position that may lie past its end. Setting the same clip again also stops and rewinds.
    voice->clip = clip_.get();
    voice->playing = voice->paused = false;
    voice->position = 0;
  }
  // The old clip is let go only now that the mixer cannot be reading it.
  clipAsset.swap(clip_);
}

// The text in what is the verb for the warning. The warning's key holds the source but not the
// verb, so a refused play and a refused resume share one key.
bool AudioSource::CanPlay(const char* what) const {
  if (!isActiveAndEnabled()) {
    Log::WarningOnce(std::string("audio-inactive:") + Engine::Describe(this),
                     std::string("Cannot ") + what + " the audio source on " + Engine::Describe(this) +
                         ": it is disabled or its object is inactive");
    return false;
  }
  if (!clipAsset) {
    Log::WarningOnce(
        std::string("audio-no-clip:") + Engine::Describe(this),
        std::string("Cannot ") + what + " the audio source on " + Engine::Describe(this) + ": it has no clip");
    return false;
  }
  return true;
}

void AudioSource::Play() {
  if (!CanPlay("play")) return;
  AudioDevice::EnsureRunning();
  if (Mixer().listenerCount() == 0)
    Log::WarningOnce("audio-no-listener", "No audio listener is enabled: sounds play on, but nothing is heard");
  int64_t from = 0;  // where it plays from, as below: a paused voice goes on, a playing or ended one starts again
  {
    Lock lock(Mixer().Mutex());
    const bool resumes = voice->playing && voice->paused;
    if (resumes || !(voice->playing || voice->position >= clipAsset->samples())) from = voice->position;
  }
  // A clip decoded as it plays has its first moments ready before the sound
  // card asks for them.
  clipAsset->DecodeTo(from + AudioClip::kLeadFrames);
  // The state is judged afresh here, because the lock was released for decoding and the mixer may
  // have moved or ended the voice meanwhile.
  Lock lock(Mixer().Mutex());
  if (voice->playing && voice->paused) {
    voice->paused = false;
    return;
  }
  // In a 48000-frame clip, a stopped source set to 24000 starts halfway, while one resting at
  // 48000 after its end goes back to 0.
  if (voice->playing || voice->position >= clipAsset->samples()) voice->position = 0;
  voice->playing = true;
  voice->paused = false;
  // Without this the first buffer would glide from the gain an earlier play ended with. A resumed
  // voice returns above and keeps its gain.
  voice->gainKnown = false;
}

void AudioSource::Pause() {
  Lock lock(Mixer().Mutex());
  // A held voice has both playing and paused set; a stopped one must not gain the paused flag.
  if (voice->playing) voice->paused = true;
}

void AudioSource::UnPause() {
  bool resume = false;
  {
    Lock lock(Mixer().Mutex());
    resume = voice->playing && voice->paused;
  }
  // Looking for a held voice first means that a source with nothing to resume returns without a
  // warning.
  if (!resume || !CanPlay("resume")) return;
  AudioDevice::EnsureRunning();
  Lock lock(Mixer().Mutex());
  voice->paused = false;
}

void AudioSource::Stop() {
  Lock lock(Mixer().Mutex());
  voice->playing = voice->paused = false;
  voice->position = 0;
}

bool AudioSource::isPlaying() const {
  Lock lock(Mixer().Mutex());
  return voice->playing && !voice->paused;
}

bool AudioSource::isPaused() const {
  Lock lock(Mixer().Mutex());
  return voice->playing && voice->paused;
}

float AudioSource::time() const {
  // The division is done in double because a float cannot hold every frame number above 16777216,
  // about 350 seconds in.
  return static_cast<float>(static_cast<double>(timeSamples()) / AudioFormat::kSampleRate);
}

void AudioSource::SetTime(float seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  const double frames = std::round(static_cast<double>(seconds) * AudioFormat::kSampleRate);
  // Clamping comes before the cast, as converting a double beyond the range of int is undefined:
  // 100000 seconds would be 4.8 billion frames.
  SetTimeSamples(static_cast<int>(std::clamp(frames, 0.0, 2147483647.0)));
}

int AudioSource::timeSamples() const {
  Lock lock(Mixer().Mutex());
  return static_cast<int>(voice->position);
}

void AudioSource::SetTimeSamples(int frames) {
  // Without a clip the length is 0, so every requested position becomes 0.
  const int length = clipAsset ? clipAsset->samples() : 0;
  const int at = std::clamp(frames, 0, length);
  // Decoding happens before the lock is taken, so the mixer does not wait for it and finds samples
  // at the new position.
  if (clipAsset) clipAsset->DecodeTo(int64_t{at} + AudioClip::kLeadFrames);
  Lock lock(Mixer().Mutex());
  voice->position = at;
}

float AudioSource::volume() const {
  Lock lock(Mixer().Mutex());
  return voice->volume;
}

void AudioSource::SetVolume(float volume_) {
  if (!std::isfinite(volume_)) volume_ = 0;
  Lock lock(Mixer().Mutex());
  voice->volume = std::clamp(volume_, 0.0f, 1.0f);
}

bool AudioSource::loop() const {
  Lock lock(Mixer().Mutex());
  return voice->loop;
}

void AudioSource::SetLoop(bool loop_) {
  Lock lock(Mixer().Mutex());
  voice->loop = loop_;
}

bool AudioSource::mute() const {
  Lock lock(Mixer().Mutex());
  return voice->mute;
}

void AudioSource::SetMute(bool mute_) {
  Lock lock(Mixer().Mutex());
  voice->mute = mute_;
}

void AudioSource::OnEnable() {
  // Checking the clip here keeps enabling quiet for a source without one, where Play would warn.
  if (playOnAwake && clipAsset) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Order matters when setting both clip and time: the clip's setter rewinds to 0 and the time's
// setter clamps to the current clip, so a time lasts only if written after the clip.
LW_REGISTER_COMPONENT(AudioSource) {
  type.Property<std::shared_ptr<AudioClip>>(
          "clip", [](const AudioSource& s) { return s.clip(); },
          [](AudioSource& s, const std::shared_ptr<AudioClip>& c) { s.SetClip(c); })
      .Property<float>(
          "volume", [](const AudioSource& s) { return s.volume(); },
          [](AudioSource& s, const float& v) { s.SetVolume(v); })
      .Property<bool>(
          "loop", [](const AudioSource& s) { return s.loop(); }, [](AudioSource& s, const bool& v) { s.SetLoop(v); })
      .Property<bool>(
          "mute", [](const AudioSource& s) { return s.mute(); }, [](AudioSource& s, const bool& v) { s.SetMute(v); })
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Property<float>(
          "time", [](const AudioSource& s) { return s.time(); }, [](AudioSource& s, const float& v) { s.SetTime(v); })
      .Property<bool>(
          "isPlaying", [](const AudioSource& s) { return s.isPlaying(); }, [](AudioSource&, const bool&) {})
      .Action("Play", &AudioSource::Play)
      .Action("Pause", &AudioSource::Pause)
      .Action("UnPause", &AudioSource::UnPause)
      .Action("Stop", &AudioSource::Stop);
}

}  // namespace engine
