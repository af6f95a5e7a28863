// The letter-match game on its own screen and the shared carousel, on a
// fixed step: the screen starts the game from the selection, a solved word
// is spoken and the next one slides in and is spoken on arrival, a single
// word starts over, an empty list shows its empty state, a page swiped away
// in the middle of a stamp, a pin dragged through the real event system,
// the back key, and the dump the scripted tests read.
#include "games/GameMatch.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "games/GameServicesDump.h"
#include "games/MatchGamePart.h"
#include "games/MatchPinController.h"
#include "games/MatchTestSupport.h"

using namespace lw;

namespace {

using engine::Vector2;
using engine::Vector3;
using testsupport::MatchTest;

// Two ways into a game: OpenScreen goes through the screen manager, so the selection, the packs
// and the screen's own objects take part, while StartWith puts a bare component on the canvas with
// known words in a known order. Tests that count slots or name the next word use the second.
class GameMatchTest : public MatchTest {
 protected:
  // Opens "Screens/GameMatch" at once with the selection; its onLoaded
  // starts the game.
  GameMatch* OpenScreen(const std::string& selection) {
    // Set before the screen changes, because the game that the loaded screen starts takes its
    // words from this static.
    GameSettings::selectedPacks = selection;
    manager->ChangeScreen("GameMatch", 0);
    Step(2);
    EXPECT_EQ(ScreenName(), "GameMatch");
    return GameMatch::match.Get();
  }
  // A game with these learning-language texts, started.
  GameMatch* StartWith(const std::vector<std::string>& texts) {
    auto* object = engine::GameObject::CreateUI("Game", canvasObject);
    object->rectTransform()->Stretch();
    // The list is filled by hand and not shuffled, so texts[i] is word i, with the id "w" + i in
    // the pack "test". The first word is then logged as "test/w0".
    auto* game = object->AddComponent<GameMatch>();
    for (size_t i = 0; i < texts.size(); ++i)
      game->gameParts.emplace_back("w" + std::to_string(i), "test",
                                   testsupport::MatchWord("w" + std::to_string(i), texts[i]));
    // One page slot per word; the two lists have to stay the same length.
    game->objectParts.resize(game->gameParts.size());
    // French comes first, so the game shows and speaks the French texts. The "\tfr" in the sound
    // counts below depends on this order.
    game->languageOrder = GameSettings::BuildLanguageOrder("fr", "pt");
    // Init, which otherwise raises this flag, is not called here, so the list is marked ready by
    // hand before the first frame runs.
    GameSettings::hasInit = true;
    Step();
    game->StartGame();
    return game;
  }
  // Lets go of every pin on the first free slot of its letter.
  void SolvePage(MatchGamePart* page) {
    for (size_t j = 0; j < page->letters.size(); ++j) {
      const std::string letter = page->letters[j];
      // An empty entry has nothing left to place: a letter that has landed leaves "" in the page's
      // list.
      if (letter.empty()) continue;
      DropAt(page, PinFor(page, letter), World(page->lettersRects[j].Get()));
      Step(3);
    }
  }
  // Gives the pack and id under which the word's sound is logged; adding "\tfr" narrows a count to
  // the French clip.
  static std::string CurrentWord(const GameMatch* game) { return game->PackPlusId(game->currentIndex); }
};

TEST_F(GameMatchTest, TheScreenStartsTheGameFromTheSelectionAndSpeaksTheFirstWordAfterOneSecond) {
  GameMatch* game = OpenScreen("animals");
  ASSERT_TRUE(game);
  EXPECT_EQ(game->partName, "MatchGamePart");
  EXPECT_EQ(GameMatch::maxLength, 16);
  EXPECT_EQ(game->gameParts.size(), 2u);
  MatchGamePart* page = game->currentPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Game(), game);
  const std::string word = page->Game()->GetWordString(0);
  // The selection is shuffled, so either of the pack's two animals can come first: "chat" makes 4
  // slots, the other word 5.
  EXPECT_EQ(page->letters.size(), word == "chat" ? 4u : 5u);
  EXPECT_TRUE(game->emptyState && !game->emptyState->activeSelf());
  EXPECT_TRUE(game->playControls && game->playControls->activeSelf());
  // The two waits bracket the delay: nothing is spoken by 0.9 s, and the word has been spoken once
  // by 1.1 s.
  Seconds(0.9f);
  EXPECT_EQ(CountNamed(CurrentWord(game)), 0);
  Seconds(0.2f);
  EXPECT_EQ(Count(CurrentWord(game) + "\tfr"), 1);
}

