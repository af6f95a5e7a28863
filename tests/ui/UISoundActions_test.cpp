// The sound actions of the UI action target on the real audio service: each
// action's folder and language, the name options reaching the sound, unique
// ids, a missing clip, and the music track.
#include <gtest/gtest.h>

#include <ostream>

#include "UiFrameworkSupport.h"
#include "audio/AudioManager.h"
#include "audio/AudioServiceTestSupport.h"
#include "audio/Sound.h"
#include "core/Settings.h"
#include "core/StableHash.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/TypeRegistry.h"

using namespace lw;

namespace {

// Runs the UI's sound actions by name on the current screen and checks the Sound each one leaves
// in AudioManager. SetUp puts short clips into the resource store, sets English for the interface
// and Spanish for learning, then builds the scene and steps it once. Tests then go through Call,
// which finds an action in the type registry, and read the newest sound through Last. Game time
// moves only when a test steps the engine, so calls in a row fall within one frame.
class UISoundActionsTest : public testsupport::UiFrameworkTest {
 protected:
  void SetUp() override {
    engine::AudioDevice::OpenHeadless();
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::English);
    // A tenth of a second each.
    for (const char* clip : {"Audio/fx_tap", "Localization/en/Audio/gamemode2", "Localization/es/Audio/gamemode2",
                             "ThemePacks/audio/animals", "ThemePacks/audio/en/animals/cat",
                             "ThemePacks/audio/es/animals/cat", "Audio/music_menu", "Audio/music_game"})
      statics.resources.Put(std::string(clip) + ".wav", testsupport::ConstantWav(4800));
    testsupport::BuildAppRoot(engine, {"Audio/music_menu", "Audio/music_game"});
    Settings::SetLearningLanguage("es");
    // StartScene would by default set the learning language to "en" again, so the scene is built
    // and stepped by hand. The step starts the manager; Call needs its current screen.
    BuildScene();
    Step();
  }
  void TearDown() override { engine::AudioDevice::Close(); }

  // Looks the action up by its name, as the registry knows it, and passes `args` as a JSON array:
  // {"fx_tap"} becomes an array of one string. An unknown name fails the test here, but the ASSERT
  // leaves only this method, so the test's own body runs on.
  void Call(const std::string& action, const nlohmann::json& args) {
    UIScreen& screen = *manager->currentScreen;
    const engine::ActionInfo* info = engine::TypeRegistry::Instance().FindFor(screen)->FindAction(action);
    ASSERT_TRUE(info) << action;
    info->call(screen, args);
  }
  static std::shared_ptr<Sound> Last() { return AudioManager::sounds.empty() ? nullptr : AudioManager::sounds.back(); }
};

struct FolderCase {
  const char* action;
  const char* name;
  const char* clipPath;
};

// GoogleTest finds this overload by the argument's type and prints a failing case as
// PlaySound("fx_tap") instead of its raw bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.action << "(\"" << c.name << "\")"; }

class UISoundFolderTest : public UISoundActionsTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(UISoundFolderTest, EachActionPlaysFromItsFolderInItsLanguage) {
  const FolderCase c = GetParam();
  Call(c.action, {c.name});
  ASSERT_TRUE(Last()) << c.action;
  EXPECT_EQ(Last()->clipPath, c.clipPath) << c.action;
  EXPECT_TRUE(Last()->playing()) << "started at once";
  EXPECT_FALSE(Last()->loop);
  EXPECT_FALSE(Last()->interrupts);
  EXPECT_EQ(Last()->unique, -1);
}

// The two languages differ on purpose: "gamemode2" must resolve under en for one action and under
// es for the other, so swapped languages fail. The action also names the test, so it must be
// unique in the list and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Actions, UISoundFolderTest,
    ::testing::Values(FolderCase{"PlaySound", "fx_tap", "Audio/fx_tap"},
                      FolderCase{"PlaySoundLocalized", "gamemode2", "Localization/en/Audio/gamemode2"},
                      FolderCase{"PlaySoundLearning", "gamemode2", "Localization/es/Audio/gamemode2"},
                      FolderCase{"PlaySoundPack", "animals", "ThemePacks/audio/animals"},
                      FolderCase{"PlaySoundPackLocalized", "animals/cat", "ThemePacks/audio/en/animals/cat"},
                      FolderCase{"PlaySoundPackLearning", "animals/cat", "ThemePacks/audio/es/animals/cat"}),
    [](const auto& info) { return std::string(info.param.action); });

