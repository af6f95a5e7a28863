/*
 * Keeps one root object alive across scenes and runs the start-up steps from it. The steps collect
 * in a sorted list, which static initialisers of other layers can fill before a scene exists; the
 * first root's Awake claims the two statics and then runs the list, and Start does the launch
 * bookkeeping. ShowRate and the font getters work on whatever is live at the time of the call.
 */
#include "core/SingleVovar.h"

#include <algorithm>
#include <climits>

#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/settings/SettingsStore.h"

namespace lw {

engine::Ref<SingleVovar> SingleVovar::instanceClass;
engine::Ref<engine::GameObject> SingleVovar::instance;

namespace {

struct StartupStep {
  int order;
  std::string name;
  std::function<void()> run;
};

// Built on first use with the two core steps already in it, so a registration from another source
// file's static initialiser does not depend on which file is initialised first.
std::vector<StartupStep>& Steps() {
  static std::vector<StartupStep> steps = [] {
    std::vector<StartupStep> core;
    core.push_back({SingleVovar::kResourcesManagerStep, "ResourcesManager.Init", [] { ResourcesManager::Init(); }});
    core.push_back({SingleVovar::kSettingsStep, "Settings.Init", [] { Settings::Init(); }});
    return core;
  }();
  return steps;
}

// Walks up the base types by name. The depth limit of 16 ends the walk even if the registered
// bases formed a loop.
bool IsOrDerivesFrom(const engine::ComponentType* type, const std::string& name) {
  for (int depth = 0; type && depth < 16; ++depth) {
    if (type->name == name || type->baseName == name) return true;
    type = type->Base();
  }
  return false;
}

std::shared_ptr<engine::Asset> FontOfRoot(std::shared_ptr<engine::Asset> SingleVovar::*font) {
  SingleVovar* root = SingleVovar::instanceClass.Get();
  return root ? root->*font : nullptr;
}

}  // namespace

std::shared_ptr<engine::Asset> SingleVovar::latinFontRegular() { return FontOfRoot(&SingleVovar::_latinFontRegular); }
std::shared_ptr<engine::Asset> SingleVovar::latinFontBold() { return FontOfRoot(&SingleVovar::_latinFontBold); }
std::shared_ptr<engine::Asset> SingleVovar::extendedFontRegular() {
  return FontOfRoot(&SingleVovar::_extendedFontRegular);
}
std::shared_ptr<engine::Asset> SingleVovar::extendedFontBold() { return FontOfRoot(&SingleVovar::_extendedFontBold); }

void SingleVovar::RegisterStartupStep(int order, std::string name, std::function<void()> run) {
  auto& steps = Steps();
  // upper_bound lands behind equal orders, which keeps registration order among them: a new step
  // 200 goes after Settings.Init and before a step 300.
  const auto at = std::upper_bound(steps.begin(), steps.end(), order,
                                   [](int o, const StartupStep& step) { return o < step.order; });
  steps.insert(at, {order, std::move(name), std::move(run)});
}

std::vector<std::string> SingleVovar::StartupStepNames() {
  std::vector<std::string> names;
  for (const auto& step : Steps()) names.push_back(step.name);
  return names;
}

void SingleVovar::RunStartupSteps(const SingleVovar& root) {
  // Steps must be registered before this loop starts; an insertion from inside a step would
  // invalidate the iterators it runs on.
  for (const auto& step : Steps()) engine::Engine::Guard(&root, step.name.c_str(), step.run);
}

void SingleVovar::Awake() {
  SingleVovar* live = instanceClass.Get();
  // A root already being destroyed does not count as live, so a new one can take its place.
  if (live && live != this && !live->IsDestroying()) {
    if (live->gameObject() == gameObject()) {
      // A second root component on the root's own object: drop just it.
      engine::Log::Warning("SingleVovar: " + engine::Engine::Describe(gameObject()) +
                           " carries a second SingleVovar; it is removed");
      engine::Destroy(this);
    } else {
      engine::Destroy(gameObject());
    }
    return;
  }
  // Set before the steps run, because a step may reach the root through these statics.
  instanceClass = this;
  instance = gameObject();
  engine::DontDestroyOnLoad(gameObject());
  RunStartupSteps(*this);
}

void SingleVovar::Start() {
  engine::Platform::AnalyticsEvent("openApp", {{"language", ResourcesManager::currentLanguageCode()}});
  const int launches = engine::SettingsStore::GetInt("playcount", 0);
  // The first launch reads 0 and stores 1; the count stays at INT_MAX, where adding one would
  // overflow.
  engine::SettingsStore::SetInt("playcount", launches < INT_MAX ? launches + 1 : INT_MAX);
}

void SingleVovar::ShowRate() {
  // The UI action target lives in a layer above this one; it is reached the
  // way templates reach it, through its registered "ShowPopup" action.
  if (engine::Engine::HasCurrent()) {
    auto& registry = engine::TypeRegistry::Instance();
    for (engine::Component* component : engine::Engine::Current().FindObjectsOfType<engine::Component>()) {
      const engine::ComponentType* type = registry.FindFor(*component);
      if (!IsOrDerivesFrom(type, "UIEventHelper")) continue;
      // A matching type without the action does not end the search; the first component that
      // offers it is called and no other.
      if (const engine::ActionInfo* action = type->FindAction("ShowPopup")) {
        engine::Engine::Guard(component, "ShowPopup",
                              [&] { action->call(*component, nlohmann::json::array({"RatePopup"})); });
        return;
      }
    }
  }
  engine::Log::Error("ShowRate: no UIEventHelper is live to show the popup \"RatePopup\"");
}

void SingleVovar::ResetStaticsForTests() {
  instanceClass.Reset();
  instance.Reset();
}

LW_REGISTER_COMPONENT(SingleVovar) { type.Action("ShowRate", &SingleVovar::ShowRate); }

LW_STATIC_RESET("SingleVovar", Game, [] { SingleVovar::ResetStaticsForTests(); })

}  // namespace lw
