#pragma once
// The one persistent root of the running app. Its object stands in the
// starting scene and survives every scene load; a root that arrives with a
// later scene destroys its own object and starts nothing.
//
// At creation the first root brings up the static services, each relying on
// the ones before it, in this order:
//   100  ResourcesManager.Init      the dictionary, then the UI language
//   200  Settings.Init              the learning language
//   300  AudioManager.Init          (registered by the audio service)
//   400  ThemePackController.Init   the catalogue (registered by packs/)
// Services of the layers above core join through RegisterStartupStep; a
// step that throws is logged and the later steps still run.
//
// Before the root's first frame it records the analytics event "openApp"
// with the UI language and adds one to the launch counter "playcount".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/ResourceStore.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace lw {

class SingleVovar : public engine::Component {
 public:
  // The four fonts of the interface, set in the scene.
  std::shared_ptr<engine::Asset> _latinFontRegular;
  std::shared_ptr<engine::Asset> _latinFontBold;
  std::shared_ptr<engine::Asset> _extendedFontRegular;
  std::shared_ptr<engine::Asset> _extendedFontBold;

  // The live root component and its object; set by the first root only.
  static engine::Ref<SingleVovar> instanceClass;
  static engine::Ref<engine::GameObject> instance;

  // The fonts of the live root (nothing without one).
  static std::shared_ptr<engine::Asset> latinFontRegular();
  static std::shared_ptr<engine::Asset> latinFontBold();
  static std::shared_ptr<engine::Asset> extendedFontRegular();
  static std::shared_ptr<engine::Asset> extendedFontBold();

  // Asks the UI action target to show the popup "RatePopup".
  void ShowRate();

  // --- Start-up order -----------------------------------------------------------
  static constexpr int kResourcesManagerStep = 100;
  static constexpr int kSettingsStep = 200;
  // Reserved for AudioManager.Init: the audio container under `instance`,
  // the mute setting and music track 0. It needs `instance` set and runs
  // before the catalogue, which asks for music track 0 again.
  static constexpr int kAudioManagerStep = 300;
  static constexpr int kThemePackControllerStep = 400;
  // Adds a start-up step (from a static initialiser of the service's layer).
  // Steps run in ascending `order`; equal orders in registration order.
  static void RegisterStartupStep(int order, std::string name, std::function<void()> run);
  // The names of the steps in the order they run.
  static std::vector<std::string> StartupStepNames();

  // No live root (the registered start-up steps stay).
  static void ResetStaticsForTests();

 protected:
  void Awake() override;
  void Start() override;

 private:
  static void RunStartupSteps(const SingleVovar& root);
};

}  // namespace lw
