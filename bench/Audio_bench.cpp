// The mixer's cost per sound card callback: 512 stereo frames at 48 kHz
// (about 10.7 ms of sound) with 16 or 32 sources playing, half of them mono,
// each at its own volume. "core%" is the share of one core the callback takes
// while playing in real time; the target is under 3% with 32 sources.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioMixer.h"

namespace {

std::shared_ptr<engine::AudioClip> Tone(int channels, float hz) {
  std::vector<float> samples;
  const int frames = engine::AudioFormat::kSampleRate;  // one second
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples.push_back(0.2f * static_cast<float>(std::sin(6.283185307 * hz * i / frames)));
  return engine::AudioClip::Create("tone", samples, channels, engine::AudioFormat::kSampleRate);
}

void BM_MixCallback(benchmark::State& state) {
  const int sources = static_cast<int>(state.range(0));
  const int frames = engine::AudioFormat::kBufferFrames;
  auto mono = Tone(1, 440), stereo = Tone(2, 660);
  engine::AudioMixer mixer;
  mixer.AddListener(1);
  std::vector<std::unique_ptr<engine::AudioVoice>> voices;
  for (int i = 0; i < sources; ++i) {
    auto v = std::make_unique<engine::AudioVoice>();
    v->clip = (i % 2 ? mono : stereo).get();
    v->position = (i * 3001) % v->clip->samples();
    v->volume = 0.3f + 0.04f * static_cast<float>(i % 16);
    v->loop = true;
    v->playing = true;
    mixer.Add(v.get());
    voices.push_back(std::move(v));
  }
  std::vector<float> out(static_cast<size_t>(frames) * engine::AudioFormat::kChannels);
  int tick = 0;
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // A fade moves one volume a little each callback, as music fades do.
    voices[0]->volume = 0.5f + 0.5f * static_cast<float>((++tick % 64)) / 64.0f;
    mixer.Mix(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double bufferSeconds = static_cast<double>(frames) / engine::AudioFormat::kSampleRate;
  state.counters["core%"] = 100.0 * spent / (static_cast<double>(state.iterations()) * bufferSeconds);
  for (auto& v : voices) mixer.Remove(v.get());
}
BENCHMARK(BM_MixCallback)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
