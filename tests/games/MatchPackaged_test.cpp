// The letter-match game on the packaged resources, in this process: the
// real starting scene, the mode and the selection, the load popup swapping
// the game in; the automation runner's commands drag pins by the canvas
// positions the dump gives. LW_SCENARIO_DIR=folder keeps the screenshots,
// dumps and sound logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/LanguageManager.h"
#include "engine/scene/CanvasSpace.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/GameMatch.h"
#include "games/MatchGamePart.h"
#include "games/MatchLetterController.h"
#include "games/MatchPinController.h"
#include "games/MatchText.h"
#include "games/PackagedGame.h"
#include "packs/ThemePackController.h"

using namespace lw;

namespace {

using testsupport::PackagedGame;
using testsupport::Point;

// One drag per pin onto the first slot of its letter that no earlier pin
// took, in the order the dump lists the pins; each letter's clip has ended
// before the next pin is let go (the same letter never sounds over itself).
std::string DragEveryPin(const nlohmann::json& state, std::vector<std::string>& letters) {
  std::string lines;
  std::set<size_t> taken;
  for (const auto& pin : state["pins"])
    for (size_t j = 0; j < state["slots"].size(); ++j) {
      const auto& slot = state["slots"][j];
      if (slot["filled"] || taken.count(j) || slot["letter"] != pin["letter"]) continue;
      taken.insert(j);
      letters.push_back(pin["letter"]);
      lines += "drag " + Point(pin["position"]) + " to " + Point(slot["position"]) + " 0.3\nwait 1.2\n";
      break;
    }
  return lines;
}

TEST(MatchPackaged, DraggingEveryPinOntoItsSlotSpellsTheWordAndTheNextOneArrives) {
  testsupport::ScratchDir scratch;
  PackagedGame game(testsupport::ScenarioFolder(scratch, "match-play"), 1280, 720);
  game.Enter(2, "animals");
  game.Run("screenshot 1-start.png\ndump 1-start.json\n");
  const nlohmann::json start = game.Game();
  ASSERT_FALSE(start.is_null());
  ASSERT_FALSE(start["pins"].empty());
  const std::string first = start["words"][start["currentIndex"].get<int>()];
  const std::string second = start["words"][1];

  std::vector<std::string> letters;
  const std::string drags = DragEveryPin(start, letters);
  ASSERT_EQ(letters.size(), start["pins"].size()) << "every pin has a slot of its letter";
  game.Run(drags + "screenshot 2-solved.png\ndump 2-solved.json\n");
  const nlohmann::json solved = game.Game();
  EXPECT_EQ(solved["solved"], true);
  for (const auto& slot : solved["slots"]) EXPECT_EQ(slot["filled"], true);
  for (const auto& pin : solved["pins"]) EXPECT_EQ(pin["placed"], true);

  game.Run("wait 0.2\nscreenshot 3-spoken.png\nwait 1.8\nscreenshot 4-next.png\ndump 4-next.json\n");
  const nlohmann::json next = game.Game();
  EXPECT_EQ(next["currentIndex"], 1);
  EXPECT_EQ(next["inTransition"], false);
  EXPECT_EQ(next["solved"], false);
  for (const auto& l : next["letters"]) EXPECT_NE(l, "") << "the next word arrives with empty slots";

  // The word at the start; each letter as its pin is let go and the stamp
  // after it; the word when solved; the next word on its arrival.
  std::vector<std::string> expected{first};
  for (const auto& l : letters) {
    expected.push_back("alphabet/" + LanguageManager::RemoveDiacritics(l));
    expected.push_back("fx_letterMatch");
  }
  expected.push_back(first);
  expected.push_back(second);
  EXPECT_EQ(game.Sounds(), expected);
  EXPECT_EQ(game.log.Count(engine::LogLevel::Warning), 0);
  EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
}

TEST(MatchPackaged, ThePinFarFromItsSlotSpringsBackAndTheHomeButtonLeaves) {
  testsupport::ScratchDir scratch;
  PackagedGame game(testsupport::ScenarioFolder(scratch, "match-leave"), 1280, 720);
  game.Enter(2, "food");
  const nlohmann::json start = game.Game();
  ASSERT_FALSE(start["pins"].empty());
  const nlohmann::json pin = start["pins"][0];
  game.Run("drag " + Point(pin["position"]) + " to 1900,1000 0.3\nwait 1.5\n");
  const nlohmann::json after = game.Game();
  EXPECT_EQ(after["pins"][0]["placed"], false);
  EXPECT_NEAR(after["pins"][0]["position"][0].get<double>(), pin["position"][0].get<double>(), 2);
  EXPECT_NEAR(after["pins"][0]["position"][1].get<double>(), pin["position"][1].get<double>(), 2);
  EXPECT_EQ(game.Sounds().back(), "alphabet/" + LanguageManager::RemoveDiacritics(pin["letter"]));
  game.Run("key back\nwait 2.5\n");
  EXPECT_TRUE(game.Game().is_null()) << "the back key leaves the game through the load popup";
  EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
}

// The words of the whole catalogue whose slots or pins make the widest rows
// in a learning language, and the longest cut phrase.
std::vector<int> WidestWords(const GameMatch& game) {
  auto slots = [&](int i) {
    return engine::Unicode::Length(MatchText::CutLongPhrase(MatchText::GameText(game.GetWordString(0, i))).text);
  };
  auto pins = [&](int i) {
    return static_cast<int>(
        MatchText::Targets(MatchText::CutLongPhrase(MatchText::GameText(game.GetWordString(0, i))).text).size());
  };
  auto leading = [&](int i) {
    return engine::Unicode::Length(MatchText::CutLongPhrase(MatchText::GameText(game.GetWordString(0, i))).leading);
  };
  std::vector<int> out;
  for (const auto& measure :
       {std::function<int(int)>(slots), std::function<int(int)>(pins), std::function<int(int)>(leading)}) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(game.gameParts.size()); ++i)
      if (measure(i) > measure(best)) best = i;
    out.push_back(best);
  }
  return out;
}

