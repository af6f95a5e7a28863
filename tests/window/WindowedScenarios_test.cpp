// The headless scenario scripts (tests/fixtures/scenarios) played again in a
// real window at each size, the software renderer drawing and presenting
// every frame as it does for a child, the script's mouse and back key going
// in through the X server. Each run ends well and logs no X error and no
// warning but the missing sound card's; each dump is the very scene the
// headless run dumped at that line (the input reached the game in the same
// frames), and each screenshot, read back from the X server, shows what the
// headless picture of that moment shows. A resized window is checked the
// same way (tests/fixtures/window/resize.script). LW_SCENARIO_DIR=folder
// keeps the runs, with a marked picture beside each screenshot that differs.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "TestSupport.h"
#include "window/WindowSupport.h"

namespace {

namespace fs = std::filesystem;
using windowtest::Game;

// Each script with the device language and seed its headless test uses.
struct Scenario {
  const char* name;
  const char* lang;
  unsigned seed;
};
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

constexpr Scenario kScenarios[] = {
    {"menus", "en", 11},      {"languages", "fr", 11}, {"mainmenu", "en", 5}, {"packgrid", "en", 11},
    {"flashcards", "en", 11}, {"match", "en", 5},      {"memory", "en", 11},  {"editor", "en", 11},
};

class WindowedScenario : public ::testing::TestWithParam<std::tuple<const char*, Scenario>> {};

TEST_P(WindowedScenario, TheWindowShowsWhatTheHeadlessGameShows) {
  const auto& [size, scenario] = GetParam();
  testsupport::ScratchDir scratch;
  const fs::path folder = windowtest::Folder(scratch.path(), std::string("window-") + scenario.name + "-" + size);
  windowtest::PlayBothWays(Game{size, scenario.seed, scenario.lang},
                           testsupport::Fixture(std::string("scenarios/") + scenario.name + ".script"), folder);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WindowedScenario,
                         ::testing::Combine(::testing::ValuesIn(windowtest::kSizes), ::testing::ValuesIn(kScenarios)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param);
                         });

// The window resized in the middle of play, as a person drags its corner:
// during the slide to the pack grid, under a swipe in flashcards and in the
// memory game, each size laid out anew and tapped at once.
TEST(WindowResized, TheGameLaysOutAnewAndTakesTapsWhereItShowsThem) {
  testsupport::ScratchDir scratch;
  const fs::path folder = windowtest::Folder(scratch.path(), "window-resize");
  if (!windowtest::PlayBothWays(Game{"1280x720", 11, "en"}, testsupport::Fixture("window/resize.script"), folder))
    return;
  // The taps after each resize reached what they aimed at.
  const nlohmann::json wide = testsupport::ReadJson(folder / "window/2-wider-flashcards.json");
  EXPECT_EQ(wide["screen"], nlohmann::json::parse(R"({"width": 1560, "height": 720})"));
  EXPECT_EQ(wide["services"]["game"]["selectedPacks"], "animals");
  const nlohmann::json square = testsupport::ReadJson(folder / "window/3-squarer-next.json");
  EXPECT_EQ(square["screen"], nlohmann::json::parse(R"({"width": 1024, "height": 768})"));
  EXPECT_EQ(square["services"]["game"]["currentIndex"], 1) << "the swipe under the resize went on to the next card";
  const nlohmann::json memory = testsupport::ReadJson(folder / "window/5-memory.json");
  EXPECT_EQ(memory["screen"], nlohmann::json::parse(R"({"width": 1280, "height": 720})"));
  EXPECT_EQ(memory["services"]["game"]["cards"].size(), 12u) << "the memory game opened after the last resize";
}

}  // namespace
