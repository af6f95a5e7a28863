// A child's whole playthrough in a real window, at each size: the first start
// (the language popup, English chosen), each game mode with a pack and with
// the mix, five flashcards swiped through, two words spelled by dragging
// their letters, a memory board won, and back to the main menu through the
// pack grid's back button. Where the letters and cards lie is read from
// headless dumps first: the game is seeded, and a headless run whose pointer
// is the mouse reaches the very scene the window does. The playthrough then
// runs in the window and headless; the window's run must end well, log
// nothing but the missing sound card, reach every goal (read from its own
// dumps), and show what the headless run shows. LW_SCENARIO_DIR=folder keeps
// the screenshots (window/NN-*.png) to look at.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "window/WindowSupport.h"

namespace {

namespace fs = std::filesystem;
using windowtest::Game;

constexpr unsigned kSeed = 11;

const std::string kFirstStart =
    "frames 2\n"
    "wait 0.8\n"
    "screenshot 01-first-start.png\n"
    "tap LanguagePopup/Window/Languages/en\n"
    "wait 1.2\n";

// From the main menu to the pack grid of a mode.
std::string Mode(const std::string& button) { return "tap MainMenu/Buttons/" + button + "\nwait 2.5\n"; }
// A pack or the mix tapped, and the game in place under the opened cover.
const std::string kAnimals = "tap PackMenu/Grid/Packs/animals\nwait 4\n";
const std::string kMix = "tap PackMenu/Grid/Packs/ThemePackMix/Mix\nwait 4.5\n";
// Out of a game to its pack grid, and from the grid to the main menu.
std::string Home(const std::string& screen) { return "tap " + screen + "/Home\nwait 3.5\n"; }
const std::string kBackToMenu = "tap PackMenu/Back\nwait 1.5\n";

std::string Shot(const std::string& name) { return "screenshot " + name + ".png\n"; }
std::string ShotAndDump(const std::string& name) { return Shot(name) + "dump " + name + ".json\n"; }

std::string FiveSwipes() {
  std::string swipes;
  for (int i = 0; i < 5; ++i) swipes += "drag 1600,300 to 900,300 0.3\nwait 1\n";
  return swipes;
}

std::string Point(const nlohmann::json& position) {
  std::ostringstream s;
  s << position[0].get<double>() << "," << position[1].get<double>();
  return s.str();
}

// Each pin dragged onto the first free slot of its letter, each letter's
// clip over before the next is let go; empty when the dump has no word.
std::string SpellWord(const nlohmann::json& game) {
  std::string lines;
  std::set<size_t> taken;
  for (const auto& pin : game["pins"])
    for (size_t j = 0; j < game["slots"].size(); ++j) {
      const auto& slot = game["slots"][j];
      if (slot["filled"] || taken.count(j) || slot["letter"] != pin["letter"]) continue;
      taken.insert(j);
      lines += "drag " + Point(pin["position"]) + " to " + Point(slot["position"]) + " 0.3\nwait 1.2\n";
      break;
    }
  return taken.size() == game["pins"].size() ? lines : std::string();
}

// Every pair turned, a card and then its partner; empty when the board has
// no whole pairs.
std::string WinBoard(const nlohmann::json& game) {
  std::string lines;
  std::map<std::string, size_t> seen;
  const nlohmann::json& cards = game["cards"];
  for (size_t i = 0; i < cards.size(); ++i) {
    const std::string word = cards[i]["word"];
    const auto first = seen.find(word);
    if (first == seen.end()) {
      seen[word] = i;
      continue;
    }
    lines += "tap " + Point(cards[first->second]["position"]) + "\nwait 0.1\ntap " + Point(cards[i]["position"]) +
             "\nwait 0.6\n";
    seen.erase(first);
  }
  return seen.empty() && !cards.empty() ? lines : std::string();
}

nlohmann::json GameDump(const fs::path& file) { return testsupport::ReadJson(file)["services"]["game"]; }

class WindowedPlaythrough : public ::testing::TestWithParam<const char*> {
 protected:
  // Plays `script` headless (out/NAME) and gives the game section of `dump`.
  nlohmann::json Ahead(const std::string& name, const std::string& script, const std::string& dump) {
    const fs::path file = folder / (name + ".script");
    std::ofstream(file) << script << "quit\n";
    const windowtest::GameRun run = windowtest::RunHeadless(game, file, folder / name);
    EXPECT_EQ(run.status, 0) << run.output;
    return GameDump(folder / name / dump);
  }

