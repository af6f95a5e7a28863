// The built game on its packaged resources, driven headless into the memory
// game through the pack grid with "animals". A first run deals the board and
// dumps it; the taps of the second run (the same start, on the same seed,
// so the same board) are read from that dump: a wrong pair, then every
// right pair, then the new board. A third set of runs at 1024x768, 1280x720
// and 1560x720 deals every size and checks that each board fits beside the
// buttons. LW_SCENARIO_DIR=folder keeps the screenshots, dumps and scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quoted;

// Starts the built program as a child process and judges it by its exit status, its output, its
// JSON dumps and its sound log. RunGame launches it with a script and an output folder. For
// MemoryScenario the suite setup does both runs once and keeps the results in static members, and
// the tests just read them. The sizes test stands apart with one run per window size, four dumps
// each, and compares rectangles. The taps in the play run hold good just as long as both runs deal
// the same cards.
constexpr const char* kScreen = "Main/Canvas/Screens/GameMemory";

testsupport::CommandRun RunGame(const fs::path& script, const fs::path& out, const std::string& size = "1280x720") {
  // The fixed seed and a data folder of its own under the output folder give each run the same
  // start, on which the replay depends.
  return testsupport::RunGame("--headless --size " + size + " --seed 11 --resources " + Quoted(LW_RESOURCES_DIR) +
                              " --data-dir " + Quoted(out / "data") + " --script " + Quoted(script) +
                              " --screenshot-dir " + Quoted(out) + " --sound-log " + Quoted(out / "sounds.log"));
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  // A file that cannot be opened leaves the stream empty, so the result is an empty string.
  s << in.rdbuf();
  return s.str();
}

std::string Tap(const nlohmann::json& card) {
  std::ostringstream s;
  // Each tap ends its own script line, so the texts can simply be joined.
  s << "tap " << card["position"][0].get<double>() << "," << card["position"][1].get<double>() << "\n";
  return s.str();
}

fs::path Folder(testsupport::ScratchDir& scratch, const std::string& name) {
  const char* keep = std::getenv("LW_SCENARIO_DIR");
  // The folder is made here because scripts are written into it before the game runs.
  const fs::path dir = (keep ? fs::path(keep) : scratch.path()) / name;
  fs::create_directories(dir);
  return dir;
}

// The first field set of a component on the object at `path`.
const nlohmann::json* Fields(const nlohmann::json& dump, const std::string& path, const std::string& type) {
  const nlohmann::json* object = testsupport::ObjectAt(dump, path);
  if (!object) return nullptr;
  // The result points into the caller's dump and is valid as long as that JSON lives. The first
  // component of the type wins; a missing object or component gives null.
  for (const auto& c : (*object)["components"])
    if (c["type"] == type) return &c["fields"];
  return nullptr;
}

