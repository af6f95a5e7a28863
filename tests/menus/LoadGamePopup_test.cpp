// The load popup on a fixed step: its stages and the cover's progress, the
// swap into the mode's game and back to the pack menu with the menus' music,
// the asset cache emptied at each swap, the hold of pauseIfExists, refused
// swaps that keep the direction and open the cover again, and the cover
// catching every tap and the back key. Game screens are the fixtures' stand-ins.
#include "menus/LoadGamePopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioServiceTestSupport.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/resources/RemoteStore.h"
#include "engine/templates/Template.h"
#include "engine/ui/Image.h"
#include "menus/LoadCoverLook.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace {

class LoadGamePopupTest : public testsupport::UiFrameworkTest {
 protected:
  // The clips go into the resources before BuildAppRoot names them. Each test then starts on
  // PackMenu with mode 2, whose game is GameMatch; a test that wants another mode sets it before
  // the cover swaps.
  void SetUp() override {
    engine::AudioDevice::OpenHeadless();
    for (const char* clip : {"Audio/music_menu", "Audio/music_game"})
      statics.resources.Put(std::string(clip) + ".wav", testsupport::ConstantWav(48000));
    testsupport::BuildAppRoot(engine, {"Audio/music_menu", "Audio/music_game"});
    StartScene();
    manager->ChangeScreen("PackMenu", 0);
    manager->selectedGameMode = 2;
    Step();
  }
  // The device is opened and closed through static calls, so it does not end with the fixture by
  // itself.
  void TearDown() override { engine::AudioDevice::Close(); }

  // What the pack grid does for a pack: the game music, then the cover.
  void PlayFromPackMenu() {
    // Tracks are numbered in the order given to BuildAppRoot: 0 is the menu music, 1 the game
    // music.
    AudioManager::ChangeBGM(1);
    manager->ShowLoadGamePopup();
  }
  LoadGamePopup* Cover() const { return LoadGamePopup::instance(); }
  // The cover keeps its progress in the alpha of its image: 0 is open, 0.5 closed, 1 open again
  // and finished. Cover() is null once it has gone, so this may be called only while one lives.
  float Progress() const { return Cover()->image->color.a; }
  static int Track() { return AudioManager::instance->currentBgm; }
  // Steps until the cover is gone (at most 5 s).
  void UntilGone() {
    // 300 steps make the 5 s at 60 steps a second. Running out of steps is no failure here; a
    // stuck cover shows only in what the caller checks next.
    for (int i = 0; i < 300 && manager->loadGamePopupExists(); ++i) Step();
  }
};

// Progress runs at 0.5 a second: 0.25 after 0.5 s and 0.5 after 1 s. The swap takes the next frame
// (stage 3), the one after starts the opening (stage 4), and a further second leads to 1.
TEST_F(LoadGamePopupTest, ClosesInASecondSwapsIntoTheGameAndOpensInAnother) {
  PlayFromPackMenu();
  ASSERT_TRUE(Cover());
  EXPECT_EQ(Cover()->stage, 1);
  EXPECT_EQ(manager->gameObject()->GetChild(manager->gameObject()->childCount() - 1)->name, "LoadGamePopup");
  Seconds(0.5f);
  EXPECT_NEAR(Progress(), 0.25f, 0.01f) << "the progress, not an opacity";
  EXPECT_EQ(ScreenName(), "PackMenu");
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Progress(), 0.5f) << "closed, exactly";
  EXPECT_EQ(Cover()->stage, 2);
  Step();
  EXPECT_EQ(ScreenName(), "GameMatch") << "the game of mode 2";
  EXPECT_EQ(Cover()->stage, 3);
  EXPECT_EQ(manager->gameObject()->GetChild(manager->gameObject()->childCount() - 1)->name, "LoadGamePopup")
      << "kept above the screen added in the same frame";
  EXPECT_TRUE(LoadGamePopup::invert) << "the next one goes back";
  EXPECT_EQ(Track(), 1) << "the grid's game music stays";
  Step();
  EXPECT_EQ(Cover()->stage, 4);
  // 0.9 s and then 0.15 s more bracket the second that the opening takes. The cover is asserted
  // before Progress() dereferences it.
  Seconds(0.9f);
  ASSERT_TRUE(Cover());
  EXPECT_LT(Progress(), 1);
  Seconds(0.15f);
  EXPECT_FALSE(Cover()) << "destroyed at 1";
  EXPECT_FALSE(manager->loadGamePopupExists()) << "one record: the manager's and the instance agree";
  // The instance is already null before this step; the step lets the destroyed object leave the
  // manager's children before it is searched for by name.
  Step();
  EXPECT_EQ(manager->gameObject()->Find("LoadGamePopup"), nullptr);
}

