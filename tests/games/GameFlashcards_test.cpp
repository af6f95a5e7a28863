// The flashcards game on a fixed step, with its real templates over a small
// store of fixture packs, pictures and clips, on the real audio service: the
// first word after one second, the idle run through the list, letters that
// speak, labels, the empty list, the way home, the picture counts and the
// memory of a long game.
#include "games/GameFlashcards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioServiceTestSupport.h"
#include "audio/Sound.h"
#include "core/LanguageManager.h"
#include "core/Settings.h"
#include "core/StableHash.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/Input.h"
#include "engine/platform/Limits.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/FlashcardsGamePart.h"
#include "games/FlashcardsLetterController.h"
#include "ui/DynamicUI.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace {

// Climbs two levels from the fixtures folder, so root/tests/fixtures leads to root/content. A
// trailing slash on the macro would use up one of the two steps.
std::filesystem::path Content(const std::string& relative) {
  return std::filesystem::path(LW_TEST_FIXTURES).parent_path().parent_path() / "content" / relative;
}

// A copy of what the tests ask about a sound, usable after the sound has ended. The time is in
// seconds since Open returned.
struct StartedSound {
  std::string clip;
  int unique;
  float time;
};

// Runs the real game screen over a store filled in SetUp. A test opens a selection with Open,
// moves time with Run or RunSeconds, and acts through Tap or the game's own methods. Time should
// pass through Run and not through Step alone, because Run is what fills the list of started
// sounds that SoundsOf and Words search.
class FlashcardsTest : public testsupport::UiFrameworkTest {
 protected:
  void SetUp() override {
    engine::AudioDevice::OpenHeadless();
    engine::Screen::SetSize(1280, 720);
    engine::Input::SetScreenSize(1280, 720);
    // Pins the card's second language, which would otherwise depend on the machine running the
    // tests.
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::Portuguese);
    auto& store = statics.resources;
    store.PutFixture("ThemePacks/packs.xml", "flashcards/ThemePacks/packs.xml");
    store.PutFixture("Localization/dictionary.xml", "flashcards/Localization/dictionary.xml");
    // These come from the content folder and not from the fixtures, so the checks on layout and
    // tap positions measure the real templates.
    for (const char* t :
         {"Objects/FlashcardsGamePart.json", "Objects/FlashcardsLetter.json", "Screens/GameFlashcards.json"})
      store.Put(t, testsupport::ReadFile(Content(t)));
    for (const char* word : {"animals/cat", "animals/dog", "animals/bird", "food/lemon", "people/boy"})
      store.PutFixture(std::string("ThemePacks/assets/") + word + ".png", "render/dot.png");
    // Larger than the card's frame.
    store.PutFixture("ThemePacks/assets/food/iceCream.png", "render/scene-640x360.png");
    // At 48,000 samples a second, 2400 samples last 0.05 s, short enough for a clip to end long
    // before the next card arrives. Tests about overlapping words put longer clips in their place.
    for (const char* lang : {"en", "pt", "fr", "es"})
      for (const char* word : {"animals/cat", "animals/dog", "animals/bird", "food/iceCream", "food/lemon",
                               "people/boy", "vehicles/fireTruck"})
        store.Put(std::string("ThemePacks/audio/") + lang + "/" + word + ".wav", testsupport::ConstantWav(2400));
    for (const char* letter : {"i", "c", "e", "r", "a", "m", "t", "g", "o", "n"})
      store.Put(std::string("Localization/en/Audio/alphabet/") + letter + ".wav", testsupport::ConstantWav(2400));
    store.Put("Localization/fr/Audio/alphabet/cs.wav", testsupport::ConstantWav(2400));
    testsupport::BuildAppRoot(engine, {});
    // A test that wants another learning language sets it before Open, so that the cards are built
    // with it.
    Settings::SetLearningLanguage("en");
    BuildScene();
    Run(1);
  }
  void TearDown() override {
    // The card class keeps static state such as usedSprites, which would otherwise carry over into
    // the next test.
    FlashcardsGamePart::ResetStaticsForTests();
    engine::AudioDevice::Close();
  }

  // Opens the game screen with a selection, as the pack grid does, and runs
  // until the word list has started the game.
  GameFlashcards* Open(const std::string& selection) {
    GameSettings::selectedPacks = selection;
    manager->ChangeScreenForced("GameFlashcards", 0);
    // The game starts some frames after the screen change. The wait ends after 30 frames, and a
    // game that never started gives null, which is why the tests wrap Open in ASSERT_TRUE.
    for (int i = 0; i < 30 && !GameFlashcards::flashcards; ++i) Run(1);
    // Set after the wait, so the recorded times count from the running game and not from the
    // screen change.
    startTime = engine::Time::time;
    return GameFlashcards::flashcards.Get();
  }

  // Steps frames and notes every sound that starts.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      Step();
      // A sound is new when its object has not been seen before, so the same clip played twice
      // counts twice. It is noted only if it is still in the list once the step is over.
      for (const auto& s : AudioManager::sounds)
        if (std::find(seen.begin(), seen.end(), s) == seen.end()) {
          seen.push_back(s);
          started.push_back({s->clipPath, s->unique, engine::Time::time - startTime});
        }
    }
  }
  // Rounded to the nearest whole frame: a plain cast could lose a frame when the division lands
  // just below a whole number.
  void RunSeconds(float seconds) { Run(static_cast<int>(std::lround(seconds / testsupport::kStep))); }

  GameFlashcards* game() const { return GameFlashcards::flashcards.Get(); }
  // Null without a game or when the index has no card. Cards exist for the current word and,
  // during a swipe, its neighbour, not for the whole list.
  FlashcardsGamePart* CardOf(int index) const {
    engine::GameObject* part = game() ? game()->PartObject(index) : nullptr;
    return part ? part->GetComponent<FlashcardsGamePart>() : nullptr;
  }
  FlashcardsGamePart* Card() const { return game() ? CardOf(game()->currentIndex) : nullptr; }
  std::vector<engine::GameObject*> Letters(const FlashcardsGamePart* card) const {
    std::vector<engine::GameObject*> out;
    // Skips references whose letter has been destroyed. The raw pointers returned hold only until
    // the row is built again, so fetch them anew after SetAsset or a turn.
    for (auto& l : card->letterController->letters)
      if (l) out.push_back(l.Get());
    return out;
  }
  static std::string TextOf(const engine::GameObject* letter) {
    return letter->GetComponentInChildren<engine::Text>(true)->text;
  }
  // Makes the word at `id` the current one by turning the list (the list is
  // shuffled).
  void TurnTo(const std::string& id) {
    // Ten tries are enough for the short fixture lists, and they keep an unknown id from looping
    // forever. The 40 frames let each turn finish before the next one starts.
    for (int i = 0; i < 10 && game()->PackPlusId(game()->currentIndex) != id; ++i) {
      game()->NextPart();
      Run(40);
    }
    // A failed assertion here returns from this helper only; the calling test goes on.
    ASSERT_EQ(game()->PackPlusId(game()->currentIndex), id);
  }
  void Tap(const engine::GameObject* object) {
    // Empty when the object has no canvas rectangle; the assertion stops before it is
    // dereferenced.
    auto r = engine::Canvas::CanvasRectOf(object);
    ASSERT_TRUE(r);
    // Press and release fall in separate frames, so the game sees the finger down before it lifts.
    // A tap therefore costs two frames of game time.
    engine::Input::InjectTouchDown(0, r->center());
    Run(1);
    engine::Input::InjectTouchUp(0, r->center());
    Run(1);
  }
  // The clip is the store path without its .wav ending, and it must match in full.
  std::vector<StartedSound> SoundsOf(const std::string& clip) const {
    std::vector<StartedSound> out;
    for (const auto& s : started)
      if (s.clip == clip) out.push_back(s);
    return out;
  }
  std::vector<StartedSound> Words() const {
    std::vector<StartedSound> out;
    for (const auto& s : started)
      if (s.clip.rfind("ThemePacks/audio/", 0) == 0) out.push_back(s);
    return out;
  }

  // Holding the pointers keeps each finished sound alive, so a later sound cannot get the same
  // address and pass for one already seen.
  std::vector<std::shared_ptr<Sound>> seen;
  std::vector<StartedSound> started;
  float startTime = 0;
};

