#pragma once
// Shared by the audio tests: WAV files written in memory, clips with known
// 16-bit samples at the mix rate (they load without conversion, so the mixed
// output can be compared exactly), and a scene with a listener on the
// headless device.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"

namespace testsupport {

enum class WavSamples { U8, S16, S32, F32 };

// A canonical WAV file: "fmt " (PCM or IEEE float) and "data" chunks.
// `samples` are interleaved values in -1..1.
inline std::vector<uint8_t> MakeWav(int rate, int channels, WavSamples kind, const std::vector<float>& samples) {
  const int bits = kind == WavSamples::U8 ? 8 : kind == WavSamples::S16 ? 16 : 32;
  std::vector<uint8_t> data;
  for (float s : samples) {
    switch (kind) {
      case WavSamples::U8:
        data.push_back(static_cast<uint8_t>(128 + static_cast<int>(s * 127)));
        break;
      case WavSamples::S16: {
        auto v = static_cast<int16_t>(s * 32767);
        data.push_back(static_cast<uint8_t>(v & 0xff));
        data.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
        break;
      }
      case WavSamples::S32: {
        auto v = static_cast<int32_t>(static_cast<double>(s) * 2147483647.0);
        for (int b = 0; b < 4; ++b) data.push_back(static_cast<uint8_t>((v >> (8 * b)) & 0xff));
        break;
      }
      case WavSamples::F32: {
        uint8_t bytes[4];
        std::memcpy(bytes, &s, 4);
        for (uint8_t b : bytes) data.push_back(b);
        break;
      }
    }
  }
  // The 44-byte header, written in place (no small inserts: g++ 12 warns
  // falsely about them at -O2).
  std::vector<uint8_t> out(44 + data.size());
  size_t at = 0;
  auto bytes = [&](uint32_t v, int count) {
    for (int b = 0; b < count; ++b) out[at++] = static_cast<uint8_t>((v >> (8 * b)) & 0xff);
  };
  auto text = [&](const char* t) {
    std::memcpy(out.data() + at, t, 4);
    at += 4;
  };
  text("RIFF");
  bytes(static_cast<uint32_t>(36 + data.size()), 4);
  text("WAVE");
  text("fmt ");
  bytes(16, 4);
  bytes(kind == WavSamples::F32 ? 3 : 1, 2);
  bytes(static_cast<uint32_t>(channels), 2);
  bytes(static_cast<uint32_t>(rate), 4);
  bytes(static_cast<uint32_t>(rate * channels * bits / 8), 4);
  bytes(static_cast<uint32_t>(channels * bits / 8), 2);
  bytes(static_cast<uint32_t>(bits), 2);
  text("data");
  bytes(static_cast<uint32_t>(data.size()), 4);
  if (!data.empty()) std::memcpy(out.data() + at, data.data(), data.size());
  return out;
}

// A 16-bit WAV at the mix rate holding exactly these interleaved samples.
inline std::vector<uint8_t> MakeWav16(int channels, const std::vector<int16_t>& samples) {
  auto wav = MakeWav(engine::AudioFormat::kSampleRate, channels, WavSamples::S16, std::vector<float>(samples.size()));
  std::memcpy(wav.data() + 44, samples.data(), samples.size() * sizeof(int16_t));  // the "data" chunk's bytes
  return wav;
}

inline std::shared_ptr<engine::AudioClip> ClipOf(const std::string& name, int channels,
                                                 const std::vector<int16_t>& samples) {
  auto wav = MakeWav16(channels, samples);
  return engine::AudioClip::Decode(wav.data(), wav.size(), name);
}

// Mono clip whose sample i is `start + i * step`.
inline std::shared_ptr<engine::AudioClip> RampClip(int frames, int start = 1, int step = 1) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(start + i * step);
  return ClipOf("ramp", 1, s);
}

inline std::shared_ptr<engine::AudioClip> ConstantClip(int frames, int16_t left, int16_t right) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames; ++i) {
    s.push_back(left);
    s.push_back(right);
  }
  return ClipOf("constant", 2, s);
}

inline float Sample(int value) { return static_cast<float>(value) / 32768.0f; }

// An engine on the headless device with one listener; everything the device
// mixes is captured. Frames are 1/60 s: 800 mix frames each.
class AudioSceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr int kFrameSamples = 800;

  void SetUp() override {
    engine::Log::ResetOnce();
    engine::AudioDevice::OpenHeadless();
    engine::AudioDevice::SetCapture(true);
    listenerObject = engine::GameObject::Create("Ears");
    listenerObject->AddComponent<engine::AudioListener>();
  }
  void TearDown() override {
    engine::AudioDevice::Close();
    engine::AudioListener::SetVolume(1);
    engine::AudioListener::SetPaused(false);
  }

  engine::AudioSource* NewSource(std::shared_ptr<engine::AudioClip> clip, const std::string& name = "Source") {
    auto* source = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }

  engine::Engine engine;
  engine::GameObject* listenerObject = nullptr;
};

}  // namespace testsupport