TEST_F(LoadGamePopupTest, TheSecondCoverGoesBackToThePackMenuWithTheMenusMusic) {
  PlayFromPackMenu();
  UntilGone();
  ASSERT_EQ(ScreenName(), "GameMatch");
  PressBack();  // the game's back key runs ShowLoadGamePopup
  ASSERT_TRUE(Cover());
  EXPECT_EQ(Track(), 1);
  // One second to close plus a few frames for the swap. The music turns with the swap and not when
  // the cover appears, hence track 1 before this wait and 0 after it.
  Seconds(1.05f);
  EXPECT_EQ(ScreenName(), "PackMenu");
  EXPECT_EQ(Track(), 0);
  EXPECT_FALSE(LoadGamePopup::invert);
  UntilGone();
  // And into the game again, alternating.
  PlayFromPackMenu();
  UntilGone();
  EXPECT_EQ(ScreenName(), "GameMatch");
}

TEST_F(LoadGamePopupTest, TheGamesHomeButtonLeavesTheSameWayAsItsBackKey) {
  PlayFromPackMenu();
  UntilGone();
  Tap(manager->currentScreen->gameObject()->Find("Home"));
  ASSERT_TRUE(Cover());
  UntilGone();
  EXPECT_EQ(ScreenName(), "PackMenu");
  EXPECT_EQ(Track(), 0);
}

TEST_F(LoadGamePopupTest, TheAssetCacheIsEmptiedAtEverySwap) {
  // The first trip goes into the game and the second back to the pack menu, so both directions of
  // the swap are covered.
  for (int trip = 0; trip < 2; ++trip) {
    if (trip == 0)
      PlayFromPackMenu();
    else
      manager->ShowLoadGamePopup();
    // 0.9 s is just short of the swap at about 1 s. Loading something now gives the swap an entry
    // to clear; without the assertion below, an empty cache would prove nothing. The next 0.15 s
    // passes the swap.
    Seconds(0.9f);
    (void)ResourcesManager::Load<engine::Sprite>(AssetsPath::Textures, "anything");
    ASSERT_FALSE(ResourcesManager::loadedAssets().empty());
    Seconds(0.15f);
    EXPECT_TRUE(ResourcesManager::loadedAssets().empty()) << "trip " << trip;
    UntilGone();
  }
  EXPECT_EQ(ScreenName(), "PackMenu");
}

struct ModeCase {
  int mode;
  const char* screen;  // where the swap lands
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class LoadGamePopupModeTest : public LoadGamePopupTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LoadGamePopupModeTest, GoesIntoTheGameOfTheModeOrOpensAgainOnThePackMenu) {
  const ModeCase c = GetParam();
  manager->selectedGameMode = c.mode;
  PlayFromPackMenu();
  UntilGone();
  EXPECT_EQ(ScreenName(), c.screen);
  const bool intoGame = std::string(c.screen) != "PackMenu";
  EXPECT_EQ(LoadGamePopup::invert, intoGame) << "only a swap that happened turns the direction";
  EXPECT_EQ(Track(), intoGame ? 1 : 0) << "refused, the menus' music comes back";
  // The condition as a whole chooses between 0 and 1: modes 1 to 3 log nothing, the others exactly
  // one warning. Counting also catches a refused swap that is tried again each frame.
  EXPECT_EQ(log.Count("has no game screen", engine::LogLevel::Warning), c.mode >= 1 && c.mode <= 3 ? 0 : 1);
  // Input works again: the pack menu's back button answers.
  if (!intoGame) {
    Tap(manager->currentScreen->gameObject()->Find("Back"));
    EXPECT_TRUE(log.Contains("back button on PackMenu"));
  }
}