// --- Playing through the list alone ----------------------------------------------------

TEST_F(FlashcardsTest, LeftAloneTheFirstWordSpeaksAfterOneSecondAndTheListPlaysThroughAndWraps) {
  ASSERT_TRUE(Open("animals"));
  ASSERT_EQ(game()->wordCount(), 3);
  const std::string first = game()->PackPlusId(0);
  // 0.95 s and then 0.1 s more put the two checks on either side of the one-second mark.
  RunSeconds(0.95f);
  EXPECT_TRUE(Words().empty()) << "not yet";
  RunSeconds(0.1f);
  ASSERT_EQ(Words().size(), 1u);
  EXPECT_EQ(Words()[0].clip, "ThemePacks/audio/en/" + first);
  EXPECT_EQ(Words()[0].unique, StableHash::AbsHash("770"));

  // Then a card every 10 s after the last movement, each turn 1 / 1.9 s.
  const float turn = 1 / 1.9f;
  // Four rounds of 10.53 s and the 0.5 s margin end about 43.7 s after the start. The fourth
  // arrival is due at 42.1 s and a fifth at 52.6 s, so there are five words with the first.
  RunSeconds(4 * (10 + turn) + 0.5f);
  const auto words = Words();
  ASSERT_EQ(words.size(), 5u);
  std::vector<int> order;
  // The idle time counts from the end of a turn, so the turns add up: the second arrival is due at
  // 20 + 2 / 1.9 = 21.05 s.
  for (int k = 1; k < 5; ++k) {
    EXPECT_NEAR(words[k].time, 10 * k + turn * k, 0.1f) << "arrival " << k;
  }
  EXPECT_EQ(words[1].clip, "ThemePacks/audio/en/" + game()->PackPlusId(1));
  EXPECT_EQ(words[2].clip, "ThemePacks/audio/en/" + game()->PackPlusId(2));
  EXPECT_EQ(words[3].clip, "ThemePacks/audio/en/" + first) << "after the last word, the first";
  // Four turns from index 0 in a list of three: 4 % 3 = 1.
  EXPECT_EQ(game()->currentIndex, 1);
}