  testsupport::ScratchDir scratch;
  Game game{GetParam(), kSeed, "en"};
  fs::path folder = windowtest::Folder(scratch.path(), std::string("window-playthrough-") + GetParam());
};

TEST_P(WindowedPlaythrough, EveryModeWithAPackAndTheMixIsPlayedInTheWindow) {
  std::string script = kFirstStart + ShotAndDump("02-main-menu") +
                       // Flashcards: five cards swiped through, then the mix.
                       Mode("Flashcards") + Shot("03-packs") + kAnimals + Shot("04-flashcards") + FiveSwipes() +
                       ShotAndDump("05-fifth-card") + Home("GameFlashcards") + kMix + ShotAndDump("06-flashcards-mix") +
                       Home("GameFlashcards") + kBackToMenu +
                       // Letter-match: the first word's pins, then the second's once it came.
                       Mode("Spelling") + kAnimals + ShotAndDump("07-letter-match");
  const std::string first = SpellWord(Ahead("ahead-1", script, "07-letter-match.json"));
  ASSERT_FALSE(first.empty()) << "no word to spell in the first letter-match dump";
  script += first + "wait 2\n" + ShotAndDump("08-second-word");
  const std::string second = SpellWord(Ahead("ahead-2", script, "08-second-word.json"));
  ASSERT_FALSE(second.empty()) << "no second word to spell";
  script += second + ShotAndDump("09-spelled") + "wait 2\n" + Home("GameMatch") + kMix +
            ShotAndDump("10-letter-match-mix") + Home("GameMatch") + kBackToMenu +
            // Memory: the first board's pairs.
            Mode("Memory") + kAnimals + ShotAndDump("11-memory");
  const nlohmann::json board = Ahead("ahead-3", script, "11-memory.json");
  EXPECT_EQ(board["cards"].size(), 12u) << "the first board has six pairs";
  const std::string pairs = WinBoard(board);
  ASSERT_FALSE(pairs.empty()) << "no whole pairs on the board";
  script += pairs + "wait 0.6\n" + ShotAndDump("12-memory-won") + "wait 3.6\n" + Shot("13-new-board") +
            Home("GameMemory") + kMix + ShotAndDump("14-memory-mix") + Home("GameMemory") + kBackToMenu +
            ShotAndDump("15-main-menu") + "quit\n";
  const fs::path playthrough = folder / "playthrough.script";
  std::ofstream(playthrough) << script;

  if (!windowtest::PlayBothWays(game, playthrough, folder)) return;

  // The goals, from the window's own dumps.
  const fs::path w = folder / "window";
  EXPECT_EQ(testsupport::ReadJson(w / "02-main-menu.json")["services"]["ui"]["popupsCount"], 0)
      << "the language popup closed";
  EXPECT_EQ(GameDump(w / "05-fifth-card.json")["currentIndex"], 5);
  EXPECT_EQ(GameDump(w / "08-second-word.json")["currentIndex"], 1) << "the first word was spelled";
  EXPECT_EQ(GameDump(w / "09-spelled.json")["solved"], true) << "the second word was spelled";
  const nlohmann::json won = GameDump(w / "12-memory-won.json");
  EXPECT_EQ(won["pairsRemaining"], 0) << "the board was won";
  for (const char* mix : {"06-flashcards-mix.json", "10-letter-match-mix.json", "14-memory-mix.json"}) {
    const nlohmann::json g = GameDump(w / mix);
    EXPECT_NE(g["selectedPacks"].get<std::string>().find(','), std::string::npos) << mix << ": the mix of every pack";
    EXPECT_FALSE(g["words"].empty()) << mix;
  }
  const nlohmann::json end = testsupport::ReadJson(w / "15-main-menu.json");
  EXPECT_EQ(end["services"]["ui"]["currentScreen"], "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowedPlaythrough, ::testing::ValuesIn(windowtest::kSizes),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