// 0 and 4 are the values just outside the range of modes that have a game.
INSTANTIATE_TEST_SUITE_P(Modes, LoadGamePopupModeTest,
                         ::testing::Values(ModeCase{1, "GameFlashcards"}, ModeCase{2, "GameMatch"},
                                           ModeCase{3, "GameMemory"}, ModeCase{0, "PackMenu"},
                                           ModeCase{4, "PackMenu"}));

TEST_F(LoadGamePopupTest, AModeWithoutATemplateOpensTheCoverAgain) {
  statics.resources.Put("Screens/GameMatch.json", "");  // unreadable
  PlayFromPackMenu();
  UntilGone();
  EXPECT_EQ(ScreenName(), "PackMenu");
  EXPECT_FALSE(LoadGamePopup::invert);
  EXPECT_EQ(Track(), 0);
  // A flag left set would have later screen changes refused as already under way.
  EXPECT_FALSE(manager->transitioning);
}

TEST_F(LoadGamePopupTest, ASwapRefusedDuringAChangeKeepsTheDirection) {
  PlayFromPackMenu();
  Seconds(0.8f);
  // The forced call gets through under the cover, where a plain ChangeScreen is turned away.
  // Started at 0.8 s, the slide is still running when the cover wants to swap at about 1 s; the
  // 0.3 s below reaches 1.1 s.
  manager->ChangeScreenForced("MainMenu", 1);  // a slide still running at the swap
  ASSERT_TRUE(manager->transitioning);
  Seconds(0.3f);
  EXPECT_TRUE(log.Contains("a screen change is under way", engine::LogLevel::Warning));
  EXPECT_FALSE(LoadGamePopup::invert) << "a refused swap does not turn the direction";
  EXPECT_EQ(Track(), 0);
  UntilGone();
  EXPECT_EQ(ScreenName(), "MainMenu");
  // The next cover, over the menu, still goes into the game.
  manager->ShowLoadGamePopup();
  UntilGone();
  EXPECT_EQ(ScreenName(), "GameMatch");
}

TEST_F(LoadGamePopupTest, TheScreenUnderTheCoverSettlesTheDirection) {
  // The flag is set against the screen in both halves: true over the pack menu, false over a game.
  // Each time the screen must win.
  LoadGamePopup::invert = true;  // as if a swap had been lost
  PlayFromPackMenu();
  UntilGone();
  EXPECT_EQ(ScreenName(), "GameMatch") << "a cover over the pack menu goes into the game";
  LoadGamePopup::invert = false;
  manager->ShowLoadGamePopup();
  UntilGone();
  EXPECT_EQ(ScreenName(), "PackMenu") << "a cover over a game goes back";
}