TEST_F(FlashcardsTest, EveryArrivingCardIsHeardThoughTheLastWordIsStillSpoken) {
  // Replaced before Open, so the game loads the long clips. The turns below follow each other in
  // under a second, so each card arrives while the previous word still has most of its 3 s to
  // play.
  for (const char* word : {"animals/cat", "animals/dog", "animals/bird"})
    statics.resources.Put(std::string("ThemePacks/audio/en/") + word + ".wav", testsupport::ConstantWav(48000 * 3));
  ASSERT_TRUE(Open("animals"));
  RunSeconds(1.1f);
  for (int k = 1; k <= 2; ++k) {
    game()->NextPart();
    Run(40);
  }
  const auto words = Words();
  ASSERT_EQ(words.size(), 3u) << "three cards, three words, each 3 s long";
  // The game starts at index 0 and is turned twice, so the k-th word heard is the k-th of the
  // list.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(words[k].clip, "ThemePacks/audio/en/" + game()->PackPlusId(k));
  ASSERT_EQ(AudioManager::sounds.size(), 1u) << "only the current card's word is still heard";
  EXPECT_EQ(AudioManager::sounds[0]->name, game()->PackPlusId(2));
  // The third word is still playing here, which is the case in which Shout must not start it
  // again.
  game()->Shout();
  Run(1);
  EXPECT_EQ(Words().size(), 3u) << "the speak button does not say the word over itself";
}

TEST_F(FlashcardsTest, ATappedLetterSpeaksAndKeepsTheCardForAnotherTenSeconds) {
  ASSERT_TRUE(Open("animals"));
  TurnTo("animals/cat");
  const float turnedAt = engine::Time::time;
  // Without the tap the card would turn at 10 s. Tapping at 6 s moves that to about 16 s, so the
  // check 9.5 s later falls between the two.
  RunSeconds(6);
  const auto letters = Letters(Card());
  ASSERT_EQ(letters.size(), 3u);
  Tap(letters[0]);
  EXPECT_EQ(SoundsOf("Localization/en/Audio/alphabet/c").size(), 1u);
  EXPECT_LT(game()->inputCooldown, 0.1f);
  RunSeconds(9.5f);
  EXPECT_EQ(game()->PackPlusId(game()->currentIndex), "animals/cat") << "still there 15.5 s after the turn";
  EXPECT_FALSE(game()->inTransition);
  // Now 10.7 s after the tap, which covers the ten idle seconds and the 0.53 s turn, so the index
  // has changed as well.
  RunSeconds(1.2f);
  EXPECT_NE(game()->PackPlusId(game()->currentIndex), "animals/cat");
  (void)turnedAt;
}