TEST_F(GameMatchTest, ASolvedWordIsSpokenAndTheNextSlidesInAndIsSpokenOnArrival) {
  GameMatch* game = StartWith({"bo", "ab", "on"});
  Seconds(1.5f);
  MatchGamePart* first = game->currentPage();
  SolvePage(first);
  EXPECT_TRUE(first->solved());
  // The page is destroyed during the loop below, so a Ref is kept, which then reads as empty; the
  // raw pointer would dangle.
  engine::Ref<MatchGamePart> solved = first;
  const std::string firstWord = CurrentWord(game);

  float spokenAt = -1, turnAt = -1, arrivedAt = -1;
  // 240 frames are 4 s. The word is spoken at about 1.0 s, the carousel turns at 2.5 s and rests
  // after another 1 / 1.9 = 0.53 s, so all three moments, the last near 3.03 s, fall inside the
  // loop.
  for (int frame = 1; frame <= 240; ++frame) {
    Step();
    const float t = frame * testsupport::kStep;
    // The count reaches two because the word was already spoken once during the 1.5 s before it
    // was solved.
    if (spokenAt < 0 && Count(firstWord + "\tfr") == 2) spokenAt = t;
    if (turnAt < 0 && game->inTransition) turnAt = t;
    if (arrivedAt < 0 && turnAt > 0 && !game->inTransition) arrivedAt = t;
  }
  EXPECT_NEAR(spokenAt, 1.0f, 0.05f) << "stamp, stars, then half a second";
  EXPECT_NEAR(turnAt, spokenAt + 1.5f, 0.05f) << "shoutDuration and one second later";
  EXPECT_NEAR(arrivedAt, turnAt + 1 / 1.9f, 0.05f);
  EXPECT_EQ(game->currentIndex, 1);
  EXPECT_FALSE(solved) << "the solved page is gone once the carousel rests";
  EXPECT_EQ(Count(CurrentWord(game) + "\tfr"), 1) << "the new word is spoken on arrival";
  MatchGamePart* next = game->currentPage();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->letters, (std::vector<std::string>{"a", "b"})) << "fresh slots";
}

TEST_F(GameMatchTest, ASingleWordComesBackFreshAfterItWasSolved) {
  GameMatch* game = StartWith({"bo"});
  Seconds(1.5f);
  MatchGamePart* page = game->currentPage();
  SolvePage(page);
  // Long enough for the whole round of about 3 s (speech, pause and slide) and for the word to be
  // spoken again on its return.
  Seconds(4);
  EXPECT_EQ(game->currentIndex, 0);
  // With one word the next page is the same page, so it is not rebuilt and has to reset its own
  // letters and pins.
  ASSERT_EQ(game->currentPage(), page) << "the page that slid out is the one that came back";
  EXPECT_EQ(page->letters, (std::vector<std::string>{"b", "o"})) << "and it starts over";
  EXPECT_EQ(page->pinController->pins.size(), 2u);
  EXPECT_FALSE(page->pinController->pins[0].placed);
  EXPECT_EQ(Count("test/w0\tfr"), 3) << "at the start, when solved, and on its return";

  game->Shout();
  EXPECT_EQ(page->letters, (std::vector<std::string>{"b", "o"}));
  // One letter is placed first, so that a reset by the speak button would show: "b" would be back
  // in the first slot instead of "".
  DropAt(page, PinFor(page, "b"), World(page->lettersRects[0].Get()));
  Step();
  game->Shout();
  Step();
  EXPECT_EQ(page->letters[0], "") << "the speak button never restarts a word at rest";
}

TEST_F(GameMatchTest, AnEmptyListShowsTheEmptyStateAndStillLeavesByTheBackKey) {
  GameMatch* game = OpenScreen("nothing");
  ASSERT_TRUE(game);
  EXPECT_FALSE(game->currentPage());
  EXPECT_TRUE(game->emptyState->activeSelf());
  EXPECT_FALSE(game->playControls->activeSelf());
  // With no page to turn, neither the arrow nor a swipe may do anything, and the frames that
  // follow must run without one.
  game->NextPart();
  game->Drag(500);
  Seconds(2);
  const nlohmann::json dump = GameServicesDump();
  // The dump keeps its keys on an empty game, with empty arrays and a false flag, so a script can
  // read it without a special case.
  EXPECT_EQ(dump["letters"], nlohmann::json::array());
  EXPECT_EQ(dump["pins"], nlohmann::json::array());
  EXPECT_EQ(dump["solved"], false);
  PressBack();
  Step();
  EXPECT_TRUE(manager->loadGamePopupExists()) << "the back key leaves through the load popup";
}

TEST_F(GameMatchTest, AWordWithoutTargetsIsLeftByTheButtonsOnly) {
  GameMatch* game = StartWith({"- -", "bo"});
  // Twice the 3 s or so in which a solved word would have moved the game on. Both hyphens are
  // pre-filled, so this word has no pin whose landing could solve it.
  Seconds(6);
  EXPECT_EQ(game->currentIndex, 0) << "never solved by itself";
  game->NextPart();
  Seconds(1);
  EXPECT_EQ(game->currentIndex, 1);
}

