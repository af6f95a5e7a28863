// The built game on its packaged resources, scripted: the main menu's toys
// rise into the screen, a flung picture comes to rest inside it and loses
// its body, the strip settles exactly at its ends, and the child lock opened
// from the grown-ups' button turns red on a wrong answer, clears, and closes on the
// back key without opening anything.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace {

using testsupport::Quoted;

// The canvas is 2048 wide and its height follows the window: 2048 * 720 / 1280 = 1152. These must
// change together with the size given to the game in SetUpTestSuite.
constexpr float kCanvasWidth = 2048, kCanvasHeight = 1152;  // at 1280x720
constexpr float kToyRadius = 80;

const nlohmann::json& Menu(const nlohmann::json& dump) { return dump["services"]["menu"]; }

// Gives a null value when the object is missing or has no component of this type, so a comparison
// fails with a readable message. With several components of one type the first one counts.
nlohmann::json Field(const nlohmann::json& dump, const std::string& path, const std::string& type,
                     const std::string& field) {
  const nlohmann::json* object = testsupport::ObjectAt(dump, path);
  if (!object) return nullptr;
  for (const auto& c : (*object)["components"])
    if (c["type"] == type) return c["fields"][field];
  return nullptr;
}

// Whether a canvas point keeps at least this margin from all four edges. With a margin of 79, x
// may run from 79 to 1969 and y from 79 to 1073. Callers pass a little less than the toy's radius
// to allow for contact with the wall.
bool Inside(const nlohmann::json& position, float margin) {
  const float x = position[0].get<float>(), y = position[1].get<float>();
  return x >= margin && x <= kCanvasWidth - margin && y >= margin && y <= kCanvasHeight - margin;
}

// One run of the game serves the whole suite. The script leaves numbered dumps in the scratch
// folder and each test reads the moments it needs, so the tests don't depend on one another's
// order.
class MenuScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out = new testsupport::ScratchDir;
    // The seed is fixed so that the same toys and numbers come up each time. The dumps and the
    // game's own data both go into the scratch folder, which has to live until the last test has
    // read from it.
    const testsupport::CommandRun run = testsupport::RunGame(
        "--headless --size 1280x720 --seed 5 --lang en --resources " + Quoted(LW_RESOURCES_DIR) + " --data-dir " +
        Quoted(out->path() / "data") + " --script " + Quoted(testsupport::Fixture("scenarios/mainmenu.script")) +
        " --screenshot-dir " + Quoted(out->path()));
    status = run.status;
    output = run.output;
  }
  static void TearDownTestSuite() {
    delete out;
    out = nullptr;
  }
  // A fatal failure here keeps the test's body from running, so a crashed game shows its output
  // instead of a row of missing dumps.
  void SetUp() override { ASSERT_EQ(status, 0) << output; }
  static nlohmann::json Dump(const std::string& name) { return testsupport::ReadJson(out->path() / name); }

  static testsupport::ScratchDir* out;
  static int status;
  static std::string output;
};
testsupport::ScratchDir* MenuScenario::out = nullptr;
// Not zero until a run has really ended well, so a suite whose game was not run can't pass SetUp.
int MenuScenario::status = -1;
std::string MenuScenario::output;

// The picture of the left column that the script flings.
constexpr int kFlung = 3;

TEST_F(MenuScenario, TheRunIsQuiet) { EXPECT_EQ(output.find("Warning"), std::string::npos) << output; }

TEST_F(MenuScenario, TheToysRiseIntoTheScreen) {
  const nlohmann::json risen = Dump("1-risen.json");
  EXPECT_EQ(Menu(risen)["toysShown"], true);
  int shown = 0;
  for (const auto& toy : Menu(risen)["toys"]) {
    if (!toy["visible"].get<bool>()) continue;  // the extra ones of tall screens
    ++shown;
    EXPECT_TRUE(Inside(toy["position"], kToyRadius - 1)) << toy.dump();
    EXPECT_EQ(toy["awake"], false);
  }
  // The number of toys this window shows. Without it, a menu with no visible toys would pass the
  // loop above unchecked.
  EXPECT_EQ(shown, 7);
  // Fixes where the picture to be flung starts, at the left edge. The next test's x above 700
  // means something only against this.
  EXPECT_NEAR(Menu(risen)["toys"][kFlung]["position"][0].get<float>(), 102, 0.5f);
}

