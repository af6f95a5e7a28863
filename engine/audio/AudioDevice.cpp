#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioMixer.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// The headless device advances before anything else of the frame, as the
// sound card would have played on while the last frame was shown.
constexpr int kFrameHookOrder = -1000;
// A card that stops again within this many frames of being reopened is
// given up.
constexpr long long kGiveUpFrames = 300;

struct DeviceState {
  AudioDeviceKind kind = AudioDeviceKind::None;
  // Sound card
  SDL_AudioDeviceID id = 0;
  bool startedAudioSubsystem = false;
  int bufferFrames = AudioFormat::kBufferFrames;
  long long framesSinceOpen = 0;  // engine frames since the card was opened
  bool reopened = false;          // opened again after it stopped by itself
  // Headless
  double pendingFrames = 0;
  std::vector<float> scratch;
  bool capturing = false;
  std::vector<float> captured;
  // The frame hook's handler owns the token; the token expires when the
  // engine it was added to is gone (its handlers are freed with it).
  std::weak_ptr<int> hookToken;
  int hookId = 0;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

void SDLCALL MixCallback(void* userdata, Uint8* stream, int len) {
  auto* mixer = static_cast<AudioMixer*>(userdata);
  mixer->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * AudioFormat::kChannels));
}

// Once a frame: the headless device mixes the frame's time; a sound card that
// stopped by itself (unplugged, its driver gone) is opened again, or replaced
// by the headless device, so sounds never freeze mid-way.
void FrameTick() {
  DeviceState& s = State();
  if (s.kind == AudioDeviceKind::Headless) {
    AudioDevice::Advance(Time::unscaledDeltaTime);
  } else if (s.kind == AudioDeviceKind::Real) {
    AudioMixer::Main().DecodeAhead();
    ++s.framesSinceOpen;
    if (SDL_GetAudioDeviceStatus(s.id) != SDL_AUDIO_STOPPED) return;
    // Opened again each time, unless it failed within a few seconds of the
    // last reopening: a card that keeps failing is given up.
    const bool keepsFailing = s.reopened && s.framesSinceOpen < kGiveUpFrames;
    const std::string driver = AudioDevice::driverName();
    if (!keepsFailing) {
      Log::Warning("The sound card stopped (" + driver + "): opening it again");
      AudioDevice::OpenReal();
      State().reopened = true;
    } else {
      Log::Warning("The sound card stopped again (" + driver + "): the game goes on without sound");
      AudioDevice::OpenHeadless();
    }
  }
}

void Hook() {
  DeviceState& s = State();
  if (s.kind == AudioDeviceKind::None || !Engine::HasCurrent() || !s.hookToken.expired()) return;
  auto token = std::make_shared<int>(0);
  s.hookToken = token;
  s.hookId = Engine::Current().AddPhaseHandler(
      Phase::Input, [token] { FrameTick(); }, kFrameHookOrder);
}

void Unhook() {
  DeviceState& s = State();
  if (!s.hookToken.expired() && Engine::HasCurrent()) Engine::Current().RemovePhaseHandler(s.hookId);
  s.hookToken.reset();
  s.hookId = 0;
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// ALSA writes its own lines to the terminal ("ALSA lib pcm.c:...: Unknown
// PCM default") whenever a card cannot be opened, eight of them on a machine
// without one; our one warning says it instead. Its error handler is global
// to the library, which SDL loads by the same name: set here, it serves
// SDL's calls too. The library stays loaded for the whole run, so the
// handler is never left behind in an unloaded one.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  static const bool silenced = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return false;  // no ALSA here: nothing to silence
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    return set && set(&SilentAlsaError) == 0;
  }();
  (void)silenced;
}
#else
void SilenceAlsa() {}
#endif

}  // namespace

