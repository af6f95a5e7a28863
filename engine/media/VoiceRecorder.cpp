// The voice recorder:
//   [SECTION] the three ways sound comes in (a capture device, a WAV file
//             standing in for it, the browser's bridge), each delivering mono
//             float samples at its own rate (the take is resampled once, when
//             it is stored)
//   [SECTION] the take: start, the frame hook, the level, the limit, the end
//   [SECTION] the browser's bridge

#include "engine/media/VoiceRecorder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"
#include "engine/media/MediaDump.h"
#include "engine/platform/Limits.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace engine::media {

namespace {

// Seconds a capture device may stay silent (no samples at all) after it
// opened before the take fails: a microphone that opens but sends nothing.
constexpr double kFirstSoundSeconds = 2.0;
// The meter's window, and how fast it falls (full scale per second) when
// nothing comes in.
constexpr double kLevelSeconds = 0.05;
constexpr float kLevelFall = 3.0f;
constexpr float kLevelFloorDb = -60.0f;

std::filesystem::path& FakeMicrophonePath() {
  static std::filesystem::path path;
  return path;
}
VoiceRecorder* activeRecorder = nullptr;
#if defined(__EMSCRIPTEN__)
constexpr bool kBridgeByDefault = true;
#else
constexpr bool kBridgeByDefault = false;
#endif
bool bridgeIsMicrophone = kBridgeByDefault;
bool headlessRun = false;
// The last take that ended, for the dump (the recorder itself may be gone).
nlohmann::json lastTake;

// A test's fake microphone, its bridge or its unfinished take never reach
// the next test.
LW_STATIC_RESET("engine/media/VoiceRecorder", Engine, [] {
  FakeMicrophonePath().clear();
  activeRecorder = nullptr;
  bridgeIsMicrophone = kBridgeByDefault;
  headlessRun = false;
  lastTake = nullptr;
})

}  // namespace

const char* StateName(RecorderState state) {
  switch (state) {
    case RecorderState::Idle:
      return "idle";
    case RecorderState::Waiting:
      return "waiting";
    case RecorderState::Recording:
      return "recording";
    case RecorderState::Done:
      return "done";
    case RecorderState::Failed:
      return "failed";
  }
  return "unknown";
}

// ---------------------------------------------------------------------------
// [SECTION] Where the sound comes from
// ---------------------------------------------------------------------------

struct VoiceRecorder::Capture {
  virtual ~Capture() = default;
  // Appends what came in during `seconds` more of real time.
  virtual void Deliver(double seconds, std::vector<float>& out) = 0;
  // Empty while the microphone works; the reason once it stopped.
  virtual std::string Lost() { return {}; }
  // Whether samples flow without an answer from anyone (the bridge waits).
  virtual bool opensAtOnce() const { return true; }
  // Frames per second of what Deliver appends.
  virtual int rate() const { return voice::kRate; }
};

namespace {

// The default capture device through SDL. Its callback runs on SDL's audio
// thread and only copies into `pending`, whose room is reserved beforehand.
class DeviceCapture final : public VoiceRecorder::Capture {
 public:
  bool Open(MediaError& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = {MediaErrorCode::NoMicrophone, "No sound system for the microphone: " + std::string(SDL_GetError())};
      return false;
    }
    audioStarted = true;
    if (SDL_GetNumAudioDevices(1) == 0) {
      error = {MediaErrorCode::NoMicrophone, "There is no microphone (no capture device)"};
      return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = voice::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &DeviceCapture::Callback;
    want.userdata = this;
    pending.reserve(std::size_t(voice::kRate) * 2);
    // No changes allowed: SDL converts whatever the device gives to mono
    // float at the stored rate.
    id = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (id == 0) {
      error = {MediaErrorCode::NoMicrophone, "The microphone cannot be opened: " + std::string(SDL_GetError())};
      return false;
    }
    SDL_PauseAudioDevice(id, 0);
    return true;
  }
  ~DeviceCapture() override {
    if (id != 0) SDL_CloseAudioDevice(id);
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void Deliver(double seconds, std::vector<float>& out) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (!pending.empty()) heard = true;
    if (!heard) silentFor += seconds;
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  }
  std::string Lost() override {
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED) return "The microphone stopped (it was unplugged?)";
    if (silentFor > kFirstSoundSeconds) return "The microphone sends no sound";
    return {};
  }