TEST_F(MenuScenario, AFlungPictureComesToRestInsideTheScreen) {
  const nlohmann::json flung = Dump("2-flung.json");
  EXPECT_EQ(Menu(flung)["toys"][kFlung]["awake"], true) << "it flies with a body of its own";
  const nlohmann::json rest = Dump("3-rest.json");
  const nlohmann::json& toy = Menu(rest)["toys"][kFlung];
  EXPECT_EQ(toy["awake"], false) << "at rest, without its body";
  EXPECT_TRUE(Inside(toy["position"], kToyRadius - 2)) << toy.dump();
  EXPECT_GT(toy["position"][0].get<float>(), 700) << "the fling carried it on past the finger";
  EXPECT_EQ(Menu(rest)["drags"], 0);
}

TEST_F(MenuScenario, TheStripSettlesExactlyAtItsEnds) {
  const nlohmann::json far = Dump("4-far-end.json");
  EXPECT_EQ(Menu(far)["xMax"], -1024);
  // Compared exactly, so the strip has to be set onto its end and not just come near it. The
  // offset runs from 0 at the start down to -1024 at the far end.
  EXPECT_EQ(Menu(far)["offset"], Menu(far)["xMax"]);
  const nlohmann::json start = Dump("5-start.json");
  EXPECT_EQ(Menu(start)["offset"], 0);
  EXPECT_EQ(start["services"]["ui"]["currentScreen"], "MainMenu") << "no drag was taken for a tap";
}

TEST_F(MenuScenario, AWrongAnswerTurnsTheLockRedAndClearsAndTheBackKeyOpensNothing) {
  const nlohmann::json lock = Dump("7-lock.json");
  ASSERT_TRUE(Menu(lock)["childLock"].is_object());
  // The braces make a list with one name in it, so this also says that no other popup is open.
  EXPECT_EQ(lock["services"]["ui"]["popups"], nlohmann::json{"ChildLockPopup"}) << "the grown-ups' button asks first";
  const std::string question =
      Field(lock, "Main/Canvas/Screens/ChildLockPopup/Window/Question", "Text", "text").get<std::string>();
  // The numbers asked for vary, so only the fixed beginning of the question is compared.
  EXPECT_EQ(question.rfind("Type the numbers: ", 0), 0u) << question;

  const nlohmann::json wrong = Dump("8-wrong.json");
  // The wrong answer stays visible in red while this flag is set. The next dump shows both the
  // flag and the digits gone.
  EXPECT_EQ(Menu(wrong)["childLock"]["toClear"], true);
  const nlohmann::json colour = Field(wrong, "Main/Canvas/Screens/ChildLockPopup/Window/Input", "Image", "color");
  ASSERT_TRUE(colour.is_array());
  EXPECT_GT(colour[0].get<float>(), 0.9f);
  EXPECT_LT(colour[1].get<float>(), 0.6f) << "red: " << colour.dump();

  const nlohmann::json cleared = Dump("9-cleared.json");
  EXPECT_EQ(Menu(cleared)["childLock"]["input"], "");
  EXPECT_EQ(Menu(cleared)["childLock"]["toClear"], false);

  const nlohmann::json closed = Dump("10-closed.json");
  // The lock's entry is null once the popup is closed, as opposed to an empty input while it is
  // open.
  EXPECT_TRUE(Menu(closed)["childLock"].is_null());
  EXPECT_EQ(closed["services"]["ui"]["popups"], nlohmann::json::array()) << "no corner without the answer";
  EXPECT_EQ(closed["services"]["platform"]["openedLinks"], nlohmann::json::array());
  const nlohmann::json menu = Dump("11-menu.json");
  EXPECT_EQ(menu["services"]["ui"]["popupsCount"], 0);
  EXPECT_EQ(menu["services"]["platform"]["openedLinks"], nlohmann::json::array());
}

TEST_F(MenuScenario, LeavingTheMenuSendsTheToysAway) {
  const nlohmann::json leaving = Dump("12-leaving.json");
  // The flag changes as soon as the menu is left, while the toys are still sinking. Their
  // visibility is checked in the later dump.
  EXPECT_EQ(Menu(leaving)["toysShown"], false);
  const nlohmann::json gone = Dump("13-gone.json");
  EXPECT_EQ(gone["services"]["ui"]["currentScreen"], "PackMenu");
  for (const auto& toy : Menu(gone)["toys"]) EXPECT_EQ(toy["visible"], false) << toy.dump();
}

}  // namespace