bool AudioDevice::OpenReal() {
  Close();
  SilenceAlsa();
  DeviceState& s = State();
  auto fallBack = [](const std::string& why) {
    Log::WarningOnce("audio-no-sound-card", "No sound card (" + why + "): the game goes on without sound");
    OpenHeadless();
    return false;
  };
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fallBack(SDL_GetError());
    s.startedAudioSubsystem = true;
  }
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = AudioFormat::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioFormat::kChannels;
  want.samples = AudioFormat::kBufferFrames;
  want.callback = MixCallback;
  want.userdata = &AudioMixer::Main();
  SDL_AudioSpec have;
  // No allowed changes: SDL converts to whatever the card wants, and our
  // callback always sees the mix format, so positions stay exact.
  s.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (s.id == 0) {
    // The subsystem stays up, idle, until SDL_Quit: quitting it now would wait
    // for the sound-card watcher's next tick, a tenth of a second at start-up.
    return fallBack(SDL_GetError());
  }
  s.kind = AudioDeviceKind::Real;
  s.bufferFrames = have.samples;
  s.framesSinceOpen = 0;
  s.reopened = false;
  SDL_PauseAudioDevice(s.id, 0);
  Hook();
  return true;
}

void AudioDevice::OpenHeadless() {
  DeviceState& s = State();
  if (s.kind != AudioDeviceKind::Headless) {
    Close();
    s.kind = AudioDeviceKind::Headless;
    s.pendingFrames = 0;
    s.scratch.assign(static_cast<size_t>(AudioFormat::kBufferFrames) * AudioFormat::kChannels, 0.0f);
  }
  Hook();
}

void AudioDevice::Close() {
  DeviceState& s = State();
  if (s.kind == AudioDeviceKind::Real) {
    SDL_CloseAudioDevice(s.id);  // waits for a running callback to return
    s.id = 0;
    if (s.startedAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.startedAudioSubsystem = false;
  }
  Unhook();
  s.kind = AudioDeviceKind::None;
  s.bufferFrames = AudioFormat::kBufferFrames;
  s.pendingFrames = 0;
  s.capturing = false;
  s.captured.clear();
}

AudioDeviceKind AudioDevice::kind() { return State().kind; }

std::string AudioDevice::driverName() {
  if (State().kind != AudioDeviceKind::Real) return {};
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

int AudioDevice::bufferFrames() { return State().bufferFrames; }

uint32_t AudioDevice::deviceId() { return State().kind == AudioDeviceKind::Real ? State().id : 0; }

void AudioDevice::Advance(double seconds) {
  DeviceState& s = State();
  if (s.kind != AudioDeviceKind::Headless || !(seconds > 0) || !std::isfinite(seconds)) return;
  s.pendingFrames += seconds * AudioFormat::kSampleRate;
  // A frame time given as a float (1/60 s is 800.00004 frames, 1/100 s is
  // 479.99999) still advances by the whole frames it means.
  const double whole = std::floor(s.pendingFrames + 1e-3);
  s.pendingFrames -= whole;
  auto remaining = static_cast<long long>(whole);
  AudioMixer& mixer = AudioMixer::Main();
  mixer.DecodeAhead(remaining + AudioMixer::kAheadFrames);
  while (remaining > 0) {
    const int n = static_cast<int>(std::min<long long>(remaining, AudioFormat::kBufferFrames));
    mixer.Mix(s.scratch.data(), n);
    if (s.capturing)
      s.captured.insert(s.captured.end(), s.scratch.begin(), s.scratch.begin() + n * AudioFormat::kChannels);
    remaining -= n;
  }
}

void AudioDevice::SetCapture(bool capture) {
  State().capturing = capture;
  if (!capture) State().captured.clear();
}

std::vector<float> AudioDevice::TakeCaptured() { return std::exchange(State().captured, {}); }

void AudioDevice::EnsureRunning() {
  if (State().kind == AudioDeviceKind::None)
    OpenHeadless();
  else
    Hook();
}

}  // namespace engine
