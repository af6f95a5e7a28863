// A frame of the audio service: the sound sweep over 32 live sounds (words
// started and finished in turn, so sources come and go, a third of them
// unique) and two music tracks cross-fading, on the headless device at
// 1/60 s frames. The time is that of a whole engine frame of an otherwise
// empty scene, the headless mix of the frame's 800 samples included.
//
// Goal (Release build): under 0.2 ms per frame, a small part of the 16.7 ms
// a frame has.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "core/ResourcesManager.h"
#include "core/SingleVovar.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"

using namespace lw;

namespace {

std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds) {
  const auto frames = static_cast<size_t>(seconds * engine::AudioFormat::kSampleRate);
  std::vector<float> samples(frames, 0.1f);
  return engine::AudioClip::Create(name, samples, 1, engine::AudioFormat::kSampleRate);
}

void BM_AudioServiceFrame(benchmark::State& state) {
  const int live = static_cast<int>(state.range(0));
  engine::Log::SetEchoToStderr(false);
  // Every clip is made in memory; each word lasts about one second.
  const auto word = Clip("word", 1.0f), music = Clip("music", 8.0f);
  ResourcesManager::SetAssetSourceForTests(
      [&](engine::AssetKind, const std::string& path) -> std::shared_ptr<engine::Asset> {
        auto clip = std::make_shared<engine::AudioClip>(*(path.find("music") != std::string::npos ? music : word));
        clip->path = path;
        clip->kind = engine::AssetKind::AudioClip;
        return clip;
      });
  {
    engine::Engine engine;
    engine::AudioDevice::OpenHeadless();
    auto* root = engine::GameObject::Create("AppRoot");
    auto* manager = root->AddComponent<AudioManager>();
    manager->AddTrack(music);
    manager->AddTrack(music);
    SingleVovar::instance = root;
    AudioManager::Init();
    const float dt = 1.0f / 60.0f;
    int frame = 0, made = 0;
    auto keepFull = [&] {
      while (static_cast<int>(AudioManager::sounds.size()) < live) {
        const int n = made++;
        AudioManager::NewSound("animals/w" + std::to_string(n % 50), AssetsPath::ThemePacksAudioLoc, true, 1,
                               n % 3 == 0 ? 700 + n % 7 : -1);
      }
    };
    keepFull();
    for (auto _ : state) {
      if (++frame % 120 == 0) AudioManager::ChangeBGM(frame / 120 % 2);
      keepFull();
      engine.Step(dt);
    }
    engine::AudioDevice::Close();
    AudioManager::ResetStaticsForTests();
    SingleVovar::ResetStaticsForTests();
  }
  ResourcesManager::ResetStaticsForTests();
}
BENCHMARK(BM_AudioServiceFrame)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
