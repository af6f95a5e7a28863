// One memory card on the game's own templates: its turn about the vertical
// axis (growth, which side shows, no turn left hanging), its flight in and
// out, its picture count, the missing picture, and the picture's main colour
// on small pictures made here.
#include "games/MemoryGamePart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "core/HSBColor.h"
#include "games/MemoryTestSupport.h"

using namespace lw;

namespace {

using testsupport::MemoryTest;

// Each fixture test opens a board through Open, picks a card from Cards, drives it with Tap, Turn,
// Hide, Deactivate or by setting its fields, then steps the clock and reads the fields back. Tests
// that watch the deal or the flight in leave out Settle, since they need the state before the
// board has come to rest. Anchor gives them the rectangle that carries both the turn and the
// growth. The colour tests at the end need no board: they paint small surfaces in memory and hand
// them to the static GetPredominantColor.
class MemoryGamePartTest : public MemoryTest {
 protected:
  engine::RectTransform* Anchor(MemoryGamePart* card) { return card->rotationAnchor->rectTransform(); }
};

struct AngleCase {
  float angle;
  // The expected scales fit a growth of 0.0025 per degree away from the nearest flat angle (0, 180
  // or 360), capped at 0.15. So 45 gives 1.1125, 330 is 30 degrees from flat and gives 1.075, and
  // 89 is past the cap at 1.15.
  float scale;
  // Two flags, not one, because edge-on at 90 and 270 both sides are expected to be active. The
  // cases at 89 and 91 pin the change of side to that single angle.
  bool face, back;
};

// GoogleTest finds this by argument lookup and uses it to name the parameter in a failure; without
// it the struct would be printed as raw bytes.
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.angle << " degrees"; }

