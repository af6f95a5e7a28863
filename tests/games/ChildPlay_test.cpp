// Every game played to its end the way a child plays it: into the game
// through the menus' buttons and the pack grid, then only taps, drags and
// swipes through the event system, with pauses of 0.3 to 3 s between them,
// on several seeds and screen sizes. Where to touch comes from the games'
// dump, as a scripted run reads it; nothing calls a game's operation.
// The main menu's toys leave with it. LW_SCENARIO_DIR=folder keeps the
// screenshots, dumps and sound logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Camera.h"
#include "engine/ui/SpriteRenderer.h"
#include "games/PackagedGame.h"
#include "menus/MenuFloatingObjects.h"
#include "menus/MenuStaticObjects.h"

using namespace lw;

namespace {

using testsupport::PackagedGame;
using testsupport::Point;

// A child at the screen: the game, and pauses of 0.3 to 3 s drawn from a
// seed (more short ones than long, as a child's are).
class Child {
 public:
  Child(const std::filesystem::path& folder, int w, int h, unsigned seed, const std::string& learning = "en")
      : game(folder, w, h, learning), random(seed) {}

  // Into mode `button` ("Flashcards", "Spelling", "Memory") with `pack` from
  // the pack grid, the way a child gets there.
  void Into(const std::string& button, const std::string& pack) {
    game.Run("wait 1\ntap MainMenu/Buttons/" + button + "\nwait 2.5\ntap PackMenu/Grid/Packs/" + pack + "\nwait 3.5\n");
  }
  void Pause() {
    std::uniform_real_distribution<double> logSeconds(std::log(0.3), std::log(3.0));
    std::ostringstream s;
    s << "wait " << std::exp(logSeconds(random)) << "\n";
    game.Run(s.str());
  }
  void Tap(const nlohmann::json& position) { game.Run("tap " + Point(position) + "\n"); }
  void Drag(const nlohmann::json& from, const nlohmann::json& to) {
    game.Run("drag " + Point(from) + " to " + Point(to) + " 0.3\n");
  }
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random); }

  PackagedGame game;
  std::mt19937 random;
};