class MemoryScenario : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the two slow launches are shared by its tests.
  static void SetUpTestSuite() {
    scratch = new testsupport::ScratchDir();
    folder = Folder(*scratch, "memory");
    // The same text is the whole of the first run and the beginning of the second, so both go
    // through the menus alike and both write 1-board.json.
    const std::string approach = ReadText(testsupport::Fixture("scenarios/memory.script"));
    deal = new testsupport::CommandRun(RunGame(testsupport::Fixture("scenarios/memory.script"), folder / "deal"));
    board = testsupport::ReadJson(folder / "deal" / "1-board.json")["services"]["game"];
    // The pairing below indexes cards 0 to 11, so a board of another shape ends the setup.
    if (!board.is_object() || board["cards"].size() != 12) return;

    // Pairs by word, and a first card with another word than card 0.
    std::map<std::string, int> seen;
    for (int i = 0; i < 12; ++i) {
      const std::string word = board["cards"][i]["word"];
      // The first card of a word is remembered, the second closes the pair. The pairs are
      // therefore ordered by their second card, and the expected sounds rely on that same order.
      if (auto it = seen.find(word); it != seen.end())
        right.emplace_back(it->second, i);
      else
        seen[word] = i;
    }
    // The -1 in wrong.second doubles as the sign that no card has been found yet, which ends the
    // loop at the first differing word.
    for (int i = 1; i < 12 && wrong.second < 0; ++i)
      if (board["cards"][i]["word"] != board["cards"][0]["word"]) wrong = {0, i};

    const nlohmann::json& cards = board["cards"];
    // The first card gets 0.75 seconds to land before the second is tapped. The dump 0.45 seconds
    // later catches both face up, and the one a second after that finds them turned back.
    std::string play = approach + Tap(cards[wrong.first]) + "wait 0.15\nscreenshot 2-mid-turn.png\nwait 0.6\n" +
                       Tap(cards[wrong.second]) + "wait 0.45\nscreenshot 3-wrong-pair.png\ndump 3-wrong-pair.json\n" +
                       "wait 1\ndump 4-turned-back.json\n";
    for (size_t k = 0; k < right.size(); ++k) {
      // The second tap follows after 0.1 seconds, before the first card has landed. The 0.6
      // seconds then let the match be made before the next pair starts.
      play += Tap(cards[right[k].first]) + "wait 0.1\n" + Tap(cards[right[k].second]) + "wait 0.6\n";
      if (k == 0) play += "screenshot 5-first-match.png\ndump 5-first-match.json\n";
    }
    play +=
        "wait 0.6\nscreenshot 6-praise.png\ndump 6-won.json\nwait 1.6\nscreenshot 7-loading.png\n"
        "wait 2\nscreenshot 8-new-board.png\ndump 8-new-board.json\nquit\n";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely on disk before the game is launched to read it.
    std::ofstream(folder / "play.script") << play;
    game = new testsupport::CommandRun(RunGame(folder / "play.script", folder / "play"));
  }
  static void TearDownTestSuite() {
    // Deleting null does nothing, so this also works when the setup ended early.
    delete deal;
    delete game;
    delete scratch;
  }
  static nlohmann::json Game(const std::string& dump) {
    // Reads the dump of the second run; the first run's board is kept in the static member
    // instead.
    return testsupport::ReadJson(folder / "play" / (dump + ".json"))["services"]["game"];
  }
  static std::vector<std::string> Sounds() {
    std::ifstream in(folder / "play" / "sounds.log");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find('\t')));
    return names;
  }

  static testsupport::ScratchDir* scratch;
  static fs::path folder;
  static testsupport::CommandRun* deal;
  static testsupport::CommandRun* game;
  static nlohmann::json board;
  static std::vector<std::pair<int, int>> right;
  static std::pair<int, int> wrong;
};

testsupport::ScratchDir* MemoryScenario::scratch = nullptr;
fs::path MemoryScenario::folder;
testsupport::CommandRun* MemoryScenario::deal = nullptr;
testsupport::CommandRun* MemoryScenario::game = nullptr;
nlohmann::json MemoryScenario::board;
std::vector<std::pair<int, int>> MemoryScenario::right;
// The starting value is also the sentinel that the search in the setup tests for.
std::pair<int, int> MemoryScenario::wrong{-1, -1};

TEST_F(MemoryScenario, ThePackGridLeadsToABoardOfTwelveAnimalCardsWithTheirCanvasPositions) {
  ASSERT_EQ(deal->status, 0) << deal->output;
  // The program's log ends up in its output, so a logged warning shows here even when the exit
  // status is 0.
  EXPECT_EQ(deal->output.find("Warning"), std::string::npos) << deal->output;
  EXPECT_EQ(deal->output.find("Error"), std::string::npos) << deal->output;
  ASSERT_TRUE(board.is_object());
  EXPECT_EQ(board["selectedPacks"], "animals");
  EXPECT_EQ(board["currentSetup"], 1);
  EXPECT_EQ(board["pairsRemaining"], 6);
  EXPECT_EQ(board["rebuilding"], false);
  ASSERT_EQ(board["cards"].size(), 12u);
  EXPECT_EQ(right.size(), 6u) << "each word twice";
  for (const auto& card : board["cards"]) {
    // A reverse search limited to position 0 is a prefix test: the word must begin with the pack's
    // name.
    EXPECT_EQ(card["word"].get<std::string>().rfind("animals/", 0), 0u) << card;
    EXPECT_EQ(card["showing"], false);
    EXPECT_EQ(card["scaling"], false);
    EXPECT_GT(card["position"][0].get<double>(), 0);
    EXPECT_LT(card["position"][0].get<double>(), 2048);
  }
}

