#pragma once
// Shared by the audio service tests: a resource folder of the test's own
// with small WAV clips at the mix rate, the core and audio statics reset, an
// engine on the headless device (so positions move by exactly each frame's
// time: 1/64 s is 750 mix frames) and the app root built the way the game
// builds it, with its music tracks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/Sound.h"
#include "core/CoreTestSupport.h"
#include "core/SingleVovar.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestSupport.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "packs/ThemePackController.h"

using namespace lw;

namespace testsupport {

// A mono WAV of `frames` frames at the mix rate, every sample `value`.
inline std::string ConstantWav(int frames, int16_t value = 1000) {
  const auto bytes = MakeWav16(1, std::vector<int16_t>(static_cast<size_t>(frames), value));
  return std::string(bytes.begin(), bytes.end());
}

// The app root as the game builds it: the catalogue, the audio service with
// one track per clip path, and the root component, woken together so the
// start-up steps run.
inline engine::GameObject* BuildAppRoot(engine::Engine& engine, const std::vector<std::string>& trackClips,
                                        float transitionTime = 1) {
  engine.BeginBuild();
  auto* root = engine::GameObject::Create("AppRoot");
  root->AddComponent<ThemePackController>();
  auto* manager = root->AddComponent<AudioManager>();
  manager->bgmTransitionTime = transitionTime;
  for (const auto& clip : trackClips) manager->AddTrack(engine::ResourceStore::Load<engine::AudioClip>(clip));
  root->AddComponent<SingleVovar>();
  engine.EndBuild(root);
  return root;
}

class AudioServiceTest : public ::testing::Test {
 protected:
  // 1/64 s is exact in binary: volumes and positions add up without rounding.
  static constexpr float kFrame = 1.0f / 64.0f;
  static constexpr int kFrameSamples = 750;

  void SetUp() override {
    engine::Time::timeScale = 1;
    engine::AudioDevice::OpenHeadless();
    UseFixtureContent(resources);
  }
  void TearDown() override {
    engine::AudioDevice::Close();
    engine::Time::timeScale = 1;
  }

  // Writes a clip of `frames` frames at `path` ("Audio/fx_tap" gives
  // "Audio/fx_tap.wav").
  void PutClip(const std::string& path, int frames, int16_t value = 1000) {
    resources.Put(path + ".wav", ConstantWav(frames, value));
  }

  AudioManager* BuildRoot(const std::vector<std::string>& trackClips = {"Audio/music_menu", "Audio/music_game"},
                          float transitionTime = 1) {
    for (size_t i = 0; i < trackClips.size(); ++i)
      if (!engine::ResourceStore::Exists(engine::AssetKind::AudioClip, trackClips[i]))
        PutClip(trackClips[i], 48000, static_cast<int16_t>(2000 * (i + 1)));
    root = BuildAppRoot(engine, trackClips, transitionTime);
    return root->GetComponent<AudioManager>();
  }

  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.Step(dt);
  }

  static bool HoldsId(int id) {
    return std::find(Sound::uniques.begin(), Sound::uniques.end(), id) != Sound::uniques.end();
  }
  static bool Registered(const std::shared_ptr<Sound>& sound) {
    return std::find(AudioManager::sounds.begin(), AudioManager::sounds.end(), sound) != AudioManager::sounds.end();
  }

  CoreStatics core;  // the audio statics too
  ResourceRoot resources;
  engine::Engine engine;
  engine::GameObject* root = nullptr;
};

}  // namespace testsupport