 private:
  static void Callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<DeviceCapture*>(userdata);
    const auto* samples = reinterpret_cast<const float*>(stream);
    const std::size_t n = std::size_t(len) / sizeof(float);
    std::lock_guard<std::mutex> lock(self->mutex);
    // Never grows past its reserved room on the audio thread: a main thread
    // that stalls loses the oldest samples of the stall, not the game.
    const std::size_t room = self->pending.capacity() - self->pending.size();
    self->pending.insert(self->pending.end(), samples, samples + std::min(n, room));
  }

  SDL_AudioDeviceID id = 0;
  bool audioStarted = false;
  std::mutex mutex;
  std::vector<float> pending;
  double silentFor = 0;
  bool heard = false;
};

// A WAV file heard as if a microphone captured it: each step of real time
// delivers that much more of it; after its end the room is quiet.
class FileCapture final : public VoiceRecorder::Capture {
 public:
  bool Open(const std::filesystem::path& file, MediaError& error) {
    const std::string name = file.string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
      error = {MediaErrorCode::NoMicrophone, "The fake microphone's file '" + name + "' is missing"};
      return false;
    }
    if (size > limits::kAudioFileBytes) {
      error = {MediaErrorCode::NoMicrophone,
               "The fake microphone's file '" + name + "' is larger than " + limits::Bytes(limits::kAudioFileBytes)};
      return false;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(name.c_str(), &spec, &buffer, &length)) {
      error = {MediaErrorCode::NoMicrophone,
               "The fake microphone's file '" + name + "' is no WAV file: " + std::string(SDL_GetError())};
      return false;
    }
    // Mono float at the file's own rate: no resampling here, so every frame
    // of the file is heard.
    fileRate = spec.freq;
    SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, spec.freq);
    bool ok = stream && SDL_AudioStreamPut(stream, buffer, int(length)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
      samples.resize(std::size_t(SDL_AudioStreamAvailable(stream)) / sizeof(float));
      const int got = SDL_AudioStreamGet(stream, samples.data(), int(samples.size() * sizeof(float)));
      samples.resize(got > 0 ? std::size_t(got) / sizeof(float) : 0);
    }
    if (stream) SDL_FreeAudioStream(stream);
    SDL_FreeWAV(buffer);
    if (!ok) {
      error = {MediaErrorCode::NoMicrophone,
               "The fake microphone's file '" + name + "' cannot be converted: " + std::string(SDL_GetError())};
      return false;
    }
    return true;
  }
  int rate() const override { return fileRate; }
  void Deliver(double seconds, std::vector<float>& out) override {
    time += seconds;
    const auto due = std::size_t(std::floor(time * fileRate + 1e-6));
    for (; delivered < due; ++delivered) out.push_back(delivered < samples.size() ? samples[delivered] : 0.0f);
  }

 private:
  std::vector<float> samples;
  int fileRate = voice::kRate;
  double time = 0;
  std::size_t delivered = 0;
};

// The browser's microphone: the page's script asks for it and sends what it
// hears (web/shell/microphone.js); the bridge functions below fill `pending`.
class BridgeCapture final : public VoiceRecorder::Capture {
 public:
  void Deliver(double, std::vector<float>& out) override {
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  }
  bool opensAtOnce() const override { return false; }
  int rate() const override { return pageRate; }
  void Opened(int rate_) { pageRate = rate_; }
  void Samples(const float* mono, int frames) {
    // Never more than the take can hold: a page that sends too much is cut.
    const auto room = std::size_t(voice::kMaxSeconds * pageRate) + std::size_t(pageRate) - pending.size();
    pending.insert(pending.end(), mono, mono + std::min(std::size_t(frames), room));
  }

 private:
  int pageRate = voice::kRate;
  std::vector<float> pending;
};

#if defined(__EMSCRIPTEN__)
EM_JS(int, BrowserMicrophoneStart, (), {
  if (!Module.littleWordsMicrophone) return 0;
  Module.littleWordsMicrophone.start();
  return 1;
});
EM_JS(void, BrowserMicrophoneStop, (), {
  if (Module.littleWordsMicrophone) Module.littleWordsMicrophone.stop();
});
#endif

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The take
// ---------------------------------------------------------------------------

VoiceRecorder::VoiceRecorder() = default;

VoiceRecorder::~VoiceRecorder() {
  Unhook();
  if (activeRecorder == this) activeRecorder = nullptr;
#if defined(__EMSCRIPTEN__)
  if (capture && !capture->opensAtOnce()) BrowserMicrophoneStop();
#endif
}

void VoiceRecorder::UseFakeMicrophone(const std::filesystem::path& wav) { FakeMicrophonePath() = wav; }
const std::filesystem::path& VoiceRecorder::fakeMicrophone() { return FakeMicrophonePath(); }
void VoiceRecorder::UseBridge(bool bridge) { bridgeIsMicrophone = bridge; }
void VoiceRecorder::UseHeadless(bool headless) { headlessRun = headless; }

double VoiceRecorder::seconds() const { return double(take.size()) / takeRate; }

