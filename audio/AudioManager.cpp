/*
 * Plays sounds and background music from one component on the app root, with the registry, the
 * mute flag and the service references held as statics. Init, handed over as a start-up step,
 * makes the service, reads the stored mute and then picks track 0. NewSound builds a sound,
 * registers it so that it has an audio source, and only then sets it playing. Update does the rest
 * each frame: it steps the registered sounds, drops those whose source is gone, then moves the
 * track volumes. ChangeBGM and setMute only set state, which the next Update turns into volumes.
 */
#include "audio/AudioManager.h"

#include <algorithm>

#include "core/SingleVovar.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/settings/SettingsStore.h"
#include "engine/time/Time.h"

namespace lw {

bool AudioManager::mute = false;
std::vector<std::shared_ptr<Sound>> AudioManager::sounds;
engine::Ref<AudioManager> AudioManager::instance;
engine::Ref<engine::GameObject> AudioManager::instanceObject;
engine::Event<> AudioManager::onMuteChanged;

namespace {

constexpr const char* kMuteKey = "mutePP";

// The lambda runs for its side effect, handing Init over as a start-up step; the bool only gives
// that call a place at namespace scope.
const bool kStartupStepRegistered = [] {
  SingleVovar::RegisterStartupStep(SingleVovar::kAudioManagerStep, "AudioManager.Init", [] { AudioManager::Init(); });
  return true;
}();

}  // namespace

// --- Start-up ------------------------------------------------------------------------

void AudioManager::EnsureService() {
  // Both references must be live to stop here. If just one is gone, the code below rebuilds that
  // one and keeps the other, so repeated calls add no second container or manager.
  if (instance.Live() && instanceObject.Live()) return;
  if (!engine::Engine::HasCurrent()) {
    engine::Log::Error("AudioManager: there is no scene to put the audio service in");
    return;
  }
  // The root comes first because both the container and the manager are attached to it.
  engine::GameObject* root = SingleVovar::instance.Live();
  if (!root) {
    root = engine::GameObject::Create("AudioManager");
    engine::DontDestroyOnLoad(root);
    engine::Log::Warning("AudioManager: there is no app root; the audio service was put on an object of its own, " +
                         engine::Engine::Describe(root));
  }
  if (!instanceObject.Live()) {
    engine::GameObject* container = engine::GameObject::Create("AudioContainer", root);
    container->AddComponent<engine::AudioListener>();
    instanceObject = container;
  }
  if (!instance.Live()) {
    // A manager already on the root is taken before one is added, since that one may carry the
    // tracks set up for it.
    AudioManager* manager = root->GetComponent<AudioManager>();
    if (!manager) {
      engine::Log::Warning("AudioManager: " + engine::Engine::Describe(root) +
                           " carries no AudioManager; one without music tracks was added");
      manager = root->AddComponent<AudioManager>();
    }
    instance = manager;
  }
}

void AudioManager::Init() {
  EnsureService();
  // A key that was never stored reads as 0, so a first launch starts with the music on. Any value
  // but 0 and 1 leaves the flag as it was.
  const int stored = engine::SettingsStore::GetInt(kMuteKey, 0);
  if (stored == 0) {
    mute = false;
  } else if (stored == 1) {
    mute = true;
  } else {
    engine::Log::Warning(std::string("AudioManager: the stored \"") + kMuteKey + "\" is " + std::to_string(stored) +
                         ", neither 0 nor 1; the music stays " + (mute ? "muted" : "on"));
  }
  // Has to follow EnsureService: ChangeBGM does nothing while there is no live manager.
  ChangeBGM(0);
}

engine::GameObject* AudioManager::Container() {
  if (engine::GameObject* container = instanceObject.Live()) return container;
  if (!engine::Engine::HasCurrent()) {
    engine::Log::Error("AudioManager: a sound was asked for with no scene to play it in");
    return nullptr;
  }
  // A late start rather than a failure: the service is made on the spot, and the caller gets a
  // null container only if that did not work.
  engine::Log::WarningOnce("audio-no-init", "AudioManager: a sound was asked for before AudioManager.Init ran");
  EnsureService();
  return instanceObject.Live();
}

// --- Sounds ------------------------------------------------------------------------------

std::shared_ptr<Sound> AudioManager::NewSound(const std::string& soundName, AssetsPath assetsPath, bool play,
                                              int localization, bool loop, bool interrupts, int unique,
                                              SoundCallback callback) {
  // The id is claimed before the sound is built, and a second request for it ends here with null,
  // before any clip is looked for. With the default of -1, or with 0, this check is skipped and
  // any number of sounds may overlap.
  if (unique > 0) {
    if (std::find(Sound::uniques.begin(), Sound::uniques.end(), unique) != Sound::uniques.end()) return nullptr;
    Sound::uniques.push_back(unique);
  }
  std::shared_ptr<Sound> sound;
  try {
    sound = std::make_shared<Sound>(soundName, assetsPath, localization < 0 ? -1 : localization);
  } catch (...) {
    // A sound that never came to be holds no id: otherwise one missing clip
    // would silence every later sound sharing that id for the whole run.
    if (unique > 0) {
      const auto it = std::find(Sound::uniques.begin(), Sound::uniques.end(), unique);
      if (it != Sound::uniques.end()) Sound::uniques.erase(it);
    }
    throw;
  }
  RegisterSound(sound);
  sound->unique = unique;
  sound->loop = loop;
  sound->interrupts = interrupts;
  sound->callback = std::move(callback);
  // Comes last, so that the sound has its source, loop flag and callback by the time it may start.
  sound->SetPlaying(play);
  return sound;
}

std::shared_ptr<Sound> AudioManager::NewSound(const std::string& soundName, AssetsPath assetsPath, bool play,
                                              const std::string& localization, int unique, SoundCallback callback) {
  return NewSound(soundName, assetsPath, play, ResourcesManager::LanguageIndex(localization), false, false, unique,
                  std::move(callback));
}

// The type of the fifth argument picks the overload: NewSound(name, path, true, -1, 5) lands here
// with the id 5, while NewSound(name, path, true, -1, true) asks for a looping sound. Passing a
// bool as the id, or an int as the loop flag, changes the meaning silently.
std::shared_ptr<Sound> AudioManager::NewSound(const std::string& soundName, AssetsPath assetsPath, bool play,
                                              int localization, int unique, SoundCallback callback) {
  return NewSound(soundName, assetsPath, play, localization, false, false, unique, std::move(callback));
}

std::shared_ptr<Sound> AudioManager::NewSound(const std::string& soundName, AssetsPath assetsPath, bool play,
                                              const std::string& localization, bool loop, bool interrupts, int unique,
                                              SoundCallback callback) {
  return NewSound(soundName, assetsPath, play, ResourcesManager::LanguageIndex(localization), loop, interrupts, unique,
                  std::move(callback));
}

void AudioManager::RegisterSound(const std::shared_ptr<Sound>& sound) {
  if (!sound) return;
  if (std::find(sounds.begin(), sounds.end(), sound) == sounds.end()) sounds.push_back(sound);
  // A sound keeps its first source, so registering it again changes nothing. If there is no
  // container, the sound stays in the registry without a source and the next sweep removes it.
  if (sound->source) return;
  engine::GameObject* container = Container();
  if (!container) return;
  auto* source = container->AddComponent<engine::AudioSource>();
  source->SetClip(sound->clip);
  sound->source = source;
}

// --- Music -----------------------------------------------------------------------------------

void AudioManager::ChangeBGM(int index) {
  // The index is not checked here; one that matches no track makes FadeMusic lower them all.
  if (AudioManager* manager = instance.Live()) manager->currentBgm = index;
}

void AudioManager::setMute() {
  // The stored value decides, not the flag in memory: a stored 0 always leads to muted and a
  // stored 1 to unmuted, and both are brought in line.
  const int stored = engine::SettingsStore::GetInt(kMuteKey, 0);
  if (stored == 0) {
    mute = true;
    engine::SettingsStore::SetInt(kMuteKey, 1);
  } else if (stored == 1) {
    mute = false;
    engine::SettingsStore::SetInt(kMuteKey, 0);
  } else {
    // A value the game never writes would make the switch dead for good:
    // toggle what is heard and store it properly again.
    engine::Log::Warning(std::string("AudioManager: the stored \"") + kMuteKey + "\" was " + std::to_string(stored) +
                         ", neither 0 nor 1; it is written again");
    mute = !mute;
    engine::SettingsStore::SetInt(kMuteKey, mute ? 1 : 0);
  }
  onMuteChanged.Raise();
}

engine::AudioSource* AudioManager::AddTrack(std::shared_ptr<engine::AudioClip> clip) {
  if (!gameObject()) return nullptr;
  // The name uses the size before the track is added, so the first is "Music0" and the number
  // matches its position in bgm.
  auto* track = engine::GameObject::Create("Music" + std::to_string(bgm.size()), gameObject());
  auto* source = track->AddComponent<engine::AudioSource>();
  source->SetClip(std::move(clip));
  source->SetLoop(true);
  source->SetVolume(0);
  bgm.emplace_back(source);
  return source;
}

// --- Each frame --------------------------------------------------------------------------------

void AudioManager::Update() {
  SweepSounds();
  FadeMusic();
}

void AudioManager::SweepSounds() {
  // The count is taken once, so sounds appended by a callback lie beyond it and wait for the next
  // frame.
  int count = static_cast<int>(sounds.size());
  for (int i = 0; i < count; ++i) {
    // A copy: a finish callback may add sounds, and the vector may move.
    const std::shared_ptr<Sound> sound = sounds[static_cast<size_t>(i)];
    engine::AudioSource* source = sound ? sound->source.Get() : nullptr;
    if (!source || source->IsDestroying()) {
      // A source destroyed from outside: the sound's callback is not run,
      // but its id and its clip are handed back.
      if (sound) sound->Release();
      // Index and count both step back to keep the place. With sounds A, B, C and B gone at index
      // 1, C moves to 1, the count drops to 2, and the loop's increment brings it to 1 again, so C
      // is not skipped.
      sounds.erase(sounds.begin() + i);
      --i;
      --count;
      continue;
    }
    engine::Engine::Guard(this, ("the sound '" + sound->name + "'").c_str(), [&] { sound->Step(); });
  }
}

void AudioManager::FadeMusic() {
  const float dt = engine::Time::deltaTime;
  const bool instant = !(bgmTransitionTime > 0);
  // With a frame of 0.02 s and a transition of 2 s the step is 0.01, so a full fade takes about
  // 100 frames. The instant case avoids dividing by zero.
  const float step = instant ? 1.0f : dt / bgmTransitionTime;
  for (size_t i = 0; i < bgm.size(); ++i) {
    engine::AudioSource* track = bgm[i].Get();
    if (!track || track->IsDestroying()) continue;
    const float volume = track->volume();
    if (mute) {
      if (volume != 0) track->SetVolume(0);
    } else if (static_cast<int>(i) == currentBgm) {
      // A clip whose file is on its way (a browser) is taken once it is here.
      if (const auto& clip = track->clip(); clip && clip->onItsWay())
        if (auto here = engine::ResourceStore::Load<engine::AudioClip>(clip->path)) track->SetClip(std::move(here));
      // A track whose clip did not load stays silent: its loader has named
      // the file, the source need not complain every time it is asked.
      if (!track->isPlaying() && track->clip() && !track->clip()->onItsWay()) track->Play();
      // The clamp stops the rise exactly at the target: 0.995 plus a step of 0.01 gives 1, not
      // 1.005, for a bgmVolume of 1.
      if (volume < bgmVolume) track->SetVolume(instant ? bgmVolume : std::clamp(volume + step, 0.0f, bgmVolume));
    } else if (volume > 0) {
      // Clamping yields an exact 0, as when 0.005 is lowered by 0.01, so the comparison below is
      // reliable and the track is paused in the frame it falls silent.
      const float lowered = instant ? 0.0f : std::clamp(volume - step, 0.0f, 1.0f);
      track->SetVolume(lowered);
      if (lowered == 0) track->Pause();
    }
  }
}

// Puts back only the flag in memory and does not write the "mutePP" setting.
void AudioManager::ResetStaticsForTests() {
  mute = false;
  sounds.clear();
  instance.Reset();
  instanceObject.Reset();
  onMuteChanged.Clear();
  Sound::ResetStaticsForTests();
}

LW_REGISTER_COMPONENT(AudioManager) {
  type.Field("bgm", &AudioManager::bgm)
      .Property<std::vector<std::shared_ptr<engine::AudioClip>>>(
          "bgmClips",
          [](const AudioManager& m) {
            std::vector<std::shared_ptr<engine::AudioClip>> clips;
            // A lost track is written as null, so later clips keep their track numbers.
            for (const auto& track : m.bgm) clips.push_back(track ? track->clip() : nullptr);
            return clips;
          },
          [](AudioManager& m, const std::vector<std::shared_ptr<engine::AudioClip>>& clips) {
            // With one track and three clips, clip 0 replaces the first track's clip, and clips 1
            // and 2 each add a track. A list shorter than bgm leaves the remaining tracks alone,
            // and a position whose track is gone is passed over.
            for (size_t i = 0; i < clips.size(); ++i) {
              if (i < m.bgm.size() && m.bgm[i])
                m.bgm[i]->SetClip(clips[i]);
              else if (i >= m.bgm.size())
                m.AddTrack(clips[i]);
            }
          })
      .Field("bgmVolume", &AudioManager::bgmVolume)
      .Field("bgmTransitionTime", &AudioManager::bgmTransitionTime)
      .Field("currentBgm", &AudioManager::currentBgm)
      .Action("ChangeBGM",
              [](AudioManager&, const nlohmann::json& args) {
                if (!args.is_array() || args.empty() || !args[0].is_number_integer())
                  throw std::invalid_argument("ChangeBGM takes a track number");
                AudioManager::ChangeBGM(engine::NumberArg<int>(args[0]));
              })
      .Action("setMute", &AudioManager::setMute);
}

LW_STATIC_RESET("AudioManager", Game, [] { AudioManager::ResetStaticsForTests(); })

}  // namespace lw