TEST_F(FlashcardsTest, AFingerRestingOnTheSwipeAreaHoldsTheIdleTurnUntilItLifts) {
  ASSERT_TRUE(Open("animals"));
  const engine::Vector2 centre = engine::Input::canvasSize() * 0.5f;
  engine::Input::InjectTouchDown(0, {centre.x, 60});
  RunSeconds(11);
  EXPECT_TRUE(game()->inTransition) << "the idle timer ran on and asked for the turn";
  EXPECT_EQ(game()->currentIndex, 0) << "which waits for the finger";
  engine::Input::InjectTouchUp(0, {centre.x, 60});
  // Longer than the 0.53 s of a turn, so the waiting turn can both start and finish.
  RunSeconds(1);
  EXPECT_EQ(game()->currentIndex, 1);
}

// --- The letters --------------------------------------------------------------------------------

TEST_F(FlashcardsTest, IceCreamShowsNineCharactersAndTheHyphenIsSilent) {
  ASSERT_TRUE(Open("food"));
  TurnTo("food/iceCream");
  const auto letters = Letters(Card());
  ASSERT_EQ(letters.size(), 9u);
  std::string shown;
  for (size_t k = 0; k < letters.size(); ++k) {
    // Letters are named by their position, so this also shows that the list is in reading order.
    EXPECT_EQ(letters[k]->name, std::to_string(k));
    shown += TextOf(letters[k]);
  }
  EXPECT_EQ(shown, "ICE-CREAM");
  // The hyphen gets a tile like the other characters, but its sound is empty, and a tap on it
  // starts nothing.
  EXPECT_EQ(FlashcardsLetterController::SoundOf(*letters[3]), "");
  Tap(letters[3]);
  EXPECT_TRUE(SoundsOf("Localization/en/Audio/alphabet/-").empty());
  // Looks for any letter clip and not just the hyphen's, so a tap that reached a neighbouring tile
  // would fail here too.
  for (const auto& s : started) EXPECT_EQ(s.clip.find("alphabet"), std::string::npos) << s.clip;
  Tap(letters[1]);
  const auto c = SoundsOf("Localization/en/Audio/alphabet/c");
  ASSERT_EQ(c.size(), 1u);
  // A letter's id is the hash of its own sound, whereas the words share the hash of 770.
  EXPECT_EQ(c[0].unique, StableHash::AbsHash("c"));
}

TEST_F(FlashcardsTest, TheLetterCedillaPlaysItsPlainFormInTheLearningLanguage) {
  Settings::SetLearningLanguage("fr");
  ASSERT_TRUE(Open("people"));
  // There is no TurnTo: the test relies on the opening card of this pack being the word with the
  // cedilla as its fourth letter.
  const auto letters = Letters(Card());
  ASSERT_EQ(letters.size(), 6u);
  // The tile shows the letter with its cedilla while the sound has a plain name, so the clip path
  // needs no accented character.
  EXPECT_EQ(TextOf(letters[3]), "Ç");
  EXPECT_EQ(FlashcardsLetterController::SoundOf(*letters[3]), "cs");
  Tap(letters[3]);
  EXPECT_EQ(SoundsOf("Localization/fr/Audio/alphabet/cs").size(), 1u);
}

TEST_F(FlashcardsTest, AQuickSecondTapOfTheSameLetterIsNotSpokenOverTheFirst) {
  ASSERT_TRUE(Open("animals"));
  TurnTo("animals/cat");
  const auto letters = Letters(Card());
  Tap(letters[0]);
  // Starts right after the two frames of the first tap, while the letter's 0.05 s clip is the
  // latest thing heard.
  Tap(letters[0]);
  EXPECT_EQ(SoundsOf("Localization/en/Audio/alphabet/c").size(), 1u);
}