TEST_F(LoadGamePopupTest, PauseIfExistsHoldsTheCoverUntilTheObjectGoes) {
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("Mix");
  LoadGamePopup::pauseIfExists = holder.Get();
  PlayFromPackMenu();
  // Longer than the second a free cover needs to close, so a progress of 0 means that its clock
  // has not started. Once released it needs the full second, as the time held does not count.
  Seconds(1.5f);
  EXPECT_EQ(Progress(), 0) << "still, while held";
  EXPECT_EQ(Cover()->stage, 1);
  EXPECT_EQ(ScreenName(), "PackMenu");
  LoadGamePopup::pauseIfExists = nullptr;
  Seconds(1.05f);
  EXPECT_EQ(ScreenName(), "GameMatch");

  // A held object that is destroyed holds nothing.
  UntilGone();
  // The hold is set while the object lives and is never reset here, so the cover has to notice by
  // itself that the object is gone.
  LoadGamePopup::pauseIfExists = holder.Get();
  engine::Destroy(holder.Get());
  manager->ShowLoadGamePopup();
  Seconds(1.05f);
  EXPECT_EQ(ScreenName(), "PackMenu");
}

TEST_F(LoadGamePopupTest, AHoldThatNeverEndsLetsGoAfterTheLongestPause) {
  engine::GameObject* holder = engine::GameObject::Create("Stuck");
  LoadGamePopup::pauseIfExists = holder;
  PlayFromPackMenu();
  // The two waits end 0.1 s before and 0.1 s after the longest pause. When it is over the hold
  // itself is cleared, so the same object does not hold the next cover too.
  Seconds(LoadGamePopup::kLongestPause - 0.1f);
  EXPECT_EQ(Progress(), 0);
  Seconds(0.2f);
  EXPECT_TRUE(log.Contains("held the cover", engine::LogLevel::Warning));
  EXPECT_FALSE(LoadGamePopup::pauseIfExists);
  UntilGone();
  EXPECT_EQ(ScreenName(), "GameMatch");
}

// A holder that says how long it holds (the mix's slow blend) is waited for
// that long, past the usual longest pause, and never much longer; the next
// holder that says nothing gets the usual longest pause again.
TEST_F(LoadGamePopupTest, AHolderThatSaysHowLongIsWaitedForThatLong) {
  engine::GameObject* holder = engine::GameObject::Create("SlowMix");
  const float held = LoadGamePopup::kLongestPause + 3;
  LoadGamePopup::HoldCover(holder, held);
  PlayFromPackMenu();
  // The limit for a holder that gives a time is that time plus kPauseGrace, here kLongestPause + 3
  // + kPauseGrace. This object is never destroyed, so only the limit can end the wait.
  Seconds(held + LoadGamePopup::kPauseGrace - 0.1f);
  EXPECT_EQ(Progress(), 0) << "still held";
  EXPECT_FALSE(log.Contains("held the cover", engine::LogLevel::Warning));
  Seconds(0.2f);
  EXPECT_TRUE(log.Contains("held the cover", engine::LogLevel::Warning));
  EXPECT_FALSE(LoadGamePopup::pauseIfExists);
  UntilGone();
  EXPECT_EQ(ScreenName(), "GameMatch");

  // The same object, now set without a time: the longer limit of the first hold must not carry
  // over.
  LoadGamePopup::pauseIfExists = holder;
  manager->ShowLoadGamePopup();
  Seconds(LoadGamePopup::kLongestPause + 0.1f);
  EXPECT_FALSE(LoadGamePopup::pauseIfExists) << "the usual longest pause";
}