TEST_F(MemoryScenario, AWrongPairTurnsBackEveryRightPairMatchesAndTheSoundsSayIt) {
  ASSERT_EQ(game->status, 0) << game->output;
  EXPECT_EQ(game->output.find("Warning"), std::string::npos) << game->output;
  const nlohmann::json same = Game("1-board");
  // Compares whole cards, words and positions alike. If this fails, the taps hit other cards than
  // planned and the failures below follow from it.
  EXPECT_EQ(same["cards"], board["cards"]) << "the same start on the same seed deals the same board";

  const nlohmann::json wrongPair = Game("3-wrong-pair");
  EXPECT_EQ(wrongPair["cards"][wrong.first]["showing"], true);
  EXPECT_EQ(wrongPair["cards"][wrong.second]["showing"], true);
  const nlohmann::json back = Game("4-turned-back");
  EXPECT_EQ(back["cards"][wrong.first]["showing"], false) << "both turn back";
  EXPECT_EQ(back["cards"][wrong.second]["showing"], false);
  // A wrong attempt must not cost a pair.
  EXPECT_EQ(back["pairsRemaining"], 6);

  const nlohmann::json first = Game("5-first-match");
  EXPECT_EQ(first["pairsRemaining"], 5);
  // Taken 0.6 seconds after the second tap, while the matched cards are still in the list under
  // their old indexes.
  EXPECT_EQ(first["cards"][right[0].first]["scaling"], true);
  EXPECT_EQ(first["cards"][right[0].second]["scaling"], true);
  EXPECT_EQ(Game("6-won")["pairsRemaining"], 0);

  // Each card speaks as it lands face up, but the one that completes a
  // pair: the match sound instead; the praise at the end.
  const nlohmann::json& cards = board["cards"];
  std::vector<std::string> expected{cards[wrong.first]["word"], cards[wrong.second]["word"]};
  // Each pair adds two sounds, 12 in all, between the two words of the wrong pair and the praise.
  for (const auto& [a, b] : right) {
    expected.push_back(cards[a]["word"]);
    expected.push_back("fx_memoryMatch");
  }
  expected.push_back("very_good");
  std::vector<std::string> heard = Sounds();
  // The menus' own sounds come first: the pack's name, the mode, taps.
  const auto start = std::find(heard.begin(), heard.end(), expected[0]);
  // If the first word was never spoken the search returns the end, and the test stops here instead
  // of comparing an empty list.
  ASSERT_NE(start, heard.end());
  heard.erase(heard.begin(), start);
  // After the cut the rest must agree to the last entry, so a sound too many at the end fails as
  // well.
  EXPECT_EQ(heard, expected);
}

TEST_F(MemoryScenario, AfterThePraiseANewBoardOfTheSameSizeArrives) {
  ASSERT_EQ(game->status, 0) << game->output;
  const nlohmann::json next = testsupport::ReadJson(folder / "play" / "8-new-board.json");
  const nlohmann::json& state = next["services"]["game"];
  EXPECT_EQ(state["currentSetup"], 1);
  EXPECT_EQ(state["pairsRemaining"], 6);
  EXPECT_EQ(state["rebuilding"], false);
  ASSERT_EQ(state["cards"].size(), 12u);
  for (const auto& card : state["cards"]) EXPECT_EQ(card["showing"], false);
  // The object is still in the dump; what tells that it is hidden is the fourth colour value, its
  // alpha.
  const nlohmann::json* loading = Fields(next, std::string(kScreen) + "/Loading", "Text");
  ASSERT_TRUE(loading);
  EXPECT_EQ((*loading)["color"][3], 0) << "the loading text is gone again";
  const nlohmann::json* minus = Fields(next, std::string(kScreen) + "/Sizes/Minus", "Image");
  ASSERT_TRUE(minus);
  EXPECT_EQ((*minus)["color"][3], 1) << "the buttons are back";
}

