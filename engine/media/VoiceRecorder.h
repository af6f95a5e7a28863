#pragma once
// VoiceRecorder: records a grown-up saying a word, for a family's own pack.
//
//   Start()   opens the microphone and starts a take. On the desktop that is
//             the default capture device (SDL audio capture), or the WAV file
//             given as the fake microphone (UseFakeMicrophone, the app's
//             --fake-microphone), read in real time as if it were captured.
//             In a browser the page asks for the microphone (getUserMedia):
//             the state is Waiting until the grown-up answers.
//   Stop()    ends the take and processes it (VoiceProcessing.h): Done with
//             clip() and ogg(), or Failed with error(). Stopped while the
//             browser still asks the grown-up, it is Cancel().
//   Cancel()  throws the take away; the state goes back to Idle.
//
// What a caller may rely on:
// - A take stops by itself after voice::kMaxSeconds and is processed as if
//   Stop() had been called; onFinished is raised once per take that reaches
//   Done or Failed (the editor plays clip() at once through an AudioSource).
// - level() is the live level for a meter, 0 (at or under -60 dB of full
//   scale) to 1 (full scale) on a decibel scale, of the last 50 ms heard; it
//   falls back to 0 by itself when the microphone goes quiet. seconds() is
//   how long the take has run.
// - Every failure ends in Failed with a MediaError (no microphone, refused,
//   the device lost mid-take, nothing heard); nothing blocks, crashes or
//   hangs. Only one take runs at a time in the process: a second Start()
//   fails with BusyRecording and leaves the first alone.
// - While a take runs, the recorder moves on once per engine frame by itself
//   (the current engine's input phase: samples in, the limit, the level).
//   Advance(seconds) does the same by hand where no engine runs; the fake
//   microphone then delivers exactly that much more of its file.
// - Destroying a recorder ends its take; no callback comes after that.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/MediaError.h"
#include "engine/media/VoiceProcessing.h"
#include "engine/scene/Event.h"

namespace engine::media {

enum class RecorderState { Idle, Waiting, Recording, Done, Failed };

// A short stable name of the state ("recording"), for dumps and tests.
const char* StateName(RecorderState state);

class VoiceRecorder {
 public:
  VoiceRecorder();
  ~VoiceRecorder();
  VoiceRecorder(const VoiceRecorder&) = delete;
  VoiceRecorder& operator=(const VoiceRecorder&) = delete;

  // Where every recorder of the process takes its sound from: a WAV file
  // standing in for the microphone, or (empty path) the real one. Set by the
  // app once at start-up; a file that is missing or no WAV fails Start() with
  // NoMicrophone and names it.
  static void UseFakeMicrophone(const std::filesystem::path& wav);
  static const std::filesystem::path& fakeMicrophone();
  // A headless run (the app's --headless, a scripted run in a page too)
  // hears no real microphone: without a fake one, Start() fails with
  // NoMicrophone and says so.
  static void UseHeadless(bool headless);

  // False (and `error` filled in) when the take cannot start: no microphone
  // or a bad fake microphone's file (state Failed), or another take running
  // (BusyRecording; nothing changes, that take goes on).
  bool Start(MediaError& error);
  void Stop();
  void Cancel();
  // Moves a running take on by `seconds` of real time (see above).
  void Advance(double seconds);

  RecorderState state() const { return currentState; }
  bool isRecording() const { return currentState == RecorderState::Recording; }
  float level() const { return meterLevel; }
  double seconds() const;
  const MediaError& error() const { return lastError; }
  // The processed take once Done: the decoded clip and the Ogg bytes.
  const std::shared_ptr<AudioClip>& clip() const { return result.clip; }
  const std::vector<std::uint8_t>& ogg() const { return result.ogg; }
  // The clip's name in the log and the dump ("voice" unless set).
  std::string clipName = "voice";

  Event<> onFinished;

  // The browser's microphone bridge (web/shell) reports here; tests call
  // these to stand in for a browser. Sent to the recorder whose take runs;
  // ignored when none does. In a browser the bridge is always the
  // microphone; on the desktop UseBridge(true) makes it so (tests).
  static void UseBridge(bool bridge);
  static void BridgeOpened(int rate);
  static void BridgeSamples(const float* mono, int frames);
  static void BridgeFailed(MediaErrorCode code, const std::string& reason);

  struct Capture;  // where the samples come from (device, file, browser)

 private:
  void Finish(bool process);
  void Fail(MediaErrorCode code, const std::string& reason);
  void Hook();
  void Unhook();
  void UpdateLevel(std::size_t before, double seconds);

  RecorderState currentState = RecorderState::Idle;
  float meterLevel = 0;
  MediaError lastError;
  VoiceClip result;
  std::vector<float> take;  // mono at takeRate, the capture's own
  int takeRate = voice::kRate;
  double elapsed = 0;  // real time since the microphone opened
  std::unique_ptr<Capture> capture;
  int hookId = 0;
  const void* hookedEngine = nullptr;
  std::weak_ptr<int> hookToken;
  // Held while the recorder lives: a frame's handler already under way
  // never reaches a recorder destroyed earlier in that frame.
  std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
};

}  // namespace engine::media