bool VoiceRecorder::Start(MediaError& error) {
  error = {};
  if (activeRecorder) {
    error = {MediaErrorCode::BusyRecording, "A voice take is already being recorded"};
    Log::Warning(error.reason);
    return false;
  }
  take.clear();
  takeRate = voice::kRate;
  result = {};
  lastError = {};
  elapsed = 0;
  meterLevel = 0;
  if (!FakeMicrophonePath().empty()) {
    auto file = std::make_unique<FileCapture>();
    if (!file->Open(FakeMicrophonePath(), error)) {
      Fail(error.code, error.reason);
      return false;
    }
    capture = std::move(file);
  } else if (headlessRun) {
    Fail(MediaErrorCode::NoMicrophone, "A headless run hears no microphone (--fake-microphone FILE gives it one)");
    error = lastError;
    return false;
  } else if (bridgeIsMicrophone) {
    capture = std::make_unique<BridgeCapture>();
#if defined(__EMSCRIPTEN__)
    if (!BrowserMicrophoneStart()) {
      capture.reset();
      Fail(MediaErrorCode::NoMicrophone, "This page has no microphone bridge");
      error = lastError;
      return false;
    }
#endif
  } else {
    auto device = std::make_unique<DeviceCapture>();
    if (!device->Open(error)) {
      Fail(error.code, error.reason);
      return false;
    }
    capture = std::move(device);
  }
  takeRate = capture->rate();
  take.reserve(std::size_t(voice::kMaxSeconds * takeRate) + std::size_t(takeRate));
  activeRecorder = this;
  currentState = capture->opensAtOnce() ? RecorderState::Recording : RecorderState::Waiting;
  Hook();
  return true;
}

void VoiceRecorder::Advance(double seconds_) {
  if (currentState != RecorderState::Recording || !capture) return;
  seconds_ = std::max(0.0, seconds_);
  elapsed += seconds_;
  const std::size_t before = take.size();
  capture->Deliver(seconds_, take);
  const std::string lost = capture->Lost();
  if (!lost.empty()) {
    Fail(MediaErrorCode::MicrophoneFailed, lost);
    return;
  }
  UpdateLevel(before, seconds_);
  const auto limit = std::size_t(voice::kMaxSeconds * takeRate);
  if (take.size() >= limit) {
    take.resize(limit);
    Finish(true);
  }
}

void VoiceRecorder::UpdateLevel(std::size_t before, double seconds_) {
  if (take.size() == before) {
    meterLevel = std::max(0.0f, meterLevel - kLevelFall * float(seconds_));
    return;
  }
  const std::size_t window = std::size_t(kLevelSeconds * takeRate);
  const std::size_t from = take.size() > window ? take.size() - window : 0;
  float peak = 0;
  for (std::size_t i = from; i < take.size(); ++i) peak = std::max(peak, std::fabs(take[i]));
  const float db = peak > 0 ? 20.0f * std::log10(peak) : kLevelFloorDb;
  meterLevel = std::clamp((db - kLevelFloorDb) / -kLevelFloorDb, 0.0f, 1.0f);
}

void VoiceRecorder::Stop() {
  if (currentState == RecorderState::Waiting) {
    Cancel();
    return;
  }
  if (currentState != RecorderState::Recording) return;
  // What the device has captured up to now still belongs to the take.
  capture->Deliver(0, take);
  Finish(true);
}

void VoiceRecorder::Cancel() {
  if (currentState != RecorderState::Recording && currentState != RecorderState::Waiting) return;
  Finish(false);
  currentState = RecorderState::Idle;
}

namespace {
nlohmann::json Describe(const VoiceRecorder& r) {
  nlohmann::json take = {{"state", StateName(r.state())},
                         {"seconds", r.seconds()},
                         {"level", r.level()},
                         {"error", CodeName(r.error().code)}};
  if (r.clip()) take["clipSeconds"] = r.clip()->length();
  return take;
}
}  // namespace

nlohmann::json MediaServicesDump() {
  nlohmann::json media;
  if (!FakeMicrophonePath().empty()) {
    media["microphone"] = "fake";
    media["fakeMicrophone"] = FakeMicrophonePath().filename().string();
  } else if (headlessRun) {
    media["microphone"] = "none";
  } else {
    media["microphone"] = bridgeIsMicrophone ? "browser" : "device";
  }
  media["take"] = activeRecorder ? Describe(*activeRecorder) : lastTake;
  return media;
}