// Each board size at each aspect: the cards lie on the canvas, clear of the
// home button and of the size buttons.
TEST(MemorySizesScenario, EveryBoardFitsBesideTheButtonsAtEveryLandscapeAspect) {
  testsupport::ScratchDir scratch;
  const std::string approach = ReadText(testsupport::Fixture("scenarios/memory.script"));
  for (const std::string size : {"1024x768", "1280x720", "1560x720"}) {
    const fs::path out = Folder(scratch, "sizes-" + size);
    // The game opens on size 1, so one Minus leads to size 0 and three Plus taps walk through 1, 2
    // and 3. Each wait lets the new board be dealt before its dump.
    std::string script = approach + "tap GameMemory/Sizes/Minus\nwait 2.5\nscreenshot size0.png\ndump size0.json\n";
    for (int s = 1; s <= 3; ++s)
      script += "tap GameMemory/Sizes/Plus\nwait 2.5\nscreenshot size" + std::to_string(s) + ".png\ndump size" +
                std::to_string(s) + ".json\n";
    script += "quit\n";
    std::ofstream(out / "sizes.script") << script;
    const testsupport::CommandRun run = RunGame(out / "sizes.script", out, size);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
    // Indexed by size; the counts are cards, so size 3 with 40 cards has 20 pairs.
    const int cardsBySize[] = {6, 12, 24, 40};
    for (int s = 0; s <= 3; ++s) {
      // Names the window and board size in any failure inside this block, which the bare numbers
      // would not.
      SCOPED_TRACE(size + " size " + std::to_string(s));
      const nlohmann::json dump = testsupport::ReadJson(out / ("size" + std::to_string(s) + ".json"));
      const nlohmann::json& state = dump["services"]["game"];
      EXPECT_EQ(state["currentSetup"], s);
      ASSERT_EQ(state["cards"].size(), static_cast<size_t>(cardsBySize[s]));
      // The height depends on the aspect and is read from the dump, whereas the width is 2048 for
      // all three windows.
      const double canvasH = dump["canvas"]["height"];
      std::vector<nlohmann::json> buttons;
      for (const char* b : {"Home", "Sizes/Plus", "Sizes/Minus"})
        buttons.push_back((*testsupport::ObjectAt(dump, std::string(kScreen) + "/" + b))["rect"]);
      int checked = 0;
      for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        // Keeps the cards themselves and drops their children: the path must start with the
        // screen's MemoryGamePart and have no further slash after that name. The search starts one
        // past the screen path to skip the slash that joins the two.
        if (path.rfind(std::string(kScreen) + "/MemoryGamePart", 0) != 0 ||
            path.find('/', std::string(kScreen).size() + 1) != std::string::npos)
          continue;
        if (!o["activeSelf"].get<bool>()) continue;
        const auto& r = o["rect"];
        const double x = r[0], y = r[1], w = r[2], h = r[3];
        EXPECT_GE(x, 0) << path;
        EXPECT_LE(x + w, 2048) << path;
        EXPECT_GE(y, 0) << path;
        EXPECT_LE(y + h, canvasH) << path;
        for (const auto& b : buttons) {
          // Two rectangles are apart when one ends before the other begins on either axis.
          // Touching edges pass: a card at x 100 with width 200 is clear of a button starting at
          // 300.
          const bool apart = x + w <= b[0].get<double>() || b[0].get<double>() + b[2].get<double>() <= x ||
                             y + h <= b[1].get<double>() || b[1].get<double>() + b[3].get<double>() <= y;
          EXPECT_TRUE(apart) << path << " overlaps a button at " << b;
        }
        ++checked;
      }
      // Without this count, a filter that matched no object would let the block pass with nothing
      // checked.
      EXPECT_EQ(checked, cardsBySize[s]);
    }
  }
}

}  // namespace
