// The memory game on the packaged resources, in this process: the starting
// scene of the real game, the selection "animals" and the memory screen
// opened through the screen manager; the automation runner's commands turn
// cards by the canvas positions the dump gives. LW_SCENARIO_DIR=folder keeps
// the screenshots and dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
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
#include "engine/scene/CanvasSpace.h"
#include "engine/scene/Engine.h"
#include "engine/templates/SceneDump.h"
#include "engine/templates/Template.h"
#include "games/GameMemory.h"
#include "games/GameServicesDump.h"
#include "games/MemoryGamePart.h"
#include "ui/UiFrameworkSupport.h"

namespace {

// Plays the memory game inside the test process at a fixed 60 steps per second. PackagedGame sets
// up the process-wide services and the engine, OpenMemory brings up the board, and Run feeds
// script lines to the automation runner. Game returns the board as JSON; FindPairs chooses cards
// from its words and Tap turns their positions into further script lines. Because the services are
// shared statics, one PackagedGame must be gone before the next is built.
constexpr float kStep = 1.0f / 60.0f;

// The real game's starting scene on the packaged store, with an offscreen
// renderer of w x h pixels that draws only for screenshots.
class PackagedGame {
 public:
  PackagedGame(const std::filesystem::path& out, int w, int h) : folder(out) {
    // The statics outlive a game, and the aspect test builds three games in one process, so
    // leftovers are cleared before anything is set up.
    testsupport::ResetCoreStatics();
    testsupport::ResetUiStatics();
    MemoryGamePart::ResetStaticsForTests();
    engine::ResourceStore::SetRoot(LW_RESOURCES_DIR);
    std::filesystem::create_directories(out / "data");
    engine::SettingsStore::Open(out / "data");
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::English);
    // A fixed seed, set before the scene loads, makes the deal repeatable.
    engine::Random::InitState(11);
    engine::Screen::SetSize(w, h);
    engine::Input::SetScreenSize(w, h);
    engine::AudioDevice::OpenHeadless();
    SoundLog::Open(out / "sounds.log");
    events = std::make_unique<engine::EventSystem>(engine);
    renderer = engine::Renderer::CreateOffscreen(w, h);
    renderer->Attach(engine);
    // Drawing each frame would cost time for pictures nobody looks at.
    renderer->drawEachFrame = false;
    // Puts the same state that Game returns into the dumps a script writes.
    engine::SceneDump::AddSection("game", GameServicesDump);
    engine::RegisterTemplateScene(engine, "Main", "Scenes/Main");
    engine.LoadScene("Main");
    engine.Step(kStep);
    Settings::SetLearningLanguage("en");
  }
  ~PackagedGame() {
    // The section list belongs to the process, so the entry is taken out before another game adds
    // its own.
    engine::SceneDump::RemoveSection("game");
    SoundLog::Close();
    // The renderer and the event system were given the engine, so they go first, while the engine
    // member still exists.
    renderer.reset();
    events.reset();
    engine::AudioDevice::Close();
  }

  // What the main menu and the pack grid do: the mode, the selection, and
  // the load popup, which swaps in the memory screen behind its cover.
  void OpenMemory(const std::string& selection) {
    Run("wait 0.5");
    // The selection and the mode must be in place before the popup starts loading the screen.
    GameSettings::selectedPacks = selection;
    UIEventHelper* helper = UIEventHelper::instance();
    ASSERT_TRUE(helper);
    helper->ChangeGameMode(3);
    helper->ShowLoadGamePopup();
    // 150 steps, which leaves time for the popup to cover the old screen and swap in the new one.
    Run("wait 2.5");
  }

  // Runs script lines (screenshots and dumps go to the folder).
  void Run(const std::string& lines) {
    std::string error;
    // A line that does not parse fails the calling test with the parser's message. The assertion
    // leaves just this function, so the caller goes on.
    auto script = app::Script::Parse(lines, "memory", error);
    ASSERT_TRUE(script) << error;
    app::RunnerOptions options;
    options.step = kStep;
    options.outputDir = folder;
    // The runner asks for pictures through this callback; a false return with a text in e reports
    // that none was written.
    options.screenshot = [this](const std::filesystem::path& file, std::string& e) {
      if (renderer->SaveScreenshot(file)) return true;
      e = "no screenshot";
      return false;
    };
    ASSERT_EQ(app::ScriptRunner(engine, options).Run(*script), 0);
  }

  nlohmann::json Game() const { return GameServicesDump(); }
  std::vector<std::string> Sounds() const {
    std::ifstream in(folder / "sounds.log");
    std::vector<std::string> lines;
    // The name is the text up to the first tab; a line without a tab is kept whole.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\t')));
    return lines;
  }

  std::filesystem::path folder;
  // Declared before the engine, so it is built first and destroyed last and covers the engine's
  // whole life.
  engine::LogCapture log;
  engine::Engine engine;
  std::unique_ptr<engine::EventSystem> events;
  std::unique_ptr<engine::Renderer> renderer;
};

std::string Tap(const nlohmann::json& card) {
  std::ostringstream s;
  // The closing newline lets taps be joined with other commands. The stream writes six significant
  // digits, so 1234.567 becomes 1234.57, close enough to hit a card.
  s << "tap " << card["position"][0].get<double>() << "," << card["position"][1].get<double>() << "\n";
  return s.str();
}

