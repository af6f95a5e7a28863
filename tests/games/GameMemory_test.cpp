// The memory game on its own screen and card templates: the first deal and
// the four sizes, lists too short for a size, an attempt (face-up cards, a
// third card, a mismatch, a match), the win and its new deal, sizes chosen
// during the win, later deals with the loading text, the dump, the way home,
// and that nothing piles up over many boards.
#include "games/GameMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "engine/resources/ResourceStore.h"
#include "games/GameServicesDump.h"
#include "games/MemoryTestSupport.h"
#include "tween/ExplosionAnimation.h"

using namespace lw;

namespace {

using testsupport::MemoryTest;

// Adds to the shared support what these tests read again and again: how bright a button is, how
// the words are spread over the cards, and whether the win's particles are on. The timings below
// count from a tap, a landing or a Rebuild, so a wait added between two steps shifts the checks
// after it.
class GameMemoryTest : public MemoryTest {
 protected:
  // A button is a list of images, its own first and its icon second. A missing button gives -1,
  // which matches neither the dim 0.4 nor the bright 1.
  static float Alpha(const std::vector<engine::Ref<engine::Image>>& button) {
    return button.empty() || !button[0] ? -1 : button[0]->color.a;
  }
  // Each word index and how many cards show it.
  static std::map<int, int> WordCounts(const std::vector<MemoryGamePart*>& cards) {
    // Keyed by the card's word index. A correct deal gives 2 under every key, and the number of
    // keys is the number of pairs.
    std::map<int, int> counts;
    for (const MemoryGamePart* c : cards) ++counts[c->part];
    return counts;
  }
  // Rebuilds at `setup` and lets the new board settle.
  void Deal(GameMemory& game, int setup) {
    // The exchange takes 0.7 s and the loading text another 0.5 s, so the rebuild is over after
    // about 1.2 s; the rest of the 2.5 s lets the cards arrive.
    game.Rebuild(setup);
    Seconds(2.5f);
  }
  bool ParticlesOn() const {
    ExplosionAnimation* e = ExplosionAnimation::instance.Get();
    return e && e->particleParents && e->particleParents->activeSelf();
  }
};

TEST_F(GameMemoryTest, TheFirstDealIsTwelveCardsOfSixPairsOnABoardFourThirdsWideAtOnce) {
  GameMemory* game = Open("twenty");
  ASSERT_TRUE(game);
  // Setup 1 is the twelve-card size, the second of four, so both neighbouring sizes exist from the
  // start.
  EXPECT_EQ(game->currentSetup, 1);
  EXPECT_FALSE(game->rebuilding) << "the first board is dealt in one frame";
  const auto cards = Cards(*game);
  ASSERT_EQ(cards.size(), 12u);
  EXPECT_EQ(game->pairsRemaining, 6);
  const auto counts = WordCounts(cards);
  EXPECT_EQ(counts.size(), 6u);
  for (const auto& [word, n] : counts) EXPECT_EQ(n, 2) << word;
  const engine::Rect board = game->rect()->rect();
  // Width to height is columns to rows, here 4 to 3, which makes the cells of the grid square.
  EXPECT_FLOAT_EQ(board.width, board.height * 4 / 3);
  EXPECT_EQ(game->loading->color.a, 0) << "no loading text without an old board";
  // 4 columns and 3 rows: dealing order runs along the rows from the top left.
  for (int i = 0; i < 12; ++i) {
    // Uses the place a card is headed for, not where it is, since the cards may still be flying
    // in. Taking off the board's position makes it relative to the board's centre.
    const engine::Vector2 at = cards[i]->targetPosition - game->rect()->anchoredPosition();
    EXPECT_LT(at.x, board.width / 2);
    // The first card of a row is skipped, because its predecessor stands at the far end of the row
    // above.
    if (i % 4) {
      EXPECT_GT(at.x, (cards[i - 1]->targetPosition - game->rect()->anchoredPosition()).x);
    }
    // (i / 4) * 4 is the first card of the row: for i = 6 it is 4, so card 6 must be level with
    // card 4.
    EXPECT_NEAR(at.y, (cards[(i / 4) * 4]->targetPosition - game->rect()->anchoredPosition()).y, 1e-3f);
  }
  // y grows upwards, so the first card dealt is higher than the last.
  EXPECT_GT(cards[0]->targetPosition.y, cards[11]->targetPosition.y);
}

// One board size with what it should show: cards is columns times rows, and the two flags say
// whether a smaller or a larger size can be dealt from here.
struct SizeCase {
  int setup;
  int cards;
  int columns, rows;
  bool minusBright, plusBright;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << "size " << c.setup; }

class GameMemorySizeTest : public GameMemoryTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(GameMemorySizeTest, EachSizeDealsItsGridAndItsButtonsSayWhatTheyCanDo) {
  const SizeCase& c = GetParam();
  GameMemory* game = Open("twenty");
  Settle();
  // Opening has already dealt size 1, so each case goes through a later deal, including the one
  // that asks for size 1 again.
  Deal(*game, c.setup);
  const auto cards = Cards(*game);
  EXPECT_EQ(static_cast<int>(cards.size()), c.cards);
  EXPECT_EQ(game->pairsRemaining, c.cards / 2);
  // Every pair has its own word. The largest board needs 40 / 2 = 20 of them, exactly what this
  // list holds.
  EXPECT_EQ(WordCounts(cards).size(), static_cast<size_t>(c.cards / 2));
  const engine::Rect board = game->rect()->rect();
  EXPECT_FLOAT_EQ(board.width, board.height * c.columns / c.rows);
  std::set<float> xs, ys;
  for (const MemoryGamePart* card : cards) {
    // Rounded to whole units, so that float noise between cards of one column does not count as
    // another column; the sizes of the sets are then the grid's columns and rows.
    xs.insert(std::round(card->targetPosition.x));
    ys.insert(std::round(card->targetPosition.y));
    // Every card lies inside the board.
    const engine::Vector2 at = card->targetPosition - game->rect()->anchoredPosition();
    // Distance from the centre plus half a card must stay within half the board. Without the half
    // card, one could hang over the edge unnoticed.
    EXPECT_LE(std::fabs(at.x) + card->rect()->sizeDelta().x / 2, board.width / 2 + 1e-3f);
    EXPECT_LE(std::fabs(at.y) + card->rect()->sizeDelta().y / 2, board.height / 2 + 1e-3f);
  }
  EXPECT_EQ(static_cast<int>(xs.size()), c.columns);
  EXPECT_EQ(static_cast<int>(ys.size()), c.rows);
  EXPECT_EQ(Alpha(game->minusBtn), c.minusBright ? 1 : 0.4f);
  EXPECT_EQ(Alpha(game->plusBtn), c.plusBright ? 1 : 0.4f);
  EXPECT_EQ(game->minusBtn[1]->color.a, Alpha(game->minusBtn)) << "the icon dims with its button";