struct PlayCase {
  const char* name;
  int w, h;
  unsigned seed;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

const PlayCase kScreens[] = {
    {"Tablet1024x768", 1024, 768, 3},
    {"Wide1280x720", 1280, 720, 5},
    {"Phone1560x720", 1560, 720, 8},
};

// --- Memory ------------------------------------------------------------------------------------------

struct MemoryCase : PlayCase {
  std::vector<int> sizes;  // the boards won in turn; the first is the first deal's
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class MemoryPlay : public ::testing::TestWithParam<MemoryCase> {};

// Turns cards until the board is won: a face-up card of an attempt is
// matched with its twin; otherwise any card still in play, so that pairs go
// in a random order and mistakes happen. A tap that does nothing (a card
// caught by another's leftovers) is simply tried again, as a child would,
// until the taps run out.
bool WinBoard(Child& child, int& taps) {
  for (int tries = 0; tries < 400; ++tries) {
    const nlohmann::json state = child.game.Game();
    if (state["pairsRemaining"] == 0) return true;
    std::vector<nlohmann::json> inPlay, faceUp;
    for (const auto& card : state["cards"]) {
      if (card["scaling"]) continue;
      (card["showing"] ? faceUp : inPlay).push_back(card);
    }
    if (faceUp.size() >= 2 || inPlay.empty()) {
      child.Pause();  // two are turned: wait for them to match or turn back
      continue;
    }
    const nlohmann::json* target = &inPlay[child.Pick(inPlay.size())];
    if (faceUp.size() == 1 && child.Chance(0.7))
      for (const auto& card : inPlay)
        if (card["part"] == faceUp[0]["part"]) target = &card;
    child.Tap((*target)["position"]);
    ++taps;
    child.Pause();
  }
  return false;
}

TEST_P(MemoryPlay, EveryBoardIsWonByTapsInAnyOrderOfPairs) {
  const MemoryCase& c = GetParam();
  testsupport::ScratchDir scratch;
  Child child(testsupport::ScenarioFolder(scratch, std::string("memory-") + c.name), c.w, c.h, c.seed);
  child.Into("Memory", "animals");
  for (size_t b = 0; b < c.sizes.size(); ++b) {
    const int size = c.sizes[b];
    if (b > 0) {
      const int at = child.game.Game()["currentSetup"];
      const std::string button = size < at ? "Minus" : "Plus";
      for (int k = 0; k < std::abs(size - at); ++k) child.game.Run("tap GameMemory/Sizes/" + button + "\nwait 3\n");
    }
    const nlohmann::json dealt = child.game.Game();
    ASSERT_EQ(dealt["currentSetup"], size);
    const size_t cards = dealt["cards"].size();
    int taps = 0;
    ASSERT_TRUE(WinBoard(child, taps)) << "board " << size << " not won after " << taps << " taps; "
                                       << child.game.Game()["pairsRemaining"] << " pairs left";
    EXPECT_GE(taps, static_cast<int>(cards)) << "every card was tapped at least once";
    child.game.Run("screenshot won-" + std::to_string(size) + ".png\nwait 4\n");
    const nlohmann::json next = child.game.Game();
    EXPECT_EQ(next["currentSetup"], size) << "a won board is dealt again at its size";
    EXPECT_EQ(next["pairsRemaining"].get<size_t>() * 2, cards);
  }
  EXPECT_EQ(child.game.log.Count(engine::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, MemoryPlay,
                         ::testing::Values(MemoryCase{kScreens[0], {1, 0}}, MemoryCase{kScreens[1], {1, 2}},
                                           MemoryCase{kScreens[2], {1, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Letter-match ------------------------------------------------------------------------------------

struct MatchCase : PlayCase {
  const char* pack;
  const char* learning;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name << " " << c.pack << " in " << c.learning; }

class MatchPlay : public ::testing::TestWithParam<MatchCase> {};

const std::set<std::string> kPrefilled{" ", "-", "'", "\u00b4"};

// Spells every word of the pack by drags; now and then a pin is tapped, or
// dropped on a slot of another letter, and must stay where it was.
TEST_P(MatchPlay, AWholePackIsSpelledByDragsAndNoTapOrWrongDropStamps) {
  const MatchCase& c = GetParam();
  testsupport::ScratchDir scratch;
  Child child(testsupport::ScenarioFolder(scratch, std::string("match-") + c.name), c.w, c.h, c.seed, c.learning);
  child.Into("Spelling", c.pack);
  const size_t words = child.game.Game()["words"].size();
  ASSERT_GT(words, 0u);
  std::set<int> spelled;
  int wrongDrops = 0, bareTaps = 0;
  for (int step = 0; step < 1500 && spelled.size() < words; ++step) {
    const nlohmann::json state = child.game.Game();
    const int index = state["currentIndex"];
    if (state["inTransition"] || state["solved"]) {
      if (state["solved"]) spelled.insert(index);
      child.Pause();
      continue;
    }
    std::vector<size_t> free;
    for (size_t p = 0; p < state["pins"].size(); ++p)
      if (!state["pins"][p]["placed"]) free.push_back(p);
    if (free.empty()) {  // a word without pins is left by a swipe
      spelled.insert(index);
      child.game.Run("drag 1600,300 to 900,300 0.3\n");
      child.Pause();
      continue;
    }
    const size_t p = free[child.Pick(free.size())];
    const nlohmann::json pin = state["pins"][p];
    const auto& slots = state["slots"];
    std::vector<size_t> right, wrong;
    for (size_t j = 0; j < slots.size(); ++j) {
      if (kPrefilled.count(slots[j]["letter"].get<std::string>())) continue;
      (slots[j]["letter"] == pin["letter"] && !slots[j]["filled"] ? right : wrong).push_back(j);
    }
    ASSERT_FALSE(right.empty()) << "a free pin always has a free slot of its letter";
    const double mistake = std::uniform_real_distribution<double>(0, 1)(child.random);
    if (mistake < 0.1) {
      child.Tap(pin["position"]);
      ++bareTaps;
    } else if (mistake < 0.25 && !wrong.empty()) {
      child.Drag(pin["position"], slots[wrong[child.Pick(wrong.size())]]["position"]);
      ++wrongDrops;
    } else {
      child.Drag(pin["position"], slots[right[child.Pick(right.size())]]["position"]);
      child.Pause();
      const nlohmann::json after = child.game.Game();
      if (after["currentIndex"] == index && !after["inTransition"]) {
        EXPECT_TRUE(after["pins"][p]["placed"]) << "word " << index << ": pin " << pin["letter"] << " on its slot";
      }
      continue;
    }
    child.Pause();
    const nlohmann::json after = child.game.Game();
    ASSERT_EQ(after["currentIndex"], index);
    EXPECT_FALSE(after["pins"][p]["placed"]) << "word " << index << ": pin " << pin["letter"] << " stamped by a "
                                             << (mistake < 0.1 ? "bare tap" : "wrong drop");
  }
  EXPECT_EQ(spelled.size(), words) << "every word of the pack spelled";
  EXPECT_GT(wrongDrops + bareTaps, 0);
  EXPECT_EQ(child.game.log.Count(engine::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, MatchPlay,
                         ::testing::Values(MatchCase{kScreens[1], "numbers", "en"},
                                           MatchCase{kScreens[2], "colors", "de"},
                                           MatchCase{kScreens[0], "numbers", "fr"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Flashcards --------------------------------------------------------------------------------------

class FlashcardsPlay : public ::testing::TestWithParam<PlayCase> {};

// Reaches every card of the pack by swipes both ways, the buttons and
// cards that turn by themselves when the child waits.
TEST_P(FlashcardsPlay, EveryCardOfAPackIsReachedBySwipesButtonsAndWaiting) {
  const PlayCase& c = GetParam();
  testsupport::ScratchDir scratch;
  Child child(testsupport::ScenarioFolder(scratch, std::string("flashcards-") + c.name), c.w, c.h, c.seed);
  child.Into("Flashcards", "numbers");
  const size_t words = child.game.Game()["words"].size();
  ASSERT_GT(words, 0u);
  std::set<int> seen{child.game.Game()["currentIndex"].get<int>()};
  int waits = 0, idleTurns = 0;
  for (int step = 0; step < 300 && seen.size() < words; ++step) {
    const int before = child.game.Game()["currentIndex"];
    const size_t way = child.Pick(10);
    if (way < 4) {
      child.game.Run("drag 1600,500 to 700,520 0.25\n");  // swipe to the next
    } else if (way < 5) {
      child.game.Run("drag 700,500 to 1600,480 0.25\n");  // and back
    } else if (way < 8) {
      child.game.Run("tap GameFlashcards/Controls/Next\n");
    } else if (way < 9) {
      child.game.Run("tap GameFlashcards/Controls/Previous\n");
    } else {
      child.game.Run("wait 11.5\n");  // the next card comes by itself
      ++waits;
      if (child.game.Game()["currentIndex"] != before) ++idleTurns;
    }
    child.Pause();
    seen.insert(child.game.Game()["currentIndex"].get<int>());
  }
  EXPECT_EQ(seen.size(), words) << "every card reached";
  EXPECT_EQ(idleTurns, waits) << "each long wait turned the card";
  child.game.Run("tap GameFlashcards/Home\nwait 3\n");
  EXPECT_TRUE(child.game.Game().is_null()) << "home leaves the game";
  EXPECT_EQ(child.game.log.Count(engine::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, FlashcardsPlay, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// --- The main menu's toys --------------------------------------------------------------------------

// Whether any part of a toy's picture is in the camera's view.
bool InView(const engine::SpriteRenderer& toy) {
  if (!toy.isActiveAndEnabled()) return false;
  const engine::CameraView view = engine::Camera::MainView(engine::Screen::width(), engine::Screen::height());
  const engine::Rect local = toy.localBounds();
  const engine::Vector3 corners[4] = {{local.x, local.y, 0},
                                      {local.x + local.width, local.y, 0},
                                      {local.x, local.y + local.height, 0},
                                      {local.x + local.width, local.y + local.height, 0}};
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const engine::Vector3& c : corners) {
    const engine::Vector3 w = toy.transform()->TransformPoint(c);
    x0 = std::min(x0, w.x), x1 = std::max(x1, w.x), y0 = std::min(y0, w.y), y1 = std::max(y1, w.y);
  }
  return x1 > view.center.x - view.halfWidth && x0 < view.center.x + view.halfWidth &&
         y1 > view.center.y - view.halfHeight && y0 < view.center.y + view.halfHeight;
}

class MenuToysPlay : public ::testing::TestWithParam<PlayCase> {};

// The toys and decorations live in the scene, not in the menu's screen: as
// a mode is tapped they leave with the menu, so nothing of it stays over
// the pack grid; back on the menu they are in their places again.
TEST_P(MenuToysPlay, TheToysLeaveWithTheMenuAndComeBackWithIt) {
  const PlayCase& c = GetParam();
  testsupport::ScratchDir scratch;
  Child child(testsupport::ScenarioFolder(scratch, std::string("toys-") + c.name), c.w, c.h, c.seed);
  child.game.Run("wait 1.5\n");
  auto shown = [] {
    std::vector<std::string> names;
    for (MenuFloatingObjects* holder : {MenuFloatingObjects::instance.Get()})
      if (holder)
        for (const auto& toy : holder->rends)
          if (toy && InView(*toy)) names.push_back(toy->gameObject()->name);
    if (MenuStaticObjects* holder = MenuStaticObjects::instance.Get())
      for (const auto& toy : holder->rends)
        if (toy && InView(*toy)) names.push_back(toy->gameObject()->name);
    return names;
  };
  const size_t atRest = shown().size();
  ASSERT_GT(atRest, 4u) << "the menu shows its toys";
  child.game.Run("tap MainMenu/Buttons/Flashcards\nwait 1.45\nscreenshot grid.png\n");
  EXPECT_EQ(shown(), std::vector<std::string>{}) << "the slide to the pack grid has ended";
  child.game.Run("key back\nwait 2.5\nscreenshot back.png\n");
  EXPECT_EQ(shown().size(), atRest) << "back on the menu, every toy is in view again";
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuToysPlay, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
