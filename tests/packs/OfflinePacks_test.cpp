// Offline play in the real game, as a child and a parent meet it: the pack
// grid's clouds on the packs that need the network, the offline card a tap on
// one of them opens (and the ways back from it), the mix made of the packs at
// hand, and the grown-ups' popup that keeps every pack. The page's side (the
// network, the files kept, the keeping's progress) is what engine::RemoteStore
// hears from it; everything else goes through taps and the back key.
// LW_SCENARIO_DIR=folder keeps the screenshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/RemoteStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "games/GameSettings.h"
#include "games/PackagedGame.h"
#include "menus/OfflinePacksPopup.h"
#include "ui/ScreenManager.h"

using namespace lw;

namespace {

using engine::RemoteStore;
using testsupport::PackagedGame;

// Files the page would bring for the food pack: listed, not yet here.
const std::vector<std::string> kFood = {"ThemePacks/assets/food/offline-only.png",
                                        "ThemePacks/audio/en/food/offline-only.ogg"};

// RemoteStore is reached through static calls, so its state outlives a PackagedGame. Clearing it
// on both sides of a test keeps listed files, the offline flag and the keeper from passing to the
// next one.
class OfflinePacks : public ::testing::Test {
 protected:
  void SetUp() override { RemoteStore::Clear(); }
  void TearDown() override { RemoteStore::Clear(); }

