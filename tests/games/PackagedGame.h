#pragma once
// The real game in this process, on the packaged store: its starting scene,
// the headless audio device with the sound log, an offscreen renderer that
// draws only for screenshots, and the automation runner's commands. A game
// mode is entered as the main menu and the pack grid enter it: the mode,
// the selection, and the load popup, which swaps the mode's screen in
// behind its cover. LW_SCENARIO_DIR=folder keeps the screenshots, dumps and
// sound logs. The family's own packs are read from the same data folder
// (out/data/packs), as the app reads them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "audio/SoundLog.h"
#include "core/CoreTestSupport.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/templates/SceneDump.h"
#include "engine/templates/Template.h"
#include "games/GameServicesDump.h"
#include "packs/OwnPacks.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace testsupport {

class PackagedGame {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  PackagedGame(const std::filesystem::path& out, int w, int h, const std::string& learning = "en",
               engine::SystemLanguage device = engine::SystemLanguage::English)
      : folder(out) {
    ResetCoreStatics();
    ResetUiStatics();
    engine::ResourceStore::SetRoot(LW_RESOURCES_DIR);
    std::filesystem::create_directories(out / "data");
    engine::SettingsStore::Open(out / "data");
    OwnPacks::Open(out / "data");
    engine::Platform::SetSystemLanguageOverride(device);
    engine::Random::InitState(11);
    engine::Screen::SetSize(w, h);
    engine::AudioDevice::OpenHeadless();
    SoundLog::Open(out / "sounds.log");
    // A new event system starts input afresh: the input's screen size comes after it.
    events = std::make_unique<engine::EventSystem>(engine);
    engine::Input::SetScreenSize(w, h);
    renderer = engine::Renderer::CreateOffscreen(w, h);
    renderer->Attach(engine);
    renderer->drawEachFrame = false;
    engine::SceneDump::AddSection("game", GameServicesDump);
    engine::RegisterTemplateScene(engine, "Main", "Scenes/Main");
    engine.LoadScene("Main");
    engine.Step(kFrame);
    Settings::SetLearningLanguage(learning);
  }
  ~PackagedGame() {
    engine::SceneDump::RemoveSection("game");
    SoundLog::Close();
    renderer.reset();
    events.reset();
    engine::AudioDevice::Close();
    ResetUiStatics();
    ResetCoreStatics();
  }
  PackagedGame(const PackagedGame&) = delete;
  PackagedGame& operator=(const PackagedGame&) = delete;

  // Mode 1 flashcards, 2 letter-match, 3 memory.
  void Enter(int mode, const std::string& selection) {
    Run("wait 0.5");
    GameSettings::selectedPacks = selection;
    UIEventHelper* helper = UIEventHelper::instance();
    ASSERT_TRUE(helper);
    helper->ChangeGameMode(mode);
    helper->ShowLoadGamePopup();
    Run("wait 2.5");
  }

  // Runs script lines (screenshots and dumps go to the folder).
  void Run(const std::string& lines) {
    std::string error;
    auto script = app::Script::Parse(lines, "scenario", error);
    ASSERT_TRUE(script) << error;
    app::RunnerOptions options;
    options.step = kFrame;
    options.outputDir = folder;
    options.screenshot = [this](const std::filesystem::path& file, std::string& e) {
      if (renderer->SaveScreenshot(file)) return true;
      e = "no screenshot";
      return false;
    };
    ASSERT_EQ(app::ScriptRunner(engine, options).Run(*script), 0);
  }

  nlohmann::json Game() const { return GameServicesDump(); }
  // The names of the sounds started so far, in order.
  std::vector<std::string> Sounds() const {
    std::ifstream in(folder / "sounds.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\t')));
    return lines;
  }

  std::filesystem::path folder;
  engine::LogCapture log;
  engine::Engine engine;
  std::unique_ptr<engine::EventSystem> events;
  std::unique_ptr<engine::Renderer> renderer;
};

// A folder for a scenario's output: under LW_SCENARIO_DIR when it is set.
// A dump's canvas position as the script's pointer commands take it ("X,Y").
inline std::string Point(const nlohmann::json& position) {
  std::ostringstream s;
  s << position[0].get<double>() << "," << position[1].get<double>();
  return s.str();
}

inline std::filesystem::path ScenarioFolder(ScratchDir& scratch, const std::string& name) {
  const char* keep = std::getenv("LW_SCENARIO_DIR");
  auto dir = keep ? std::filesystem::path(keep) / name : scratch.path() / name;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace testsupport
