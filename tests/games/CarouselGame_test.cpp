// The page carousel on a fixed step, with a small page template and lists of
// any length: the index wrap, the relative positions at both ends of short
// and long lists, automatic turns, swipes measured in window pixels on two
// window sizes, the fling, the relay, an empty list and the dump.
#include "games/CarouselGame.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "games/CarouselDragListener.h"

using namespace lw;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// What a page records of the carousel's calls.
class TestPage : public engine::Component {
 public:
  int index = -1;
  int shouts = 0;
  std::vector<float> delays;
};

// A carousel game whose pages are TestPages.
class TestCarousel : public CarouselGame {
 public:
  int activity = 0;
  std::vector<bool> afterPaging;  // the flag of every AfterPagingStep call

  void SetPart(engine::GameObject& part, int wordIndex) override { part.AddComponent<TestPage>()->index = wordIndex; }
  void ShoutPart(engine::GameObject& part, float delay) override {
    TestPage* page = part.GetComponent<TestPage>();
    ++page->shouts;
    page->delays.push_back(delay);
  }
  void OnActivity() override { ++activity; }
  void AfterPagingStep(float, bool pagingStopped) override { afterPaging.push_back(pagingStopped); }
};

// The classic rule of the relative position, as first written: b = N when
// c <= 2 and i >= N - 3; d = -N when i - b <= 2 and c >= N - 3.
int ClassicRelativePosition(int c, int i, int n) {
  const int b = (c <= 2 && i >= n - 3) ? n : 0;
  const int d = (i - b <= 2 && c >= n - 3) ? -n : 0;
  return c - i + b + d;
}

class CarouselTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseWindow(1024, 768);
    canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* swipe = engine::GameObject::CreateUI("Swipe", canvas);
    swipe->rectTransform()->Stretch();
    swipe->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
    auto* cards = engine::GameObject::CreateUI("Cards", canvas);
    cards->rectTransform()->Stretch();
    game = cards->AddComponent<TestCarousel>();
    game->partName = "TestPage";
    game->partReference = engine::Template::Parse(R"({"name": "Page", "rect": {"stretch": true}})", "TestPage");
    listener = swipe->AddComponent<CarouselDragListener>();
    listener->game = game;
  }

  static void UseWindow(int w, int h) {
    engine::Screen::SetSize(w, h);
    engine::Input::SetScreenSize(w, h);
  }

  // A word list of n entries, started as the word list starts a mode.
  void StartWith(int n, int current = 0) {
    for (int i = 0; i < game->wordCount(); ++i)
      if (engine::GameObject* part = game->PartObject(i)) engine::Destroy(part);
    game->inTransition = false;
    game->currTransValue = 0;
    listener->storedEnergy = 0;
    game->gameParts.clear();
    for (int i = 0; i < n; ++i) game->gameParts.emplace_back("w" + std::to_string(i), "pack", Word{});
    game->objectParts.assign(static_cast<size_t>(n), nullptr);
    game->currentIndex = current;
    game->languageOrder = GameSettings::BuildLanguageOrder("en", "en");
    GameSettings::hasInit = true;
    game->StartGame();
    Step();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
  }
  // Steps until the carousel rests (at most five seconds); the frames taken.
  int StepUntilResting() {
    int frames = 0;
    while ((game->inTransition || game->currTransValue != 0 || Pages() > 1) && frames < 300) {
      Step();
      ++frames;
    }
    return frames;
  }

  int Pages() const {
    int n = 0;
    for (int i = 0; i < game->wordCount(); ++i) n += game->PartObject(i) ? 1 : 0;
    return n;
  }
  TestPage* PageOf(int index) const {
    engine::GameObject* part = game->PartObject(index);
    return part ? part->GetComponent<TestPage>() : nullptr;
  }
  float OffsetOf(int index) const {
    engine::GameObject* part = game->PartObject(index);
    return part ? -part->rectTransform()->anchoredPosition().x / game->spawnDistance() : NAN;
  }

  // A finger drag to the left by `fraction` of the window width, moved
  // evenly over `moveFrames` frames, then lifted in the next frame.
  void SwipeLeft(float fraction, int moveFrames) {
    const engine::Vector2 canvasSize = engine::Input::canvasSize();
    const engine::Vector2 from{canvasSize.x * 0.7f, canvasSize.y * 0.5f};
    const engine::Vector2 to = from - engine::Vector2{canvasSize.x * fraction, 0};
    engine::Input::InjectTouchDown(0, from);
    Step();
    for (int i = 1; i <= moveFrames; ++i) {
      engine::Input::InjectTouchMove(0, from + (to - from) * (static_cast<float>(i) / moveFrames));
      Step();
    }
    engine::Input::InjectTouchUp(0, to);
    Step();
  }

  testsupport::CoreStatics statics;
  engine::LogCapture log;
  engine::Engine engine;
  engine::EventSystem events{engine};
  engine::GameObject* canvas = nullptr;
  TestCarousel* game = nullptr;
  CarouselDragListener* listener = nullptr;
};