  // True needs the object and all its parents active. A path that finds nothing counts as not
  // shown, so the tests check the same path in its shown state too.
  static bool Shown(PackagedGame& game, const std::string& path) {
    const engine::GameObject* object = game.engine.Find("Main/Canvas/Screens/" + path);
    return object && object->activeInHierarchy();
  }
  // Entries of the manager's list that are no longer live are skipped, and without a manager the
  // result is empty. Comparing the whole list also shows that no other popup is open.
  static std::vector<std::string> Popups() {
    std::vector<std::string> names;
    if (ScreenManager* manager = ScreenManager::instance.Live())
      for (const auto& popup : manager->popups)
        if (popup.Live()) names.push_back(popup->gameObject()->name);
    return names;
  }
  // When the object or its Text is missing, the result names the path, so a failed comparison says
  // where it looked.
  static std::string TextAt(PackagedGame& game, const std::string& path) {
    const engine::GameObject* object = game.engine.Find("Main/Canvas/Screens/" + path);
    const engine::Text* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "(no text at " + path + ")";
  }
  static std::string Screen() {
    ScreenManager* manager = ScreenManager::instance.Live();
    return manager && manager->currentScreen.Live() ? manager->currentScreen->gameObject()->name : "";
  }
};

// The name ends up in the scenario folder and in the test's name, where GoogleTest accepts
// letters, digits and underscores.
struct CardCase {
  const char* name;
  engine::SystemLanguage device;
  const char* words;
};
// OfflinePacks already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class OfflineCard : public OfflinePacks, public ::testing::WithParamInterface<CardCase> {};

TEST_P(OfflineCard, APackThatNeedsTheNetworkWearsACloudAndOpensTheCardInThePlayersLanguage) {
  const CardCase& c = GetParam();
  testsupport::ScratchDir scratch;
  PackagedGame game(testsupport::ScenarioFolder(scratch, std::string("offline-card-") + c.name), 1280, 720, "en",
                    c.device);
  // Listing alone must not bring a cloud: the files are marked as not here while the store is
  // still online, and the first check below expects none.
  for (const std::string& file : kFood) RemoteStore::List(file);
  game.Run("wait 1\ntap MainMenu/Buttons/Memory\nwait 2.5\n");
  ASSERT_EQ(Screen(), "PackMenu");
  EXPECT_FALSE(Shown(game, "PackMenu/Grid/Packs/food/Pack/Cloud")) << "online, no cloud";

  // The menu is already open when the network goes, and one frame must be enough for the grid to
  // follow.
  RemoteStore::SetOnline(false);
  game.Run("frames 1\nscreenshot grid.png\n");
  EXPECT_TRUE(Shown(game, "PackMenu/Grid/Packs/food/Pack/Cloud"));
  EXPECT_FALSE(Shown(game, "PackMenu/Grid/Packs/animals/Pack/Cloud")) << "every file of it is here";

  // The card is opened afresh for each way of closing it, so every pass also shows that the one
  // before left the grid ready for taps.
  for (const std::string way : {"key back", "tap OfflinePopup/Window/Back", "tap OfflinePopup/Window/Close"}) {
    game.Run("tap PackMenu/Grid/Packs/food\nwait 1\n");
    ASSERT_EQ(Popups(), std::vector<std::string>{"OfflinePopup"}) << "the card within 1 s";
    EXPECT_EQ(TextAt(game, "OfflinePopup/Window/Text"), c.words);
    EXPECT_EQ(Screen(), "PackMenu");
    ScreenManager* manager = ScreenManager::instance.Live();
    ASSERT_TRUE(manager);
    EXPECT_FALSE(manager->loadGamePopupExists()) << "the pack does not open";
    // One picture of the card is enough, so it is taken on the first pass, before the card is
    // closed.
    if (way == "key back") game.Run("screenshot card.png\n");
    game.Run(way + "\nwait 1\n");
    EXPECT_EQ(Popups(), std::vector<std::string>{}) << way;
  }
  EXPECT_EQ(Screen(), "PackMenu");

  EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
  // The network back: the cloud goes.
  RemoteStore::SetOnline(true);
  game.Run("frames 1\n");
  EXPECT_FALSE(Shown(game, "PackMenu/Grid/Packs/food/Pack/Cloud"));
}

// The words are compared exactly with what the card shows, so a change in a translation must be
// repeated here.
const CardCase kCards[] = {
    {"en", engine::SystemLanguage::English, "This pack needs the internet"},
    {"de", engine::SystemLanguage::German, "Dieses Paket braucht das Internet"},
    {"ja", engine::SystemLanguage::Japanese, "このパックはインターネットがひつようです"},
};
INSTANTIATE_TEST_SUITE_P(Languages, OfflineCard, ::testing::ValuesIn(kCards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflinePacks, OfflineTheMixPlaysThePacksAtHandAndOnlyThose) {
  testsupport::ScratchDir scratch;
  PackagedGame game(testsupport::ScenarioFolder(scratch, "offline-mix"), 1024, 768);
  for (const std::string& file : kFood) RemoteStore::List(file);
  // Here the network is gone before the pack menu opens, unlike in the card test, where it goes
  // while the grid is on screen.
  RemoteStore::SetOnline(false);
  game.Run("wait 1\ntap MainMenu/Buttons/Memory\nwait 2.5\ntap PackMenu/Grid/Packs/ThemePackMix\nwait 4\n");
  EXPECT_EQ(Screen(), "GameMemory");
  // The selection is searched as plain text: "food" must appear nowhere in it, while "animals"
  // shows that the mix was not simply left empty.
  const std::string selection = GameSettings::selectedPacks;
  EXPECT_EQ(selection.find("food"), std::string::npos) << selection;
  EXPECT_NE(selection.find("animals"), std::string::npos) << selection;
}

// The parents' popup, behind the child lock, with a page that keeps files.
TEST_F(OfflinePacks, AGrownUpKeepsEveryPackBehindTheLockAndTheBarFollowsThePage) {
  testsupport::ScratchDir scratch;
  PackagedGame game(testsupport::ScenarioFolder(scratch, "offline-keep"), 1280, 720);
  int keepings = 0;
  // This keeper counts the calls and keeps nothing, so the progress moves only when the test calls
  // SetKeepProgress.
  RemoteStore::SetKeeper([&] { ++keepings; });
  // The amounts are in bytes and a MB is a million of them: 0.7e6 of 26e6 reads "0.7 of 26.0 MB"
  // and fills about 0.027 of the bar.
  RemoteStore::SetKeepProgress({.storeBytes = 26e6, .keptBytes = 0.7e6});
  game.Run("wait 1\n");
  // The button is the web page's only (PlatformDisable): here it is shown by hand.
  engine::GameObject* button = game.engine.Find("Main/Canvas/Screens/MainMenu/OfflinePacks");
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->activeSelf()) << "hidden outside a browser";
  button->SetActive(true);
  game.Run("tap MainMenu/OfflinePacks\nwait 1\n");
  ASSERT_EQ(Popups(), std::vector<std::string>{"ChildLockPopup"});
  const std::string question = TextAt(game, "ChildLockPopup/Window/Question");
  const char* numbers[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  std::string keys;
  // The question lists its digits as English words after a colon, parted by commas, and at + 2
  // skips the mark and the space behind it. With ": two, five" the first pass matches "two" and
  // adds a tap on key 2, the next starts from the comma and adds key 5. No number word begins
  // another, so a position matches one digit at most.
  for (std::size_t at = question.find(':'); at != std::string::npos; at = question.find(',', at + 1))
    for (int d = 0; d < 10; ++d)
      if (question.compare(at + 2, std::string(numbers[d]).size(), numbers[d]) == 0)
        keys += "tap ChildLockPopup/Window/Keys/" + std::to_string(d) + "\nwait 0.2\n";
  game.Run(keys + "wait 1.5\n");
  ASSERT_EQ(Popups(), std::vector<std::string>{"OfflinePacksPopup"}) << question;

  // This pointer is used again after later frames, which holds because the popup stays open until
  // the back key at the end.
  auto* popup = game.engine.FindObjectOfType<OfflinePacksPopup>();
  ASSERT_TRUE(popup);
  EXPECT_NEAR(popup->fraction, 0.7 / 26, 1e-3);
  EXPECT_EQ(TextAt(game, "OfflinePacksPopup/Window/Size"), "0.7 of 26.0 MB kept");
  EXPECT_TRUE(Shown(game, "OfflinePacksPopup/Window/Keep"));
  EXPECT_FALSE(Shown(game, "OfflinePacksPopup/Window/Done"));

  game.Run("tap OfflinePacksPopup/Window/Keep\nwait 0.5\n");
  EXPECT_EQ(keepings, 1);
  // Tapping Keep has only called the keeper; the running flag arrives with this report, as it
  // would from the page, and hides the button.
  RemoteStore::SetKeepProgress({.storeBytes = 26e6, .keptBytes = 13e6, .running = true});
  game.Run("frames 1\nscreenshot keeping.png\n");
  EXPECT_NEAR(popup->fraction, 0.5, 1e-3);
  EXPECT_FALSE(Shown(game, "OfflinePacksPopup/Window/Keep")) << "no second keeping while one runs";
  const engine::GameObject* fill = game.engine.Find("Main/Canvas/Screens/OfflinePacksPopup/Window/Bar/Track/Fill");
  ASSERT_TRUE(fill);
  // The fill is drawn by moving its right anchor, so 13 of 26 MB puts the anchor at 0.5, the same
  // value as the popup's fraction.
  EXPECT_NEAR(fill->rectTransform()->anchorMax().x, 0.5f, 1e-3);

  // The network goes halfway: the popup says so, and the button comes back.
  RemoteStore::SetKeepProgress({.storeBytes = 26e6, .keptBytes = 14e6, .failed = true});
  game.Run("frames 1\n");
  EXPECT_EQ(TextAt(game, "OfflinePacksPopup/Window/Size"), "The connection went: 14.0 of 26.0 MB kept. Try again.");
  EXPECT_TRUE(Shown(game, "OfflinePacksPopup/Window/Keep"));
  game.Run("tap OfflinePacksPopup/Window/Keep\nwait 0.5\n");
  // The second tap must reach the keeper again, so a failed keeping can be retried without
  // reopening the popup.
  EXPECT_EQ(keepings, 2);

  // With the kept bytes equal to the store's, Done takes the place of Keep and the text gives the
  // total alone.
  RemoteStore::SetKeepProgress({.storeBytes = 26e6, .keptBytes = 26e6});
  game.Run("frames 1\nscreenshot kept.png\n");
  EXPECT_EQ(TextAt(game, "OfflinePacksPopup/Window/Size"), "Every pack is on this device (26.0 MB)");
  EXPECT_TRUE(Shown(game, "OfflinePacksPopup/Window/Done"));
  EXPECT_FALSE(Shown(game, "OfflinePacksPopup/Window/Keep"));
  game.Run("key back\nwait 1\n");
  EXPECT_EQ(Popups(), std::vector<std::string>{});
}

}  // namespace
