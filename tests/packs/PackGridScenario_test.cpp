// The built game on its packaged resources, driven headless through the
// pack grid: a refused slide that leaves the menu usable, a pack tapped into
// the letter-match game under the cover and back to the grid with the menus'
// music, then the mix held, released and blended into a game of every pack;
// checked on the dumps. Until the store has its own letter-match screen, a
// stand-in from the fixtures takes its place in a copy of the store.
// LW_SCENARIO_DIR=folder keeps the screenshots and dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quoted;

// The object that holds the cells, written as its path in a dump. The tests append "/" and a name
// to reach one cell, so renaming an object along this path breaks the lookups below.
constexpr const char* kGrid = "Main/Canvas/Screens/PackMenu/Grid/Packs";

// Returns the fields of the first component whose type equals the name exactly. The result points
// into the dump, so the dump has to be a variable that outlives it, not a temporary. Null stands
// both for a missing object and for an object without that component.
const nlohmann::json* Component(const nlohmann::json& dump, const std::string& path, const std::string& type) {
  const nlohmann::json* object = testsupport::ObjectAt(dump, path);
  if (!object) return nullptr;
  for (const auto& c : (*object)["components"])
    if (c["type"] == type) return &c["fields"];
  return nullptr;
}

// The game runs once for the whole suite and the tests only read what it left, so their order does
// not matter. They assert the exit status first, because a run that failed may not have written
// the dumps they read.
class PackGridScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch = new testsupport::ScratchDir();
    const char* keep = std::getenv("LW_SCENARIO_DIR");
    // With the variable set, the output lands in the caller's folder and is still there after the
    // suite; the scratch directory is made in both cases, as the copied resources go into it.
    folder = keep ? fs::path(keep) : scratch->path();
    fs::path resources = LW_RESOURCES_DIR;
    if (!fs::exists(resources / "Screens/GameMatch.json")) {
      resources = scratch->path() / "resources";
      fs::copy(LW_RESOURCES_DIR, resources, fs::copy_options::recursive);
      fs::copy_file(testsupport::Fixture("scenarios/Screens/GameMatch.json"), resources / "Screens/GameMatch.json");
    }
    // The fixed size and seed give the script the same starting conditions on each run, and the
    // data folder keeps saved data beside the output.
    run = new testsupport::CommandRun(testsupport::RunGame(
        "--headless --size 1280x720 --seed 11 --resources " + Quoted(resources) + " --data-dir " +
        Quoted(folder / "data") + " --script " + Quoted(testsupport::Fixture("scenarios/packgrid.script")) +
        " --screenshot-dir " + Quoted(folder)));
  }
  static void TearDownTestSuite() {
    delete run;
    delete scratch;
  }
  static nlohmann::json Dump(const std::string& name) { return testsupport::ReadJson(folder / (name + ".json")); }

  static testsupport::ScratchDir* scratch;
  static fs::path folder;
  static testsupport::CommandRun* run;
};

testsupport::ScratchDir* PackGridScenario::scratch = nullptr;
fs::path PackGridScenario::folder;
testsupport::CommandRun* PackGridScenario::run = nullptr;

TEST_F(PackGridScenario, TheScriptRunsToTheEndWithoutAWarning) {
  ASSERT_EQ(run->status, 0) << run->output;
  // The steps 0-menu, 3-swapped and 5-swapped are read as dumps elsewhere but are not in this list
  // of pictures. A picture that was not written makes file_size throw, which gtest reports as a
  // failure too.
  for (const char* shot : {"1-packmenu", "2-closing", "4-game", "5-leaving", "6-packmenu", "7-trembling", "8-blending",
                           "9-blended", "10-closing", "11-game"})
    EXPECT_GT(fs::file_size(folder / (std::string(shot) + ".png")), 10000u) << shot;
  EXPECT_EQ(run->output.find("Warning"), std::string::npos) << run->output;
  EXPECT_EQ(run->output.find("Error"), std::string::npos) << run->output;
}

TEST_F(PackGridScenario, AModeRefusedByAPopupLeavesTheMenuUsable) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json menu = Dump("0-menu")["services"]["ui"];
  EXPECT_EQ(menu["currentScreen"], "MainMenu");
  EXPECT_EQ(menu["popupsCount"], 0);
  EXPECT_EQ(Dump("1-packmenu")["services"]["ui"]["currentScreen"], "PackMenu") << "the second mode tap slid on";
}

TEST_F(PackGridScenario, TheGridShowsEveryPackWithItsBalloonOpenAndTheMixLast) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json dump = Dump("1-packmenu");
  const nlohmann::json* packs = testsupport::ObjectAt(dump, kGrid);
  ASSERT_TRUE(packs);
  int elements = 0;
  std::string last;
  for (const auto& o : dump["objects"]) {
    const std::string path = o["path"];
    // Keeps direct children only. The first test wants the path to start with the grid and a
    // slash; the second looks for another slash past that one. So ".../Packs/animals" stays and
    // ".../Packs/animals/Pack" is skipped.
    if (path.rfind(std::string(kGrid) + "/", 0) != 0 ||
        path.find('/', std::string(kGrid).size() + 1) != std::string::npos)
      continue;
    // Overwritten by each direct child, with or without an element component, so after the loop it
    // names the last one in dump order.
    last = o["name"];
    if (const nlohmann::json* element = Component(dump, path, "ThemePackGridElement")) {
      ++elements;
      EXPECT_EQ((*element)["baloonState"], 1) << path;
      EXPECT_EQ((*element)["shake"], nullptr) << path;
    }
  }
  // Tied to the packaged catalogue: a plain pack added to it or taken out changes this number.
  EXPECT_EQ(elements, 14);
  EXPECT_EQ(last, "ThemePackMix");
  EXPECT_EQ(dump["services"]["ui"]["invert"], false);
  EXPECT_EQ(dump["services"]["ui"]["loadGamePopupStage"], nullptr);
}