// In a browser the game's pictures and speech may still be on their way when
// the cover has closed: it waits for them, never for ever.
TEST_F(LoadGamePopupTest, TheClosedCoverWaitsForFilesOnTheirWay) {
  // The store is shared by all tests, so it is emptied before and after. The second file below
  // never arrives and could otherwise hold the covers of later tests.
  engine::RemoteStore::Clear();
  engine::RemoteStore::List("ThemePacks/assets/sea/crab.png", {8, 8});
  engine::RemoteStore::Request("ThemePacks/assets/sea/crab.png");
  PlayFromPackMenu();
  Seconds(1.0f);
  EXPECT_EQ(Cover()->stage, 2);
  // This wait has to stay shorter than kLongestFetch, or the cover would give up before the file
  // arrives.
  Seconds(2.0f);
  EXPECT_EQ(Cover()->stage, 2) << "closed and waiting";
  EXPECT_FLOAT_EQ(Progress(), 0.5f);
  EXPECT_EQ(ScreenName(), "PackMenu");
  engine::RemoteStore::Arrived("ThemePacks/assets/sea/crab.png");
  Step();
  EXPECT_EQ(ScreenName(), "GameMatch") << "in as soon as the files are";
  UntilGone();

  engine::RemoteStore::List("ThemePacks/audio/en/sea/crab.ogg");
  engine::RemoteStore::Request("ThemePacks/audio/en/sea/crab.ogg");
  manager->ShowLoadGamePopup();
  // The wait for files counts from the moment the cover is closed, so the limit falls at 1 s +
  // kLongestFetch. The checks stand 0.1 s before and 0.1 s after it.
  Seconds(1.0f + LoadGamePopup::kLongestFetch - 0.1f);
  EXPECT_EQ(ScreenName(), "GameMatch");
  Seconds(0.2f);
  EXPECT_TRUE(log.Contains("still on their way", engine::LogLevel::Warning));
  UntilGone();
  EXPECT_EQ(ScreenName(), "PackMenu") << "a file that never comes holds nobody";
  engine::RemoteStore::Clear();
}

TEST_F(LoadGamePopupTest, TheCoverCatchesTapsTheBackKeyPopupsAndScreenChanges) {
  PlayFromPackMenu();
  engine::GameObject* back = manager->currentScreen->gameObject()->Find("Back");
  Tap(back);
  EXPECT_FALSE(log.Contains("back button on PackMenu")) << "the tap lands on the cover";
  PressBack();
  EXPECT_FALSE(log.Contains("back on PackMenu"));
  EXPECT_EQ(manager->CreatePopup("SecondPopup"), nullptr) << "nothing opens under the cover";
  manager->ChangeScreen("MainMenu", 1);
  EXPECT_FALSE(manager->transitioning) << "no screen change but the cover's own";
  // The cover's own swap must still pass the block that has just refused the other change.
  UntilGone();
  EXPECT_EQ(ScreenName(), "GameMatch");
}

TEST_F(LoadGamePopupTest, OnlyOneLoadPopupLives) {
  PlayFromPackMenu();
  LoadGamePopup* first = Cover();
  manager->ShowLoadGamePopup();
  EXPECT_EQ(Cover(), first);
  auto source = engine::Template::Load("Popups/LoadGamePopup");
  ASSERT_TRUE(source);
  // Instantiating the template directly goes round the manager's check, so the component itself
  // must turn the second one away. The object can still be asked in this frame, being only marked
  // for destruction.
  engine::GameObject* second = engine::Instantiate(*source, manager->gameObject());
  EXPECT_TRUE(second->IsDestroying());
  EXPECT_EQ(Cover(), first);
}

TEST_F(LoadGamePopupTest, ATemplateWithoutTheComponentCoversNothing) {
  // The template is readable and yields a stretched image, but no component that would ever end
  // it. The manager has to remove the object, or it would stay over the screens.
  statics.resources.Put(
      "Popups/LoadGamePopup.json",
      R"({ "name": "LoadGamePopup", "rect": { "stretch": true }, "components": [ { "type": "Image" } ] })");
  manager->ShowLoadGamePopup();
  EXPECT_FALSE(manager->loadGamePopupExists());
  EXPECT_TRUE(log.Contains("has no LoadGamePopup", engine::LogLevel::Warning));
  Step();
  EXPECT_EQ(manager->gameObject()->Find("LoadGamePopup"), nullptr);
}

// --- The cover's look ---------------------------------------------------------------

struct ShiftCase {
  float progress, shift;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << "progress " << c.progress; }

class LoadCoverShiftTest : public ::testing::TestWithParam<ShiftCase> {};

