// A letter-match page on the game's own templates, on a fixed step: the
// slots and pins a word gets, where the pins are set out, the drop test,
// the stamp with its stars, the solved word, letter sounds, the pop, and a
// page destroyed in the middle of it all.
#include "games/MatchGamePart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/StableHash.h"
#include "engine/math/Random.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/MatchLetterController.h"
#include "games/MatchPinController.h"
#include "games/MatchTestSupport.h"
#include "ui/DynamicUI.h"

using namespace lw;

namespace {

using engine::Vector2;
using engine::Vector3;
using testsupport::ListGame;
using testsupport::MatchTest;
using testsupport::ReadFile;

// Taken by value, so the caller's list keeps its own order. Pins are set out in random order, so
// two lists can only be compared as the same letters with the same repeats, not place by place.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// --- Slots and pins of a word ------------------------------------------------------------

struct WordCase {
  const char* name;
  // MatchWordTest gives this to the game as it stands. The other fields say what the page must
  // make of it.
  std::string text;       // the learning-language text
  std::string slots;      // the slots' characters, upper case, joined
  // One mark per slot, not per byte: the test indexes this string by slot number, so a new case
  // needs as many marks as there are characters in slots.
  std::string prefilled;  // "x" for each pre-filled slot, "." for a target
  std::string extra;      // the leading words shown, "" when hidden
};

// GoogleTest finds this by the parameter's type and prints the case's name in its messages, where
// it would otherwise dump the struct's bytes.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class MatchWordTest : public MatchTest, public ::testing::WithParamInterface<WordCase> {};

// Reads the row back slot by slot and sorts the slots into pre-filled ones and targets. The page's
// letters, its rects and the pins are then all held against that one list of targets.
TEST_P(MatchWordTest, SlotsAndPinsCoverTheTargetsOfTheCutText) {
  const WordCase& c = GetParam();
  MatchGamePart* page = MakePage(MakeGame({c.text}));
  ASSERT_TRUE(page);
  const MatchLetterController* row = page->letterController.Get();

  std::string shown, kinds;
  std::vector<std::string> targets;
  for (const auto& slot : row->letters) {
    ASSERT_TRUE(slot);
    const auto* label = slot->GetComponentInChildren<engine::Text>(true);
    const auto* image = slot->GetComponent<engine::Image>();
    shown += label->text;
    // A slot with nothing left to fill has a fully transparent picture. A stamped slot ends up
    // with the same zero alpha, so this tells targets from pre-filled slots only on a page nobody
    // has played yet.
    const bool filled = image->color.a == 0;
    kinds += filled ? "x" : ".";
    if (filled) {
      EXPECT_EQ(label->color, row->filledColor) << "a pre-filled slot shows its character in filledColor";
    }
  }
  EXPECT_EQ(shown, c.slots);
  EXPECT_EQ(kinds, c.prefilled);
  // Targets are taken from slotCharacters(), not from the labels: the labels are upper case, while
  // the page matches pins in lower case.
  for (size_t i = 0; i < row->slotCharacters().size(); ++i)
    if (c.prefilled[i] == '.') targets.push_back(row->slotCharacters()[i]);
  EXPECT_EQ(page->letters, targets) << "the page's targets in slot order, lower case";
  EXPECT_EQ(page->lettersRects.size(), targets.size());
  EXPECT_EQ(Sorted(PinLetters(page)), Sorted(targets)) << "one pin per target, none for pre-filled characters";
  EXPECT_EQ(page->pinController->letters.size(), targets.size());

  const engine::Text* extra = row->extra.Get();
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->text, c.extra);
  EXPECT_EQ(extra->gameObject()->activeSelf(), !c.extra.empty());
  EXPECT_FALSE(page->solved());
}