void VoiceRecorder::Finish(bool process) {
#if defined(__EMSCRIPTEN__)
  if (capture && !capture->opensAtOnce()) BrowserMicrophoneStop();
#endif
  capture.reset();
  Unhook();
  if (activeRecorder == this) activeRecorder = nullptr;
  meterLevel = 0;
  if (!process) {
    lastTake = Describe(*this);
    lastTake["state"] = StateName(RecorderState::Idle);
    return;
  }
  const auto limit = std::size_t(voice::kMaxSeconds * takeRate);
  if (take.size() > limit) take.resize(limit);
  MediaError error;
  std::optional<VoiceClip> clip = ProcessTake(take, takeRate, clipName, error);
  if (clip) {
    result = std::move(*clip);
    currentState = RecorderState::Done;
  } else {
    lastError = error;
    currentState = RecorderState::Failed;
  }
  lastTake = Describe(*this);
  onFinished.Raise();
}

void VoiceRecorder::Fail(MediaErrorCode code, const std::string& reason) {
  const bool running = currentState == RecorderState::Recording || currentState == RecorderState::Waiting;
  if (running) Finish(false);
  lastError = {code, reason};
  currentState = RecorderState::Failed;
  lastTake = Describe(*this);
  Log::Warning(reason);
  if (running) onFinished.Raise();
}

void VoiceRecorder::Hook() {
  if (!Engine::HasCurrent() || !hookToken.expired()) return;
  auto token = std::make_shared<int>(0);
  hookToken = token;
  hookedEngine = &Engine::Current();
  hookId = Engine::Current().AddPhaseHandler(
      Phase::Input,
      [this, token, alive = std::weak_ptr<int>(aliveToken)] {
        if (!alive.expired()) Advance(Time::unscaledDeltaTime);
      },
      0);
}

void VoiceRecorder::Unhook() {
  if (!hookToken.expired() && Engine::HasCurrent() && &Engine::Current() == hookedEngine)
    Engine::Current().RemovePhaseHandler(hookId);
  hookToken.reset();
  hookedEngine = nullptr;
  hookId = 0;
}

// ---------------------------------------------------------------------------
// [SECTION] The browser's bridge
// ---------------------------------------------------------------------------

namespace {
BridgeCapture* BridgeOf(VoiceRecorder::Capture* capture) {
  return capture && !capture->opensAtOnce() ? static_cast<BridgeCapture*>(capture) : nullptr;
}
}  // namespace

void VoiceRecorder::BridgeOpened(int rate) {
  VoiceRecorder* r = activeRecorder;
  if (!r || r->currentState != RecorderState::Waiting) return;
  BridgeCapture* bridge = BridgeOf(r->capture.get());
  if (!bridge) return;
  if (rate < 8000 || rate > 384000) {
    r->Fail(MediaErrorCode::MicrophoneFailed,
            "The browser's microphone runs at " + std::to_string(rate) + " samples a second, which cannot be recorded");
    return;
  }
  bridge->Opened(rate);
  r->takeRate = rate;
  r->take.reserve(std::size_t(voice::kMaxSeconds * rate) + std::size_t(rate));
  r->currentState = RecorderState::Recording;
}

void VoiceRecorder::BridgeSamples(const float* mono, int frames) {
  VoiceRecorder* r = activeRecorder;
  if (!r || r->currentState != RecorderState::Recording || !mono || frames <= 0) return;
  if (BridgeCapture* bridge = BridgeOf(r->capture.get())) bridge->Samples(mono, frames);
}

void VoiceRecorder::BridgeFailed(MediaErrorCode code, const std::string& reason) {
  VoiceRecorder* r = activeRecorder;
  if (!r || !BridgeOf(r->capture.get())) return;
  if (code == MediaErrorCode::None) code = MediaErrorCode::MicrophoneFailed;
  r->Fail(code, reason.empty() ? std::string("The browser's microphone failed") : reason);
}

#if defined(__EMSCRIPTEN__)
// What the page's script calls (web/shell/microphone.js).
extern "C" {
EMSCRIPTEN_KEEPALIVE void lw_microphone_opened(int rate) { VoiceRecorder::BridgeOpened(rate); }
EMSCRIPTEN_KEEPALIVE void lw_microphone_samples(const float* mono, int frames) {
  VoiceRecorder::BridgeSamples(mono, frames);
}
// `denied`: 1 when the grown-up or the browser refused, 2 when there is no
// microphone, 0 for any other failure.
EMSCRIPTEN_KEEPALIVE void lw_microphone_failed(int denied, const char* reason) {
  const MediaErrorCode code = denied == 1   ? MediaErrorCode::PermissionDenied
                              : denied == 2 ? MediaErrorCode::NoMicrophone
                                            : MediaErrorCode::MicrophoneFailed;
  VoiceRecorder::BridgeFailed(code, reason ? reason : "");
}
}
#endif

}  // namespace engine::media
