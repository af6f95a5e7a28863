// The language popup on a fixed step, built from the game's own template:
// the first start that cannot be left without a choice, the markers, a first
// choice that closes after 0.5 s, a later one that stops the buttons and
// runs the back action, and the back key and the close button.
#include "menus/LanguagePopup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/settings/SettingsStore.h"
#include "ui/DynamicUI.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace {

// ShownPins walks this list, so its result comes in this order. Each code needs a button with a
// Pin child in the template, since the result of Find is dereferenced unchecked.
const std::vector<std::string> kPins = {"pt", "en", "es", "de", "fr", "it"};

class LanguagePopupTest : public testsupport::UiFrameworkTest {
 protected:
  // The template has to be in the resources before StartScene: on a first start the popup is
  // already up when that call returns, with no CreatePopup in the test.
  LanguagePopupTest() {
    statics.resources.Put("Popups/LanguagePopup.json",
                          testsupport::ReadFile(testsupport::Fixture("../../content/Popups/LanguagePopup.json")));
  }

  // Null when no popup is open and also when the front one is of another type. Part and Button
  // dereference the result, so they may be used only while the language popup is up.
  LanguagePopup* Popup() const {
    return manager->popups.empty() ? nullptr : dynamic_cast<LanguagePopup*>(manager->popups.front().Get());
  }
  engine::GameObject* Part(const std::string& path) const { return Popup()->gameObject()->Find(path); }
  engine::GameObject* Button(const std::string& code) const { return Part("Window/Languages/" + code); }
  // The codes whose marker is shown.
  std::vector<std::string> ShownPins() const {
    std::vector<std::string> shown;
    for (const auto& code : kPins)
      if (Part("Window/Languages/" + code + "/Pin")->activeSelf()) shown.push_back(code);
    return shown;
  }
  // The first half matters once the popup is gone: an empty inUse would otherwise be compared with
  // the null from Popup() and could pass for a popup that is closing.
  bool Closing() const { return UIPopup::inUse.Get() && UIPopup::inUse == Popup(); }
};

TEST_F(LanguagePopupTest, TheFirstStartCannotBeLeftWithoutAChoice) {
  StartScene(/*firstStart=*/true);
  ASSERT_TRUE(Popup()) << "the template builds a LanguagePopup";
  UIScreen* menu = manager->currentScreen.Get();
  EXPECT_EQ(dimmer()->current, 1) << "full at once";
  EXPECT_FALSE(menu->gameObject()->activeSelf()) << "the menu is hidden at once";
  EXPECT_FALSE(Part("Window/Close")->activeSelf()) << "no close button yet";
  EXPECT_TRUE(ShownPins().empty());
  EXPECT_EQ(Popup()->transform()->localScale().x, 0);
  // 0.35 s is still inside the 0.4 s delay, so the scale is untouched. The next 0.3 s brings the
  // clock to 0.65 s, when the growth must have ended at exactly 1.
  Seconds(0.35f);
  EXPECT_EQ(Popup()->transform()->localScale().x, 0) << "it grows in after 0.4 s";
  Seconds(0.3f);
  EXPECT_EQ(Popup()->transform()->localScale().x, 1);
  ASSERT_TRUE(Popup()->finishedInit);

  PressBack();
  Popup()->TryEnd();
  // A close takes at most about 0.6 s in the other tests, so after a full second a dismissal would
  // have shown.
  Seconds(1);
  ASSERT_TRUE(Popup()) << "neither the back key nor TryEnd dismisses it";
  EXPECT_FALSE(Closing());
  // No choice yet is stored as the string "null", not as an empty value or a null pointer.
  EXPECT_EQ(Settings::learningLanguage(), "null");
}

TEST_F(LanguagePopupTest, TheFirstChoiceShowsItsMarkerIsStoredAndClosesHalfASecondLater) {
  StartScene(/*firstStart=*/true);
  Seconds(0.7f);
  LanguagePopup* popup = Popup();
  Tap(Button("es"));
  EXPECT_EQ(ShownPins(), std::vector<std::string>{"es"});
  EXPECT_EQ(Settings::learningLanguage(), "es");
  EXPECT_EQ(engine::SettingsStore::GetString("learningLang"), "es");
  EXPECT_TRUE(popup->locked);
  Tap(Button("de"));
  EXPECT_EQ(Settings::learningLanguage(), "es") << "a second tap is ignored";
  Seconds(0.4f);
  EXPECT_FALSE(Closing());
  Seconds(0.1f);
  EXPECT_TRUE(Closing()) << "0.5 s after the choice";
  // The target is read because the fade is only starting here; the current value is checked for 0
  // after the close has run.
  EXPECT_LT(dimmer()->target, 1) << "the dimmer clears as it closes";
  Seconds(0.6f);
  EXPECT_EQ(manager->popupsCount, 0);
  EXPECT_EQ(dimmer()->current, 0);
  EXPECT_TRUE(manager->currentScreen->gameObject()->activeSelf());
}

