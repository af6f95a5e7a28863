#pragma once
// AudioSource: plays one clip through the mixer. What a caller may rely on:
//
//   Play()     from the start; a paused source resumes where it was held; a
//              playing one starts again from the beginning. A source whose
//              position was set while stopped starts there.
//   Pause()    holds a playing source at its position (isPlaying turns false).
//   UnPause()  resumes a paused source; does nothing otherwise.
//   Stop()     stops and goes back to the start.
//   At its end a non-looping source stops by itself with its position at the
//   clip's length (time() == clip()->length(), so progress reads exactly 1);
//   Play() then starts it again from the beginning. A looping source wraps
//   to its start and plays on.
//
// time()/timeSamples() are the position of the samples already mixed: on the
// headless device they move by exactly each frame's time; on a sound card
// they move a buffer (about 10 ms) at a time. Changing the clip stops the
// source. Disabling the source or its object stops it; enabling it plays the
// clip again when playOnAwake is set. A source destroyed with its object goes
// quiet at the end of that frame. Playing needs the source to be active and
// enabled and to have a clip; otherwise a warning names it.
//
// Template and dump fields: "clip" (a resource path, e.g. "Audio/fx_pop"),
// "volume", "loop", "mute", "playOnAwake", "time", and "isPlaying" (shown in
// the dump; writing it changes nothing). Actions: Play, Pause, UnPause, Stop.

#include <cstdint>
#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioClip;

class AudioSource final : public Component {
 public:
  AudioSource();
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clipAsset; }
  void SetClip(std::shared_ptr<AudioClip> clip_);

  void Play();
  void Pause();
  void UnPause();
  void Stop();

  // Playing and not paused.
  bool isPlaying() const;
  // Started and held by Pause (not by the listener's pause).
  bool isPaused() const;

  // Position in seconds, 0..clip length.
  float time() const;
  void SetTime(float seconds);
  // Position in frames of the mix rate, 0..clip samples.
  int timeSamples() const;
  void SetTimeSamples(int frames);

  // 0..1 (values outside are clamped).
  float volume() const;
  void SetVolume(float volume_);
  bool loop() const;
  void SetLoop(bool loop_);
  // Silent while set; the position runs on.
  bool mute() const;
  void SetMute(bool mute_);

  // Plays the clip when the source becomes enabled on an active object.
  bool playOnAwake = false;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool CanPlay(const char* what) const;

  std::shared_ptr<AudioClip> clipAsset;
  std::unique_ptr<AudioVoice> voice;
};

}  // namespace engine
