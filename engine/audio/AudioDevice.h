#pragma once
// AudioDevice: what plays the mix. There is one, chosen by the app:
//
//   OpenReal()      the sound card, through one SDL_OpenAudioDevice callback
//                   (48 kHz stereo float, 512-frame buffers). Mixing runs on
//                   SDL's audio thread in real time. With no sound card (or
//                   no audio driver) it warns once and opens the headless
//                   device instead, so the game goes on in silence; the
//                   sound library's own error lines (ALSA's) are kept off
//                   the terminal, that one warning says it.
//   OpenHeadless()  no sound card: every engine frame, at the start of the
//                   frame, the mix advances by exactly that frame's unscaled
//                   time (1/60 s is 800 frames). Used by --headless and tests;
//                   positions are exact and repeatable.
//   Close()         stops whichever is open. Sources keep their state.
//
// A sound card that stops by itself while the game runs (unplugged, its
// driver gone) is noticed at the next engine frame: it is opened again, or
// the headless device takes over, so sounds never freeze mid-way.
//
// Sounds follow real time, not the game's time scale. If a source starts
// playing while no device is open, the headless device opens by itself (tests
// and tools need no set-up); the app opens the one it wants at start-up.
//
// SDL's audio subsystem is started and stopped here; the app needs no
// SDL_INIT_AUDIO of its own.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class AudioDeviceKind { None, Real, Headless };

class AudioDevice {
 public:
  // Returns true when a sound card is playing; false when it fell back.
  static bool OpenReal();
  static void OpenHeadless();
  static void Close();

  static AudioDeviceKind kind();
  static bool isOpen() { return kind() != AudioDeviceKind::None; }
  // The SDL audio driver in use ("pulseaudio", "alsa", "disk", ...); empty
  // unless a sound card is open.
  static std::string driverName();
  // Frames per callback of the open sound card (AudioFormat::kBufferFrames
  // unless the driver insisted on another size).
  static int bufferFrames();
  // SDL's id of the open sound card; 0 unless one is open.
  static uint32_t deviceId();

  // Headless device: mixes `seconds` more at once (the frame hook does this
  // each frame; tests and tools may call it between frames). Fractions of a
  // frame carry over to the next call. Nothing happens on another device.
  static void Advance(double seconds);
  // Headless device: keeps everything it mixes from now on, for tests that
  // check the samples; TakeCaptured returns it (stereo, interleaved) and
  // starts a new capture.
  static void SetCapture(bool capture);
  static std::vector<float> TakeCaptured();

  // Called by sources that start playing: opens the headless device when none
  // is open, and hooks the device into the current engine's frame.
  static void EnsureRunning();
};

}  // namespace engine