struct PinCase {
  const char* learning;
  const char* pin;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of PinCase.
// A failure then names the language instead of dumping bytes.
void PrintTo(const PinCase& c, std::ostream* os) { *os << c.learning; }

class LanguagePopupPinTest : public LanguagePopupTest, public ::testing::WithParamInterface<PinCase> {};

// No frame is stepped between CreatePopup and the check, so the marker must already be right when
// the popup has been built. That is why the language is set first.
TEST_P(LanguagePopupPinTest, ShowsTheMarkerOfTheLearningLanguageAlone) {
  StartScene();
  Settings::SetLearningLanguage(GetParam().learning);
  ASSERT_TRUE(manager->CreatePopup("LanguagePopup"));
  EXPECT_EQ(ShownPins(), std::vector<std::string>{GetParam().pin});
  EXPECT_TRUE(Part("Window/Close")->activeSelf());
}

// The last four codes have no button of their own and fall back to the marker of "en". The first
// six each show their own.
INSTANTIATE_TEST_SUITE_P(Languages, LanguagePopupPinTest,
                         ::testing::Values(PinCase{"pt", "pt"}, PinCase{"en", "en"}, PinCase{"es", "es"},
                                           PinCase{"de", "de"}, PinCase{"fr", "fr"}, PinCase{"it", "it"},
                                           PinCase{"ja", "en"}, PinCase{"zh", "en"}, PinCase{"zh-Hans", "en"},
                                           PinCase{"zh-Hant", "en"}));

TEST_F(LanguagePopupTest, ALaterChoiceStopsTheButtonsThenRunsTheBackAction) {
  StartScene();
  manager->CreatePopup("LanguagePopup");
  Seconds(0.7f);
  LanguagePopup* popup = Popup();
  Tap(Button("fr"));  // the tap ends with this frame
  EXPECT_TRUE(popup->locked) << "at once";
  EXPECT_EQ(Settings::learningLanguage(), "fr");
  EXPECT_EQ(ShownPins(), std::vector<std::string>{"fr"});
  // The lock refuses further choices at once, but the button components go off a little later:
  // still enabled 0.05 s after the tap, disabled by 0.15 s. The tap on "it" below then changes
  // nothing.
  Seconds(0.05f);
  EXPECT_TRUE(Button("it")->GetComponent<DynamicUI>()->enabled());
  Seconds(0.1f);
  for (const auto& code : kPins) EXPECT_FALSE(Button(code)->GetComponent<DynamicUI>()->enabled()) << code;
  EXPECT_FALSE(Part("Window/Close")->GetComponent<DynamicUI>()->enabled());
  Tap(Button("it"));
  EXPECT_EQ(Settings::learningLanguage(), "fr");
  Seconds(0.8f);  // 1 s after the tap
  EXPECT_FALSE(Closing());
  // The waits add up to 0.05 + 0.1 + 0.8 + 0.2 = 1.15 s, plus the frames of the second tap, so the
  // two checks lie on either side of the 1.1 s mark.
  Seconds(0.2f);
  EXPECT_TRUE(Closing()) << "the back action (TryEnd) ran 1.1 s after the tap";
}

class LanguagePopupLeaveTest : public LanguagePopupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LanguagePopupLeaveTest, WithALanguageTheBackKeyAndTheCloseButtonClose) {
  StartScene();
  manager->CreatePopup("LanguagePopup");
  Seconds(0.7f);
  if (GetParam())
    PressBack();
  else
    Tap(Part("Window/Close"));
  Step();
  EXPECT_TRUE(Closing());
  Seconds(0.6f);
  EXPECT_EQ(manager->popupsCount, 0);
  EXPECT_EQ(Settings::learningLanguage(), "en") << "unchanged";
}

// The generator turns the bool into a readable test name. GoogleTest accepts only letters, digits
// and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Ways, LanguagePopupLeaveTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "BackKey" : "CloseButton";
                         });

TEST_F(LanguagePopupTest, ACodeThatIsNoLanguageIsRefused) {
  StartScene(/*firstStart=*/true);
  Seconds(0.7f);
  // Called directly because no button carries this code. A refusal must leave the popup unlocked:
  // on a first start it cannot be dismissed, so a lock without a stored language would trap the
  // player.
  Popup()->Change("xx");
  EXPECT_EQ(Settings::learningLanguage(), "null");
  EXPECT_FALSE(Popup()->locked);
  EXPECT_TRUE(log.Contains("'xx' is not a language to learn", engine::LogLevel::Warning));
}

}  // namespace