// --- Indexes and relative positions -------------------------------------------------------

TEST(CarouselIndex, WrapsWithAModuloAndRefusesAnEmptyList) {
  EXPECT_EQ(CarouselGame::WrapIndex(-1, 5), 4);
  EXPECT_EQ(CarouselGame::WrapIndex(5, 5), 0);
  EXPECT_EQ(CarouselGame::WrapIndex(12, 5), 2);
  EXPECT_EQ(CarouselGame::WrapIndex(-11, 5), 4);
  EXPECT_EQ(CarouselGame::WrapIndex(INT_MAX, 7), INT_MAX % 7);
  EXPECT_EQ(CarouselGame::WrapIndex(INT_MIN, 7), (INT_MIN % 7) + 7);
  EXPECT_EQ(CarouselGame::WrapIndex(0, 0), -1) << "no words: no index, and no endless loop";
  EXPECT_EQ(CarouselGame::WrapIndex(3, 0), -1);
}

struct PositionCase {
  int n, c, i;
  float direction;  // the sign of t: + toward the next word
  int expected;
  int classic;  // what the classic rule gives (the fault on short lists)
};

void PrintTo(const PositionCase& p, std::ostream* os) {
  *os << "N=" << p.n << " c=" << p.c << " i=" << p.i << (p.direction >= 0 ? " next" : " previous");
}

class RelativePositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(RelativePositionTest, TheNeighbourInTheDirectionOfMovementIsOnePageAway) {
  const PositionCase& p = GetParam();
  EXPECT_EQ(CarouselGame::RelativePosition(p.c, p.i, p.n, p.direction), p.expected);
  EXPECT_EQ(ClassicRelativePosition(p.c, p.i, p.n), p.classic);
}