// Every row stays inside its card: long phrases break at their spaces,
// Chinese and Japanese words and long words shrink to fit.
struct RowCase {
  // The language code set as the learning language before the game opens.
  const char* learning;
  // Pack and word; the part before the slash is also the selection that is opened.
  const char* word;
  int languageIndex;  // of the row
  // Characters and not bytes, with spaces included, since a space takes a place in the row too:
  // caminhão de bombeiros is 8 + 1 + 2 + 1 + 9 = 21.
  int characters;
  int lines;
};

// Joins the game fixture with the parameter, so each case gets a freshly built game.
class FlashcardsRowTest : public FlashcardsTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FlashcardsRowTest, StaysInsideTheCard) {
  const RowCase& c = GetParam();
  Settings::SetLearningLanguage(c.learning);
  const std::string word = c.word;
  // Opens only the word's own pack: vehicles/fireTruck selects vehicles. That keeps the list short
  // enough for TurnTo.
  ASSERT_TRUE(Open(word.substr(0, word.find('/'))));
  TurnTo(word);
  FlashcardsLetterController* row = Card()->letterController.Get();
  // Index 0 is the learning language. A case can ask for another row, such as 6 for Japanese, so
  // the row is pointed at it and rebuilt by hand, with a frame to settle before anything is
  // measured.
  row->languageIndex = c.languageIndex;
  row->SetAsset();
  Run(1);
  const auto letters = Letters(Card());
  ASSERT_EQ(static_cast<int>(letters.size()), c.characters);
  const engine::Rect area = *engine::Canvas::CanvasRectOf(row->gameObject());
  std::vector<float> rows;
  for (const auto* letter : letters) {
    const engine::Rect r = *engine::Canvas::CanvasRectOf(letter);
    // The half unit on each side allows for rounding in the layout.
    EXPECT_GE(r.min().x, area.min().x - 0.5f) << TextOf(letter);
    EXPECT_LE(r.max().x, area.max().x + 0.5f) << TextOf(letter);
    EXPECT_GE(r.min().y, area.min().y - 0.5f) << TextOf(letter);
    EXPECT_LE(r.max().y, area.max().y + 0.5f) << TextOf(letter);
    // Collects the distinct heights of the tile centres. Tiles whose centres differ by less than
    // one unit stand on the same line, so the number of entries is the number of lines.
    if (std::find_if(rows.begin(), rows.end(), [&](float y) { return std::fabs(y - r.center().y) < 1; }) == rows.end())
      rows.push_back(r.center().y);
  }
  EXPECT_EQ(static_cast<int>(rows.size()), c.lines);
  // The tiles are never smaller than a child's finger needs.
  EXPECT_GE(letters[0]->rectTransform()->sizeDelta().y, 80);
}

