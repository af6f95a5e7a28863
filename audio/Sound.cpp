#include "audio/Sound.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"

namespace lw {

std::vector<int> Sound::uniques;
std::map<std::shared_ptr<engine::AudioClip>, int> Sound::usedClips;
engine::Event<const Sound&> Sound::onStarted;

MissingClipError::MissingClipError(const std::string& clipPath, bool damaged)
    : std::runtime_error(damaged ? "Audio clip '" + clipPath + "' is damaged: its file does not decode"
                                 : "Missing audio clip '" + clipPath +
                                       "' (.ogg or .wav): is the file among the packaged resources?"),
      path(clipPath) {}

Sound::Sound(std::string newName, AssetsPath path, int localization)
    : name(std::move(newName)), assetsPath(path), language(localization < 0 ? -1 : localization) {
  clipPath = ResourcesManager::FullPath(assetsPath, name, language).value_or(name);
  clip = ResourcesManager::Load<engine::AudioClip>(assetsPath, name, language);
  if (!clip) throw MissingClipError(clipPath, engine::ResourceStore::Exists(engine::AssetKind::AudioClip, clipPath));
  ++usedClips[clip];
}

Sound::~Sound() = default;

float Sound::progress() const {
  const engine::AudioSource* s = source.Get();
  if (!s || !clip || clip->samples() <= 0) return 1;
  const double at = static_cast<double>(s->timeSamples()) / static_cast<double>(clip->samples());
  return static_cast<float>(std::clamp(at, 0.0, 1.0));
}

bool Sound::finished() const { return !loop && progress() >= 1; }

bool Sound::playing() const {
  const engine::AudioSource* s = source.Get();
  return s && s->isPlaying() && !interrupted;
}

void Sound::PlayOrPause(bool play, bool pauseOthers) {
  if (pauseOthers) {
    // A sound that has ended holds nothing: it would never let go again.
    if (play && source) {
      // Pausing changes no registry entry, so the walk is safe.
      for (const auto& other : AudioManager::sounds) {
        if (!other || other.get() == this || !other->playing()) continue;
        const bool held = std::any_of(interruptedSounds.begin(), interruptedSounds.end(),
                                      [&](const std::weak_ptr<Sound>& w) { return w.lock() == other; });
        if (held) continue;
        interruptedSounds.push_back(other);
        other->source->Pause();
        other->interrupted = true;
      }
    } else if (!play) {
      ResumeInterrupted();
    }
  }
  engine::AudioSource* s = source.Get();
  if (!s) {
    Finish();
    return;
  }
  if (play) {
    if (s->isPlaying()) return;
    const bool fromStart = !s->isPaused();
    s->SetLoop(loop);
    s->Play();
    if (fromStart && s->isPlaying()) onStarted.Raise(*this);
  } else {
    s->Pause();
  }
}

void Sound::Step() {
  if (engine::AudioSource* s = source.Get()) s->SetLoop(loop);
  if (loop) return;
  if (progress() >= 1) Finish();
  // The position went back since the last frame (Reset, or the source was
  // stopped from outside): that is the end too.
  if (progress() < highestProgress) Finish();
  highestProgress = progress();
}

void Sound::Finish() { End(true); }

void Sound::Release() { End(false); }

void Sound::End(bool runCallback) {
  // Once only: a second Finish would hand back an id or a clip count that
  // another sound holds by now.
  if (ended) return;
  ended = true;
  if (unique > 0) {
    const auto it = std::find(uniques.begin(), uniques.end(), unique);
    if (it != uniques.end()) uniques.erase(it);
  }
  // Before the callback, so that a callback starting the next interrupting
  // sound holds these again.
  ResumeInterrupted();
  if (runCallback && callback) {
    SoundCallback run = std::move(callback);
    callback = nullptr;
    engine::Engine::Guard(source.Get(), ("the end callback of the sound '" + name + "'").c_str(), [&] { run(*this); });
  }
  if (clip) {
    const auto it = usedClips.find(clip);
    if (it != usedClips.end()) {
      if (it->second > 1) {
        --it->second;
      } else {
        usedClips.erase(it);
        ResourcesManager::Unload(clip);
      }
    }
    // The source keeps its own share until it is gone at the end of the frame.
    clip.reset();
  }
  if (engine::AudioSource* s = source.Get()) {
    s->Stop();
    if (engine::Engine::HasCurrent() && !s->IsDestroying()) engine::Destroy(s);
  }
  source.Reset();
}

void Sound::ResumeInterrupted() {
  std::vector<std::weak_ptr<Sound>> held;
  held.swap(interruptedSounds);
  for (const auto& weak : held) {
    const std::shared_ptr<Sound> other = weak.lock();
    if (!other) continue;
    if (engine::AudioSource* s = other->source.Get()) s->UnPause();
    other->interrupted = false;
  }
}

void Sound::Reset() {
  if (engine::AudioSource* s = source.Get()) s->SetTimeSamples(0);
}

void Sound::ResetStaticsForTests() {
  uniques.clear();
  usedClips.clear();
  onStarted.Clear();
}

LW_STATIC_RESET("Sound", Game, [] { Sound::ResetStaticsForTests(); })

}  // namespace lw