// Worked out by hand: moving toward the next word its page is at -1, toward
// the previous one at +1; the current page is at 0.
INSTANTIATE_TEST_SUITE_P(
    ShortAndLongLists, RelativePositionTest,
    ::testing::Values(
        // One word: the only page is the current one.
        PositionCase{1, 0, 0, +1, 0, 0}, PositionCase{1, 0, 0, -1, 0, 0},
        // Two words: both neighbours are the same entry; the movement decides.
        PositionCase{2, 1, 0, +1, -1, 1}, PositionCase{2, 1, 0, -1, 1, 1}, PositionCase{2, 0, 1, +1, -1, -1},
        PositionCase{2, 0, 1, -1, 1, -1}, PositionCase{3, 2, 0, +1, -1, 2}, PositionCase{3, 0, 2, -1, 1, -2},
        PositionCase{3, 1, 2, +1, -1, -1}, PositionCase{3, 1, 0, -1, 1, 1}, PositionCase{5, 2, 1, -1, 1, -4},
        PositionCase{5, 4, 0, +1, -1, -1}, PositionCase{5, 0, 4, -1, 1, 1}, PositionCase{5, 2, 3, +1, -1, -1},
        PositionCase{6, 3, 2, -1, 1, -5}, PositionCase{6, 2, 3, +1, -1, 5}, PositionCase{6, 5, 0, +1, -1, -1},
        PositionCase{6, 0, 5, -1, 1, 1}, PositionCase{6, 3, 3, +1, 0, 0},
        // Seven words and more: the classic rule's own values.
        PositionCase{7, 6, 0, +1, -1, -1}, PositionCase{7, 0, 6, -1, 1, 1}, PositionCase{7, 3, 4, +1, -1, -1},
        PositionCase{7, 3, 2, -1, 1, 1}, PositionCase{7, 2, 6, -1, 3, 3}, PositionCase{20, 19, 0, +1, -1, -1},
        PositionCase{20, 0, 19, -1, 1, 1}, PositionCase{20, 1, 0, -1, 1, 1}, PositionCase{20, 18, 19, +1, -1, -1},
        PositionCase{20, 10, 11, +1, -1, -1}, PositionCase{20, 0, 0, -1, 0, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(CarouselRelativePosition, OnListsOfSevenOrMoreItIsTheClassicRuleForEveryPlacedPage) {
  for (int n = 7; n <= 30; ++n)
    for (int c = 0; c < n; ++c)
      for (int step = -1; step <= 1; ++step) {
        const int i = CarouselGame::WrapIndex(c + step, n);
        for (float direction : {1.0f, -1.0f})
          ASSERT_EQ(CarouselGame::RelativePosition(c, i, n, direction), ClassicRelativePosition(c, i, n))
              << "N=" << n << " c=" << c << " i=" << i;
      }
}

// --- Automatic turns -------------------------------------------------------------------------

struct TurnCase {
  int n;
  int from;
  bool next;
};

void PrintTo(const TurnCase& t, std::ostream* os) {
  *os << "N=" << t.n << " from " << t.from << (t.next ? " next" : " previous");
}

class CarouselTurnTest : public CarouselTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(CarouselTurnTest, TheNeighbourSlidesInAndTheTurnRestsOnIt) {
  const TurnCase& tc = GetParam();
  StartWith(tc.n, tc.from);
  const int target = CarouselGame::WrapIndex(tc.from + (tc.next ? 1 : -1), tc.n);
  tc.next ? game->NextPart() : game->PreviousPart();
  Step(16);  // about halfway
  ASSERT_TRUE(game->inTransition);
  const float t = game->currTransValue;
  EXPECT_NEAR(std::fabs(t), 16 * 1.9f / 60, 1e-4f);
  if (tc.n > 1) {
    ASSERT_TRUE(PageOf(target)) << "the neighbour exists halfway";
    // It comes in from the side it lies on: from the right for the next word.
    EXPECT_NEAR(OffsetOf(target), tc.next ? -1 + std::fabs(t) : 1 - std::fabs(t), 1e-4f);
    EXPECT_NEAR(OffsetOf(tc.from), t, 1e-4f);
  }
  StepUntilResting();
  EXPECT_EQ(game->currentIndex, target);
  EXPECT_EQ(Pages(), 1);
  ASSERT_TRUE(PageOf(target));
  EXPECT_EQ(PageOf(target)->index, target);
  EXPECT_FLOAT_EQ(OffsetOf(target), 0) << "the new page rests in the middle";
  EXPECT_EQ(PageOf(target)->delays.back(), 0) << "the arriving page speaks at once";
}

INSTANTIATE_TEST_SUITE_P(BothEndsBothWays, CarouselTurnTest,
                         ::testing::Values(TurnCase{1, 0, true}, TurnCase{1, 0, false}, TurnCase{2, 1, true},
                                           TurnCase{2, 0, false}, TurnCase{2, 0, true}, TurnCase{3, 2, true},
                                           TurnCase{3, 0, false}, TurnCase{5, 2, false}, TurnCase{5, 4, true},
                                           TurnCase{6, 3, false}, TurnCase{6, 2, true}, TurnCase{6, 5, true},
                                           TurnCase{7, 6, true}, TurnCase{7, 0, false}, TurnCase{20, 19, true},
                                           TurnCase{20, 0, false}, TurnCase{20, 9, true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(CarouselTest, TheFirstPageIsCentredAndSpeaksAfterOneSecond) {
  StartWith(4);
  ASSERT_TRUE(PageOf(0));
  EXPECT_EQ(Pages(), 1);
  EXPECT_FLOAT_EQ(OffsetOf(0), 0);
  EXPECT_EQ(PageOf(0)->delays, std::vector<float>{1});
}

TEST_F(CarouselTest, ATurnTakesOneOverTheAnimationSpeedAndIgnoresFurtherTurns) {
  StartWith(5);
  game->NextPart();
  Step(5);
  game->PreviousPart();
  game->NextPart();
  EXPECT_GT(game->currTransValue, 0) << "the running turn keeps its way";
  // 5 frames so far; 1 / 1.9 s is 31.6 frames: the turn ends in frame 32.
  Step(26);
  EXPECT_TRUE(game->inTransition);
  Step();
  EXPECT_FALSE(game->inTransition);
  EXPECT_EQ(game->currentIndex, 1) << "one turn, not two";
  EXPECT_EQ(PageOf(1)->shouts, 1);
}

TEST_F(CarouselTest, FromTheLastWordTheNextIsTheFirstAndBack) {
  StartWith(4, 3);
  game->NextPart();
  StepUntilResting();
  EXPECT_EQ(game->currentIndex, 0);
  EXPECT_EQ(PageOf(0)->index, 0);
  game->PreviousPart();
  StepUntilResting();
  EXPECT_EQ(game->currentIndex, 3);
  EXPECT_EQ(PageOf(3)->index, 3);
}

TEST_F(CarouselTest, ATurnWaitsWhileAPointerIsDownAndTheStepStillEndsItsFrame) {
  StartWith(3);
  engine::PointerEvent e;
  listener->OnPointerDown(e);
  game->NextPart();
  game->afterPaging.clear();
  Step(60);
  EXPECT_TRUE(game->inTransition);
  EXPECT_EQ(game->currentIndex, 0);
  listener->OnPointerUp(e);
  Step(10);
  EXPECT_EQ(game->afterPaging.size(), 70u) << "what follows the paging step runs every frame";
  EXPECT_TRUE(game->afterPaging.back()) << "during a turn the paging step ends the carousel's frame";
  StepUntilResting();
  EXPECT_EQ(game->currentIndex, 1);
}

TEST_F(CarouselTest, ACompletedTurnReleasesTheOtherPagesAtOnce) {
  StartWith(6);
  game->Drag(-0.4f * 2048);  // toward the previous word, then let go
  EXPECT_TRUE(PageOf(5));
  game->Drag(0.8f * 2048);  // past the middle toward the next word
  EXPECT_TRUE(PageOf(1));
  EXPECT_EQ(Pages(), 3) << "both neighbours were made";
  StepUntilResting();
  EXPECT_EQ(game->currentIndex, 1);
  EXPECT_EQ(Pages(), 1);
}

// --- Swipes ---------------------------------------------------------------------------------------

struct SwipeCase {
  float fraction;  // of the window width, to the left
  int moveFrames;  // 1: a flick
  bool completes;
};

void PrintTo(const SwipeCase& s, std::ostream* os) {
  *os << s.fraction * 100 << "% over " << s.moveFrames << " frame(s)";
}

struct WindowSize {
  int w, h;
};

class CarouselSwipeTest : public CarouselTest,
                          public ::testing::WithParamInterface<std::tuple<SwipeCase, WindowSize>> {};

TEST_P(CarouselSwipeTest, ATenthOfAPageDecidesWithTheFlingHelping) {
  const auto& [swipe, window] = GetParam();
  UseWindow(window.w, window.h);
  StartWith(4);
  SwipeLeft(swipe.fraction, swipe.moveFrames);
  StepUntilResting();
  EXPECT_EQ(game->currentIndex, swipe.completes ? 1 : 0);
  EXPECT_EQ(Pages(), 1);
  EXPECT_FLOAT_EQ(OffsetOf(game->currentIndex), 0);
}

// A slow swipe is moved over 40 frames; a flick in one frame. The drag
// listener's fling runs before the paging step, so the first push of a
// release counts in the frame of the release.
INSTANTIATE_TEST_SUITE_P(SlowAndFlicked, CarouselSwipeTest,
                         ::testing::Combine(::testing::Values(SwipeCase{0.05f, 40, false}, SwipeCase{0.15f, 40, true},
                                                              SwipeCase{0.09f, 40, false}, SwipeCase{0.11f, 40, true},
                                                              SwipeCase{0.05f, 1, true}, SwipeCase{0.09f, 1, true},
                                                              SwipeCase{0.03f, 1, false}),
                                            ::testing::Values(WindowSize{1024, 768}, WindowSize{1560, 720})),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(CarouselTest, ADragOverTheWholeWindowMovesExactlyOnePageOnEverySize) {
  for (WindowSize window : {WindowSize{1024, 768}, WindowSize{1560, 720}, WindowSize{2400, 1080}}) {
    UseWindow(window.w, window.h);
    StartWith(5);
    const engine::Vector2 size = engine::Input::canvasSize();
    engine::Input::InjectTouchDown(0, {size.x - 1, size.y / 2});
    Step();
    for (int i = 1; i <= 30; ++i) {
      engine::Input::InjectTouchMove(0, {size.x - 1 - (size.x - 2) * i / 30.0f, size.y / 2});
      Step();
    }
    EXPECT_NEAR(game->currTransValue, (size.x - 2) / size.x, 1e-3f) << window.w << "x" << window.h;
    EXPECT_TRUE(game->inSwipe);
    engine::Input::InjectTouchUp(0, {1, size.y / 2});
    Step();
    StepUntilResting();
    EXPECT_EQ(game->currentIndex, 1);
  }
}

TEST_F(CarouselTest, DragsAreIgnoredDuringAnAutomaticTurn) {
  StartWith(4);
  game->NextPart();
  Step(3);
  const float t = game->currTransValue;
  game->Drag(500);
  EXPECT_EQ(game->currTransValue, t);
  engine::PointerEvent drag;
  drag.screenDelta = {-300, 0};
  listener->OnDrag(drag);
  EXPECT_EQ(game->currTransValue, t);
  EXPECT_EQ(listener->storedEnergy, 0);
}

// --- The fling ------------------------------------------------------------------------------------

struct FlingCase {
  const char* what;
  float energy;
  int pressed;
  bool turning;
  float energyAfter;
  float push;  // added to t
};

void PrintTo(const FlingCase& f, std::ostream* os) { *os << f.what; }

class CarouselFlingTest : public CarouselTest, public ::testing::WithParamInterface<FlingCase> {};

TEST_P(CarouselFlingTest, FollowsTheEnergyRules) {
  const FlingCase& f = GetParam();
  StartWith(4);
  listener->SetEnabled(false);  // stepped by hand below
  listener->pressed = f.pressed;
  game->inTransition = f.turning;
  game->currTransValue = 0.3f;
  listener->storedEnergy = f.energy;
  listener->FlingStep(kStep);
  EXPECT_NEAR(listener->storedEnergy, f.energyAfter, 1e-6f);
  EXPECT_NEAR(game->currTransValue, 0.3f + f.push, 1e-6f);
}

// x = e (1 - 8/60); the energy loses 0.6 x, t gains 4 x once released.
constexpr float kKeep = 1 - 8.0f / 60;
INSTANTIATE_TEST_SUITE_P(
    Rules, CarouselFlingTest,
    ::testing::Values(FlingCase{"released", 0.05f, 0, false, 0.05f - 0.6f * 0.05f * kKeep, 4 * 0.05f * kKeep},
                      FlingCase{"clamped to 0.08", 0.5f, 0, false, 0.08f - 0.6f * 0.08f * kKeep, 4 * 0.08f * kKeep},
                      FlingCase{"clamped to -0.08", -0.5f, 0, false, -0.08f + 0.6f * 0.08f * kKeep, -4 * 0.08f * kKeep},
                      FlingCase{"held: it fades without pushing", 0.05f, 1, false, 0.05f - 0.6f * 0.05f * kKeep, 0},
                      FlingCase{"during a turn it is spent", 0.05f, 0, true, 0, 0},
                      FlingCase{"a trace is nothing", 0.00002f, 0, false, 0, 4 * 0.00002f * kKeep}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// --- The listener and the relay -----------------------------------------------------------------

TEST_F(CarouselTest, AListenerThatGoesAwayWhilePressedLetsTheCarouselGo) {
  StartWith(3);
  engine::PointerEvent e;
  listener->OnPointerDown(e);
  listener->OnPointerDown(e);
  listener->OnPointerUp(e);
  EXPECT_TRUE(game->inSwipe) << "one of two fingers is still down";
  listener->OnPointerUp(e);
  listener->OnPointerUp(e);
  EXPECT_EQ(listener->pressed, 0);
  EXPECT_FALSE(game->inSwipe);
  listener->OnPointerDown(e);
  listener->gameObject()->SetActive(false);
  EXPECT_FALSE(game->inSwipe);
  EXPECT_EQ(listener->pressed, 0);
}

TEST_F(CarouselTest, ASwipeThatStartsOnARelayMovesTheCarousel) {
  StartWith(4);
  // A tappable thing over the swipe area.
  auto* letter = engine::GameObject::CreateUI("Letter", game->PartObject(0));
  letter->rectTransform()->Stretch();
  letter->AddComponent<engine::Image>();
  letter->AddComponent<CarouselDragRelay>();
  Step();
  ASSERT_EQ(game->dragListener.Get(), listener);
  SwipeLeft(0.3f, 20);
  StepUntilResting();
  EXPECT_EQ(game->currentIndex, 1);

  // Pressed, and gone with its page: the carousel is not left held.
  auto* other = engine::GameObject::CreateUI("Letter", game->PartObject(1));
  other->rectTransform()->Stretch();
  other->AddComponent<engine::Image>();
  other->AddComponent<CarouselDragRelay>();
  Step();
  engine::Input::InjectTouchDown(0, engine::Input::canvasSize() * 0.5f);
  Step();
  EXPECT_TRUE(game->inSwipe);
  engine::Destroy(other);
  Step();
  EXPECT_FALSE(game->inSwipe);
  EXPECT_EQ(listener->pressed, 0);
  engine::Input::InjectTouchUp(0, engine::Input::canvasSize() * 0.5f);
  Step();
}

// --- No words ---------------------------------------------------------------------------------------

TEST_F(CarouselTest, AnEmptyListMakesNoPageAndEveryOperationDoesNothing) {
  StartWith(0);
  EXPECT_EQ(game->gameObject()->childCount(), 0);
  EXPECT_EQ(game->CreatePart(3), nullptr);
  game->NextPart();
  game->PreviousPart();
  game->Drag(500);
  game->SetTransition(0.5f);
  game->Move(1);
  game->RemovePart(0);
  game->RemoveFarOnes();
  game->Shout();
  game->PlaySound(0);
  SwipeLeft(0.5f, 10);
  Step(120);
  EXPECT_FALSE(game->inTransition);
  EXPECT_EQ(game->currentIndex, 0);
  EXPECT_EQ(game->gameObject()->childCount(), 0);
  nlohmann::json dump;
  game->AddToDump(dump);
  EXPECT_EQ(dump["pages"], nlohmann::json::array());
}

TEST_F(CarouselTest, TheDumpShowsTheCarouselAndEachLivePage) {
  StartWith(3);
  game->Drag(0.25f * 2048);
  nlohmann::json dump;
  game->AddToDump(dump);
  EXPECT_FLOAT_EQ(dump["currTransValue"].get<float>(), 0.25f);
  EXPECT_EQ(dump["inTransition"], false);
  EXPECT_EQ(dump["inSwipe"], false);
  ASSERT_EQ(dump["pages"].size(), 2u);
  EXPECT_EQ(dump["pages"][0]["word"], "pack/w0");
  EXPECT_FLOAT_EQ(dump["pages"][0]["offset"].get<float>(), 0.25f);
  EXPECT_EQ(dump["pages"][1]["word"], "pack/w1");
  EXPECT_FLOAT_EQ(dump["pages"][1]["offset"].get<float>(), -0.75f);
  // Canvas centres, as `tap X,Y` takes them: the current page a quarter
  // width left of the middle.
  EXPECT_NEAR(dump["pages"][0]["center"][0].get<float>(), 1024 - 512, 0.5f);
}

}  // namespace
