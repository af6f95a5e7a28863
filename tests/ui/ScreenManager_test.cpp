// The screen manager on a fixed step: the first start, slides and swaps,
// refused and forced changes, popups newest first over the dimmer, and the
// back key.
#include <gtest/gtest.h>

#include <ostream>

#include "UiFrameworkSupport.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "tween/ScreenMover.h"

using namespace lw;

namespace {

using testsupport::kStep;

// Each test builds the UI scene, moves the clock with Step (one frame) or Seconds, and reads the
// manager's public state, the positions of its children and the log. A change sets currentScreen
// when it is asked for, while transitioning stays true and the loaded line is held back until the
// slide ends, so the tests check both the moment of the call and the time after it. Destroyed
// objects leave with a Step, which is why checks on them tend to follow one. Tests that read
// background start with StartScene(false, true).
class ScreenManagerTest : public testsupport::UiFrameworkTest {};

// Compares the whole text of an entry, so a longer line around the same words does not count.
// Entries pile up from one check to the next: 1 means exactly once since the capture began or was
// last cleared.
int Count(const engine::LogCapture& log, const std::string& text) {
  int n = 0;
  for (const auto& e : log.Entries())
    if (e.text == text) ++n;
  return n;
}

TEST_F(ScreenManagerTest, TheFirstStartOpensTheMainMenuAtOnceAndTheLanguagePopupOverIt) {
  BuildScene();
  // A screen left in the scene makes way for the starting screen.
  engine::Ref<engine::GameObject> leftover = engine::GameObject::CreateUI("Leftover", manager->gameObject());
  leftover->AddComponent<UIScreen>();
  EXPECT_TRUE(manager->transitioning) << "true until the manager has started";
  Step();

  EXPECT_FALSE(leftover);
  EXPECT_EQ(ScreenName(), "MainMenu");
  EXPECT_FALSE(manager->transitioning);
  EXPECT_EQ(manager->currentScreen->rect()->anchoredPosition(), (engine::Vector2{0, 0})) << "no slide";
  EXPECT_EQ(Count(log, "loaded MainMenu"), 1) << "onLoaded ran in the same frame";
  ASSERT_TRUE(dimmer());
  EXPECT_EQ(dimmer()->gameObject()->name, "ScreenDimmer");
  ASSERT_EQ(manager->popupsCount, 1);
  ASSERT_TRUE(Popup(0));
  EXPECT_EQ(Popup(0)->gameObject()->name, "LanguagePopup");
  EXPECT_EQ(Popup(0)->transform()->localScale(), (engine::Vector3{0, 0, 1})) << "it grows in after 0.4 s";
  EXPECT_TRUE(dimmer()->dim());
  EXPECT_EQ(manager->gameObject()->GetChild(manager->gameObject()->childCount() - 1), Popup(0)->gameObject())
      << "the popup is drawn on top";
}

TEST_F(ScreenManagerTest, WithALearningLanguageNoPopupOpens) {
  // The default arguments lead to a start without the language popup; later tests rely on that
  // when they expect popupsCount to begin at 0.
  StartScene();
  EXPECT_EQ(ScreenName(), "MainMenu");
  EXPECT_EQ(manager->popupsCount, 0);
  EXPECT_FALSE(dimmer()->dim());
}

TEST_F(ScreenManagerTest, DirectionZeroSwapsInTheSameStep) {
  StartScene();
  // A raw pointer is enough here: the swap only marks the old screen as destroying, and the object
  // can still be read until the next Step.
  UIScreen* old = manager->currentScreen.Get();
  manager->ChangeScreen("PackMenu", 0);
  EXPECT_TRUE(old->IsDestroying()) << "the old screen goes at once; its fade never shows";
  EXPECT_EQ(ScreenName(), "PackMenu");
  EXPECT_FALSE(manager->transitioning);
  EXPECT_EQ(Count(log, "loaded PackMenu"), 1);
  Step();
  EXPECT_EQ(manager->gameObject()->Find("MainMenu"), nullptr);
}

// One slide per direction. The new screen enters on the side opposite to the sign, so both screens
// move the way the sign points: direction 1 starts the new one at -2048 and pushes the old one
// towards 2048.
struct SlideCase {
  int direction;
  float newStartX;  // where the new screen enters
};

void PrintTo(const SlideCase& c, std::ostream* os) { *os << "direction " << c.direction; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one the fixture already has.
class ScreenSlideTest : public testsupport::UiFrameworkTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(ScreenSlideTest, BothScreensSlideOneWidthAlongTheCurveThenTheOldOneGoes) {
  const SlideCase c = GetParam();
  StartScene(false, true);
  engine::Ref<UIScreen> old = manager->currentScreen;
  manager->ChangeScreen("PackMenu", c.direction);
  UIScreen* next = manager->currentScreen.Get();
  ASSERT_NE(next, old.Get());
  const float width = manager->rect()->rect().width;
  // Stops here if the width differs, because the start positions in SlideCase are written out for
  // 2048 units.
  ASSERT_FLOAT_EQ(width, 2048);
  EXPECT_TRUE(manager->transitioning);
  EXPECT_FLOAT_EQ(next->rect()->anchoredPosition().x, c.newStartX) << "placed at its start at once";
  ASSERT_EQ(background->targetPosition.size(), 2u) << "the start's move and this one";
  EXPECT_EQ(background->targetPosition.back(), static_cast<float>(c.direction));

  // The slide takes 1 s, so after 0.5 s the new screen has come from -2048 to about -1024 for
  // direction 1 and the old one has gone to about 1024. A frame is 1/60 s and moves them about 34
  // units, so a tolerance of 40 forgives one frame.
  Seconds(0.5f);
  EXPECT_NEAR(next->rect()->anchoredPosition().x, c.newStartX / 2, 40) << "halfway on the linear curve";
  EXPECT_NEAR(old->rect()->anchoredPosition().x, -c.newStartX / 2, 40);
  EXPECT_TRUE(manager->transitioning);
  EXPECT_EQ(Count(log, "loaded PackMenu"), 0);

  // 1.1 s in all, just past the end of the slide. The loaded line must appear only now, not when
  // the change was asked for.
  Seconds(0.6f);
  EXPECT_FALSE(manager->transitioning);
  EXPECT_EQ(next->rect()->anchoredPosition(), (engine::Vector2{0, 0}));
  EXPECT_EQ(Count(log, "loaded PackMenu"), 1);
  Step();
  EXPECT_FALSE(old) << "the old screen is destroyed once the slide is done";
}

// The lambda names the two cases, as googletest accepts only letters, digits and underscores there
// and -1 would not do.
INSTANTIATE_TEST_SUITE_P(Directions, ScreenSlideTest, ::testing::Values(SlideCase{1, -2048}, SlideCase{-1, 2048}),
                         [](const auto& info) { return info.param.direction > 0 ? "Right" : "Left"; });

TEST_F(ScreenManagerTest, OneChangeAtATime) {
  StartScene();
  manager->ChangeScreen("PackMenu", -1);
  UIScreen* packMenu = manager->currentScreen.Get();
  manager->ChangeScreen("MainMenu", 0);
  // Forced gets past an open popup, as the next test shows, but not past a running slide. Both
  // calls ask for direction 0, which would otherwise swap the screen at once and show up in
  // currentScreen.
  manager->ChangeScreenForced("MainMenu", 0);
  EXPECT_EQ(manager->currentScreen.Get(), packMenu) << "both refused while the slide runs";
  Seconds(1.1f);
  manager->ChangeScreen("MainMenu", 0);
  EXPECT_EQ(ScreenName(), "MainMenu");
}

TEST_F(ScreenManagerTest, ChangeScreenLeftIsRefusedWhileAPopupIsOpenButForcedIsAccepted) {
  StartScene();
  ASSERT_TRUE(manager->CreatePopup("SecondPopup"));
  // Refused because a popup is open. The forced call below is not held back by it, and with
  // direction 0 its effect can be read without a Step.
  manager->currentScreen->ChangeScreenLeft("PackMenu");
  EXPECT_EQ(ScreenName(), "MainMenu");
  EXPECT_FALSE(manager->transitioning);
  manager->ChangeScreenForced("PackMenu", 0);
  EXPECT_EQ(ScreenName(), "PackMenu");
  EXPECT_EQ(manager->popupsCount, 1) << "the popup stays open";
}

TEST_F(ScreenManagerTest, AScreenWithoutTemplateOrScreenOpensNothing) {
  StartScene();
  UIScreen* menu = manager->currentScreen.Get();
  // Two ways to fail: Nowhere has no template at all, while NoScreen does build an object, but one
  // without a UIScreen, which has to be destroyed again. The log is cleared in each round so that
  // the warning belongs to this name.
  for (const char* name : {"Nowhere", "NoScreen"}) {
    log.Clear();
    manager->ChangeScreen(name, -1);
    EXPECT_FALSE(manager->transitioning) << name;
    EXPECT_EQ(manager->currentScreen.Get(), menu) << name;
    EXPECT_GT(log.Count(engine::LogLevel::Warning), 0) << name;
  }
  Step();
  EXPECT_EQ(manager->gameObject()->Find("NoScreen"), nullptr) << "the instance without a UIScreen is destroyed";
  EXPECT_TRUE(menu->gameObject()->activeInHierarchy());
}

// A damaged screen template (a number too large for JSON, text cut short,
// anything that does not build) leaves the manager usable: not
// transitioning, the old screen shown and taking input again (the mode
// buttons turn input off before they ask for the slide), the background
// where it was; the next change works.
TEST_F(ScreenManagerTest, AScreenThatFailsToBuildLeavesTheManagerUsable) {
  // 1e400 is well-formed JSON but beyond the range of a double; the second text stops inside a
  // string, and the third goes on after the closing brace.
  const char* broken[] = {
      R"({ "name": "Broken", "components": [ { "type": "UIScreen", "speed": 1e400 } ] })",
      R"({ "name": "Broken", "components": [ { "type": "UIScr)",
      R"({ "name": "Broken" } trailing)",
      "",
  };
  StartScene(false, true);
  UIScreen* menu = manager->currentScreen.Get();
  for (const char* text : broken) {
    statics.resources.Put("Screens/Broken.json", text);
    // Each round puts new text under the same path, so what the store holds from the round before
    // is released first; a template kept from then would hide the new text.
    engine::ResourceStore::ReleaseAll();
    log.Clear();
    // Turned off by hand, so that the allowInput check below proves that the failed change turned
    // it on again.
    menu->SetAllowInput(false);
    const size_t moves = background->targetPosition.size();
    manager->ChangeScreen("Broken", -1);
    EXPECT_FALSE(manager->transitioning) << text;
    EXPECT_EQ(manager->currentScreen.Get(), menu) << text;
    EXPECT_TRUE(menu->allowInput()) << text;
    EXPECT_EQ(background->targetPosition.size(), moves) << "the background stays: " << text;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << text;
    EXPECT_TRUE(log.Contains("Broken")) << text;
    Step();
    EXPECT_TRUE(menu->gameObject()->activeInHierarchy()) << text;
  }
  manager->ChangeScreen("PackMenu", 0);
  EXPECT_EQ(ScreenName(), "PackMenu");
}

// A change whose routine ends early (stopped here; a throw ends it the same
// way) still hands the manager back.
TEST_F(ScreenManagerTest, AChangeCutShortHandsTheManagerBack) {
  StartScene();
  engine::Ref<UIScreen> old = manager->currentScreen;
  manager->ChangeScreen("PackMenu", -1);
  ASSERT_TRUE(manager->transitioning);
  Seconds(0.3f);
  UIScreen* next = manager->currentScreen.Get();
  // Cut at 0.3 s of a 1 s slide. The checks right after it come before any Step, so the clean-up
  // has to run as part of stopping the routine and cannot wait for the next frame.
  manager->StopAllRoutines();
  EXPECT_FALSE(manager->transitioning);
  EXPECT_EQ(next->rect()->anchoredPosition(), (engine::Vector2{0, 0})) << "the slide ends at once";
  EXPECT_TRUE(next->allowInput());
  Step();
  EXPECT_FALSE(old) << "the old screen is gone";
  EXPECT_EQ(manager->GetComponent<ScreenMover>(), nullptr);
  manager->ChangeScreenForced("MainMenu", 0);
  EXPECT_EQ(ScreenName(), "MainMenu");
}

// A mode tapped while the main menu is still sliding in (found by the monkey
// soak): the slide to the pack menu waits for the one under way instead of
// being refused and leaving the menu deaf to every tap.
TEST_F(ScreenManagerTest, AModeTappedWhileTheMenuSlidesInStillLeadsToThePackMenu) {
  StartScene();
  manager->ChangeScreen("PackMenu", -1);
  Seconds(1.1f);
  manager->ChangeScreen("MainMenu", 1);
  Seconds(0.2f);
  ASSERT_TRUE(manager->transitioning);
  // Tapped 0.2 s into the menu's slide. The request for the pack menu comes 0.3 s later, has to
  // wait until the running slide ends at about 1 s, and then needs 1 s for its own. From the tap
  // that is about 1.8 s, so 2.5 s leaves room.
  manager->currentScreen->MainMenuSelectMode(2);
  Seconds(2.5f);
  EXPECT_EQ(ScreenName(), "PackMenu");
  EXPECT_EQ(manager->selectedGameMode, 2);
  EXPECT_TRUE(manager->currentScreen->allowInput());
  // With a popup open the slide is refused for good: the menu hears taps again.
  manager->ChangeScreen("MainMenu", 1);
  Seconds(1.1f);
  UIScreen* menu = manager->currentScreen.Get();
  menu->MainMenuSelectMode(1);
  // Opens inside the 0.3 s between the tap and the request for the slide, so the request finds a
  // popup in its way.
  manager->CreatePopup("SecondPopup");
  Seconds(0.5f);
  EXPECT_EQ(ScreenName(), "MainMenu");
  manager->popups.front()->End();
  Seconds(1.5f);
  EXPECT_TRUE(menu->allowInput());
}

// A popup asked for during a slide closes itself at once; the log says so,
// not that its template lacks a popup.
TEST_F(ScreenManagerTest, APopupDuringAChangeSaysItDoesNotOpenThen) {
  StartScene();
  manager->ChangeScreen("PackMenu", -1);
  log.Clear();
  EXPECT_EQ(manager->CreatePopup("LanguagePopup"), nullptr);
  EXPECT_TRUE(log.Contains("does not open during a screen change"));
  EXPECT_FALSE(log.Contains("has no UIPopup"));
  EXPECT_EQ(manager->popupsCount, 0);
}

TEST_F(ScreenManagerTest, PopupsAreNewestFirstAndOneWithoutAPopupIsRefused) {
  StartScene();
  UIPopup* first = manager->CreatePopup("LanguagePopup");
  UIPopup* second = manager->CreatePopup("SecondPopup");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(manager->popupsCount, 2);
  EXPECT_EQ(Popup(0), second);
  EXPECT_EQ(Popup(1), first);
  EXPECT_EQ(manager->CreatePopup("NoPopup"), nullptr);
  EXPECT_EQ(manager->CreatePopup("Nowhere"), nullptr);
  EXPECT_EQ(manager->popupsCount, 2);
  // The dimmer lies right under the newest popup.
  engine::GameObject* screens = manager->gameObject();
  // One Step first, so that objects destroyed in this frame no longer count as children when the
  // last two places are read.
  Step();
  const int n = screens->childCount();
  EXPECT_EQ(screens->GetChild(n - 1), second->gameObject());
  EXPECT_EQ(screens->GetChild(n - 2), dimmer()->gameObject());
}

TEST_F(ScreenManagerTest, APopupCreatedDuringAScreenChangeDestroysItself) {
  StartScene();
  manager->ChangeScreen("PackMenu", 1);
  EXPECT_EQ(manager->CreatePopup("SecondPopup"), nullptr);
  EXPECT_EQ(manager->popupsCount, 0);
  Step();
  EXPECT_EQ(manager->gameObject()->Find("SecondPopup"), nullptr);
}

TEST_F(ScreenManagerTest, TheOpeningGrowsThePopupAfterItsWaitAndRunsOnLoadedAtTheEnd) {
  StartScene();
  UIPopup* popup = manager->CreatePopup("SecondPopup");
  float peak = 0;
  bool grew = false;
  for (int i = 0; i < 24; ++i) {  // 0.4 s
    Step();
    EXPECT_EQ(popup->transform()->localScale().x, 0) << "frame " << i;
  }
  // The time limit ends the loop if the opening never finishes, so the test fails on finishedInit
  // instead of hanging.
  while (!popup->finishedInit && engine::Time::time < 2) {
    Step();
    peak = std::max(peak, popup->transform()->localScale().x);
    grew = grew || popup->transform()->localScale().x > 0;
  }
  EXPECT_TRUE(grew);
  EXPECT_TRUE(popup->finishedInit);
  // The popup is created at kStep, one frame into the run; the wait and the growth are counted
  // from there, with two frames of slack.
  EXPECT_NEAR(engine::Time::time, kStep + 0.6f, 2 * kStep) << "0.4 s wait and 0.2 s growth";
  EXPECT_GT(peak, 1.0f) << "the default curve swells past full size";
  EXPECT_LE(peak, 1.054f);
  EXPECT_EQ(popup->transform()->localScale(), (engine::Vector3{1, 1, 1}));
  EXPECT_EQ(Count(log, "loaded SecondPopup"), 1);
}

TEST_F(ScreenManagerTest, TheDefaultPopupCurveIsTheCubicThatPeaksNearOnePointZeroFiveFour) {
  // At u = 0 the cubic gives 1 and at u = 1 it gives 3 - 5 + 1 + 1 = 0, so full size belongs to u
  // = 0. Its slope, 9u^2 - 10u + 1, is zero at u = 1/9, where the value is about 1.0535; the
  // sample at 0.111 tests that spot.
  UIPopup popup;
  for (float u : {0.0f, 0.05f, 0.111f, 0.25f, 0.5f, 0.75f, 1.0f})
    EXPECT_NEAR(popup.animationCurve.Evaluate(u), 3 * u * u * u - 5 * u * u + u + 1, 1e-5) << u;
  float peak = 0, at = 0;
  for (int i = 0; i <= 1000; ++i) {
    const float u = i / 1000.0f;
    if (popup.animationCurve.Evaluate(u) > peak) {
      peak = popup.animationCurve.Evaluate(u);
      at = u;
    }
  }
  EXPECT_NEAR(peak, 1.0535f, 0.0005f);
  EXPECT_NEAR(at, 0.111f, 0.002f);
}

TEST_F(ScreenManagerTest, TwoPopupsCloseNewestFirstAndTheDimmerClearsOnlyAfterTheOlder) {
  StartScene();
  engine::Ref<UIPopup> older = manager->CreatePopup("LanguagePopup");
  engine::Ref<UIPopup> newer = manager->CreatePopup("SecondPopup");
  Seconds(0.7f);
  ASSERT_TRUE(older->finishedInit && newer->finishedInit);
  EXPECT_FLOAT_EQ(dimmer()->current, 1);

  PressBack();
  PressBack();  // while the newer one closes: ignored
  EXPECT_EQ(Count(log, "back on SecondPopup"), 1);
  EXPECT_EQ(Count(log, "back on LanguagePopup"), 0);
  EXPECT_EQ(UIPopup::inUse.Get(), newer.Get());
  Seconds(0.6f);
  EXPECT_FALSE(newer);
  ASSERT_EQ(manager->popupsCount, 1);
  EXPECT_EQ(Popup(0), older.Get());
  EXPECT_FLOAT_EQ(dimmer()->current, 1) << "still full while the older one is open";
  EXPECT_FLOAT_EQ(dimmer()->target, 1);
  EXPECT_EQ(manager->gameObject()->GetChild(manager->gameObject()->childCount() - 2), dimmer()->gameObject())
      << "the dimmer went under the older popup";

  PressBack();
  EXPECT_EQ(Count(log, "back on LanguagePopup"), 1);
  Step();
  EXPECT_FLOAT_EQ(dimmer()->target, 0);
  // Half of the 0.5 s fade leaves about 0.5; the further 0.3 s carries it past the end, where it
  // rests at 0.
  Seconds(0.25f);
  EXPECT_NEAR(dimmer()->current, 0.5f, 0.05f) << "clears over 0.5 s";
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(dimmer()->current, 0);
  EXPECT_FALSE(older);
  EXPECT_EQ(manager->popupsCount, 0);
  EXPECT_EQ(manager->gameObject()->GetChild(0), dimmer()->gameObject()) << "back under the screens";
}

TEST_F(ScreenManagerTest, TheBackKeyIsIgnoredWhileAPopupOpens) {
  StartScene();
  UIPopup* popup = manager->CreatePopup("SecondPopup");
  // Presses at 0.14, 0.28, 0.42 and 0.56 s fall in the 0.4 s wait and in the growth after it, all
  // before the opening ends at 0.6 s. The press after another 0.1 s, at 0.66 s, is the first that
  // counts.
  for (int i = 0; i < 4; ++i) {
    Seconds(0.14f);  // up to 0.56 s after the popup
    PressBack();
  }
  EXPECT_FALSE(popup->finishedInit);
  EXPECT_EQ(Count(log, "back on SecondPopup"), 0);
  Seconds(0.1f);
  PressBack();
  EXPECT_EQ(Count(log, "back on SecondPopup"), 1);
  EXPECT_EQ(Count(log, "back on MainMenu"), 0) << "the back key goes to the popup, not the screen under it";
}

TEST_F(ScreenManagerTest, TheBackKeyIsIgnoredDuringAChangeAndGoesToTheScreenAfterIt) {
  StartScene();
  manager->ChangeScreen("PackMenu", -1);
  Seconds(0.5f);
  PressBack();
  EXPECT_EQ(Count(log, "back on PackMenu"), 0);
  Seconds(0.6f);
  PressBack();
  EXPECT_EQ(Count(log, "back on PackMenu"), 1);
  EXPECT_TRUE(manager->transitioning) << "its back action slides to the main menu";
  EXPECT_EQ(ScreenName(), "MainMenu");
}

TEST_F(ScreenManagerTest, TheBackKeyIsIgnoredWhileTheLoadPopupIsUp) {
  StartScene();
  manager->ShowLoadGamePopup();
  manager->ShowLoadGamePopup();
  ASSERT_TRUE(manager->loadGamePopupExists());
  engine::GameObject* screens = manager->gameObject();
  int covers = 0;
  for (const auto& child : screens->Children()) covers += child->name == "LoadGamePopup";
  EXPECT_EQ(covers, 1) << "one load popup at a time";
  EXPECT_EQ(screens->GetChild(screens->childCount() - 1)->name, "LoadGamePopup");
  PressBack();
  EXPECT_EQ(Count(log, "back on MainMenu"), 0);
  engine::Destroy(manager->loadGamePopup.Get());
  Step();
  PressBack();
  EXPECT_EQ(Count(log, "back on MainMenu"), 1);
}

TEST_F(ScreenManagerTest, TheScreenIsInactiveWhileFullyDimmedAndBackBelowTheSplit) {
  StartScene();
  engine::GameObject* menu = manager->currentScreen->gameObject();
  UIPopup* popup = manager->CreatePopup("SecondPopup");
  bool sawInactive = false;
  // 45 frames are 0.75 s, more than the 0.6 s opening. In each frame the menu must be active
  // exactly when the dimmer is below splitSetTime; sawInactive makes sure the threshold was
  // crossed, since a dimmer that never darkened would satisfy the comparison too.
  for (int i = 0; i < 45; ++i) {
    Step();
    EXPECT_EQ(menu->activeSelf(), dimmer()->current < dimmer()->splitSetTime) << "opening, frame " << i;
    sawInactive = sawInactive || !menu->activeSelf();
  }
  EXPECT_TRUE(sawInactive);
  EXPECT_FALSE(menu->activeSelf()) << "a fully dimmed screen neither draws nor runs";
  popup->End();
  bool sawActive = false;
  for (int i = 0; i < 40; ++i) {
    Step();
    EXPECT_EQ(menu->activeSelf(), dimmer()->current < dimmer()->splitSetTime) << "closing, frame " << i;
    sawActive = sawActive || menu->activeSelf();
  }
  EXPECT_TRUE(sawActive);
  EXPECT_TRUE(menu->activeSelf());
}

TEST_F(ScreenManagerTest, SelectingAModeTwiceQuicklyActsOnce) {
  StartScene(false, true);
  UIScreen* menu = manager->currentScreen.Get();
  menu->MainMenuSelectMode(2);
  menu->MainMenuSelectMode(3);
  EXPECT_EQ(manager->selectedGameMode, 2);
  EXPECT_EQ(background->currentTheme, 2);
  EXPECT_FALSE(menu->allowInput());
  Seconds(0.25f);
  EXPECT_EQ(ScreenName(), "MainMenu");
  Seconds(0.1f);
  EXPECT_EQ(ScreenName(), "PackMenu") << "0.3 s later it slides to the pack menu";
  EXPECT_TRUE(manager->transitioning);
}

TEST_F(ScreenManagerTest, SelectingAModeDoesNothingWhileAPopupIsOpen) {
  StartScene(false, true);
  UIScreen* menu = manager->currentScreen.Get();
  manager->CreatePopup("SecondPopup");
  EXPECT_FALSE(menu->allowInput());
  menu->MainMenuSelectMode(1);
  EXPECT_EQ(manager->selectedGameMode, 0);
  EXPECT_EQ(background->currentTheme, 0);
  // A tap that counts leaves GoToPackMenu waiting for 0.3 s. Had one been queued here, the slide
  // would come only after the other checks had passed.
  EXPECT_FALSE(menu->IsInvoking("GoToPackMenu"));
}

TEST_F(ScreenManagerTest, APopupOpenedBeforeTheSlideLeavesTheMenuUsableOnceItCloses) {
  // A mode, at once the language button, the popup closed, a mode again.
  StartScene(false, true);
  UIScreen* menu = manager->currentScreen.Get();
  menu->MainMenuSelectMode(2);
  UIPopup* popup = manager->CreatePopup("SecondPopup");
  // 0.35 s passes the 0.3 s delay, so the request has been made and refused by now. Another 0.5 s
  // brings the popup to 0.85 s, past its opening, before End is called.
  Seconds(0.35f);
  EXPECT_EQ(ScreenName(), "MainMenu") << "the slide is refused while the popup is open";
  EXPECT_FALSE(manager->transitioning);
  Seconds(0.5f);
  popup->End();
  Seconds(1);
  ASSERT_EQ(manager->popupsCount, 0);
  EXPECT_TRUE(menu->allowInput());
  menu->MainMenuSelectMode(3);
  Seconds(0.35f);
  EXPECT_EQ(ScreenName(), "PackMenu");
  EXPECT_EQ(manager->selectedGameMode, 3);
}

TEST_F(ScreenManagerTest, WithoutADimmerPopupsOpenAndCloseUndimmed) {
  StartScene();
  engine::Destroy(dimmer()->gameObject());
  Step();
  ASSERT_FALSE(dimmer());
  UIPopup* popup = manager->CreatePopup("SecondPopup");
  Seconds(0.7f);
  EXPECT_TRUE(popup->finishedInit);
  popup->End();
  Seconds(0.6f);
  EXPECT_EQ(manager->popupsCount, 0);
  // In the tests above the menu's active state follows the dimmer; with none in the scene, the
  // menu must not be left switched off.
  EXPECT_TRUE(manager->currentScreen->gameObject()->activeSelf());
}

}  // namespace
