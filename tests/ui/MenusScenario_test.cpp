// The built game on its packaged resources, driven headless by a script
// through the first start, the main menu, the pack menu and back, and a
// popup; the dumps tell what the screen manager, the dimmer and the
// background did. LW_SCENARIO_DIR=folder keeps the screenshots and dumps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TestSupport.h"

namespace {

using testsupport::CommandRun;
using testsupport::Quoted;

// Plays one scripted session of the game and lets every test read a different moment of it. The
// suite setup runs the game once, and the script leaves numbered screenshots and JSON dumps in one
// folder. The tests only read those files, so they do not depend on each other's order, but each
// first asserts that the run ended with status 0. Some dumps are taken in the middle of a slide or
// a fade, where values are checked as ranges, and others after it has settled, where they are
// exact.
CommandRun RunGame(const std::filesystem::path& script, const std::filesystem::path& out) {
  return testsupport::RunGame("--headless --size 1280x720 --seed 11 --resources " + Quoted(LW_RESOURCES_DIR) +
                              " --data-dir " + Quoted(out / "data") + " --script " + Quoted(script) +
                              " --screenshot-dir " + Quoted(out));
}

nlohmann::json Read(const std::filesystem::path& file) { return testsupport::ReadJson(file); }

const nlohmann::json* Object(const nlohmann::json& dump, const std::string& path) {
  return testsupport::ObjectAt(dump, path);
}

class MenusScenario : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the first test of the suite, so the run and its folder are
  // static and shared by all tests.
  static void SetUpTestSuite() {
    scratch = new testsupport::ScratchDir();
    const char* keep = std::getenv("LW_SCENARIO_DIR");
    // With the variable set, the game's data folder lands there too, next to the screenshots and
    // dumps.
    folder = keep ? std::filesystem::path(keep) : scratch->path();
    run = new CommandRun(RunGame(testsupport::Fixture("scenarios/menus.script"), folder));
  }
  static void TearDownTestSuite() {
    delete run;
    delete scratch;
  }
  static nlohmann::json Dump(const std::string& name) { return Read(folder / (name + ".json")); }
  // Returns a copy, because the dump it is taken from lives only for this call.
  static nlohmann::json Ui(const std::string& name) { return Dump(name)["services"]["ui"]; }

  static testsupport::ScratchDir* scratch;
  static std::filesystem::path folder;
  static CommandRun* run;
};

testsupport::ScratchDir* MenusScenario::scratch = nullptr;
std::filesystem::path MenusScenario::folder;
CommandRun* MenusScenario::run = nullptr;

constexpr const char* kMenu = "Main/Canvas/Screens/MainMenu";
constexpr const char* kPacks = "Main/Canvas/Screens/PackMenu";

TEST_F(MenusScenario, TheScriptRunsToTheEndAndEveryScreenshotIsTaken) {
  ASSERT_EQ(run->status, 0) << run->output;
  // A missing file fails as well, since file_size throws for it; the size floor catches a picture
  // with next to nothing in it.
  for (const char* shot : {"1-language", "2-menu", "3-slide", "4-packmenu", "5-back", "6-popup", "7-closed"})
    EXPECT_GT(std::filesystem::file_size(folder / (std::string(shot) + ".png")), 10000u) << shot;
  EXPECT_EQ(run->output.find("Warning"), std::string::npos) << run->output;
  EXPECT_EQ(run->output.find("Error"), std::string::npos) << run->output;
}

TEST_F(MenusScenario, TheFirstStartShowsTheLanguagePopupOverAFullyDimmedMenu) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json dump = Dump("1-language");
  const nlohmann::json& ui = dump["services"]["ui"];
  EXPECT_EQ(ui["currentScreen"], "MainMenu");
  EXPECT_EQ(ui["transitioning"], false);
  EXPECT_EQ(ui["popupsCount"], 1);
  EXPECT_EQ(ui["popups"], nlohmann::json::parse(R"(["LanguagePopup"])"));
  EXPECT_EQ(ui["dimLevel"], 1);
  EXPECT_EQ(ui["selectedGameMode"], 0);
  // This is the text "null", not a JSON null as for popupInUse further down.
  EXPECT_EQ(dump["services"]["core"]["learningLanguage"], "null");
  // Object gives a null pointer for a path that is not in the dump, so it is asserted before it is
  // dereferenced.
  ASSERT_TRUE(Object(dump, kMenu));
  EXPECT_EQ((*Object(dump, kMenu))["activeSelf"], false) << "a fully dimmed screen neither draws nor runs";
  ASSERT_TRUE(Object(dump, "Main/Canvas/Screens/LanguagePopup"));
  EXPECT_EQ((*Object(dump, "Main/Canvas/Screens/LanguagePopup"))["scale"], nlohmann::json::parse("[1, 1, 1]"));
}

