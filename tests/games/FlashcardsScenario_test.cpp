// The built game on its packaged resources, driven headless by a script from
// the main menu through the pack grid into flashcards with "animals": the
// first word after a second, a swipe, a letter, ten idle seconds, and home
// again. The dumps and the sound log tell what happened.
// LW_SCENARIO_DIR=folder keeps the screenshots, dumps and the sound log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/StableHash.h"

using namespace lw;

namespace {

using testsupport::CommandRun;
using testsupport::Quoted;

// One headless run of the game serves the whole suite: SetUpTestSuite plays the script once, and
// the tests only read what it left behind, namely the exit status, the output, the screenshots,
// the JSON dumps and the sound log. They change none of it, so they can run alone or in any order.
// Each test first asserts a zero exit status, so a failed run shows its output instead of a trail
// of unreadable dumps.
class FlashcardsScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch = new testsupport::ScratchDir();
    const char* keep = std::getenv("LW_SCENARIO_DIR");
    // With the variable set, the game's data directory goes to that folder as well, next to the
    // dumps and the log.
    folder = keep ? std::filesystem::path(keep) : scratch->path();
    // The seed is fixed, yet the tests take the order of the words from the dumps instead of
    // naming the words they expect.
    run = new CommandRun(testsupport::RunGame(
        "--headless --size 1280x720 --seed 11 --resources " + Quoted(LW_RESOURCES_DIR) + " --data-dir " +
        Quoted(folder / "data") + " --script " + Quoted(testsupport::Fixture("scenarios/flashcards.script")) +
        " --screenshot-dir " + Quoted(folder) + " --sound-log " + Quoted(folder / "sounds.log")));
  }
  static void TearDownTestSuite() {
    delete run;
    delete scratch;
  }
  static nlohmann::json Dump(const std::string& name) { return testsupport::ReadJson(folder / (name + ".json")); }
  // Null when the dump was taken outside a game, as the last test checks.
  static nlohmann::json Game(const std::string& name) { return Dump(name)["services"]["game"]; }
  // The word sounds live in a dump.
  static std::vector<std::string> WordsSounding(const std::string& name) {
    std::vector<std::string> out;
    // The dump needs a local of its own: a range-for over a member of the returned temporary would
    // read it after its destruction.
    const nlohmann::json dump = Dump(name);
    for (const auto& s : dump["services"]["audio"]["sounds"])
      if (s["folder"] == "ThemePacksAudioLoc") out.push_back(s["name"]);
    return out;
  }
  static std::vector<std::string> SoundLog() {
    std::vector<std::string> lines;
    std::ifstream in(folder / "sounds.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The words the sound log names, in order.
  static std::vector<std::string> WordsLogged() {
    // A log line holds the name, folder, language and id, parted by tabs. The hashed id picks out
    // the words the game speaks itself, and the text before the first tab is the word, such as
    // animals/cat.
    std::vector<std::string> out;
    for (const auto& line : SoundLog())
      if (line.find("\tThemePacksAudioLoc\ten\t" + std::to_string(StableHash::AbsHash("770"))) != std::string::npos)
        out.push_back(line.substr(0, line.find('\t')));
    return out;
  }
  static std::string Current(const nlohmann::json& game) {
    return game["words"][game["currentIndex"].get<int>()].get<std::string>();
  }

  // Static because gtest calls SetUpTestSuite without an instance and makes a new fixture object
  // for each test.
  static testsupport::ScratchDir* scratch;
  static std::filesystem::path folder;
  static CommandRun* run;
};

testsupport::ScratchDir* FlashcardsScenario::scratch = nullptr;
std::filesystem::path FlashcardsScenario::folder;
CommandRun* FlashcardsScenario::run = nullptr;

TEST_F(FlashcardsScenario, TheScriptRunsToTheEndWithoutAWarning) {
  ASSERT_EQ(run->status, 0) << run->output;
  // file_size throws when the file does not exist, so this checks both that the shot was written
  // and that it holds more than 10,000 bytes.
  for (const char* shot : {"4-card", "5-swiping", "6-next", "9-by-itself", "10-packmenu"})
    EXPECT_GT(std::filesystem::file_size(folder / (std::string(shot) + ".png")), 10000u) << shot;
  EXPECT_EQ(run->output.find("Warning"), std::string::npos) << run->output;
  EXPECT_EQ(run->output.find("Error"), std::string::npos) << run->output;
}

TEST_F(FlashcardsScenario, ThePackGridStartsTheGameWithTheAnimals) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json game = Game("2-started");
  EXPECT_EQ(game["selectedPacks"], "animals");
  EXPECT_EQ(game["hasInit"], true);
  EXPECT_GT(game["words"].size(), 5u);
  EXPECT_EQ(game["languageOrder"][0], "en");
  // One page at offset 0 means a single card at rest; a moving carousel has two.
  ASSERT_EQ(game["pages"].size(), 1u);
  EXPECT_EQ(game["pages"][0]["offset"], 0);
  EXPECT_EQ(Dump("2-started")["services"]["ui"]["currentScreen"], "GameFlashcards");
}