// The fixture already brings in the test base class, so the parameter comes through the interface
// class instead of TestWithParam, which would add a second one.
class CardAngleTest : public MemoryGamePartTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(CardAngleTest, TheCardGrowsInTheTurnAndShowsTheSideFacingUs) {
  GameMemory* game = Open("twenty");
  Settle();
  MemoryGamePart* card = Cards(*game)[0];
  // Held at the angle: a turn that does not move shows what that angle shows.
  card->angularVelocity = 0;
  Anchor(card)->SetLocalEulerAngles({0, GetParam().angle, 0});
  // Raised for all the cases, even those that expect the back: at 45 degrees the back must show
  // although the card counts as showing, so the visible side has to follow the angle and not this
  // flag.
  card->showing = true;
  card->turning = true;
  Step();
  EXPECT_NEAR(Anchor(card)->localScale().x, GetParam().scale, 1e-4f);
  EXPECT_NEAR(Anchor(card)->localScale().y, GetParam().scale, 1e-4f);
  EXPECT_EQ(card->frontGO->activeSelf(), GetParam().face);
  EXPECT_EQ(card->backGO->activeSelf(), GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(Angles, CardAngleTest,
                         ::testing::Values(AngleCase{0, 1, false, true}, AngleCase{45, 1.1125f, false, true},
                                           AngleCase{90, 1.15f, true, true}, AngleCase{135, 1.1125f, true, false},
                                           AngleCase{270, 1.15f, true, true}, AngleCase{330, 1.075f, false, true},
                                           AngleCase{89, 1.15f, false, true}, AngleCase{91, 1.15f, true, false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MemoryGamePartTest, ATapTurnsTheCardForwardToItsFaceAndItsWidthFollowsTheAngle) {
  GameMemory* game = Open("twenty");
  Settle();
  MemoryGamePart* card = Cards(*game)[0];
  Tap(card);
  float last = 0;
  // The card ends this loop by clearing turning itself. The angle may stand still for a step but
  // not go back.
  while (card->turning) {
    const float a = card->turnAngle();
    EXPECT_GE(a, last) << "the turn runs forward";
    last = a;
    // The anchor turns about the vertical axis only: drawn, its width is
    // cos(angle) of the card's.
    const engine::Vector3 x = Anchor(card)->localRotation() * engine::Vector3{1, 0, 0};
    // Past 90 degrees the cosine is negative and the card's own x axis points left: at 120 degrees
    // x is -0.5.
    EXPECT_NEAR(x.x, std::cos(a * engine::Mathf::Deg2Rad), 1e-4f);
    EXPECT_NEAR(x.y, 0, 1e-5f);
    Step();
  }
  // Compared exactly, so the turn has to end on 180 itself and not on the last step's overshoot.
  EXPECT_EQ(card->turnAngle(), 180);
  EXPECT_TRUE(card->showing);
  EXPECT_TRUE(card->frontGO->activeSelf());
  EXPECT_FALSE(card->backGO->activeSelf());
  EXPECT_EQ(Anchor(card)->localScale().x, 1) << "back to its size once face up";
}

TEST_F(MemoryGamePartTest, ACardHiddenBeforeItsTurnMovedEndsItsTurnAndCanStillBeTurned) {
  GameMemory* game = Open("twenty");
  Settle();
  const auto cards = Cards(*game);
  MemoryGamePart* card = cards[0];
  card->Turn();
  card->Hide();  // face down again at 0 degrees, before the turn has stepped
  // One frame has to be enough for the card to notice that it is already at rest.
  Step();
  EXPECT_FALSE(card->turning) << "a card hidden at 0 degrees has no turn to make";
  EXPECT_EQ(card->turnAngle(), 0);
  Tap(card);
  EXPECT_TRUE(card->turning) << "and it can be turned again";
  UntilLanded(card);
  EXPECT_TRUE(card->showing);
  EXPECT_EQ(game->firstTurned.Get(), card);
  EXPECT_FALSE(game->secondTurned) << "turned again, it is still the attempt's first card, not its own pair";
}

TEST_F(MemoryGamePartTest, TheFirstCardDealtHasTheLargestHeadStart) {
  GameMemory* game = Open("twenty");
  const auto cards = Cards(*game);
  ASSERT_EQ(cards.size(), 12u);
  // Card 0 gets 12 * 0.002 = 0.024 and card 11 gets 0.002. The formula counts down from 12, which
  // is why the board size is asserted first.
  for (size_t i = 0; i < cards.size(); ++i)
    EXPECT_FLOAT_EQ(cards[i]->timeSkip, static_cast<float>(12 - i) * 0.002f) << i;
  EXPECT_FLOAT_EQ(cards[0]->timeSkip, 12 * 0.002f);
}

TEST_F(MemoryGamePartTest, ACardWaitsOutItsDelayThenFliesFromTheSpawnPointToItsPlace) {
  GameMemory* game = Open("twenty");
  MemoryGamePart* card = Cards(*game)[5];
  const engine::Vector2 spawn = game->spawnPoint->rectTransform()->anchoredPosition();
  EXPECT_EQ(card->rect()->anchoredPosition(), spawn);
  // The checks fall at 0.4, 0.7 and 1.2 seconds after opening: the flight must start between the
  // first two and be over by the third.
  Seconds(0.4f);
  EXPECT_EQ(card->rect()->anchoredPosition(), spawn) << "still waiting";
  Seconds(0.3f);
  const engine::Vector2 mid = card->rect()->anchoredPosition();
  EXPECT_NE(mid, spawn);
  EXPECT_NE(mid, card->targetPosition);
  Seconds(0.5f);
  EXPECT_EQ(card->rect()->anchoredPosition(), card->targetPosition);
  EXPECT_EQ(card->initProgression, 1);
}

TEST_F(MemoryGamePartTest, ADeactivatedCardFliesBackAndIsDestroyedAtTheSpawnPoint) {
  GameMemory* game = Open("twenty");
  Settle();
  // Held by Ref, not by a plain pointer, because the object is destroyed during the test and the
  // Ref then tests false.
  engine::Ref<MemoryGamePart> card = Cards(*game)[0];
  Tap(card.Get());
  card->Deactivate();
  EXPECT_FALSE(card->showing);
  EXPECT_FALSE(card->canTurn()) << "a card leaving the board is not turned";
  Seconds(0.45f);
  // Asserted at 0.45 seconds so that the check at 0.65 proves the card went at the end of its
  // flight and not at once.
  ASSERT_TRUE(card);
  Seconds(0.2f);
  EXPECT_FALSE(card) << "gone once back at the spawn point";
}

TEST_F(MemoryGamePartTest, ThePairsPictureIsCountedPerCardAndHandedBackAfterTheLastOfThem) {
  GameMemory* game = Open("twenty");
  const auto cards = Cards(*game);
  MemoryGamePart* a = cards[0];
  MemoryGamePart* b = Other(cards, a, true);
  ASSERT_TRUE(a->sprite);
  EXPECT_EQ(a->sprite, b->sprite) << "the two cards of a pair share one picture";
  EXPECT_EQ(MemoryGamePart::usedSprites.at(a->sprite.get()), 2);
  EXPECT_EQ(a->partImage->sprite, a->sprite);
  // A weak pointer watches the picture without being one of its holders; a shared one would keep
  // it alive and the last check could not pass. The path is copied now because the sprite is gone
  // by the time it is looked up.
  std::weak_ptr<engine::Sprite> picture = a->sprite;
  const std::string path = picture.lock()->path;
  engine::Destroy(a->gameObject());
  Step();
  EXPECT_EQ(MemoryGamePart::usedSprites.at(b->sprite.get()), 1);
  engine::Destroy(b->gameObject());
  Step();
  EXPECT_EQ(MemoryGamePart::usedSprites.count(picture.lock().get()), 0u);
  EXPECT_EQ(ResourcesManager::loadedAssets().count(path), 0u) << "handed back to the cache";
  EXPECT_TRUE(picture.expired()) << "nobody holds it any more";
}

TEST_F(MemoryGamePartTest, AWordWithoutAPictureIsNamedOnceAndTintedFromMagenta) {
  GameMemory* game = Open("bare");
  const auto cards = Cards(*game);
  ASSERT_EQ(cards.size(), 2u) << "one word: one pair";
  EXPECT_FALSE(cards[0]->sprite);
  EXPECT_EQ(cards[0]->partImage->sprite, nullptr) << "the template's picture stays";
  EXPECT_EQ(log.Count("Missing part: bare/w0", engine::LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << "one warning, not one per card or per loader";
  // Magenta's opposite hue is green: a pale green face.
  const engine::Color face = cards[0]->frontImage->color;
  // The face has saturation 0.3 at full value, so the channels other than green are 1 - 0.3 = 0.7.
  EXPECT_NEAR(face.r, 0.7f, 1e-5f);
  EXPECT_NEAR(face.g, 1, 1e-5f);
  EXPECT_NEAR(face.b, 0.7f, 1e-5f);
}

// --- The picture's main colour ---------------------------------------------------------------

std::shared_ptr<engine::Sprite> Picture(int w, int h, const std::function<engine::Color32(int index)>& pixel) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  auto* p = static_cast<uint8_t*>(s->pixels);
  for (int i = 0; i < w * h; ++i) {
    const engine::Color32 c = pixel(i);
    // Pixels are numbered row by row, but rows are pitch bytes apart, which can be more than w *
    // 4. In a picture 16 wide, index 37 is row 2, column 5.
    uint8_t* q = p + (i / w) * s->pitch + (i % w) * 4;
    q[0] = c.r, q[1] = c.g, q[2] = c.b, q[3] = c.a;
  }
  return engine::Sprite::FromSurface(s, "picture");
}

void ExpectColour(engine::Color got, engine::Color want) {
  EXPECT_NEAR(got.r, want.r, 1e-4f);
  EXPECT_NEAR(got.g, want.g, 1e-4f);
  EXPECT_NEAR(got.b, want.b, 1e-4f);
  EXPECT_EQ(got.a, 1);
}

TEST(MemoryGamePartColour, NoPictureIsMagenta) {
  ExpectColour(MemoryGamePart::GetPredominantColor(nullptr), {1, 0, 1});
  ExpectColour(MemoryGamePart::GetPredominantColor(engine::Sprite::Missing("nowhere")), {1, 0, 1});
}

TEST(MemoryGamePartColour, ARedPictureIsAlmostPureRed) {
  // 64 red pixels sampled, from (1, 1, 1): (65, 1, 1), squared after
  // normalising, normalised: red with a trace of the others.
  const auto red = Picture(32, 64, [](int) { return engine::Color32{255, 0, 0, 255}; });
  // The first normalising divides all channels alike, so it cancels: after squaring, green and
  // blue stand to red as 1 to 65 * 65.
  const double g = 1.0 / (65.0 * 65.0);
  const double length = std::sqrt(1 + 2 * g * g);
  ExpectColour(MemoryGamePart::GetPredominantColor(red),
               {static_cast<float>(1 / length), static_cast<float>(g / length), static_cast<float>(g / length)});
  EXPECT_NEAR(HSBColor::FromColor(MemoryGamePart::GetPredominantColor(red)).h, 0, 1e-4f);
}

TEST(MemoryGamePartColour, ATransparentPictureIsGrey) {
  // Alpha 200 of 255 is about 0.78, so no pixel counts and the sum stays at its start of (1, 1,
  // 1), which normalises to equal thirds under the root.
  const auto clear = Picture(32, 32, [](int) { return engine::Color32{255, 0, 0, 200}; });
  const float third = 1 / std::sqrt(3.0f);
  // Pixels at 0.9 alpha or less do not count.
  ExpectColour(MemoryGamePart::GetPredominantColor(clear), {third, third, third});
}

TEST(MemoryGamePartColour, OnlyEveryThirtySecondPixelIsRead) {
  // Red exactly at the sampled pixels, blue everywhere else.
  const auto striped = Picture(16, 64, [](int i) {
    // The 1024 pixels give 32 samples, so red sums to 33 against 1 and blue ends near 1/1089, well
    // under 0.01. Reading all the pixels would let blue win 31 to 1.
    return i % 32 == 0 ? engine::Color32{255, 0, 0, 255} : engine::Color32{0, 0, 255, 255};
  });
  const engine::Color c = MemoryGamePart::GetPredominantColor(striped);
  EXPECT_GT(c.r, 0.99f);
  EXPECT_LT(c.b, 0.01f);
}

}  // namespace
