// One engine frame of a busy animated screen: 500 pressable elements held by
// their springs (every one of them pulled back each frame) and 200 running
// tweens. The goal is under 1 ms of CPU per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "tween/DovurIvere.h"
#include "tween/DovurIvereParams.h"
#include "ui/DynamicUI.h"

using namespace lw;

namespace {

void BM_FrameSprungElementsAndTweens(benchmark::State& state) {
  engine::Engine engine;
  engine::Random::InitState(1);
  auto* screen = engine::GameObject::CreateUI("Screen");
  std::vector<DynamicUI*> elements;
  engine.BeginBuild();
  for (int i = 0; i < 500; ++i) {
    auto* go = engine::GameObject::CreateUI(std::string("e").append(std::to_string(i)), screen);
    const int column = i % 25, row = i / 25;
    go->rectTransform()->SetAnchoredPosition({static_cast<float>(column) * 80, static_cast<float>(row) * 50});
    auto* ui = go->AddComponent<DynamicUI>();
    ui->springStrength = 2;
    ui->useAccelerometer = true;
    elements.push_back(ui);
  }
  engine.EndBuild(screen);
  for (int i = 0; i < 200; ++i) {
    // Named in two steps: g++ 12 warns (-Wrestrict) on "literal" + a temporary string.
    std::string name = "t";
    name += std::to_string(i);
    auto* target = engine::GameObject::CreateUI(name, screen);
    DovurIvere::Create(target, 1.0f + static_cast<float>(i % 7) * 0.1f,
                       DovurIvereParams::New()
                           .Loops(-1, DovurIvere::LoopType::Yoyo)
                           .Ease(DovurIvere::EaseType::BackEaseOut)
                           .Property(NTPropType::rectAnchoredPosition, engine::Vector2{300, 200})
                           .Property(NTPropType::transformLocalScale, engine::Vector3{2, 2, 1}));
  }
  engine.Step(1.0f / 60.0f);  // everything starts
  float side = 1;
  for (auto _ : state) {
    // Knock every element off its anchor so that every spring works.
    side = -side;
    for (DynamicUI* ui : elements)
      ui->rectTransform()->SetAnchoredPosition(ui->rectTransform()->anchoredPosition() + engine::Vector2{40 * side, 0});
    engine.Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_FrameSprungElementsAndTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