// A text of more than 15 characters is cut at its last space, and the words before it move to the
// extra label. "abcdefg hijklmno" is 7 + 1 + 8 = 16 and is cut, while "bolhas de sabão" is 15 and
// stays whole. Code points are what count: "pão de açúcar" has 13 but takes 16 bytes in UTF-8, so
// a count of bytes would cut it. Upper-casing must keep one slot per character too, hence ẞ rather
// than SS.
INSTANTIATE_TEST_SUITE_P(
    Words, MatchWordTest,
    ::testing::Values(
        WordCase{"IceCream", "ice-cream", "ICE-CREAM", "...x.....", ""},
        WordCase{"LongPhraseWithSpaces", "camion de pompiers", "POMPIERS", "........", "CAMION DE"},
        WordCase{"SixteenWithASpaceIsCut", "abcdefg hijklmno", "HIJKLMNO", "........", "ABCDEFG"},
        WordCase{"FifteenWithSpacesStaysWhole", "bolhas de sabão", "BOLHAS DE SABÃO", "......x..x.....", ""},
        WordCase{"LongWithoutASpaceStaysWhole", "abcdefghijklmnopq", "ABCDEFGHIJKLMNOPQ", ".................", ""},
        WordCase{"TwoSpacesInARowKeepTheEmptyPiece", "caminhão  de bombeiros", "BOMBEIROS", ".........",
                 "CAMINHÃO  DE"},
        WordCase{"CountedInCodePoints", "pão de açúcar", "PÃO DE AÇÚCAR", "...x..x......", ""},
        WordCase{"ApostropheAndAcute", "l'o´a", "L'O´A", ".x.x.", ""},
        WordCase{"SharpSStaysOneSlot", "straße", "STRAẞE", "......", ""},
        WordCase{"LineBreakIsASpace", "ice\ncream", "ICE CREAM", "...x.....", ""},
        WordCase{"Kana", "ペロペロキャンディ", "ペロペロキャンディ", ".........", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Hyphen, space and apostrophe are all pre-filled, so there are three slots and an empty target
// list. Solved therefore can't simply mean that no target is left, or this page would count as
// solved from the start.
TEST_F(MatchTest, AWordOfOnlyPrefilledCharactersHasNoTargetsNoPinsAndIsNeverSolved) {
  ListGame* game = MakeGame({"- '", "bo"});
  MatchGamePart* page = MakePage(game);
  EXPECT_EQ(page->letterController->letters.size(), 3u);
  EXPECT_TRUE(page->letters.empty());
  EXPECT_TRUE(page->pinController->letters.empty());
  // The pin row is (n - 1) steps wide, which would be minus one step for n = 0.
  EXPECT_EQ(page->pinController->rect()->rect().width, 0) << "the pin row's width never goes negative";
  EXPECT_FALSE(page->solved());
  Seconds(5);
  EXPECT_EQ(game->nextParts, 0) << "nothing moves the game on by itself";
}

TEST_F(MatchTest, ALongRowShrinksItsSlotsToTheControllersWidth) {
  // The second argument picks the word by its place in the list. The long one has 21 letters and
  // no space, so it can't be cut and has to fit by shrinking.
  MatchGamePart* page = MakePage(MakeGame({"bo", "abcdefghijklmnopqrstu"}), 1);
  const MatchLetterController* row = page->letterController.Get();
  ASSERT_EQ(row->letters.size(), 21u);
  const auto first = engine::Canvas::CanvasRectOf(row->letters.front().Get());
  const auto last = engine::Canvas::CanvasRectOf(row->letters.back().Get());
  const auto room = engine::Canvas::CanvasRectOf(row->gameObject());
  ASSERT_TRUE(first && last && room);
  // The first slot's left edge and the last slot's right edge must lie within the controller's
  // rect, give or take half a unit for rounding.
  EXPECT_GE(first->x, room->x - 0.5f);
  EXPECT_LE(last->x + last->width, room->x + room->width + 0.5f);
  EXPECT_NEAR(first->width, first->height, 0.01f) << "shrunk evenly";

  MatchGamePart* shortWord = MakePage(page->Game(), 0);
  const auto slot = engine::Canvas::CanvasRectOf(shortWord->letterController->letters.front().Get());
  EXPECT_NEAR(slot->width, 136, 0.01f) << "a short word keeps the template's size";
}

// --- Where the pins are set out ----------------------------------------------------------

TEST_F(MatchTest, PinsStepAlongAHoneycombRowFromTheControllersTopCentre) {
  MatchGamePart* page = MakePage(MakeGame({"banana"}));
  MatchPinController* pins = page->pinController.Get();
  const float h = pins->rect()->rect().height;
  ASSERT_GT(h, 0);
  // Step is the sideways distance between neighbouring pins, worked out from the controller's
  // height alone, so a change of that height moves the whole row.
  const float step = h * 1.1547f * 0.5f;
  const int n = static_cast<int>(pins->letters.size());
  ASSERT_EQ(n, 6);
  for (int k = 0; k < n; ++k) {
    engine::GameObject* pin = pins->letters[static_cast<size_t>(k)].Get();
    const engine::RectTransform* rt = pin->rectTransform();
    EXPECT_EQ(rt->anchorMin(), (Vector2{0.5f, 1})) << k;
    EXPECT_EQ(rt->anchorMax(), (Vector2{0.5f, 1})) << "native size brings both anchors to the top centre";
    // The row is centred on the anchor: with six pins, pin k sits at (k - 2.5) steps, from -2.5
    // steps for the first to +2.5 for the last.
    EXPECT_NEAR(rt->anchoredPosition().x, step * k - step * (n - 1) * 0.5f, 1e-3f) << k;
    EXPECT_NEAR(rt->anchoredPosition().y, -h * (k % 2), 1e-3f) << "every second pin one row lower";
    EXPECT_EQ(rt->sizeDelta(), (Vector2{144, 158})) << "the pin picture's own size";
    EXPECT_EQ(pin->transform()->localScale(), (Vector3{1, 1, 1}));
    const auto* press = pin->GetComponent<DynamicUI>();
    ASSERT_TRUE(press && press->springObject);
    // The anchor is the point a released pin springs back to. Had it kept the place it had before
    // the pins were set out, the pin would be pulled away from its spot in the row.
    const auto* anchor = press->springObject->rectTransform();
    EXPECT_EQ(anchor->anchorMin(), rt->anchorMin()) << "the spring's anchor follows the pin's new place";
    EXPECT_EQ(anchor->anchoredPosition(), rt->anchoredPosition());
  }
  // The width runs from the first pin's centre to the last one's, five steps for six pins. The
  // pins' own width is not in it.
  EXPECT_NEAR(pins->rect()->rect().width, step * (n - 1), 1e-3f);
}

TEST_F(MatchTest, APinTemplateWithoutAPictureStillHangsFromTheTopCentre) {
  // This replaces the pin template with one whose picture has no sprite, so there is no native
  // size to bring the anchors together. It must be in place before the page is made.
  statics.resources.Put("Objects/MatchPin.json", R"({"name": "MatchPin", "rect": {"sizeDelta": [120, 130]},
    "components": [{"type": "Image"}, {"type": "DynamicUI", "allowDrag": true, "springStrength": 1}],
    "children": [{"name": "Letter", "rect": {"stretch": true}, "components": [{"type": "Text"}]}]})");
  engine::ResourceStore::ReleaseAll();
  MatchGamePart* page = MakePage(MakeGame({"bo"}));
  for (const auto& pin : page->pinController->letters) {
    const engine::RectTransform* rt = pin->rectTransform();
    // With both anchors in one point, sizeDelta is the size itself, here 130 high. With anchors
    // apart, the parent's size would enter into the height.
    EXPECT_EQ(rt->anchorMax(), rt->anchorMin());
    EXPECT_EQ(rt->rect().height, 130) << "not the controller's height turned upside down";
  }
}

TEST_F(MatchTest, EachCharacterGoesInAtARandomPlaceOfTheOrderSoFar) {
  // Seeded, the order is the insertion sequence drawn from the engine's source.
  ListGame* game = MakeGame({"abcde"});
  engine::Random::InitState(5);
  std::vector<int> expected;
  // Range leaves out its upper bound, so character i goes in at 0 to i, where i is the end of the
  // list so far. Draws of 0, 0 and 1 give [0], then [1, 0], then [1, 2, 0]. The page must draw
  // once per character in this same sequence for the orders to agree.
  for (int i = 0; i < 5; ++i) expected.insert(expected.begin() + engine::Random::Range(0, i + 1), i);
  engine::Random::InitState(5);
  MatchGamePart* page = MakePage(game);
  // The page draws the paint's angle first.
  engine::Random::InitState(5);
  // Setting the pins out again straight after seeding makes the first insertion the first draw, as
  // it was for the expected order.
  page->pinController->SetAsset();
  std::vector<int> order;
  for (const auto& pin : page->pinController->pins) order.push_back(pin.characterIndex);
  EXPECT_EQ(order, expected);
  std::vector<std::string> seen;
  for (int seed = 1; seed < 20; ++seed) {
    engine::Random::InitState(seed);
    page->pinController->SetAsset();
    std::string letters;
    for (const auto& l : PinLetters(page)) letters += l;
    seen.push_back(letters);
  }
  // unique only drops neighbours that are equal, so the list has to be sorted first. Five letters
  // have 120 orders and 19 seeds are tried. Asking for more than 5 different ones leaves ample
  // room for repeats.
  std::sort(seen.begin(), seen.end());
  EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 5) << "the pins come in many orders";
}

TEST_F(MatchTest, SettingTheAssetsAgainStartsOverWithFreshSlotsAndPins) {
  MatchGamePart* page = MakePage(MakeGame({"bo"}));
  page->letterController->SetAsset();
  page->pinController->SetAsset();
  // Destroyed objects stay until the frame ends, so the old slots and pins would still be among
  // the children without this step.
  Step();
  EXPECT_EQ(page->letters, (std::vector<std::string>{"b", "o"}));
  EXPECT_EQ(page->letterController->gameObject()->childCount(), 2);
  EXPECT_EQ(page->pinController->pins.size(), 2u);
  // A pin's spring anchor is a child of the controller beside the pin, not of the pin itself, so
  // each pin counts for two.
  EXPECT_EQ(page->pinController->gameObject()->childCount(), 4) << "two pins and their two anchors";
}

// --- The drop test -----------------------------------------------------------------------------

struct DropCase {
  const char* name;
  const char* letter;  // the pin let go
  // An index into the page's targets, as is filled below. For banana it is also the place in the
  // word, since no character there is pre-filled.
  int slot;            // the slot it is let go by
  float offsetX;       // how far to its right
  float offsetY;       // how far above it
  int filled;          // the target that takes it; -1: none
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class MatchDropTest : public MatchTest, public ::testing::WithParamInterface<DropCase> {};

// Each case lets one pin go on a fresh page and checks three results: the target list, the pin's
// placed flag and the spoken letter. The sound must not depend on whether the pin was accepted.
TEST_P(MatchDropTest, APinCountsOnlyOnTheSlotItLandsOnAndOnlyWithItsLetter) {
  const DropCase& c = GetParam();
  MatchGamePart* page = MakePage(MakeGame({"banana"}));
  const float pitch = page->letterController->SlotPitch();
  // The 73 and 75 in the cases lie on either side of half this pitch. If the template's slot size
  // or spacing changes, this stops the test before they mislead.
  ASSERT_NEAR(pitch, 148, 1) << "the slots of banana, one centre to the next";
  const int pin = PinFor(page, c.letter);
  const Vector3 slot = World(page->lettersRects[static_cast<size_t>(c.slot)].Get());
  // The offset is added to the slot's world position. In the case between two slots, 80 to the
  // right of slot 3 is only 68 from slot 4, which wants an n, and is more than 74 from the a, so
  // nothing takes the pin.
  DropAt(page, pin, slot + Vector3{c.offsetX, c.offsetY, 0});
  std::vector<std::string> expected{"b", "a", "n", "a", "n", "a"};
  // A filled target becomes an empty string and stays in the list. The later ones keep their
  // index, which lettersRects shares.
  if (c.filled >= 0) expected[static_cast<size_t>(c.filled)].clear();
  EXPECT_EQ(page->letters, expected);
  EXPECT_EQ(page->pinController->pins[static_cast<size_t>(pin)].placed, c.filled >= 0);
  EXPECT_EQ(Count(std::string("alphabet/") + c.letter + "\tfr"), 1) << "the letter is spoken in every case";
}

// The slots of banana are 148 units apart: a pin counts within 74 of a slot's centre.
INSTANTIATE_TEST_SUITE_P(Banana, MatchDropTest,
                         ::testing::Values(DropCase{"OnTheFirstA", "a", 1, 0, 0, 1},
                                           DropCase{"OnTheSecondAWhileTheFirstIsFree", "a", 3, 0, 0, 3},
                                           DropCase{"RightOfTheLastAWithinHalfASlot", "a", 5, 73, 0, 5},
                                           DropCase{"RightOfTheLastAPastHalfASlot", "a", 5, 75, 0, -1},
                                           DropCase{"BelowTheFirstAWithinHalfASlot", "a", 1, 0, -70, 1},
                                           DropCase{"WhereAPinRestsBelowTheRow", "a", 1, 0, -181, -1},
                                           DropCase{"OnAnNSlot", "a", 2, 0, 0, -1},
                                           DropCase{"BetweenAnAAndAnNNearerTheN", "a", 3, 80, 0, -1},
                                           DropCase{"AnNOnTheBSlot", "n", 0, 0, 0, -1},
                                           DropCase{"AnNOnItsSecondSlot", "n", 4, -10, 10, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTest, DistanceIsMeasuredOnXAndYAlone) {
  MatchGamePart* page = MakePage(MakeGame({"bo"}));
  DropAt(page, PinFor(page, "b"), World(page->lettersRects[0].Get()) + Vector3{0, 0, 5000});
  EXPECT_EQ(page->letters[0], "") << "depth does not count";
  // Each axis is only 55 off, within half a slot, but the distance is sqrt(55² + 55²), about 77.8.
  // This keeps the test a circle and not a square.
  DropAt(page, PinFor(page, "o"), World(page->lettersRects[1].Get()) + Vector3{55, 55, 0});
  EXPECT_EQ(page->letters[1], "o") << "78 units away on the diagonal, past half a slot";
}

TEST_F(MatchTest, AnAcceptedPinLosesItsPressableElementAtTheEndOfTheFrameWithItsAnchorOnTheSlot) {
  MatchGamePart* page = MakePage(MakeGame({"bo"}));
  const int index = PinFor(page, "b");
  engine::GameObject* pin = page->pinController->pins[static_cast<size_t>(index)].object.Get();
  DynamicUI* press = pin->GetComponent<DynamicUI>();
  // Taken before the drop, while the element can still be asked for it. The Ref turns false once
  // the object is gone, which is how the end of the anchor is seen below.
  engine::Ref<engine::GameObject> anchor = press->springObject;
  const Vector3 slot = World(page->lettersRects[0].Get());
  DropAt(page, index, slot + Vector3{40, -30, 0});
  ASSERT_TRUE(anchor);
  // The anchor moves onto the slot's centre at once, although the pin was let go 40 to the right
  // of it and 30 below.
  EXPECT_NEAR(World(anchor.Get()).x, slot.x, 1e-3f);
  EXPECT_NEAR(World(anchor.Get()).y, slot.y, 1e-3f);
  engine::Ref<DynamicUI> held = press;
  ASSERT_TRUE(held) << "still there until the frame ends";
  EXPECT_TRUE(held->IsDestroying());
  // Destruction takes effect here: within the frame of the drop the element is only marked, and
  // after this step both it and its anchor are gone.
  Step();
  EXPECT_FALSE(held) << "no longer draggable";
  EXPECT_FALSE(pin->GetComponent<DynamicUI>());
  EXPECT_FALSE(anchor) << "its anchor went with it";
}

TEST_F(MatchTest, APinLetGoFarAwaySpringsBackAndSpeaks) {
  MatchGamePart* page = MakePage(MakeGame({"bo"}));
  const int index = PinFor(page, "o");
  engine::GameObject* pin = page->pinController->pins[static_cast<size_t>(index)].object.Get();
  const Vector2 home = pin->rectTransform()->anchoredPosition();
  // Too far from both slots to count, so the pin keeps its pressable element, and with it the
  // spring that brings it home.
  DropAt(page, index, World(pin) + Vector3{700, 500, 0});
  EXPECT_EQ(page->letters, (std::vector<std::string>{"b", "o"}));
  EXPECT_TRUE(pin->GetComponent<DynamicUI>());
  Seconds(3);
  EXPECT_LT(Vector2::Distance(pin->rectTransform()->anchoredPosition(), home), 1.0f) << "sprung back home";
  EXPECT_EQ(Count("alphabet/o\tfr"), 1);
}

// --- Letter sounds -------------------------------------------------------------------------

TEST_F(MatchTest, EnePlaysItsPlainClipInTheLearningLanguageOnceWhenReleasedTwiceQuickly) {
  MatchGamePart* page = MakePage(MakeGame({"niño"}));
  const int pin = PinFor(page, "ñ");
  ASSERT_GE(pin, 0);
  // Out of reach of the slots, so the pin is never used up and the same one can be let go again
  // and again.
  const Vector3 far{5000, 5000, 0};
  DropAt(page, pin, far);
  // A single frame, so the first ñ is still sounding at the second release and the second must
  // stay silent.
  Step();
  DropAt(page, pin, far);
  EXPECT_EQ(Count("alphabet/ns\tfr"), 1) << "the same letter never sounds twice at once";
  ASSERT_FALSE(AudioManager::sounds.empty());
  // The key is made from the clip's name, not from the character on the pin. An n has another key,
  // so it is not held back by a sounding ñ.
  EXPECT_EQ(AudioManager::sounds.back()->unique, StableHash::AbsHash("ns"));
  DropAt(page, PinFor(page, "n"), far);
  EXPECT_EQ(Count("alphabet/n\tfr"), 1) << "another letter may sound at the same time";
  // Half a second outlasts the clip, and the letter is free to sound again.
  Seconds(0.5f);
  DropAt(page, pin, far);
  EXPECT_EQ(Count("alphabet/ns\tfr"), 2) << "once the first has ended";
}

// Called directly, both PlaySound actions start a sound on each call, even twice in one frame. The
// rule of one sound per letter holds for released pins, not for these.
TEST_F(MatchTest, TheControllersPlaySoundActionsAreNotUnique) {
  MatchGamePart* page = MakePage(MakeGame({"niño"}));
  page->pinController->PlaySound("ñ");
  page->pinController->PlaySound("ñ");
  page->letterController->PlaySound("n");
  page->letterController->PlaySound("n");
  EXPECT_EQ(Count("alphabet/ns\tfr"), 2) << "the pins' plain form";
  EXPECT_EQ(Count("alphabet/n\tfr"), 2) << "the slots' letter as it is";
}

TEST_F(MatchTest, AMissingLetterClipIsOneWarningAndPlayGoesOn) {
  MatchGamePart* page = MakePage(MakeGame({"xyx"}));
  // The clip for x is the missing one. Two x pins are let go, yet the warning must come once, and
  // both must still fill their slots.
  DropAt(page, PinFor(page, "x"), World(page->lettersRects[0].Get()));
  DropAt(page, PinFor(page, "y"), Vector3{5000, 0, 0});
  DropAt(page, PinFor(page, "x"), World(page->lettersRects[2].Get()));
  EXPECT_EQ(log.Count("Localization/fr/Audio/alphabet/x", engine::LogLevel::Warning), 1);
  EXPECT_EQ(page->letters, (std::vector<std::string>{"", "y", ""}));
  Seconds(1);
  EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0);
}

// --- The stamp, the stars and the solved word ---------------------------------------------------

TEST_F(MatchTest, TheStampFliesThePinIntoItsSlotThenTheStarsBurstAndFade) {
  MatchGamePart* page = MakePage(MakeGame({"bo"}));
  const int index = PinFor(page, "b");
  engine::Ref<engine::GameObject> pin = page->pinController->pins[static_cast<size_t>(index)].object;
  engine::GameObject* slot = page->lettersRects[0].Get();
  // Read before the drop, since the pin will be gone by the time the slot's letter is compared
  // with it.
  const engine::Color pinColour = pin->GetComponentInChildren<engine::Text>()->color;
  DropAt(page, index, World(slot) + Vector3{40, -50, 0});
  // Half of the 0.3 s stamp. The pin was let go sqrt(40² + 50²), about 64, from the slot, so
  // anything under that and above 1 means it is in flight.
  Seconds(0.15f);
  ASSERT_TRUE(pin);
  const float halfway = Vector2::Distance({World(pin.Get()).x, World(pin.Get()).y}, {World(slot).x, World(slot).y});
  EXPECT_GT(halfway, 1.0f);
  EXPECT_LT(halfway, 64.0f) << "on its way";
  // 0.35 s after the drop the stamp is over and the 0.2 s burst has begun. The next wait reaches
  // 0.6 s, past the burst's end at 0.5 s.
  Seconds(0.2f);
  EXPECT_FALSE(pin) << "stamped in and gone";
  EXPECT_EQ(slot->GetComponent<engine::Image>()->color.a, 0) << "the hollow is filled";
  EXPECT_EQ(slot->GetComponentInChildren<engine::Text>()->color, pinColour) << "the letter in the pin's colour";
  engine::GameObject* stars = page->gameObject()->Find("Stars");
  ASSERT_TRUE(stars) << "the burst sits over the slot row, in the page";
  EXPECT_NEAR(World(stars).x, World(slot).x, 1e-2f);
  EXPECT_EQ(CountNamed("fx_letterMatch"), 1);
  Seconds(0.25f);
  EXPECT_FALSE(page->gameObject()->Find("Stars")) << "the burst is over";
}

TEST_F(MatchTest, TheLastPinSolvesTheWordSpeaksItWithThePopAndMovesTheGameOn) {
  ListGame* game = MakeGame({"bo", "ab"});
  MatchGamePart* page = MakePage(game);
  DropAt(page, PinFor(page, "b"), World(page->lettersRects[0].Get()));
  Seconds(1);
  EXPECT_EQ(game->nextParts, 0) << "not solved yet";
  DropAt(page, PinFor(page, "o"), World(page->lettersRects[1].Get()));
  // Solved is true as soon as the last pin is let go, before its stamp has run. The rest of the
  // sequence follows from there.
  EXPECT_TRUE(page->solved());

  // Stamp 0.3 s, stars 0.2 s, 0.5 s, the word with the pop, 1.5 s, the next word.
  float spokenAt = -1, poppedAt = -1, movedAt = -1, peak = 0;
  // The guards below keep the first frame of each event. By the times above, the word is due at
  // 0.3 + 0.2 + 0.5 = 1.0 s and the next word at 2.5 s.
  for (int frame = 1; frame <= 200; ++frame) {
    Step();
    const float t = frame * testsupport::kStep;
    if (spokenAt < 0 && Count("test/w0\tfr") == 1) spokenAt = t;
    // animValue is negative at rest and from 0 up while the pop runs, so the first such frame is
    // its start. It must be the very frame the word is spoken in.
    if (poppedAt < 0 && page->animValue >= 0) poppedAt = t;
    peak = std::max(peak, page->obj->transform()->localScale().x);
    if (movedAt < 0 && game->nextParts == 1) movedAt = t;
  }
  EXPECT_NEAR(spokenAt, 1.0f, 0.05f);
  EXPECT_NEAR(poppedAt, spokenAt, 1e-4f);
  EXPECT_NEAR(peak, 2.2f, 0.05f) << "the pop runs from shoutScale to twice shoutScale";
  EXPECT_EQ(page->obj->transform()->localScale(), (Vector3{1, 1, 1})) << "and rests at 1";
  EXPECT_NEAR(movedAt, spokenAt + 1.5f, 0.05f);
  EXPECT_EQ(game->nextParts, 1);
}

TEST_F(MatchTest, SeveralStampsRunAtOnceAndOnlyTheLastMovesTheGameOn) {
  ListGame* game = MakeGame({"banana"});
  MatchGamePart* page = MakePage(game);
  for (int j = 0; j < 6; ++j) {
    // Read before the drop, which clears this entry.
    const std::string letter = page->letters[static_cast<size_t>(j)];
    DropAt(page, PinFor(page, letter), World(page->lettersRects[static_cast<size_t>(j)].Get()));
    // Two frames between drops are far fewer than a stamp needs, so the stamps overlap.
    Step(2);
  }
  EXPECT_TRUE(page->solved());
  Seconds(0.35f);
  EXPECT_GE(page->gameObject()->GetComponentsInChildren<engine::Image>().size(), 1u);
  Seconds(3);
  // The earlier stamps are still running when the sixth drop solves the word, so they too finish
  // on a solved page. Without a rule that only the last pin counts, the game would move on several
  // times.
  EXPECT_EQ(game->nextParts, 1);
  EXPECT_EQ(CountNamed("fx_letterMatch"), 6);
  EXPECT_EQ(page->pinController->gameObject()->childCount(), 0) << "every pin stamped in, every anchor gone";
}

TEST_F(MatchTest, APageDestroyedMidStampStopsEverythingAndLeavesNoSoundPlaying) {
  ListGame* game = MakeGame({"bo"});
  MatchGamePart* page = MakePage(game);
  DropAt(page, PinFor(page, "b"), World(page->lettersRects[0].Get()));
  Step(5);
  DropAt(page, PinFor(page, "o"), World(page->lettersRects[1].Get()));
  Seconds(0.4f);  // the first burst ending, the second stamp flying
  engine::Destroy(page->gameObject());
  // Well past the 2.5 s in which a solved word is spoken and the game moves on, so anything left
  // running would show by now.
  Seconds(4);
  EXPECT_EQ(game->nextParts, 0) << "a page gone before the word was spoken moves nothing";
  EXPECT_EQ(Count("test/w0\tfr"), 0);
  EXPECT_TRUE(AudioManager::sounds.empty()) << "every sound started has ended";
  EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0);
}

// --- The page itself ---------------------------------------------------------------------------

TEST_F(MatchTest, SetShowsTheSecondAndThirdLanguagesInUpperCaseAndCountsThePicture) {
  ListGame* game = MakeGame({"bo"});
  game->gameParts[0].word.pt = "olá";
  game->gameParts[0].word.en = "hi";
  statics.resources.Put("ThemePacks/assets/test/w0.png",
                        ReadFile(std::filesystem::path(LW_RESOURCES_DIR) / "Textures/star_particle.png"));
  MatchGamePart* first = MakePage(game);
  MatchGamePart* second = MakePage(game);
  EXPECT_EQ(first->partFirstText->text, "OLÁ");
  EXPECT_EQ(first->partSecondText->text, "HI");
  ASSERT_TRUE(first->sprite);
  EXPECT_EQ(first->partImage->sprite, first->sprite);
  EXPECT_EQ(first->partImage->rectTransform()->sizeDelta(), (Vector2{64, 64})) << "the picture's own size";
  // Both pages show the same word and share one sprite, with one count for each page using it.
  EXPECT_EQ(MatchGamePart::usedSprites[first->sprite], 2);
  engine::Destroy(first->gameObject());
  Step();
  EXPECT_EQ(MatchGamePart::usedSprites[second->sprite], 1);
  std::weak_ptr<engine::Sprite> picture = second->sprite;
  engine::Destroy(second->gameObject());
  Step();
  // When the last user goes, the entry itself is removed instead of staying at 0, and the picture
  // is given back to the resource cache.
  EXPECT_TRUE(MatchGamePart::usedSprites.empty());
  EXPECT_FALSE(ResourcesManager::loadedAssets().contains("ThemePacks/assets/test/w0")) << "handed back to the cache";
}

TEST_F(MatchTest, AWordWithoutAPictureLeavesThePictureAsTheTemplateHasIt) {
  MatchGamePart* page = MakePage(MakeGame({"bo"}));
  EXPECT_FALSE(page->sprite);
  EXPECT_EQ(page->partImage->rectTransform()->sizeDelta(), (Vector2{512, 512}));
  EXPECT_TRUE(MatchGamePart::usedSprites.empty());
}

TEST_F(MatchTest, ControllersWaitForTheWordListAndStopWaitingWhenDestroyed) {
  ListGame* game = MakeGame({"bo"});
  GameSettings::hasInit = false;
  MatchGamePart* early = MakePage(game);
  MatchGamePart* gone = MakePage(game);
  EXPECT_TRUE(early->letters.empty());
  // Two waiting controllers per page, the slots and the pins, on two pages.
  EXPECT_EQ(GameSettings::onGameInit.Count(), 4);
  engine::Destroy(gone->gameObject());
  Step();
  EXPECT_EQ(GameSettings::onGameInit.Count(), 2) << "a destroyed page's controllers unsubscribe";
  // The flag goes up before the event, so a controller that asks for it while handling the event
  // finds the list ready.
  GameSettings::hasInit = true;  // readiness, as Init announces it
  GameSettings::onGameInit.Raise();
  GameSettings::onGameInit.Clear();
  EXPECT_EQ(early->letterController->letters.size(), 2u);
  EXPECT_EQ(early->pinController->letters.size(), 2u);
  EXPECT_EQ(early->letters, (std::vector<std::string>{"b", "o"}));
}

TEST_F(MatchTest, ShoutAfterADelayRunsOnceAndShoutingNowCancelsIt) {
  ListGame* game = MakeGame({"bo"});
  MatchGamePart* page = MakePage(game);
  page->Shout(1);
  Seconds(0.5f);
  page->Shout();
  EXPECT_EQ(Count("test/w0\tfr"), 1);
  // This reaches 1.5 s, past the 1 s at which the delayed shout was due, so a second word would
  // have been counted. The pop of the shout at 0.5 s has ended too, which brings animValue back to
  // -1.
  Seconds(1);
  EXPECT_EQ(Count("test/w0\tfr"), 1) << "the delayed one was cancelled";
  EXPECT_EQ(page->animValue, -1);
}

}  // namespace
