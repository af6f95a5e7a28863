/*
 * Builds the pack catalogue at start-up and answers lookups in it. A registered start-up step
 * calls Init, which finds or makes the live controller, decodes the packs file, drops excluded
 * packs, looks for a special one, appends the own packs and then announces readiness. The instance
 * and the two flags are static and read by other classes, so they are settled before the event is
 * raised.
 */
#include "packs/ThemePackController.h"

#include <algorithm>
#include <exception>

#include "audio/AudioManager.h"
#include "core/ResourcesManager.h"
#include "core/Serialization.h"
#include "core/SingleVovar.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "packs/OwnPackCatalogue.h"
#include "packs/ThemePackList.h"

namespace lw {

engine::Ref<ThemePackController> ThemePackController::instance;
const std::vector<std::string> ThemePackController::excludedPacks{"special-xmas"};
bool ThemePackController::hasInit = false;
bool ThemePackController::hasSpecial = false;
engine::Event<> ThemePackController::onControllerInit;

namespace {

// Exists for its initialiser, which registers the step while the program's statics are being set
// up.
const bool kStartupStepRegistered = [] {
  SingleVovar::RegisterStartupStep(SingleVovar::kThemePackControllerStep, "ThemePackController.Init",
                                   [] { ThemePackController::Init(); });
  return true;
}();

// Excluded packs go before the search for a special one, so "special-xmas" cannot set hasSpecial
// although its id has the prefix.
void ApplyCatalogue(ThemePackController& controller, ThemePackList list, const std::string& source) {
  for (const std::string& excluded : ThemePackController::excludedPacks)
    std::erase_if(list.packs, [&](const ThemePack& pack) { return pack.id == excluded; });
  controller.packList = std::move(list.packs);
  for (const ThemePack& pack : controller.packList) {
    if (pack.hidden) continue;
    // Searching backwards from position 0 can match only at the start: "special-a" counts,
    // "my-special" does not. Init has already set the flag to false, so this loop only has to
    // raise it.
    if (pack.id.rfind("special", 0) == 0) {
      ThemePackController::hasSpecial = true;
      break;
    }
  }
  // Faults the reader cannot see but the game would trip over.
  for (const ThemePack& pack : controller.packList) {
    if (pack.words.empty())
      engine::Log::WarningOfKind("pack-no-words", source + ": the pack \"" + pack.id + "\" has no words");
    // GetAvailablePackIDs joins ids with commas and the grid splits them there, so an id "a,b"
    // would come back as two. The pack is reported but stays in the catalogue.
    if (pack.id.empty() || pack.id.find(',') != std::string::npos)
      engine::Log::Warning(source + ": the pack id \"" + pack.id +
                           "\" cannot be chosen (an id must not be empty nor hold a \",\")");
  }
  engine::Log::EndKind("pack-no-words", "packs without words");
}

}  // namespace

ThemePackController::ThemePackController() { ClaimInstance(); }

// The packs are copied, the role is not: a copy becomes the instance only when no live controller
// holds that place.
ThemePackController::ThemePackController(const ThemePackController& other)
    : engine::Component(other), packList(other.packList) {
  ClaimInstance();
}

ThemePackController::~ThemePackController() = default;

void ThemePackController::ClaimInstance() {
  if (!LiveInstance()) instance = this;
}

ThemePackController* ThemePackController::LiveInstance() {
  // A controller that is being destroyed counts as gone, so a new one can claim the instance
  // before the old one is freed.
  ThemePackController* live = instance.Get();
  return live && !live->IsDestroying() ? live : nullptr;
}

ThemePackController* ThemePackController::MakeController() {
  if (!engine::Engine::HasCurrent()) {
    engine::Log::Error("ThemePackController.Init: there is no catalogue component and no scene to put one in");
    return nullptr;
  }
  engine::GameObject* host = SingleVovar::instance.Get();
  if (!host || host->IsDestroying()) {
    host = engine::GameObject::Create("ThemePackController");
    engine::DontDestroyOnLoad(host);
  }
  engine::Log::Warning("ThemePackController.Init: no catalogue component was in the scene; one was added to " +
                       engine::Engine::Describe(host));
  // The constructor claims the instance, which is why the result is asked of LiveInstance
  // afterwards.
  host->AddComponent<ThemePackController>();
  return LiveInstance();
}

void ThemePackController::Init() {
  AudioManager::ChangeBGM(0);
  hasSpecial = false;
  ThemePackController* controller = LiveInstance();
  if (!controller) controller = MakeController();
  if (controller) {
    // Init can run again, so the old packs go first; with a missing or rejected file only the own
    // packs are then listed.
    controller->packList.clear();
    const std::string source = ResourcesManager::FullPath(AssetsPath::ThemePacks, "packs").value_or("packs");
    if (const auto asset = ResourcesManager::Load<engine::TextAsset>(AssetsPath::ThemePacks, "packs")) {
      // A rejected file is logged by DecodeXML with its line; the catalogue
      // stays empty.
      if (auto list = ThemePackList::Decode(asset->text, source)) {
        // A failure here is logged and goes no further, so the own packs are still added and
        // readiness is still announced.
        try {
          ApplyCatalogue(*controller, std::move(*list), source);
        } catch (const std::exception& e) {
          engine::Log::Error("ThemePackController.Init: " + source + ": " + e.what());
        }
      }
      // The text is not needed once read.
      ResourcesManager::Unload(asset);
    } else {
      engine::Log::Warning("ThemePackController.Init: the packs file " + source +
                           " is missing or cannot be read; there are no packs to choose");
    }
    // A family's own packs come after the shipped ones.
    try {
      AppendOwnPacks(controller->packList);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("ThemePackController.Init: the own packs: ") + e.what());
    }
  }
  // Set before the event, so a handler that checks it finds the catalogue ready. It becomes true
  // even when no controller could be made: it says that Init has finished, not that there are
  // packs.
  hasInit = true;
  try {
    onControllerInit.Raise();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("ThemePackController.Init: a handler of onControllerInit failed: ") + e.what());
  } catch (...) {
    engine::Log::Error("ThemePackController.Init: a handler of onControllerInit failed");
  }
  // Reached after a failing handler too, since both catches above let Init go on.
  onControllerInit.Clear();
}

const ThemePack* ThemePackController::GetPackage(const std::string& id) const {
  for (const ThemePack& pack : packList)
    if (pack.id == id) return &pack;
  return nullptr;
}

bool ThemePackController::GetState(const std::string& id) const {
  const ThemePack* pack = GetPackage(id);
  return pack && !pack->damaged;
}

// Packs a, b and c with b damaged give "a,c".
std::string ThemePackController::GetAvailablePackIDs() const {
  std::string ids;
  for (const ThemePack& pack : packList) {
    if (!GetState(pack.id)) continue;
    if (!ids.empty()) ids += ',';
    ids += pack.id;
  }
  return ids;
}

void ThemePackController::OnDestroy() {
  // Destroying a controller that is not the instance leaves readiness as it is.
  if (instance.Get() == this) hasInit = false;
}

void ThemePackController::ResetStaticsForTests() {
  instance.Reset();
  hasInit = false;
  hasSpecial = false;
  onControllerInit.Clear();
}

LW_REGISTER_COMPONENT(ThemePackController) {}

LW_STATIC_RESET("ThemePackController", Game, [] { ThemePackController::ResetStaticsForTests(); })

}  // namespace lw