// The shift is 1 - 2 * progress with progress held to 0..1: 0.25 gives 0.5, 0.75 gives -0.5, and
// -1 and 2 give the end values 1 and -1.
TEST_P(LoadCoverShiftTest, SlidesInFromTheRightAndOnOutToTheLeft) {
  EXPECT_NEAR(LoadCoverLook::Shift(GetParam().progress), GetParam().shift, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Progress, LoadCoverShiftTest,
                         ::testing::Values(ShiftCase{-1, 1}, ShiftCase{0, 1}, ShiftCase{0.25f, 0.5f},
                                           ShiftCase{0.5f, 0}, ShiftCase{0.75f, -0.5f}, ShiftCase{1, -1},
                                           ShiftCase{2, -1}));

TEST(LoadCoverLook, ClosedTheOpaqueTilesCoverTheRectExactly) {
  engine::Engine e;
  auto* object = engine::GameObject::CreateUI("Cover");
  object->rectTransform()->SetSizeDelta({1200, 700});
  auto* image = object->AddComponent<engine::Image>();
  // Progress 0.5 is closed, with a shift of 0, so the tiles should lie exactly on the rect.
  image->color = {1, 1, 1, 0.5f};
  auto* look = object->AddComponent<LoadCoverLook>();
  look->tileSize = 512;
  // Without edges the mesh holds nothing but tiles, which the vertex count and the area below rely
  // on.
  look->edgeWidth = 0;
  std::vector<engine::UIVertex> mesh(6);
  look->ModifyMesh(mesh, 0);
  ASSERT_EQ(mesh.size() % 6, 0u);
  // 1200 / 512 needs 3 columns, the last 176 wide; 700 / 512 needs 2 rows, the last 188 high. Six
  // vertices a tile make 36, and the six passed in are replaced.
  EXPECT_EQ(mesh.size(), 6u * 3 * 2) << "3 columns by 2 rows, the last ones cut";
  // The summed area would miss a cover that is shifted, and the bounds would miss a hole in it, so
  // both are checked.
  float area = 0, minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (size_t i = 0; i < mesh.size(); i += 6) {
    // Vertex 0 of a tile is its bottom left corner and vertex 2 its top right.
    const auto& ll = mesh[i].position;
    const auto& ur = mesh[i + 2].position;
    area += (ur.x - ll.x) * (ur.y - ll.y);
    minX = std::min(minX, ll.x), maxX = std::max(maxX, ur.x), minY = std::min(minY, ll.y), maxY = std::max(maxY, ur.y);
    EXPECT_EQ(mesh[i].color.a, 255) << "drawn opaque whatever the progress";
    EXPECT_LE(mesh[i + 2].uv.x, 1.0f);
    // In every mesh's order, (bl, tl, tr) (tr, br, bl): the software renderer
    // copies such a quad from a kept picture instead of rasterising it.
    auto same = [](const engine::UIVertex& a, const engine::UIVertex& b) {
      return a.position.x == b.position.x && a.position.y == b.position.y && a.uv.x == b.uv.x && a.uv.y == b.uv.y;
    };
    EXPECT_TRUE(same(mesh[i + 3], mesh[i + 2]) && same(mesh[i + 5], mesh[i])) << "tile " << i / 6;
  }
  EXPECT_FLOAT_EQ(area, 1200.0f * 700.0f);
  EXPECT_FLOAT_EQ(minX, -600);
  EXPECT_FLOAT_EQ(maxX, 600);
  EXPECT_FLOAT_EQ(minY, -350);
  EXPECT_FLOAT_EQ(maxY, 350);

  look->edgeWidth = 60;
  for (const float open : {0.0f, 1.0f}) {
    image->color.a = open;
    // The mesh is refilled each time, so that an empty result comes from this call and not from
    // the one before.
    mesh.assign(6, {});
    look->ModifyMesh(mesh, 0);
    EXPECT_TRUE(mesh.empty()) << "open, the cover and its shadows draw nothing; progress " << open;
  }
}

}  // namespace