// The cases are named by index because gtest allows only letters, digits and underscores in test
// names, and the words contain a slash.
INSTANTIATE_TEST_SUITE_P(Words, FlashcardsRowTest,
                         ::testing::Values(RowCase{"pt", "vehicles/fireTruck", 0, 21, 2},  // caminhão de bombeiros
                                           RowCase{"it", "vehicles/fireTruck", 0, 19, 2},  // camion dei pompieri
                                           RowCase{"de", "vehicles/fireTruck", 0, 13, 1},  // feuerwehrauto
                                           RowCase{"en", "food/iceCream", 6, 7, 1},  // アイスクリーム, a Japanese row
                                           RowCase{"en", "animals/cat", 0, 3, 1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A word far past any real one builds a row of limits::kLetterRow letters at
// most, at once: one object a character and every choice of two breaks took
// 43 s for 20,000 characters.
TEST_F(FlashcardsTest, AVeryLongWordBuildsABoundedRowAtOnce) {
  ASSERT_TRUE(Open("animals"));
  TurnTo("animals/cat");
  std::string word;
  // Every third character is a space, which gives 6,666 places to break the line, the costly case
  // for choosing breaks.
  for (int i = 0; i < 20000; ++i) word += i % 3 == 2 ? ' ' : 'a';
  // Replaces the English word in the game's own list, which is where the row finds its text; index
  // 0 below is English, the learning language here.
  game()->gameParts[static_cast<size_t>(game()->currentIndex)].word.en = word;
  FlashcardsLetterController* row = Card()->letterController.Get();
  row->languageIndex = 0;
  // Begins before SetAsset, because the warning is logged while the row is built.
  engine::LogCapture log;
  const auto before = std::chrono::steady_clock::now();
  row->SetAsset();
  Run(1);
  // Real elapsed time and not game time. The limit of 5 s is loose enough for a slow machine and
  // still far below 43 s.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_EQ(static_cast<int>(Letters(Card()).size()), engine::limits::kLetterRow);
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(log.Count("20,000 characters; its row shows the first 64", engine::LogLevel::Warning), 1);
  // Just at the limit: every character has its letter, and nothing is said.
  game()->gameParts[static_cast<size_t>(game()->currentIndex)].word.en = word.substr(0, engine::limits::kLetterRow);
  // Drops the first warning so that the last check sees only the second build. The shortened word
  // is plain ASCII, so cutting it by bytes gives exactly that many characters.
  log.Clear();
  row->SetAsset();
  Run(1);
  EXPECT_EQ(static_cast<int>(Letters(Card()).size()), engine::limits::kLetterRow);
  EXPECT_FALSE(log.Contains("its row shows the first"));
}

// --- The card -----------------------------------------------------------------------------------------

TEST_F(FlashcardsTest, TheCardShowsTheSecondAndThirdLanguagesWithTheirLabels) {
  ASSERT_TRUE(Open("food"));
  TurnTo("food/iceCream");
  FlashcardsGamePart* card = Card();
  // Learning English on a Portuguese device: en, pt, es, ...
  EXPECT_EQ(card->partFirstText->text, "SORVETE");
  EXPECT_EQ(card->partSecondText->text, "HELADO");
  EXPECT_EQ(card->partLang1->text, "PORTUGUÊS");
  EXPECT_EQ(card->partLang2->text, "ESPAÑOL");
  // The picture at its native size, shrunk to its frame when larger.
  const engine::Vector2 size = card->partImage->rectTransform()->sizeDelta();
  const engine::Rect frame = card->partImage->rectTransform()->parentRect();
  EXPECT_LE(size.x, frame.width + 0.01f);
  EXPECT_NEAR(size.x / size.y, 640.0f / 360.0f, 0.01f) << "its shape kept";
}

TEST_F(FlashcardsTest, AMissingLanguageLabelShowsTheMissingWordText) {
  // SetUp has already loaded the other dictionary, so the statics are reset before Init; the new
  // file has to be in the store by then.
  statics.resources.PutFixture("Localization/dictionary.xml", "resources/Localization/dictionary.xml");
  LanguageManager::ResetStaticsForTests();
  LanguageManager::Init();
  ASSERT_TRUE(Open("animals"));
  // An entry that is not found shows as the language code followed by the key in brackets, so a
  // gap in the dictionary can be seen on the card.
  EXPECT_EQ(Card()->partLang1->text, "pt[languageupper]");
  EXPECT_EQ(Card()->partLang2->text, "es[languageupper]");
}

TEST_F(FlashcardsTest, MidSwipeTheNeighbourShowsItsOwnWord) {
  ASSERT_TRUE(Open("animals"));
  // 0.4 × 2048 = 819.2 units, part of the way to the next card. No frame runs before the neighbour
  // is read, so Drag itself must have created and filled it.
  game()->Drag(0.4f * 2048);
  const int next = game()->WrapIndex(game()->currentIndex + 1);
  FlashcardsGamePart* neighbour = CardOf(next);
  ASSERT_TRUE(neighbour);
  EXPECT_EQ(neighbour->myPartIndex, next);
  // Language 1 goes to the card's first text and language 0 to the letter row, so both are
  // compared with the neighbour's index and not the current one.
  EXPECT_EQ(neighbour->partFirstText->text, engine::Unicode::ToUpper(game()->GetWordString(1, next)));
  std::string letters;
  for (auto* l : Letters(neighbour)) letters += TextOf(l);
  EXPECT_EQ(letters, engine::Unicode::ToUpper(game()->GetWordString(0, next)));
}

TEST_F(FlashcardsTest, ThePopRisesAndFallsOverTheShoutDuration) {
  // Built by hand without opening the game: the pop needs only the element it scales.
  auto* object = engine::GameObject::CreateUI("Card", canvasObject);
  auto* pop = engine::GameObject::CreateUI("Pop", object);
  auto* card = object->AddComponent<FlashcardsGamePart>();
  card->obj = pop;
  card->SetEnabled(false);  // stepped by hand
  card->Shout();
  // A quarter of the duration takes v down by 0.25 a step, so four steps cover the whole pop.
  const float dt = card->shoutDuration / 4;
  std::vector<float> scales;
  for (int i = 0; i < 4; ++i) {
    card->PopStep(dt);
    scales.push_back(pop->transform()->localScale().x);
  }
  // v = 1, 0.75, 0.5: 1 + 1.1 (1 - 2 |v - 0.5|); the step that takes v to 0
  // leaves the element at rest.
  const std::vector<float> expected{1, 1.55f, 2.1f, 1};
  // Traced: v = 0.75 gives 1 + 1.1 × (1 - 0.5) = 1.55, and v = 0.5 gives the peak of 2.1.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(scales[i], expected[i], 1e-4f) << i;
  // A pop that has ended leaves -1 and not 0.
  EXPECT_EQ(card->animValue, -1);
}

TEST_F(FlashcardsTest, APictureGoesBackToTheCacheWithItsLastCard) {
  ASSERT_TRUE(Open("animals"));
  const int index = game()->currentIndex;
  const std::string path = "ThemePacks/assets/" + game()->PackPlusId(index);
  // A second card of the same word, as a list with a word twice has.
  auto* copy = engine::GameObject::CreateUI("Copy", canvasObject);
  auto* other = copy->AddComponent<FlashcardsGamePart>();
  // The copy gets a picture and nothing else, so Set has to work on a card without texts or
  // letters.
  other->partImage = engine::GameObject::CreateUI("Picture", copy)->AddComponent<engine::Image>();
  other->Set(index);
  ASSERT_TRUE(Card()->sprite);
  // The count is the number of cards showing the sprite: the game's own card and the copy.
  EXPECT_EQ(FlashcardsGamePart::usedSprites[Card()->sprite], 2);
  engine::Destroy(copy);
  // The destroyed card gives up its share of the picture by the end of this frame; the picture
  // itself stays loaded for the other card.
  Run(1);
  EXPECT_EQ(FlashcardsGamePart::usedSprites[Card()->sprite], 1);
  EXPECT_TRUE(ResourcesManager::loadedAssets().count(path));
  // Kept before the turn, because Card() then returns the next card with another sprite.
  const auto sprite = Card()->sprite;
  game()->NextPart();
  Run(40);
  // Uses count and not operator[], which would insert the very entry that should be gone.
  EXPECT_FALSE(FlashcardsGamePart::usedSprites.count(sprite));
  EXPECT_FALSE(ResourcesManager::loadedAssets().count(path)) << "handed back with the last card";
}

TEST_F(FlashcardsTest, ThePaintIsTurnedAtRandom) {
  ASSERT_TRUE(Open("animals"));
  std::vector<float> angles;
  for (int i = 0; i < 3; ++i) {
    angles.push_back(Card()->paint->transform()->localEulerAngles().z);
    game()->NextPart();
    Run(40);
  }
  for (float a : angles) {
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 360);
  }
  // Two equal angles are let through; the test fails only if all three cards have the same one.
  EXPECT_FALSE(angles[0] == angles[1] && angles[1] == angles[2]);
}

// --- No words, and the way home ------------------------------------------------------------------------

TEST_F(FlashcardsTest, WithNoWordsAFriendlyCardAndTheWayHomeShowAndNothingRuns) {
  // The name matches no pack. The game object still starts, so Open returns it, but with an empty
  // list.
  ASSERT_TRUE(Open("nothing"));
  engine::GameObject* screen = manager->currentScreen->gameObject();
  EXPECT_TRUE(screen->Find("Empty")->activeSelf());
  EXPECT_FALSE(screen->Find("Controls")->activeSelf());
  // No card is built, so Card() would be null in this state.
  EXPECT_EQ(game()->gameObject()->childCount(), 0);
  // Long enough for the first word and two idle turns, had any of the timers been running.
  RunSeconds(25);
  EXPECT_FALSE(game()->inTransition);
  EXPECT_TRUE(Words().empty());
  Tap(screen->Find("Empty/Card/GoHome"));
  EXPECT_TRUE(manager->loadGamePopupExists());
}

TEST_F(FlashcardsTest, TheHomeButtonAndTheBackKeyLeaveThroughTheLoadPopup) {
  ASSERT_TRUE(Open("animals"));
  EXPECT_FALSE(manager->currentScreen->gameObject()->Find("Empty")->activeSelf());
  PressBack();
  Run(1);
  EXPECT_TRUE(manager->loadGamePopupExists());
  // Takes the popup away so the second way out starts from the same state; the frame lets the
  // destruction happen before the check.
  engine::Destroy(manager->loadGamePopup.Get());
  Run(1);
  ASSERT_FALSE(manager->loadGamePopupExists());
  Tap(manager->currentScreen->gameObject()->Find("Home"));
  EXPECT_TRUE(manager->loadGamePopupExists());
}

// --- The dump and memory ----------------------------------------------------------------------------------

TEST_F(FlashcardsTest, TheDumpShowsTheCarouselTheIdleTimerAndTheLetters) {
  ASSERT_TRUE(Open("animals"));
  TurnTo("animals/cat");
  RunSeconds(2);
  nlohmann::json dump;
  game()->AddToDump(dump);
  EXPECT_NEAR(dump["inputCooldown"].get<float>(), 2, 0.05f);
  ASSERT_EQ(dump["pages"].size(), 1u);
  EXPECT_EQ(dump["pages"][0]["word"], "animals/cat");
  EXPECT_EQ(dump["pages"][0]["offset"], 0);
  ASSERT_EQ(dump["letters"].size(), 3u);
  EXPECT_EQ(dump["letters"][0]["text"], "C");
  // The dump gives the sound with its folder, whereas SoundOf returns the bare name.
  EXPECT_EQ(dump["letters"][0]["sound"], "alphabet/c");
  // The position is fed back to the input unchanged, which proves that the dump uses the same
  // coordinates as a touch.
  const float x = dump["letters"][0]["center"][0], y = dump["letters"][0]["center"][1];
  engine::Input::InjectTouchDown(0, {x, y});
  Run(1);
  engine::Input::InjectTouchUp(0, {x, y});
  Run(1);
  EXPECT_EQ(SoundsOf("Localization/en/Audio/alphabet/c").size(), 1u) << "the centre is where a tap lands";
}

TEST_F(FlashcardsTest, TwoHundredTurnsLeaveTheCacheAndThePictureCountsAsAfterTheFirst) {
  ASSERT_TRUE(Open("animals,food,people"));
  auto turn = [&] {
    game()->NextPart();
    // Waits until the movement has fully settled, for at most 60 frames, so a stuck turn cannot
    // hang the test.
    for (int i = 0; i < 60 && (game()->inTransition || game()->currTransValue != 0); ++i) Run(1);
    Run(8);  // the last word's clip has played out
  };
  turn();
  // The baseline is taken after one turn and not at the start, so whatever the first turn loads
  // for good is not mistaken for growth.
  const auto cache = ResourcesManager::loadedAssets().size();
  const auto stored = engine::ResourceStore::LoadedPaths().size();
  const auto counts = FlashcardsGamePart::usedSprites;
  for (int i = 0; i < 199; ++i) turn();
  // Sizes are compared and not contents, because the card on show after the last turn may be a
  // different word.
  EXPECT_EQ(ResourcesManager::loadedAssets().size(), cache);
  EXPECT_EQ(engine::ResourceStore::LoadedPaths().size(), stored);
  EXPECT_EQ(FlashcardsGamePart::usedSprites.size(), counts.size());
  // With one card left, a count above 1 would mean that a destroyed card never gave its picture
  // back.
  for (const auto& [sprite, count] : FlashcardsGamePart::usedSprites) EXPECT_EQ(count, 1);
  EXPECT_EQ(game()->gameObject()->childCount(), 1) << "one card left";
}

}  // namespace