TEST_F(UISoundActionsTest, TheNameOptionsReachTheSound) {
  // One string carries the clip and its options. The blanks around "loop" must not matter, and the
  // id is kept as the hash of the text "5", not as the number 5.
  Call("PlaySound", {"fx_tap, loop ,int,unique(5)"});
  ASSERT_TRUE(Last());
  EXPECT_EQ(Last()->clipPath, "Audio/fx_tap");
  EXPECT_TRUE(Last()->loop);
  EXPECT_TRUE(Last()->interrupts);
  EXPECT_EQ(Last()->unique, StableHash::AbsHash("5"));
}

TEST_F(UISoundActionsTest, ASecondSoundWithTheSameIdWaitsUntilTheFirstHasFinished) {
  Call("PlaySoundPackLocalized", {"animals/cat,unique(77)"});
  Call("PlaySoundPackLearning", {"animals/cat,unique(77)"});
  EXPECT_EQ(AudioManager::sounds.size(), 1u) << "the id is held: nothing is played";
  // 773 begins with 77, so ids must be compared whole for this one to play.
  Call("PlaySoundPackLearning", {"animals/cat,unique(773)"});
  EXPECT_EQ(AudioManager::sounds.size(), 2u) << "another id plays alongside";
  // 18 frames, well past the tenth of a second each clip lasts.
  Seconds(0.3f);
  Call("PlaySoundPackLearning", {"animals/cat,unique(77)"});
  ASSERT_TRUE(Last());
  EXPECT_EQ(Last()->clipPath, "ThemePacks/audio/es/animals/cat") << "once the first has finished";
}

TEST_F(UISoundActionsTest, AMissingClipEndsTheCallingActionAndIsLogged) {
  EXPECT_THROW(Call("PlaySound", {"nothing_here"}), MissingClipError);
  // Wired in a template, the failing entry is logged and the next one runs.
  engine::ActionList list;
  list.AddCall(manager->currentScreen.Get(), "PlaySound", {"nothing_here"});
  list.AddCall(manager->currentScreen.Get(), "Log", {"after the missing clip"});
  list.Invoke();
  EXPECT_TRUE(log.Contains("nothing_here", engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("after the missing clip", engine::LogLevel::Message));
}

TEST_F(UISoundActionsTest, ChangeBGMSelectsTheTrack) {
  Call("ChangeBGM", {1});
  EXPECT_EQ(AudioManager::instance->currentBgm, 1);
}

TEST_F(UISoundActionsTest, SelectingAModeSaysItsNameInTheUiLanguage) {
  manager->currentScreen->MainMenuSelectMode(2);
  ASSERT_TRUE(Last());
  EXPECT_EQ(Last()->clipPath, "Localization/en/Audio/gamemode2");
  // No frame is stepped between the two calls, so the first sound is still there and a repeat
  // would make two.
  manager->currentScreen->MainMenuSelectMode(2);
  EXPECT_EQ(AudioManager::sounds.size(), 1u) << "once";
}

TEST_F(UISoundActionsTest, AModeWithoutItsClipStillLeadsToThePackMenu) {
  // SetUp stores a clip for gamemode2 but none for gamemode3. The failed sound must not stop the
  // selection or the change of screen, which is given 21 frames.
  manager->currentScreen->MainMenuSelectMode(3);
  EXPECT_TRUE(log.Contains("gamemode3", engine::LogLevel::Error));
  EXPECT_EQ(manager->selectedGameMode, 3);
  Seconds(0.35f);
  EXPECT_EQ(ScreenName(), "PackMenu");
}

}  // namespace
