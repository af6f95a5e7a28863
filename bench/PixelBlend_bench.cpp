// The software renderer's own pixel loops on a whole screen's worth of
// pixels: a big picture turned over the screen (the dimmer's rays, a stain),
// eight texels at a time (Arg 1) and one by one (Arg 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/PixelBlend.h"

namespace {

void BM_TurnedPictureLaidOverTheScreen(benchmark::State& state) {
  constexpr int kW = 1280, kH = 720, kTex = 1024;
  std::mt19937 random(3);
  std::vector<std::uint32_t> texels(static_cast<size_t>(kTex) * kTex), screen(static_cast<size_t>(kW) * kH);
  for (auto& t : texels) t = random() | 0xff000000u;
  // 1024 texels on a 1500-pixel square turned by 30 degrees about the screen's middle.
  const float side = 1500, c = std::cos(0.5236f), s = std::sin(0.5236f);
  engine::pixels::Parallelogram q;
  q.x = kW / 2.0f - side / 2 * c + side / 2 * s;
  q.y = kH / 2.0f - side / 2 * s - side / 2 * c;
  q.ax = side * c, q.ay = side * s, q.bx = -side * s, q.by = side * c;
  q.ua = kTex, q.vb = kTex;
  engine::pixels::UseWideSteps(state.range(0) != 0);
  for (auto _ : state) {
    engine::pixels::Mapped(screen.data(), kW, 0, 0, kW, kH, q, texels.data(), kTex, kTex, kTex,
                           engine::pixels::Order::Abgr, {}, false);
    benchmark::DoNotOptimize(screen.data());
  }
  engine::pixels::UseWideSteps(true);
  state.counters["pixels"] = kW * kH;
}
BENCHMARK(BM_TurnedPictureLaidOverTheScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
