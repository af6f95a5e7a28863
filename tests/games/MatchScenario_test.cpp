// The built game on its packaged resources, driven headless the way a child
// plays: through the pack grid into the letter-match game with "animals",
// the pins' and slots' canvas positions read from a dump, every pin dragged
// onto its slot, the sound log and the next word checked. The game runs
// twice with the same seed: once to the first dump, then again with the
// drags added. LW_SCENARIO_DIR=folder keeps the screenshots, dumps and
// sound logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quoted;

testsupport::CommandRun Play(const fs::path& script, const fs::path& out) {
  return testsupport::RunGame("--headless --size 1280x720 --seed 5 --resources " + Quoted(LW_RESOURCES_DIR) +
                              " --data-dir " + Quoted(out / "data") + " --script " + Quoted(script) +
                              " --screenshot-dir " + Quoted(out) + " --sound-log " + Quoted(out / "sounds.log"));
}

std::string Point(const nlohmann::json& position) {
  std::ostringstream s;
  s << position[0].get<double>() << "," << position[1].get<double>();
  return s.str();
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sound log's names, in order.
std::vector<std::string> Sounds(const fs::path& log) {
  std::ifstream in(log);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find('\t')));
  return names;
}

class MatchScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch = new testsupport::ScratchDir();
    const char* keep = std::getenv("LW_SCENARIO_DIR");
    folder = keep ? fs::path(keep) : scratch->path();
    fs::create_directories(folder / "first");
    const fs::path entry = testsupport::Fixture("scenarios/match.script");
    first = new testsupport::CommandRun(Play(entry, folder / "first"));
    start = new nlohmann::json(testsupport::ReadJson(folder / "first/1-game.json")["services"]["game"]);
    if (start->is_null() || (*start)["pins"].empty()) return;

    // Each pin onto the first slot of its letter no earlier pin took; each
    // letter's clip ends before the next pin is let go.
    std::string lines = ReadText(entry);
    std::set<size_t> taken;
    for (const auto& pin : (*start)["pins"])
      for (size_t j = 0; j < (*start)["slots"].size(); ++j) {
        const auto& slot = (*start)["slots"][j];
        if (slot["filled"] || taken.count(j) || slot["letter"] != pin["letter"]) continue;
        taken.insert(j);
        letters.push_back(pin["letter"]);
        lines += "drag " + Point(pin["position"]) + " to " + Point(slot["position"]) + " 0.3\nwait 1.2\n";
        if (taken.size() == 1) lines += "screenshot 2-first-pin.png\n";
        break;
      }
    lines += "screenshot 3-solved.png\ndump 3-solved.json\nwait 2\nscreenshot 4-next.png\ndump 4-next.json\nquit\n";
    fs::create_directories(folder / "play");
    std::ofstream(folder / "play/play.script") << lines;
    play = new testsupport::CommandRun(Play(folder / "play/play.script", folder / "play"));
  }
  static void TearDownTestSuite() {
    delete first;
    delete play;
    delete start;
    delete scratch;
    play = nullptr;
  }
  static nlohmann::json Game(const std::string& name) {
    return testsupport::ReadJson(folder / "play" / (name + ".json"))["services"]["game"];
  }

  static testsupport::ScratchDir* scratch;
  static fs::path folder;
  static testsupport::CommandRun* first;
  static testsupport::CommandRun* play;
  static nlohmann::json* start;
  static std::vector<std::string> letters;
};

testsupport::ScratchDir* MatchScenario::scratch = nullptr;
fs::path MatchScenario::folder;
testsupport::CommandRun* MatchScenario::first = nullptr;
testsupport::CommandRun* MatchScenario::play = nullptr;
nlohmann::json* MatchScenario::start = nullptr;
std::vector<std::string> MatchScenario::letters;

TEST_F(MatchScenario, ThePackGridOpensTheGameWithEveryPinAndSlotOnTheCanvas) {
  ASSERT_EQ(first->status, 0) << first->output;
  const nlohmann::json& game = *start;
  ASSERT_FALSE(game.is_null());
  EXPECT_EQ(game["selectedPacks"], "animals");
  EXPECT_EQ(game["inTransition"], false);
  ASSERT_FALSE(game["pins"].empty());
  EXPECT_EQ(game["pins"].size(), game["letters"].size()) << "one pin per target";
  for (const char* kind : {"pins", "slots"})
    for (const auto& item : game[kind]) {
      EXPECT_GT(item["position"][0].get<double>(), 0) << kind;
      EXPECT_LT(item["position"][0].get<double>(), 2048) << kind;
      EXPECT_GT(item["position"][1].get<double>(), 0) << kind;
      EXPECT_LT(item["position"][1].get<double>(), 1152) << kind;
    }
}

TEST_F(MatchScenario, DraggingEveryPinOntoItsSlotSpellsTheWordAndTheNextWordArrives) {
  ASSERT_TRUE(play) << "the first run gave no pins";
  ASSERT_EQ(play->status, 0) << play->output;
  EXPECT_EQ(play->output.find("Warning"), std::string::npos) << play->output;
  EXPECT_EQ(play->output.find("Error"), std::string::npos) << play->output;
  EXPECT_EQ(letters.size(), (*start)["pins"].size()) << "every pin had a slot of its letter";

  const nlohmann::json solved = Game("3-solved");
  EXPECT_EQ(solved["solved"], true);
  for (const auto& l : solved["letters"]) EXPECT_EQ(l, "");
  for (const auto& pin : solved["pins"]) EXPECT_EQ(pin["placed"], true);

  const nlohmann::json next = Game("4-next");
  EXPECT_EQ(next["currentIndex"], 1);
  EXPECT_EQ(next["solved"], false);
  for (const auto& slot : next["slots"]) {
    if (slot["letter"] != " " && slot["letter"] != "-") {
      EXPECT_EQ(slot["filled"], false);
    }
  }

  // The sound log from the first letter on: each letter as its pin is let
  // go and a stamp after it, the word when solved, the next word on arrival.
  const std::string word = (*start)["words"][0], following = (*start)["words"][1];
  std::vector<std::string> expected;
  for (const auto& l : letters) {
    expected.push_back("alphabet/" + l);
    expected.push_back("fx_letterMatch");
  }
  expected.push_back(word);
  expected.push_back(following);
  std::vector<std::string> heard = Sounds(folder / "play/sounds.log");
  const auto from = std::find(heard.begin(), heard.end(), "alphabet/" + letters.front());
  ASSERT_NE(from, heard.end());
  EXPECT_EQ(std::vector<std::string>(from, heard.end()), expected);
  EXPECT_NE(std::find(heard.begin(), from, word), from) << "the word was spoken when it arrived";
}

}  // namespace