TEST_F(FlashcardsScenario, TheFirstWordIsSpokenOneSecondAfterTheStart) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json before = Game("3-before-word"), after = Game("4-card");
  // inputCooldown counts up in seconds, and the two dumps lie on either side of the one-second
  // mark. The bounds are asserted first, since the sound checks mean nothing if the script's
  // timing has drifted.
  ASSERT_LT(before["inputCooldown"].get<float>(), 1);
  EXPECT_TRUE(WordsSounding("3-before-word").empty());
  ASSERT_GT(after["inputCooldown"].get<float>(), 1);
  EXPECT_EQ(WordsSounding("4-card"), std::vector<std::string>{Current(after)});
  const auto log = SoundLog();
  ASSERT_FALSE(log.empty());
  bool found = false;
  for (const auto& line : log)
    if (line.rfind(Current(after) + "\tThemePacksAudioLoc\ten\t", 0) == 0) found = true;
  EXPECT_TRUE(found) << "the sound log names the word";
}

TEST_F(FlashcardsScenario, ASwipeBringsTheNextCard) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json first = Game("4-card"), swiping = Game("5-swiping"), next = Game("6-next");
  EXPECT_EQ(swiping["pages"].size(), 2u) << "both cards show while it moves";
  // The modulo covers a swipe on the last card: with 6 words, index 5 leads to (5 + 1) % 6 = 0.
  EXPECT_EQ(next["currentIndex"], (first["currentIndex"].get<int>() + 1) % first["words"].size());
  ASSERT_EQ(next["pages"].size(), 1u);
  EXPECT_EQ(next["pages"][0]["word"], Current(next));
  // Spoken on arrival, although the first word may still have been heard.
  EXPECT_EQ(WordsLogged(), (std::vector<std::string>{Current(first), Current(next), Current(Game("9-by-itself"))}));
}

TEST_F(FlashcardsScenario, ATappedLetterSaysItsSound) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json next = Game("6-next");
  ASSERT_FALSE(next["letters"].empty());
  // Taken from the dump, so the test holds for whichever word the shuffle put on this card.
  const std::string sound = next["letters"][0]["sound"];
  bool found = false;
  for (const auto& line : SoundLog())
    if (line.rfind(sound + "\tLocalizationAudio\ten\t", 0) == 0) found = true;
  EXPECT_TRUE(found) << sound;
  EXPECT_LT(Game("7-letter")["inputCooldown"].get<float>(), 0.5f) << "the tap restarted the idle timer";
}

TEST_F(FlashcardsScenario, TenIdleSecondsBringTheCardAfter) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json next = Game("6-next"), idle = Game("8-idle"), later = Game("9-by-itself");
  EXPECT_EQ(idle["currentIndex"], next["currentIndex"]) << "still the same card after 9.8 s";
  // The two dumps lie on either side of the idle limit, and inTransition shows that the turn has
  // also finished.
  EXPECT_EQ(later["currentIndex"], (next["currentIndex"].get<int>() + 1) % next["words"].size());
  EXPECT_EQ(later["inTransition"], false);
}

TEST_F(FlashcardsScenario, HomeLeavesThroughTheCoverBackToThePackGrid) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json dump = Dump("10-packmenu");
  EXPECT_EQ(dump["services"]["ui"]["currentScreen"], "PackMenu");
  // The dump is const, so operator[] cannot add the key: the check relies on the game entry being
  // written as null.
  EXPECT_TRUE(dump["services"]["game"].is_null());
}

}  // namespace