// Shows word `index` as the current page at rest.
MatchGamePart* Show(GameMatch& game, int index) {
  game.RemovePart(game.currentIndex);
  game.currentIndex = index;
  engine::RectTransform* part = game.CreatePart(index);
  game.SetOffset(part, 0);
  return game.currentPage();
}

TEST(MatchPackaged, TheWidestWordsOfEveryLearningLanguageFitOnScreenAtEachAspect) {
  testsupport::ScratchDir scratch;
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1024, 768}, {1280, 720}, {1560, 720}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    PackagedGame game(testsupport::ScenarioFolder(scratch, "match-fit-" + size), w, h, "pt",
                      engine::SystemLanguage::Japanese);
    const std::string everything = ThemePackController::instance->GetAvailablePackIDs();
    game.Enter(2, everything);
    GameMatch* match = GameMatch::match.Get();
    ASSERT_TRUE(match);
    const float canvasHeight = engine::CanvasSpace::Height(w, h);
    for (const char* learning : {"pt", "en", "es", "de", "fr", "it"}) {
      // The same game again in another learning language.
      for (int i = 0; i < match->wordCount(); ++i) match->RemovePart(i);
      Settings::SetLearningLanguage(learning);
      match->Init(everything);
      int shot = 0;
      for (int index : WidestWords(*match)) {
        MatchGamePart* page = Show(*match, index);
        ASSERT_TRUE(page);
        game.Run("frames 1\nscreenshot " + std::string(learning) + "-" + std::to_string(++shot) + ".png\n");
        const std::string word = match->GetWordString(0, index) + " at " + size;
        float slotsBottom = canvasHeight, slotsTop = 0;
        for (const auto& slot : page->letterController->letters) {
          const auto r = engine::Canvas::CanvasRectOf(slot.Get());
          ASSERT_TRUE(r);
          EXPECT_GE(r->x, 0) << word;
          EXPECT_LE(r->x + r->width, 2048) << word;
          slotsBottom = std::min(slotsBottom, r->y);
          slotsTop = std::max(slotsTop, r->y + r->height);
        }
        for (const auto& pin : page->pinController->letters) {
          const auto r = engine::Canvas::CanvasRectOf(pin.Get());
          ASSERT_TRUE(r);
          EXPECT_GE(r->x, 230) << "clear of the previous arrow: " << word;
          EXPECT_LE(r->x + r->width, 2048 - 230) << "clear of the next arrow: " << word;
          EXPECT_GE(r->y, 0) << word;
          EXPECT_LE(r->y + r->height, slotsBottom) << "the pins stay below the slots: " << word;
        }
        const engine::Text* extra = page->letterController->extra.Get();
        if (extra && extra->gameObject()->activeSelf()) {
          const auto r = engine::Canvas::CanvasRectOf(extra->gameObject());
          const auto picture = engine::Canvas::CanvasRectOf(page->partImage->gameObject());
          EXPECT_LE(r->y + r->height, picture->y + 10) << "the leading words stay under the picture: " << word;
          EXPECT_GE(r->y, slotsTop - 10) << "and above the slots: " << word;
        }
      }
    }
    EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0) << size;
  }
}

}  // namespace