TEST_F(GameMatchTest, APageSwipedAwayDuringAStampLeavesNothingBehind) {
  GameMatch* game = StartWith({"bo", "ab"});
  Seconds(1.5f);
  MatchGamePart* page = game->currentPage();
  DropAt(page, PinFor(page, "b"), World(page->lettersRects[0].Get()));
  Step(2);
  DropAt(page, PinFor(page, "o"), World(page->lettersRects[1].Get()));
  Step(2);
  engine::Ref<MatchGamePart> left = page;
  game->PreviousPart();  // the arrow, in the middle of the last stamp
  // The slide takes 0.53 s, so after one second the carousel rests and the page that left has been
  // destroyed.
  Seconds(1);
  EXPECT_FALSE(left);
  // One step back from word 0 wraps to the last of two words, index 1.
  EXPECT_EQ(game->currentIndex, 1);
  // Outlasts the 2.5 s between solving a word and the turn. A turn still pending from the
  // destroyed page would wrap the game from 1 back to 0.
  Seconds(4);
  EXPECT_EQ(game->currentIndex, 1) << "the solved word's page is gone: it moves the game on no more";
  EXPECT_TRUE(AudioManager::sounds.empty()) << "no sound left playing";
  EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0);
}

TEST_F(GameMatchTest, APinDraggedOntoItsSlotThroughTheEventSystemIsStampedWithoutMovingTheCarousel) {
  GameMatch* game = OpenScreen("animals");
  Seconds(1.2f);
  const nlohmann::json before = GameServicesDump();
  ASSERT_FALSE(before["pins"].empty());
  const nlohmann::json pin = before["pins"][0];
  Vector2 target;
  // Takes the first slot that wants the pin's letter. Dumped positions are used as pointer
  // positions as they are.
  for (const auto& slot : before["slots"])
    if (slot["letter"] == pin["letter"]) {
      target = {slot["position"][0].get<float>(), slot["position"][1].get<float>()};
      break;
    }
  const Vector2 from{pin["position"][0].get<float>(), pin["position"][1].get<float>()};
  engine::Input::InjectMouseMove(from);
  engine::Input::InjectMouseDown(from);
  Step();
  // Ten moves of a tenth of the way, one per frame, so the event system sees a real drag. At i =
  // 10 the pointer is on the target, where it is then released.
  for (int i = 1; i <= 10; ++i) {
    engine::Input::InjectMouseMove(from + (target - from) * (i / 10.0f));
    Step();
  }
  engine::Input::InjectMouseUp(target);
  Step();
  // The pin has to keep the drag to itself; if the carousel also received it, this offset would
  // have moved with the pointer.
  EXPECT_EQ(game->currTransValue, 0) << "dragging a pin is no swipe";
  Seconds(0.6f);
  const nlohmann::json after = GameServicesDump();
  EXPECT_EQ(after["pins"][0]["placed"], true);
  EXPECT_EQ(after["pins"][0]["position"][0].get<float>(), target.x) << "a placed pin is where its slot is";
  int filled = 0;
  for (const auto& slot : after["slots"]) filled += slot["filled"].get<bool>();
  EXPECT_EQ(filled, 1);
  EXPECT_EQ(CountNamed("fx_letterMatch"), 1);
}

TEST_F(GameMatchTest, TheDumpGivesTheCurrentPagesSlotsAndPinsAtTheirCanvasCentres) {
  // Nine characters, of which the hyphen at index 3 needs no pin: nine slots, but eight letters
  // and eight pins.
  GameMatch* game = StartWith({"ice-cream"});
  const nlohmann::json dump = GameServicesDump();
  EXPECT_EQ(dump["letters"], nlohmann::json::parse(R"(["i","c","e","c","r","e","a","m"])"));
  ASSERT_EQ(dump["slots"].size(), 9u);
  EXPECT_EQ(dump["slots"][3]["letter"], "-");
  EXPECT_EQ(dump["slots"][3]["filled"], true) << "pre-filled";
  EXPECT_EQ(dump["slots"][0]["filled"], false);
  EXPECT_EQ(dump["pins"].size(), 8u);
  EXPECT_EQ(dump["solved"], false);
  MatchGamePart* page = game->currentPage();
  const auto centre = engine::Canvas::CanvasRectOf(page->lettersRects[0].Get())->center();
  EXPECT_NEAR(dump["slots"][0]["position"][0].get<float>(), centre.x, 0.06f);
  EXPECT_NEAR(dump["slots"][0]["position"][1].get<float>(), centre.y, 0.06f);
  // Pins are dumped in the order of the controller's list, so entry 2 of the dump is compared with
  // pins[2].
  const auto pin = engine::Canvas::CanvasRectOf(page->pinController->pins[2].object.Get())->center();
  EXPECT_NEAR(dump["pins"][2]["position"][0].get<float>(), pin.x, 0.06f);
  EXPECT_NEAR(dump["pins"][2]["position"][1].get<float>(), pin.y, 0.06f);
  EXPECT_EQ(dump["pages"].size(), 1u) << "the carousel's own fields stay";
}

}  // namespace
