// One engine frame over a scene of active objects, each with one component
// that does nothing: the fixed cost the engine adds to every frame.
#include <benchmark/benchmark.h>

#include "engine/scene/Engine.h"
#include "engine/time/Time.h"

namespace {

class Idle : public engine::Component {
 protected:
  void Update() override {}
};

void BM_FrameIdleObjects(benchmark::State& state) {
  engine::Engine engine;
  auto* root = engine::GameObject::Create("root");
  for (int i = 0; i < state.range(0); ++i) {
    std::string name = "o";
    name += std::to_string(i);
    engine::GameObject::Create(name, i % 2 ? root : nullptr)->AddComponent<Idle>();
  }
  engine.Step(1.0f / 60.0f);  // everything starts
  for (auto _ : state) engine.Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameIdleObjects)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