std::filesystem::path OutputFolder(testsupport::ScratchDir& scratch, const std::string& name) {
  const char* keep = std::getenv("LW_SCENARIO_DIR");
  // Without the variable the files land in the caller's scratch folder, so that ScratchDir must
  // outlive the game writing there.
  auto dir = keep ? std::filesystem::path(keep) / name : scratch.path() / name;
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(MemoryPackaged, EveryBoardSizeFitsTheScreenAtEachAspect) {
  testsupport::ScratchDir scratch;
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1024, 768}, {1280, 720}, {1560, 720}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    PackagedGame game(OutputFolder(scratch, size), w, h);
    game.OpenMemory("animals");
    game.Run("screenshot size1.png\n");
    GameMemory* memory = GameMemory::memory();
    ASSERT_TRUE(memory);
    // Setup 1 is left out because the screen opens with it; its picture is taken above.
    for (int setup : {0, 2, 3}) {
      memory->Rebuild(setup);
      game.Run("wait 2.2\nscreenshot size" + std::to_string(setup) + ".png\n");
      const nlohmann::json state = game.Game();
      for (const auto& card : state["cards"]) {
        const double x = card["position"][0], y = card["position"][1];
        EXPECT_GT(x, 0);
        // The canvas is 2048 units wide at each window size, while its height follows the aspect.
        // The check is on the card's position point, not its outline.
        EXPECT_LT(x, 2048);
        EXPECT_GT(y, 0);
        EXPECT_LT(y, engine::CanvasSpace::Height(w, h));
      }
    }
  }
}

// Pairs of card indexes by word, and one wrong pair.
struct Pairs {
  std::vector<std::pair<int, int>> right;
  // Stays at -1 when all the cards carry the same word.
  std::pair<int, int> wrong{-1, -1};
};

// One pass remembers where each word was first seen and pairs it with the later card. Words cat,
// dog, cat, dog give the right pairs (0, 2) and (1, 3) and the wrong pair (0, 1). A word is
// expected exactly twice.
Pairs FindPairs(const nlohmann::json& cards) {
  Pairs p;
  std::map<std::string, int> seen;
  for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
    const std::string word = cards[i]["word"];
    if (auto it = seen.find(word); it != seen.end())
      p.right.emplace_back(it->second, i);
    else
      seen[word] = i;
  }
  for (int i = 1; i < static_cast<int>(cards.size()); ++i)
    if (cards[i]["word"] != cards[0]["word"]) {
      p.wrong = {0, i};
      break;
    }
  return p;
}

TEST(MemoryPackaged, AWrongPairTurnsBackEveryRightPairMatchesAndANewBoardArrives) {
  testsupport::ScratchDir scratch;
  PackagedGame game(OutputFolder(scratch, "play"), 1280, 720);
  game.OpenMemory("animals");
  game.Run("screenshot 1-dealt.png\ndump 1-dealt.json\n");
  const nlohmann::json first = game.Game();
  ASSERT_EQ(first["cards"].size(), 12u);
  const Pairs pairs = FindPairs(first["cards"]);
  ASSERT_EQ(pairs.right.size(), 6u);
  const auto& cards = first["cards"];

  // The 0.15 and 0.5 seconds let the first card land before the second is tapped; 0.45 more shows
  // both faces before they turn back.
  game.Run(Tap(cards[pairs.wrong.first]) + "wait 0.15\nscreenshot 2-mid-turn.png\nwait 0.5\n" +
           Tap(cards[pairs.wrong.second]) + "wait 0.45\nscreenshot 3-wrong-pair.png\ndump 3-wrong-pair.json\n");
  {
    const nlohmann::json state = game.Game();
    EXPECT_TRUE(state["cards"][pairs.wrong.first]["showing"]);
    EXPECT_TRUE(state["cards"][pairs.wrong.second]["showing"]);
  }
  game.Run("wait 1.2\ndump 4-turned-back.json\n");
  {
    const nlohmann::json state = game.Game();
    EXPECT_FALSE(state["cards"][pairs.wrong.first]["showing"]) << "a wrong pair turns back";
    EXPECT_FALSE(state["cards"][pairs.wrong.second]["showing"]);
  }
  for (size_t k = 0; k < pairs.right.size(); ++k) {
    // The second tap comes 0.1 seconds after the first, while the first card is still turning, so
    // a quick player's pair must count too. The wrong pair's cards are used again here, which
    // needs them face down by now.
    game.Run(Tap(cards[pairs.right[k].first]) + "wait 0.1\n" + Tap(cards[pairs.right[k].second]) + "wait 0.6\n");
    if (k == 0) game.Run("screenshot 5-match.png\n");
  }
  game.Run("wait 0.6\nscreenshot 6-praise.png\ndump 6-praise.json\n");
  EXPECT_EQ(game.Game()["pairsRemaining"], 0);
  game.Run("wait 1.6\nscreenshot 7-loading.png\nwait 0.3\nscreenshot 7-dealing.png\nwait 1.7\nscreenshot 8-new-board.png\ndump 8-new-board.json\n");
  const nlohmann::json after = game.Game();
  EXPECT_EQ(after["pairsRemaining"], 6);
  EXPECT_EQ(after["cards"].size(), 12u);
  EXPECT_EQ(after["rebuilding"], false);

  // Each card speaks when it lands, but the one that completes a pair: the
  // match sound is heard instead.
  std::vector<std::string> expected{cards[pairs.wrong.first]["word"], cards[pairs.wrong.second]["word"]};
  for (const auto& [a, b] : pairs.right) {
    expected.push_back(cards[a]["word"]);
    expected.push_back("fx_memoryMatch");
  }
  expected.push_back("very_good");
  // Two words, two sounds for each of six pairs and the praise make 15 entries, compared as a
  // whole so that an extra or misplaced sound fails. The menus are bypassed, so nothing has to be
  // cut off the front.
  EXPECT_EQ(game.Sounds(), expected);
  EXPECT_EQ(game.log.Count(engine::LogLevel::Warning), 0);
  EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