TEST_F(MenusScenario, ChoosingALanguageClosesThePopupAndClearsTheDimmer) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json dump = Dump("2-menu");
  EXPECT_EQ(dump["services"]["ui"]["popupsCount"], 0);
  EXPECT_EQ(dump["services"]["ui"]["dimLevel"], 0);
  EXPECT_EQ(dump["services"]["core"]["learningLanguage"], "en");
  EXPECT_EQ((*Object(dump, kMenu))["activeSelf"], true);
  // The closed popup is gone from the object tree, not just inactive.
  EXPECT_FALSE(Object(dump, "Main/Canvas/Screens/LanguagePopup"));
}

TEST_F(MenusScenario, AModeSpeaksChangesTheThemeAndSlidesToThePackMenu) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json dump = Dump("3-slide");
  const nlohmann::json& ui = dump["services"]["ui"];
  // The new screen counts as current from the start of the slide, while both screens still exist.
  EXPECT_EQ(ui["currentScreen"], "PackMenu");
  EXPECT_EQ(ui["transitioning"], true);
  EXPECT_EQ(ui["selectedGameMode"], 2);
  EXPECT_EQ(ui["backgroundTheme"], 2);
  ASSERT_TRUE(Object(dump, kPacks) && Object(dump, kMenu));
  const float packsX = (*Object(dump, kPacks))["rect"][0].get<float>();
  const float menuX = (*Object(dump, kMenu))["rect"][0].get<float>();
  EXPECT_GT(packsX, 0) << "entering from the right";
  EXPECT_LT(packsX, 2048);
  // The screens move together, 2048 units apart: with the pack menu at 512, the main menu is at
  // -1536.
  EXPECT_NEAR(menuX, packsX - 2048, 1) << "side by side";
  bool spoke = false;
  // Other sounds may be in the list too, so all of it is searched. The clip combines the chosen
  // language, en, with the chosen mode, 2.
  for (const auto& sound : dump["services"]["audio"]["sounds"])
    spoke = spoke || sound["clip"] == "Localization/en/Audio/gamemode2";
  EXPECT_TRUE(spoke) << dump["services"]["audio"].dump();

  const nlohmann::json after = Dump("4-packmenu");
  EXPECT_EQ(after["services"]["ui"]["transitioning"], false);
  EXPECT_EQ((*Object(after, kPacks))["rect"][0], 0);
  EXPECT_FALSE(Object(after, kMenu)) << "the old screen is gone";
  // Two widths of 512 added to -1280 give -256.
  EXPECT_FLOAT_EQ(after["services"]["ui"]["paperX"].get<float>(), -256) << "-1280 wrapped at 512";
}

TEST_F(MenusScenario, TheBackKeySlidesBackToTheMainMenu) {
  ASSERT_EQ(run->status, 0) << run->output;
  // Two dumps of the same return: this one during the slide, 5-menu after it has ended.
  const nlohmann::json during = Ui("5-back");
  EXPECT_EQ(during["currentScreen"], "MainMenu");
  EXPECT_EQ(during["transitioning"], true);
  const nlohmann::json ui = Ui("5-menu");
  EXPECT_EQ(ui["currentScreen"], "MainMenu");
  EXPECT_EQ(ui["transitioning"], false);
  EXPECT_EQ(ui["selectedGameMode"], 2) << "the mode stays chosen";
  // The way back undoes the -1280 of the way there, so the paper is at its starting place again.
  EXPECT_FLOAT_EQ(ui["paperX"].get<float>(), 0);
}

TEST_F(MenusScenario, APopupOpensOverTheDimmerAndTheBackKeyClosesIt) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json open = Ui("6-popup");
  EXPECT_EQ(open["popups"], nlohmann::json::parse(R"(["LanguagePopup"])"));
  EXPECT_EQ(open["dimLevel"], 1);
  // Taken while the popup is closing: it is still counted and the dimmer is strictly between clear
  // and full.
  const nlohmann::json closing = Ui("7-closing");
  EXPECT_EQ(closing["popupInUse"], "LanguagePopup");
  EXPECT_EQ(closing["popupsCount"], 1) << "it counts until it is gone";
  EXPECT_LT(closing["dimLevel"].get<float>(), 1);
  EXPECT_GT(closing["dimLevel"].get<float>(), 0);
  const nlohmann::json closed = Ui("7-closed");
  EXPECT_EQ(closed["popupsCount"], 0);
  // The list must be an empty array, which JSON keeps distinct from null.
  EXPECT_EQ(closed["popups"], nlohmann::json::array());
  EXPECT_EQ(closed["dimLevel"], 0);
  EXPECT_EQ(closed["popupInUse"], nullptr);
}

}  // namespace
