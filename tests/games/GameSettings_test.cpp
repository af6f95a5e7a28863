// The game word list on the fixture packs: reading the selection, the
// shuffle, the language order, moving through the list, the readiness
// protocol (and a component's wait for it), an empty list, and the words'
// texts, pictures and sounds on the real audio service.
#include "games/GameSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioServiceTestSupport.h"
#include "audio/Sound.h"
#include "core/Settings.h"
#include "core/StableHash.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/TypeRegistry.h"
#include "games/WordListWait.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace {

// A mode that counts how often it was started.
class CountingGame : public GameSettings {
 public:
  int starts = 0;
  // Builds nothing, so these tests see the word list without a game mode on top of it.
  void StartGame() override { ++starts; }
};

// Runs on a real app root and audio service, with a headless device, French as the learning
// language and a Portuguese device. A game is made with MakeGame and stays without words until the
// test calls Init.
class GameSettingsTest : public testsupport::UiFrameworkTest {
 protected:
  void SetUp() override {
    engine::AudioDevice::OpenHeadless();
    // Set before the app root is built, so that the whole setup sees a Portuguese device. The
    // tests expect "pt" as the second language because of it.
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::Portuguese);
    // Clips exist for the two animals in both languages and not for the food words, which the test
    // of a missing clip relies on.
    for (const char* clip : {"ThemePacks/audio/fr/animals/cat", "ThemePacks/audio/pt/animals/cat",
                             "ThemePacks/audio/fr/animals/dog", "ThemePacks/audio/pt/animals/dog"})
      statics.resources.Put(std::string(clip) + ".wav", testsupport::ConstantWav(4800));
    testsupport::BuildAppRoot(engine, {});
    Settings::SetLearningLanguage("fr");
    BuildScene();
    Step();
  }
  void TearDown() override { engine::AudioDevice::Close(); }

  CountingGame* MakeGame() { return engine::GameObject::CreateUI("Game", canvasObject)->AddComponent<CountingGame>(); }
  static std::vector<std::string> Words(const GameSettings& game) {
    // Sorted, because Init shuffles the list and a test cannot know the order. Repeated words are
    // kept.
    std::vector<std::string> words;
    for (int i = 0; i < static_cast<int>(game.gameParts.size()); ++i) words.push_back(game.PackPlusId(i));
    std::sort(words.begin(), words.end());
    return words;
  }
  // The sound started last, or null when none is playing.
  static std::shared_ptr<Sound> Last() { return AudioManager::sounds.empty() ? nullptr : AudioManager::sounds.back(); }
};

struct SelectionCase {
  const char* selection;
  std::vector<std::string> words;  // sorted
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << '"' << c.selection << '"'; }

class GameSettingsSelectionTest : public GameSettingsTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(GameSettingsSelectionTest, ReadsTheIdsOfTheSelection) {
  const SelectionCase& c = GetParam();
  CountingGame* game = MakeGame();
  // Init takes the selection as its argument here and does everything in this one call: it fills
  // the lists, marks them ready and starts the mode.
  game->Init(c.selection);
  EXPECT_EQ(Words(*game), c.words);
  EXPECT_EQ(game->objectParts.size(), game->gameParts.size());
  EXPECT_EQ(game->currentIndex, 0);
  EXPECT_EQ(game->starts, 1) << "the mode starts also on an empty list";
  EXPECT_TRUE(GameSettings::hasInit);
}