  // A refused button does nothing at all.
  const int before = game->currentSetup;
  // Only the ends of the range get here: size 3 tries to grow and size 0 to shrink, while sizes 1
  // and 2 have both buttons bright and press neither.
  if (!c.plusBright) game->RebuildPlus();
  if (!c.minusBright) game->RebuildMinus();
  EXPECT_FALSE(game->rebuilding);
  EXPECT_EQ(game->currentSetup, before);
  EXPECT_EQ(Cards(*game).size(), cards.size());
}

INSTANTIATE_TEST_SUITE_P(Sizes, GameMemorySizeTest,
                         ::testing::Values(SizeCase{0, 6, 3, 2, false, true}, SizeCase{1, 12, 4, 3, true, true},
                                           SizeCase{2, 24, 6, 4, true, true}, SizeCase{3, 40, 8, 5, true, false}),
                         [](const auto& info) { return "Size" + std::to_string(info.index); });

TEST_F(GameMemoryTest, PlusAndMinusStepOneSize) {
  GameMemory* game = Open("twenty");
  Settle();
  game->RebuildPlus();
  EXPECT_TRUE(game->rebuilding);
  // The wait is needed between the presses, since a press during a running deal is dropped. The
  // sizes go 1, 2, 1, 0.
  Seconds(2.5f);
  EXPECT_EQ(game->currentSetup, 2);
  EXPECT_EQ(Cards(*game).size(), 24u);
  game->RebuildMinus();
  Seconds(2.5f);
  game->RebuildMinus();
  Seconds(2.5f);
  EXPECT_EQ(game->currentSetup, 0);
  EXPECT_EQ(Cards(*game).size(), 6u);
}

TEST_F(GameMemoryTest, ATenWordListRefusesTheTwelvePairBoardAndDealsSixDistinctWordsTwice) {
  GameMemory* game = Open("ten");
  Settle();
  const auto counts = WordCounts(Cards(*game));
  EXPECT_EQ(counts.size(), 6u);
  for (const auto& [word, n] : counts) {
    EXPECT_EQ(n, 2);
    // The words are indexes into the list, so ten words allow 0 to 9.
    EXPECT_LT(word, 10);
  }
  // The next size has 24 cards and needs 12 different words, two more than this list has. The
  // button is dim although a larger size exists.
  EXPECT_EQ(Alpha(game->plusBtn), 0.4f) << "plus cannot act, so it looks it";
  game->RebuildPlus();
  EXPECT_FALSE(game->rebuilding);
  EXPECT_EQ(game->currentSetup, 1);
}

// A list shorter than the smallest board with what is dealt from it: two cards per word, up to the
// 3 pairs of size 0. Four words still give 6 cards, two give 4 and one gives 2.
struct ShortCase {
  const char* selection;
  int setup;
  int cards;
  bool empty;
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << '"' << c.selection << '"'; }

class GameMemoryShortListTest : public GameMemoryTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(GameMemoryShortListTest, AShortListIsDealtWhatItCanFillAndNeverReadPast) {
  const ShortCase& c = GetParam();
  GameMemory* game = Open(c.selection);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->currentSetup, c.setup);
  const auto cards = Cards(*game);
  EXPECT_EQ(static_cast<int>(cards.size()), c.cards);
  EXPECT_EQ(game->pairsRemaining, c.cards / 2);
  for (const auto& [word, n] : WordCounts(cards)) {
    EXPECT_EQ(n, 2);
    EXPECT_GE(word, 0);
    EXPECT_LT(word, game->wordCount());
  }
  EXPECT_EQ(game->emptyState->activeSelf(), c.empty);
  // Size 0 has nothing below it, and the next size up needs six words, which none of these lists
  // has.
  EXPECT_EQ(Alpha(game->minusBtn), 0.4f);
  EXPECT_EQ(Alpha(game->plusBtn), 0.4f);
  // GeneratePool warns when asked for more pairs than there are words, so a quiet log shows that
  // the game cut the number of pairs before asking.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  // Short boards are laid out in the middle of the board.
  engine::Vector2 sum;
  // Offsets from the board's centre cancel out when the cards lie evenly around it. A short deal
  // that just filled the grid from the top left would leave a remainder.
  for (const MemoryGamePart* card : cards) sum = sum + (card->targetPosition - game->rect()->anchoredPosition());
  EXPECT_NEAR(sum.x, 0, 1e-2f);
  EXPECT_NEAR(sum.y, 0, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Lists, GameMemoryShortListTest,
                         ::testing::Values(ShortCase{"four", 0, 6, false}, ShortCase{"two", 0, 4, false},
                                           ShortCase{"one", 0, 2, false}, ShortCase{"nothing", 0, 0, true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(GameMemoryTest, TheLargestSizeTheListCanFillIsDealtWhenALargerOneIsAsked) {
  GameMemory* game = Open("ten");
  Settle();
  // Size 3 needs 20 words and size 2 needs 12. With ten words the first that fits on the way down
  // is size 1, with 6.
  game->Rebuild(3);
  Seconds(2.5f);
  EXPECT_EQ(game->currentSetup, 1);
  EXPECT_EQ(Cards(*game).size(), 12u);
}

TEST_F(GameMemoryTest, GeneratePoolHoldsTheFirstWordsOfARandomOrderTwiceAndNeverMore) {
  GameMemory* game = Open("ten");
  const std::vector<int> pool = game->GeneratePool(4);
  ASSERT_EQ(pool.size(), 8u);
  std::map<int, int> counts;
  for (int w : pool) ++counts[w];
  EXPECT_EQ(counts.size(), 4u);
  for (const auto& [w, n] : counts) EXPECT_EQ(n, 2);
  // 25 pairs are asked for but ten words give ten pairs, so 20 entries come back, with a warning
  // in the log.
  EXPECT_EQ(game->GeneratePool(25).size(), 20u) << "one pair per word, never past the list";
  EXPECT_TRUE(log.Contains("one pair per word", engine::LogLevel::Warning));
}

TEST_F(GameMemoryTest, AFaceUpCardAndAThirdCardDoNothing) {
  GameMemory* game = Open("twenty");
  Settle();
  const auto cards = Cards(*game);
  MemoryGamePart* a = cards[0];
  // Other looks for a card beside the given one: with false it shows a different word, with true
  // the same word, its partner.
  MemoryGamePart* b = Other(cards, a, false);
  Tap(a);
  UntilLanded(a);
  EXPECT_FALSE(a->canTurn());
  // Calls Turn directly, past the tap, so the card itself has to refuse and not just the input in
  // front of it.
  a->Turn();
  EXPECT_FALSE(a->turning) << "a face-up card does not turn again";
  Tap(b);
  MemoryGamePart* third = nullptr;
  // Any card besides the two will do; the loop ends up with the last of them.
  for (MemoryGamePart* c : cards)
    if (c != a && c != b) third = c;
  EXPECT_FALSE(third->canTurn());
  Tap(third);
  EXPECT_FALSE(third->turning);
  EXPECT_FALSE(third->showing);
  // The refused card must not have pushed either of the two out of the attempt, or the comparison
  // would be made between the wrong cards.
  EXPECT_EQ(game->firstTurned.Get(), a);
  EXPECT_EQ(game->secondTurned.Get(), b);
}

TEST_F(GameMemoryTest, AMismatchSpeaksTheSecondWordAndBothTurnBackHalfASecondAfterItLanded) {
  GameMemory* game = Open("twenty");
  Settle();
  const auto cards = Cards(*game);
  MemoryGamePart* a = cards[0];
  MemoryGamePart* b = Other(cards, a, false);
  Tap(a);
  UntilLanded(a);
  EXPECT_EQ(SoundCount(game->PackPlusId(a->part)), 1) << "the first card speaks when face up";
  Tap(b);
  UntilLanded(b);
  EXPECT_EQ(SoundCount(game->PackPlusId(b->part)), 1) << "so does a second card that does not match";
  // 0.45 s and then 0.1 s put one check on each side of the half second after the landing.
  Seconds(0.45f);
  EXPECT_TRUE(a->showing);
  EXPECT_TRUE(b->showing);
  EXPECT_FALSE(a->turning);
  Seconds(0.1f);
  // A card counts as face down from the moment it starts to turn back, while turning stays true
  // until the movement ends.
  EXPECT_FALSE(a->showing);
  EXPECT_FALSE(b->showing);
  EXPECT_TRUE(a->turning) << "turning back";
  EXPECT_FALSE(game->firstTurned);
  EXPECT_FALSE(game->secondTurned);
  // The partner of a card that is still turning back: the attempt was cleared when the turn began,
  // so a new one does not wait for the animation.
  MemoryGamePart* next = Other(cards, a, true);
  EXPECT_TRUE(next->canTurn()) << "the next card can be tapped at once";
  Seconds(1);
  // Once the turn is over the angle is back at exactly 0 and just the back side is active.
  EXPECT_EQ(a->turnAngle(), 0);
  EXPECT_TRUE(a->backGO->activeSelf());
  EXPECT_FALSE(a->frontGO->activeSelf());
  EXPECT_EQ(SoundCount("fx_memoryMatch"), 0);
}

TEST_F(GameMemoryTest, AMatchPlaysTheMatchSoundInsteadOfTheWordAndThePairScalesAway) {
  GameMemory* game = Open("twenty");
  Settle();
  const auto cards = Cards(*game);
  MemoryGamePart* a = cards[0];
  MemoryGamePart* b = Other(cards, a, true);
  MatchPair(cards, a);
  // The partner would have spoken the same word and made this 2; its landing plays the match sound
  // in its place.
  EXPECT_EQ(SoundCount(game->PackPlusId(a->part)), 1) << "only the first of the pair spoke";
  EXPECT_EQ(SoundCount("fx_memoryMatch"), 1);
  EXPECT_EQ(game->pairsRemaining, 5);
  EXPECT_TRUE(a->scaling);
  EXPECT_TRUE(b->scaling);
  EXPECT_FALSE(game->firstTurned);
  Seconds(0.6f);
  EXPECT_EQ(a->scaleProgression, 0);
  EXPECT_EQ(a->rect()->localScale().x, 0) << "scaled away";
  EXPECT_FALSE(game->rebuilding) << "not the last pair";
}

TEST_F(GameMemoryTest, TheLastMatchPraisesAndDealsTheSameSizeAgain) {
  GameMemory* game = Open("twenty");
  Settle();
  WinBoard(*game);
  EXPECT_EQ(game->pairsRemaining, 0);
  // One match sound for each of the six pairs.
  EXPECT_EQ(SoundCount("fx_memoryMatch"), 6);
  EXPECT_EQ(Alpha(game->minusBtn), 0.4f) << "both buttons dim during the win";
  EXPECT_EQ(Alpha(game->plusBtn), 0.4f);
  // Held by reference: a new card may well be made where a destroyed one
  // was, so an address says nothing; a reference to a card that went reads
  // as empty for good.
  std::vector<engine::Ref<MemoryGamePart>> won;
  for (MemoryGamePart* c : Cards(*game)) won.emplace_back(c);
  // The waits add up to 0.35, 0.45, 0.65, 1.95 and 2.05 s after the last match, one on each side
  // of the particles at 0.4 s and of the new deal at 2 s, and one just after the praise at 0.6 s.
  Seconds(0.35f);
  EXPECT_FALSE(ParticlesOn());
  Seconds(0.1f);
  EXPECT_TRUE(ParticlesOn()) << "particles at 0.4 s";
  EXPECT_EQ(SoundCount("very_good"), 0);
  Seconds(0.2f);
  EXPECT_EQ(SoundCount("very_good"), 1) << "praise at 0.6 s";
  Seconds(1.3f);
  EXPECT_FALSE(game->rebuilding);
  Seconds(0.1f);
  EXPECT_TRUE(game->rebuilding) << "a new deal at 2 s";
  Seconds(2.5f);
  EXPECT_EQ(game->currentSetup, 1);
  EXPECT_EQ(Cards(*game).size(), 12u);
  EXPECT_EQ(game->pairsRemaining, 6);
  for (const auto& card : won) EXPECT_FALSE(card) << "every card of the won board is gone";
  // Counts the cards in the scene and not those the game lists, so a matched card that was scaled
  // to nothing but not destroyed would show up here.
  EXPECT_EQ(CardsInScene(), 12) << "the won board's cards are gone, matched ones included";
  EXPECT_EQ(Alpha(game->minusBtn), 1);
}

TEST_F(GameMemoryTest, ASizeChosenDuringTheWinIsKeptAndNotDealtOverByTheWinsOwnDeal) {
  GameMemory* game = Open("twenty");
  Settle();
  WinBoard(*game);
  // Halfway through the 2 s of the win, when its own deal is still to come.
  Seconds(1.0f);
  game->RebuildPlus();
  ASSERT_TRUE(game->rebuilding);
  // 2 s after the last match, when the win's own unlock and deal were due.
  Seconds(1.05f);
  EXPECT_TRUE(game->rebuilding) << "still dealing";
  EXPECT_EQ(Alpha(game->plusBtn), 0.4f) << "the buttons stay dim through the deal";
  const auto chosen = Cards(*game);
  ASSERT_EQ(chosen.size(), 24u);
  int cachedPictures = 0;
  // Counts the pack pictures whose cache entry still holds an asset. 24 cards show 12 words, one
  // picture for each pair.
  for (const auto& [path, asset] : ResourcesManager::loadedAssets())
    cachedPictures += path.rfind("ThemePacks/assets/", 0) == 0 && asset ? 1 : 0;
  EXPECT_EQ(cachedPictures, 12) << "the deal's pictures are not emptied out of the cache in the middle of it";
  Seconds(3);
  EXPECT_EQ(game->currentSetup, 2);
  // Compares the card pointers and not just their number, since a second deal of the same size
  // would also have 24 cards.
  EXPECT_EQ(Cards(*game), chosen) << "the board the child chose stays";
  EXPECT_FALSE(game->rebuilding);
  EXPECT_EQ(Alpha(game->plusBtn), 1);
}

TEST_F(GameMemoryTest, ARebuildDuringARebuildIsDropped) {
  GameMemory* game = Open("twenty");
  Settle();
  game->Rebuild(2);
  // Size 2 was accepted and is being dealt. Had the next two calls been queued or obeyed, the
  // board would end on a smaller size.
  game->Rebuild(0);
  game->RebuildMinus();
  Seconds(2.5f);
  EXPECT_EQ(game->currentSetup, 2);
  EXPECT_EQ(Cards(*game).size(), 24u);
}

TEST_F(GameMemoryTest, ALaterDealShowsTheLoadingTextWhileTheBoardsAreExchanged) {
  GameMemory* game = Open("twenty");
  Settle();
  const auto old = Cards(*game);
  game->Rebuild(1);
  EXPECT_TRUE(game->rebuilding);
  EXPECT_TRUE(Cards(*game).empty()) << "the old board leaves at once";
  // The old cards leave by the same movement run backwards, so they are still in the scene
  // although the game no longer lists them.
  for (const MemoryGamePart* c : old) EXPECT_FALSE(c->entering);
  Seconds(0.15f);
  EXPECT_EQ(game->loading->color.a, 0) << "nothing for the first 0.2 s";
  Seconds(0.2f);
  EXPECT_GT(game->loading->color.a, 0);
  EXPECT_LT(game->loading->color.a, 1);
  EXPECT_TRUE(Cards(*game).empty());
  // Fully there at 0.7 s, when the new board is dealt.
  int frames = 21;
  while (Cards(*game).empty() && frames < 60) {
    Step();
    ++frames;
  }
  EXPECT_NEAR(frames * testsupport::kStep, 0.7f, 1.5f * testsupport::kStep);
  EXPECT_EQ(Cards(*game).size(), 12u);
  EXPECT_EQ(game->loading->color.a, 1);
  EXPECT_EQ(CardsInScene(), 12) << "the old cards reached the spawn point and went";
  // Then it goes over 0.5 s, while the new cards wait out their delay.
  Seconds(0.25f);
  // Halfway through the 0.5 s fade. One frame changes the alpha by about 0.033, so the tolerance
  // allows for being one frame off.
  EXPECT_NEAR(game->loading->color.a, 0.5f, 0.04f);
  EXPECT_TRUE(game->rebuilding);
  // 0.52 s in all, just past the end of the fade, with which the rebuild ends too.
  Seconds(0.27f);
  EXPECT_EQ(game->loading->color.a, 0);
  EXPECT_FALSE(game->rebuilding);
}

TEST_F(GameMemoryTest, TheDumpShowsTheBoardWithTheCardsWhereATapFindsThem) {
  GameMemory* game = Open("twenty");
  Settle();
  const auto cards = Cards(*game);
  // One card is turned first, so that the dump has a face-up card to report.
  Tap(cards[3]);
  const nlohmann::json dump = GameServicesDump();
  EXPECT_EQ(dump["currentSetup"], 1);
  EXPECT_EQ(dump["pairsRemaining"], 6);
  EXPECT_EQ(dump["rebuilding"], false);
  ASSERT_EQ(dump["cards"].size(), 12u);
  const nlohmann::json& card = dump["cards"][3];
  EXPECT_EQ(card["part"], cards[3]->part);
  EXPECT_EQ(card["word"], game->PackPlusId(cards[3]->part));
  EXPECT_EQ(card["showing"], true);
  EXPECT_EQ(card["scaling"], false);
  // A press at the dumped point lands on that card.
  const auto rect = engine::Canvas::CanvasRectOf(cards[5]->gameObject());
  ASSERT_TRUE(rect);
  const nlohmann::json& other = dump["cards"][5];
  EXPECT_NEAR(other["position"][0].get<float>(), rect->center().x, 1e-2f);
  EXPECT_NEAR(other["position"][1].get<float>(), rect->center().y, 1e-2f);
  // Sends raw touches to the dumped numbers instead of using Tap, because scripts do the same: the
  // dump has to be in the coordinates that input uses.
  engine::Input::InjectTouchDown(0, {other["position"][0].get<float>(), other["position"][1].get<float>()});
  Step();
  engine::Input::InjectTouchUp(0, {other["position"][0].get<float>(), other["position"][1].get<float>()});
  Step();
  // Either flag will do, since the turn may still be under way at this frame.
  EXPECT_TRUE(cards[5]->turning || cards[5]->showing) << "tapping the dumped position turns that card";
}

TEST_F(GameMemoryTest, TheHomeButtonAndTheBackKeyShowTheLoadPopup) {
  GameMemory* game = Open("twenty");
  ASSERT_TRUE(game);
  Settle();
  PressBack();
  EXPECT_TRUE(manager->loadGamePopupExists()) << "the back key";
  // The first popup has to be gone before the button is pressed, or it would pass for the button's
  // own.
  engine::Destroy(manager->loadGamePopup.Get());
  Step();
  ASSERT_FALSE(manager->loadGamePopupExists());
  const auto rect = engine::Canvas::CanvasRectOf(engine.Find("Canvas/Screens/GameMemory/Home"));
  ASSERT_TRUE(rect);
  engine::Input::InjectTouchDown(0, rect->center());
  Step();
  engine::Input::InjectTouchUp(0, rect->center());
  Step();
  EXPECT_TRUE(manager->loadGamePopupExists()) << "the home button";
}

TEST_F(GameMemoryTest, CardsKeepTheirPicturesAtThePixelsTheyShowAndLetTheFullOnesGo) {
  // The pictures are stored before the screen opens, so the first deal already finds them at 512
  // pixels. Each word has its own colour; the largest red value is 10 * 19 = 190, which fits a
  // byte.
  for (int i = 0; i < 20; ++i)
    statics.resources.Put("ThemePacks/assets/twenty/w" + std::to_string(i) + ".png",
                          testsupport::SolidPng({static_cast<uint8_t>(10 * i), 120, 200, 255}, 512, 512));
  GameMemory* game = Open("twenty");
  ASSERT_TRUE(game);
  // Twelve large cards need the whole picture; forty need half its side.
  for (const auto& [setup, pixels] : {std::pair{1, 512}, std::pair{3, 256}}) {
    // The first case is the board that opening dealt; a deal is made just for the second.
    if (setup != 1) Deal(*game, setup);
    Settle();  // the old board's cards are gone
    std::map<std::string, std::shared_ptr<engine::Sprite>> byWord;
    const auto stored = engine::ResourceStore::LoadedPaths();
    for (MemoryGamePart* card : Cards(*game)) {
      ASSERT_TRUE(card->sprite);
      const engine::Vector2 size = card->rectTransform()->sizeDelta();
      // The pixels needed along the longer side of the card for a sharp picture.
      const float needed = std::max(size.x, size.y) * engine::Sprite::kSharpPixelsPerUnit;
      EXPECT_EQ(card->sprite->width(), pixels) << "board " << setup;
      EXPECT_GE(card->sprite->width(), needed) << "sharp on a screen 1440 lines high";
      // A picture of 256 is right for a need above 128 and up to 256; at 128 or less, half of it
      // would have been enough. A whole picture is exempt from the upper limit.
      EXPECT_TRUE(card->sprite->width() == 512 || card->sprite->width() < 2 * needed) << "and no more than that";
      EXPECT_EQ(card->sprite->path, "ThemePacks/assets/" + game->PackPlusId(card->part));
      EXPECT_EQ(card->partImage->sprite, card->sprite);
      // A reference into the map: the first card of a pair finds it empty and fills it below, and
      // the second is compared with what the first left.
      auto& shared = byWord[card->sprite->path];
      if (shared) {
        EXPECT_EQ(shared, card->sprite) << "both cards of a pair share one picture";
      }
      shared = card->sprite;
      // A reduced picture's full one is let go; a whole one stays the store's.
      EXPECT_EQ(std::count(stored.begin(), stored.end(), card->sprite->path), pixels == 512 ? 1 : 0);
    }
  }
}

TEST_F(GameMemoryTest, FiftyWonBoardsAndFiftyLargeDealsLeaveNothingBehind) {
  GameMemory* game = Open("twenty");
  Settle();
  // One board is won before anything is counted, so that what the first win loads or creates once
  // is part of the baseline and does not look like growth.
  WinBoard(*game);
  // The new deal starts 2 s after the win and needs about 1.2 s, so it is finished and the old
  // cards are gone when the counting starts.
  Seconds(3.8f);
  const int objects = ObjectsInScene();
  const size_t cached = ResourcesManager::loadedAssets().size();
  const size_t pictures = MemoryGamePart::usedSprites.size();
  const size_t stored = engine::ResourceStore::LoadedPaths().size();
  ASSERT_EQ(CardsInScene(), 12);
  // Starts at 1 because the first of the fifty boards was won above.
  for (int i = 1; i < 50; ++i) {
    WinBoard(*game);
    Seconds(3.8f);
  }
  EXPECT_EQ(ObjectsInScene(), objects);
  EXPECT_EQ(ResourcesManager::loadedAssets().size(), cached);
  EXPECT_EQ(MemoryGamePart::usedSprites.size(), pictures);
  EXPECT_EQ(engine::ResourceStore::LoadedPaths().size(), stored);
  int counted = 0;
  // The map holds, for each picture, how many cards show it: six pictures with two cards each make
  // 12. A card destroyed without giving up its share would raise the sum even if the number of
  // pictures stayed the same.
  for (const auto& [sprite, n] : MemoryGamePart::usedSprites) counted += n;
  EXPECT_EQ(counted, 12) << "each picture counted by the cards that show it, no more";

  // Forty cards need more objects and pictures than twelve, so the large board gets its own
  // baseline.
  Deal(*game, 3);
  const int large = ObjectsInScene();
  const size_t largeCached = ResourcesManager::loadedAssets().size();
  const size_t largePictures = MemoryGamePart::usedSprites.size();
  const size_t largeStored = engine::ResourceStore::LoadedPaths().size();
  for (int i = 1; i < 50; ++i) Deal(*game, 3);
  EXPECT_EQ(ObjectsInScene(), large);
  EXPECT_EQ(ResourcesManager::loadedAssets().size(), largeCached);
  EXPECT_EQ(MemoryGamePart::usedSprites.size(), largePictures);
  EXPECT_EQ(engine::ResourceStore::LoadedPaths().size(), largeStored);
  EXPECT_EQ(CardsInScene(), 40);
}

}  // namespace