TEST_F(PackGridScenario, APackGoesUnderTheCoverIntoTheGameAndBackWithTheMenusMusic) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json closing = Dump("2-closing");
  // The music has already changed to the game's track while the pack menu is still the current
  // screen: the track switches with the tap, the screen only under the closed cover.
  EXPECT_EQ(closing["services"]["ui"]["currentScreen"], "PackMenu");
  EXPECT_EQ(closing["services"]["ui"]["loadGamePopupStage"], 1);
  EXPECT_EQ(closing["services"]["audio"]["currentBgm"], 1);
  bool spoke = false;
  for (const auto& sound : closing["services"]["audio"]["sounds"])
    spoke = spoke || sound["clip"] == "ThemePacks/audio/en/animals";
  EXPECT_TRUE(spoke);

  const nlohmann::json swapped = Dump("3-swapped");
  EXPECT_EQ(swapped["services"]["ui"]["currentScreen"], "GameMatch") << "the game of mode 2";
  EXPECT_EQ(swapped["services"]["ui"]["loadGamePopupStage"], 4);
  EXPECT_EQ(swapped["services"]["ui"]["invert"], true);

  const nlohmann::json game = Dump("4-game");
  EXPECT_EQ(game["services"]["ui"]["loadGamePopup"], false);
  // Has to be an object before it is indexed, as a key cannot be looked up in a null value.
  ASSERT_TRUE(game["services"]["game"].is_object());
  EXPECT_EQ(game["services"]["game"]["selectedPacks"], "animals");

  const nlohmann::json back = Dump("5-swapped");
  EXPECT_EQ(back["services"]["ui"]["currentScreen"], "PackMenu");
  EXPECT_EQ(back["services"]["audio"]["currentBgm"], 0);
  EXPECT_EQ(back["services"]["ui"]["invert"], false);
  EXPECT_EQ(Dump("6-packmenu")["services"]["ui"]["loadGamePopup"], false);
}

TEST_F(PackGridScenario, TheMixTremblesBlendsAndStartsTheGameWithEveryPack) {
  ASSERT_EQ(run->status, 0) << run->output;
  const nlohmann::json held = Dump("7-trembling");
  const std::string mix = std::string(kGrid) + "/ThemePackMix";
  // Stops here if the mix is missing, since the next line dereferences the same lookup.
  ASSERT_TRUE(Component(held, mix, "ThemePackMix"));
  EXPECT_EQ((*Component(held, mix, "ThemePackMix"))["shake"], true);
  EXPECT_NE((*Component(held, std::string(kGrid) + "/animals", "ThemePackGridElement"))["shake"], nullptr)
      << "a shaker on the picture";
  // The shaker component sits on the picture two levels below the cell, while the cell's own
  // "shake" field refers to it; both ends are checked.
  EXPECT_TRUE(Component(held, std::string(kGrid) + "/animals/Pack/Picture", "RectShake"));

  const nlohmann::json blending = Dump("8-blending");
  EXPECT_EQ((*Component(blending, mix, "ThemePackMix"))["blend"], true);
  // The cover is already up in stage 1 but paused, so it cannot close over the blender before the
  // blend is done.
  EXPECT_EQ(blending["services"]["ui"]["pauseIfExists"], true);
  EXPECT_EQ(blending["services"]["ui"]["loadGamePopupStage"], 1);
  EXPECT_FALSE(Component(blending, std::string(kGrid) + "/animals/Pack/Picture", "RectShake")) << "under a spot now";

  const nlohmann::json blended = Dump("9-blended");
  EXPECT_EQ(blended["services"]["ui"]["pauseIfExists"], true) << "the cover waits for the blend";
  EXPECT_EQ(blended["services"]["ui"]["currentScreen"], "PackMenu");
  bool shook = false;
  // Searches the sounds of the earlier dump, 8-blending, and not those of 9-blended.
  for (const auto& sound : blending["services"]["audio"]["sounds"]) shook = shook || sound["clip"] == "Audio/fx_shake";
  EXPECT_TRUE(shook);

  const nlohmann::json closing = Dump("10-closing");
  // The pause is lifted while the stage is still 1: the cover goes on from where it was held and
  // is not started again.
  EXPECT_EQ(closing["services"]["ui"]["pauseIfExists"], false);
  EXPECT_EQ(closing["services"]["ui"]["loadGamePopupStage"], 1);

  const nlohmann::json game = Dump("11-game");
  EXPECT_EQ(game["services"]["ui"]["currentScreen"], "GameMatch");
  EXPECT_EQ(game["services"]["audio"]["currentBgm"], 1);
  ASSERT_TRUE(game["services"]["game"].is_object());
  // Joins the ids from the dump itself, with a comma before each one but the first, so the
  // comparison follows the catalogue without a list kept here.
  std::string every;
  for (const auto& id : game["services"]["core"]["packIds"])
    every += (every.empty() ? "" : ",") + id.get<std::string>();
  // "animals,farm" is 7 + 1 + 4 = 12 characters. Without this check an empty catalogue and an
  // empty selection would agree below.
  EXPECT_EQ(every.substr(0, 12), "animals,farm");
  EXPECT_EQ(game["services"]["game"]["selectedPacks"], every) << "every pack of the catalogue";
}

}  // namespace
