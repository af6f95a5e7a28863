/*
 * Sums the registered voices into one stereo float buffer and keeps the settings that apply to all
 * of them. The open device drives Mix, from SDL's audio thread for a sound card or from the engine
 * frame when headless, while DecodeAhead runs on the main thread to keep streamed clips decoded
 * ahead of their voices. One mutex covers the voice list, voice fields and settings; it is not
 * recursive, so code already holding Mutex() must not call the methods that lock.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"

namespace engine {

namespace {
// Maps 16-bit samples to floats: -32768 becomes exactly -1 and 32767 lands just below 1.
constexpr float kSampleScale = 1.0f / 32768.0f;
}

AudioMixer& AudioMixer::Main() {
  // Never destroyed: a sound card callback may still be mixing while the
  // process's statics go away.
  static AudioMixer* mixer = new AudioMixer;
  return *mixer;
}

void AudioMixer::Add(AudioVoice* voice) {
  std::lock_guard<std::mutex> lock(mutex);
  voices.push_back(voice);
}

// Waits for a running Mix to finish, so once this returns the mixer no longer holds the pointer
// and the owner may free the voice. Removing a voice that is not listed does nothing.
void AudioMixer::Remove(AudioVoice* voice) {
  std::lock_guard<std::mutex> lock(mutex);
  voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

void AudioMixer::Mix(float* out, int frames) {
  static_assert(AudioFormat::kChannels == 2, "the mixer writes stereo");
  std::fill(out, out + static_cast<size_t>(frames) * AudioFormat::kChannels, 0.0f);
  if (frames <= 0) return;
  std::lock_guard<std::mutex> lock(mutex);
  // Counted before the pause check, so the total grows during a pause too.
  framesMixed += frames;
  if (isPaused) return;
  const float gain = listeners > 0 ? master : 0.0f;
  for (AudioVoice* voice : voices) MixVoice(*voice, out, frames, gain);
  // Clamping waits until every voice is added: 0.8 + 0.7 - 0.6 gives 0.9, whereas clamping after
  // each voice would give 0.4.
  for (float *s = out, *end = out + static_cast<size_t>(frames) * AudioFormat::kChannels; s != end; ++s)
    *s = std::clamp(*s, -1.0f, 1.0f);
}

void AudioMixer::MixVoice(AudioVoice& v, float* out, int frames, float masterGain) {
  if (!v.playing || v.paused) return;
  const AudioClip* clip = v.clip;
  const int64_t length = clip ? clip->samples() : 0;
  if (length <= 0) {
    v.playing = false;
    v.position = 0;
    return;
  }
  const float target = v.mute ? 0.0f : v.volume * masterGain;
  const float start = v.gainKnown ? v.appliedGain : target;
  // Mix has already returned for zero frames, so this never divides by zero.
  const float step = (target - start) / static_cast<float>(frames);
  const bool mono = clip->channels() == 1;
  // Frames a clip decoded as it plays has not reached yet are silence.
  const int64_t ready = clip->decodedFrames();

  int done = 0;
  while (done < frames) {
    if (v.position >= length) {
      if (!v.loop) {
        v.playing = false;
        v.position = length;
        break;
      }
      v.position = 0;
    }
    // Each pass stops at the clip's end. A looping clip of 1000 frames at position 900, asked for
    // 512, mixes 100 frames, wraps to 0, then mixes 412.
    const int n = static_cast<int>(std::min<int64_t>(frames - done, length - v.position));
    const int heard = static_cast<int>(std::clamp<int64_t>(ready - v.position, 0, n));
    // The samples come in runs (a clip decoded as it plays keeps them in
    // blocks).
    for (int i = 0; i < heard;) {
      int64_t run = 0;
      const int16_t* src = clip->FramesAt(v.position + i, run);
      if (!src || run <= 0) break;
      const int count = static_cast<int>(std::min<int64_t>(run, heard - i));
      float* dst = out + static_cast<size_t>(done + i) * 2;
      if (mono) {
        for (int k = 0; k < count; ++k) {
          // The + 1 makes the buffer's last frame land on the target: fading from 1 to 0 over 512
          // frames starts at 511/512 and ends at 0.
          const float g = (start + step * static_cast<float>(done + i + k + 1)) * kSampleScale;
          const float s = static_cast<float>(src[k]) * g;
          dst[2 * k] += s;
          dst[2 * k + 1] += s;
        }
      } else {
        for (int k = 0; k < count; ++k) {
          const float g = (start + step * static_cast<float>(done + i + k + 1)) * kSampleScale;
          dst[2 * k] += static_cast<float>(src[2 * k]) * g;
          dst[2 * k + 1] += static_cast<float>(src[2 * k + 1]) * g;
        }
      }
      i += count;
    }
    // Advances by n, not heard, so undecoded frames still take up their time.
    v.position += n;
    done += n;
  }
  // A voice that reached its end exactly with this buffer stops now, so
  // isPlaying turns false together with the last sample.
  if (v.playing && !v.loop && v.position >= length) v.playing = false;
  if (v.playing && v.loop && v.position >= length) v.position = 0;
  v.appliedGain = target;
  v.gainKnown = true;
}

float AudioMixer::masterVolume() const {
  std::lock_guard<std::mutex> lock(mutex);
  return master;
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard<std::mutex> lock(mutex);
  master = std::clamp(volume, 0.0f, 1.0f);
}

bool AudioMixer::paused() const {
  std::lock_guard<std::mutex> lock(mutex);
  return isPaused;
}

void AudioMixer::SetPaused(bool paused_) {
  std::lock_guard<std::mutex> lock(mutex);
  isPaused = paused_;
}

int AudioMixer::listenerCount() const {
  std::lock_guard<std::mutex> lock(mutex);
  return listeners;
}

void AudioMixer::AddListener(int delta) {
  std::lock_guard<std::mutex> lock(mutex);
  listeners = std::max(0, listeners + delta);
}

long long AudioMixer::FramesMixed() const {
  std::lock_guard<std::mutex> lock(mutex);
  return framesMixed;
}

// Targets are gathered under the lock and decoded after it is released, so slow decoding never
// holds up Mix.
void AudioMixer::DecodeAhead(int64_t frames) {
  undecoded.clear();
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (const AudioVoice* v : voices)
      if (v->playing && v->clip && v->clip->decodedFrames() < v->clip->samples())
        undecoded.emplace_back(v->clip, v->position + frames);
  }
  // The clips stay alive: their sources live on the main thread, which is
  // here.
  for (const auto& [clip, until] : undecoded) clip->DecodeTo(until);
}

int AudioMixer::VoiceCount() const {
  std::lock_guard<std::mutex> lock(mutex);
  return static_cast<int>(voices.size());
}

int AudioMixer::PlayingCount() const {
  std::lock_guard<std::mutex> lock(mutex);
  return static_cast<int>(
      std::count_if(voices.begin(), voices.end(), [](const AudioVoice* v) { return v->playing && !v->paused; }));
}

}  // namespace engine