// Spaces around a name are trimmed and gaps between commas skipped. A pack named twice is read
// twice, and an unknown name adds nothing. Names are matched by case, so "Animals" does not find
// "animals".
INSTANTIATE_TEST_SUITE_P(
    Selections, GameSettingsSelectionTest,
    ::testing::Values(SelectionCase{"animals", {"animals/cat", "animals/dog"}},
                      SelectionCase{" animals , food ", {"animals/cat", "animals/dog", "food/apple", "food/iceCream"}},
                      SelectionCase{",animals,, ,food,", {"animals/cat", "animals/dog", "food/apple", "food/iceCream"}},
                      SelectionCase{"animals,animals", {"animals/cat", "animals/cat", "animals/dog", "animals/dog"}},
                      SelectionCase{"nothing,Animals", {}}, SelectionCase{"", {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(GameSettingsTest, ASecondInitStartsBothListsEmpty) {
  CountingGame* game = MakeGame();
  game->Init("animals,food");
  // Four words first, then two: a list that was appended to instead of cleared would hold six.
  game->Init("animals");
  EXPECT_EQ(game->gameParts.size(), 2u);
  EXPECT_EQ(game->objectParts.size(), 2u) << "one slot per entry, not the first list's slots left over";
}

TEST_F(GameSettingsTest, TheSelectionInOrderGivesEachPacksWordsInPackOrderBeforeTheShuffle) {
  ThemePackController* catalogue = ThemePackController::instance.Get();
  ASSERT_TRUE(catalogue);
  // Reads the pack without a game, so no shuffle takes part and the pack's own order can be
  // checked.
  const auto parts = GameSettings::Part::ExtractFromThemePack(*catalogue->GetPackage("food"));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].id, "apple");
  EXPECT_EQ(parts[0].themePack, "food");
  // The text is picked by language code, here the German field of the same word.
  EXPECT_EQ(parts[1].GetWordString("de"), parts[1].word.de);
}

TEST_F(GameSettingsTest, TheShuffleSwapsEachPositionWithOneOfTheWholeList) {
  // Seeded, the shuffle is the swap sequence drawn from the engine's source.
  CountingGame* game = MakeGame();
  // The ids are the starting positions, so after the shuffle they can be compared directly with
  // the swapped numbers.
  for (int i = 0; i < 5; ++i) game->gameParts.emplace_back(std::to_string(i), "p", Word{});
  engine::Random::InitState(11);
  std::vector<int> expected{0, 1, 2, 3, 4};
  // Makes the same draws that ShuffleList should make: one per position, in order, each over the
  // whole list and not just the part that is left. The upper bound is exclusive, so Range(0, 5)
  // gives 0 to 4.
  for (int i = 0; i < 5; ++i) std::swap(expected[i], expected[engine::Random::Range(0, 5)]);
  // Seeded again, because the expected order has used up the draws. One draw more or fewer inside
  // ShuffleList would give another order.
  engine::Random::InitState(11);
  game->ShuffleList();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(game->gameParts[i].id, std::to_string(expected[i])) << i;
}

struct OrderCase {
  const char* learning;
  const char* device;
  std::vector<std::string> order;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.learning << " on " << c.device; }

// Needs no scene or audio: the order is worked out from the two language codes alone.
class LanguageOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(LanguageOrderTest, LearningThenDeviceThenTheRest) {
  EXPECT_EQ(GameSettings::BuildLanguageOrder(GetParam().learning, GetParam().device), GetParam().order);
}

// The learning language comes first, then the device's, then the others in a fixed order without
// those two, ten in all. A language that is both appears once, and "null" stands for no learning
// language and is left out, so the device's language leads.
INSTANTIATE_TEST_SUITE_P(
    Orders, LanguageOrderTest,
    ::testing::Values(OrderCase{"fr", "pt", {"fr", "pt", "en", "es", "de", "it", "ja", "zh", "zh-Hans", "zh-Hant"}},
                      OrderCase{"de", "de", {"de", "en", "es", "pt", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"}},
                      OrderCase{"null", "it", {"it", "en", "es", "pt", "de", "fr", "ja", "zh", "zh-Hans", "zh-Hant"}},
                      OrderCase{"en", "en", {"en", "es", "pt", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"}},
                      OrderCase{
                          "es", "zh-Hant", {"es", "zh-Hant", "en", "pt", "de", "fr", "it", "ja", "zh", "zh-Hans"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(GameSettingsTest, TheOrderFollowsTheStoredDeviceLanguageNotTheUiLanguage) {
  // The UI language is made a third one, different from both others, so that it would be noticed
  // if it got into the order.
  ResourcesManager::SetLanguage("de");
  CountingGame* game = MakeGame();
  game->Init("animals");
  EXPECT_EQ(game->languageOrder[0], "fr");
  EXPECT_EQ(game->languageOrder[1], "pt") << "the device is Portuguese, whatever the UI shows";
}

TEST_F(GameSettingsTest, MovingWrapsAtBothEnds) {
  CountingGame* game = MakeGame();
  game->Init("animals,food");
  game->PreviousPart();
  // Four words: one step back from 0 wraps to 3, and the next step forward wraps to 0 again.
  EXPECT_EQ(game->currentIndex, 3);
  game->NextPart();
  EXPECT_EQ(game->currentIndex, 0);
  game->NextPart();
  EXPECT_EQ(game->currentIndex, 1);
}

TEST_F(GameSettingsTest, AnEmptyListAnswersEveryQuestionSafely) {
  CountingGame* game = MakeGame();
  game->Init("nothing");
  // With no entries there is nothing to wrap around, so both moves have to leave the index at 0.
  game->NextPart();
  game->PreviousPart();
  EXPECT_EQ(game->currentIndex, 0);
  EXPECT_EQ(game->GetWordString(0), "");
  EXPECT_EQ(game->PackPlusId(0), "");
  EXPECT_EQ(game->GetWordSprite(), nullptr);
  EXPECT_EQ(game->currentPart().id, "");
  game->PlayWordAudio(0);
  game->PlayWordAudioUniqueCurrLang(0);
  // None of the calls may start a sound, as there is no word to name a clip.
  EXPECT_TRUE(AudioManager::sounds.empty());
}

TEST_F(GameSettingsTest, TextsComeInTheLanguageAtThePositionOfTheOrder) {
  CountingGame* game = MakeGame();
  game->Init("animals");
  // The shuffle may have put the cat first or second, so its index is looked up.
  const int cat = game->PackPlusId(0) == "animals/cat" ? 0 : 1;
  EXPECT_EQ(game->GetWordString(0, cat), game->gameParts[cat].word.fr);
  EXPECT_EQ(game->GetWordString(1, cat), game->gameParts[cat].word.pt);
  // An unknown key comes back as the language and the key, which makes a missing text visible on
  // screen instead of leaving a blank.
  EXPECT_EQ(game->GetFromDict(0, "nothing-such"), "fr[nothing-such]");
}

TEST_F(GameSettingsTest, ALanguageIndexOutsideTheOrderIsRefusedOnce) {
  CountingGame* game = MakeGame();
  game->Init("animals");
  // The order has ten languages, so 9 is the last valid index; 10 lies just past the end and -1
  // before the start.
  EXPECT_EQ(game->GetWordString(10), "");
  EXPECT_EQ(game->GetWordString(-1), "");
  EXPECT_EQ(game->GetWordString(10), "");
  // Index 10 was asked for twice and is reported once, so a call repeated every frame does not
  // flood the log.
  EXPECT_EQ(log.Count("language index 10", engine::LogLevel::Warning), 1);
}

TEST_F(GameSettingsTest, PlayWordAudioUniqueSpeaksThePositionsLanguageWithItsOwnId) {
  CountingGame* game = MakeGame();
  game->Init("animals");
  // This call speaks the current word, so the cat is made current first; with two words one step
  // is enough.
  if (game->PackPlusId(0) != "animals/cat") game->NextPart();
  game->PlayWordAudioUnique(1);
  ASSERT_TRUE(Last());
  EXPECT_EQ(Last()->clipPath, "ThemePacks/audio/pt/animals/cat");
  // The id is hashed from "77" followed by the language position, so position 1 gives "771".
  EXPECT_EQ(Last()->unique, StableHash::AbsHash("771"));
  // The same id is still playing, so this call adds no second sound.
  game->PlayWordAudioUnique(1);
  EXPECT_EQ(AudioManager::sounds.size(), 1u) << "not spoken over itself";
  game->PlayWordAudioUnique(0);
  EXPECT_EQ(AudioManager::sounds.size(), 2u) << "another position has its own id";
  EXPECT_EQ(Last()->clipPath, "ThemePacks/audio/fr/animals/cat");
}

TEST_F(GameSettingsTest, TheCurrentLanguageVariantsShareOneIdAndSpeakTheFirstLanguage) {
  CountingGame* game = MakeGame();
  game->Init("animals");
  game->PlayWordAudioUniqueCurrLang(0);
  // The argument is the word, not the language. Both words share the id of "77", so the second is
  // not started while the first still plays.
  game->PlayWordAudioUniqueCurrLang(1);
  ASSERT_EQ(AudioManager::sounds.size(), 1u);
  EXPECT_EQ(Last()->unique, StableHash::AbsHash("77"));
  game->PlayWordAudioCurrLang(1);
  EXPECT_EQ(Last()->clipPath, "ThemePacks/audio/fr/" + game->PackPlusId(1));
  // -1 marks a sound without an id, which may play over others; that is why this call got through
  // while the shared id was in use.
  EXPECT_EQ(Last()->unique, -1);
}

TEST_F(GameSettingsTest, AMissingClipIsOneWarningAndTheGameGoesOn) {
  CountingGame* game = MakeGame();
  // The food words have neither clip nor picture here, so both lookups fail.
  game->Init("food");
  EXPECT_NO_THROW(game->PlayWordAudio(0));
  // The second miss of the same clip must not warn again.
  EXPECT_NO_THROW(game->PlayWordAudio(0));
  EXPECT_EQ(log.Count("ThemePacks/audio/fr/" + game->PackPlusId(0), engine::LogLevel::Warning), 1);
  EXPECT_EQ(game->GetWordSprite(), nullptr);
  EXPECT_EQ(log.Count("ThemePacks/assets/" + game->PackPlusId(0), engine::LogLevel::Warning), 1);
}

TEST_F(GameSettingsTest, ReadinessIsAnnouncedOnceAndEndsWithAnyGameSettings) {
  int calls = 0;
  GameSettings::onGameInit.Subscribe([&] { ++calls; });
  CountingGame* first = MakeGame();
  CountingGame* second = MakeGame();
  EXPECT_EQ(GameSettings::instance.Get(), second) << "the most recently created";
  second->Init("animals");
  EXPECT_EQ(calls, 1);
  // Adds 100 instead of 1, so that a late call could not be mistaken for a second call of the
  // first handler.
  GameSettings::onGameInit.Subscribe([&] { calls += 100; });
  Step(3);
  EXPECT_EQ(calls, 1) << "a handler added after readiness is not called by it";
  // The one handler left is the late one: raising the event empties the list, so a handler has to
  // subscribe again to hear of the next game.
  EXPECT_EQ(GameSettings::onGameInit.Count(), 1) << "the first handler was dropped after the raise";
  // Destroys the game that was neither initialised nor the current instance. Readiness is shared
  // by all of them and ends all the same, while the instance still points to the second.
  engine::Destroy(first->gameObject());
  Step();
  EXPECT_FALSE(GameSettings::hasInit);
  EXPECT_EQ(GameSettings::instance.Get(), second);
}

TEST_F(GameSettingsTest, AWaitForTheWordListRunsOnceAndACopyOrACancelledWaitNever) {
  int waited = 0, cancelled = 0, copied = 0, late = 0;
  WordListWait wait, dropped;
  wait.RunWhenReady([&] { ++waited; });
  // Adds 100, so a callback that replaced the first or ran beside it would show in the count.
  wait.RunWhenReady([&] { waited += 100; });  // already waiting: kept the first
  dropped.RunWhenReady([&] { ++cancelled; });
  dropped.Cancel();
  // Copied in the middle of a wait, as happens when a component is cloned. The copy starts idle
  // and its Cancel does not reach the original.
  WordListWait copy = wait;
  EXPECT_TRUE(wait.Waiting());
  EXPECT_FALSE(copy.Waiting()) << "a cloned component does not share the wait";
  copy.Cancel();  // and cancelling the copy leaves the original's wait alone
  EXPECT_FALSE(dropped.Waiting());

  // Init raises the event, which runs the kept callback once and ends the wait.
  MakeGame()->Init("animals");
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(wait.Waiting());
  copy.RunWhenReady([&] { ++copied; });
  EXPECT_EQ(copied, 1) << "a ready list runs the callback at once";

  // A list torn down before it announced leaves no stale wait behind.
  GameSettings::ResetStaticsForTests();
  // Readiness was just reset, so this waits again instead of running at once.
  wait.RunWhenReady([&] { ++late; });
  // Drops the handlers without calling them. The wait has to notice that its subscription is gone,
  // or it would count as waiting for good and refuse the next callback.
  GameSettings::onGameInit.Clear();
  EXPECT_FALSE(wait.Waiting());
  wait.RunWhenReady([&] { ++late; });
  MakeGame()->Init("food");
  // One call: the callback registered after the clearing ran, and the dropped one did not.
  EXPECT_EQ(late, 1);
}

TEST_F(GameSettingsTest, InitRunsFromATemplateActionWithTheStaticSelection) {
  GameSettings::selectedPacks = "food";
  auto* game = engine::GameObject::CreateUI("Game", canvasObject)->AddComponent<GameSettings>();
  engine::ActionList list;
  // A call by name with no arguments, as a template's button or event makes it. Init then has to
  // take the selection from the static set above.
  list.AddCall(game, "Init", nlohmann::json::array());
  list.Invoke();
  EXPECT_EQ(Words(*game), (std::vector<std::string>{"food/apple", "food/iceCream"}));
}

}  // namespace
