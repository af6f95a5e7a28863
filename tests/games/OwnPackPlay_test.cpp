// A family's own packs played as a child plays: the pack grid shows them
// after the shipped packs with a house on their covers, greys the damaged
// ones (which a tap does not start), and the three games play an own pack's
// words, pictures and clips through taps and drags alone.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "games/PackagedGame.h"
#include "packs/OwnPackSupport.h"
#include "packs/OwnPacks.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;
using testsupport::PackagedGame;
using testsupport::Point;

// Packs are written to disk through OwnPacks first, and a PackagedGame is then started on the same
// folder, whose constructor opens its data folder again and finds them there. From then on the
// tests act through script lines given to Run and read results from three places: the scene dump,
// the game's own dump and the sound log. The order of this table matters, because the word at
// index i gets the id w(i+1) in the good pack: "cat" is w1 and "pen" is w8.
const char* const kWords[] = {"cat", "dog", "sun", "hat", "cup", "bee", "car", "pen"};
constexpr int kSilent = 7;  // "pen" has no English clip

struct Fixture {
  std::string good, broken, noPicture;
};

// In the data folder of `folder`: a good pack of eight words (each its own
// colour, all but one with an English clip), one whose JSON is spoiled and
// one whose picture is gone.
Fixture MakePacks(const fs::path& folder) {
  // The steps below have an order: packs are built whole through OwnPacks, the store is closed,
  // and the damage is then done to the files behind its back.
  Fixture f;
  OwnPacks::Open(folder / "data");
  f.good = OwnPacks::CreatePack({{"en", "At home"}, {"pt", "Em casa"}}).id;
  for (int i = 0; i < 8; ++i) {
    const std::string word = OwnPacks::AddWord(f.good, {{"en", kWords[i]}}).id;
    // Each channel stays within a byte: index 0 gives (0, 255, 0) and index 7 gives (217, 52,
    // 213), since 7 * 67 = 469 wraps to 213. Different colours let the screenshots tell the words
    // apart.
    const auto r = static_cast<std::uint8_t>(i * 31 % 256), g = static_cast<std::uint8_t>(255 - i * 29),
               b = static_cast<std::uint8_t>(i * 67 % 256);
    // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and this
    // function has to return the fixture.
    EXPECT_TRUE(OwnPacks::SavePicture(f.good, word, testsupport::MakePng(256, 256, r, g, b)));
    if (i != kSilent) {
      EXPECT_TRUE(OwnPacks::SaveClip(f.good, word, "en", testsupport::WordClip()));
    }
  }
  EXPECT_TRUE(OwnPacks::SetCover(f.good, "w3"));
  // Both packs start out whole and share one title, so from here on their ids are what tells them
  // apart. The broken one is made first, which matters for the order the grid test expects.
  for (std::string* id : {&f.broken, &f.noPicture}) {
    *id = OwnPacks::CreatePack({{"en", "Spoilt"}}).id;
    const std::string word = OwnPacks::AddWord(*id, {{"en", "cat"}}).id;
    EXPECT_TRUE(OwnPacks::SavePicture(*id, word, testsupport::MakePng(64, 64, 90, 90, 90)));
  }
  // Closed before the files are touched, so that the spoiled state is what the game meets when it
  // opens the folder itself.
  OwnPacks::Close();
  // The three bytes do not parse as JSON, while the pack's folder stays in place, so the grid
  // still has something to list under this id.
  testsupport::WriteBytes(folder / "data" / "packs" / f.broken / "pack.json", {'{', '[', '}'});
  // The list of this pack still reads well; what it lacks is the picture of its one word.
  fs::remove(folder / "data" / "packs" / f.noPicture / "pictures" / "w1.png");
  return f;
}

class OwnPackPlay : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, not in the order written here:
  // scratch, then folder, which needs scratch, then packs, which needs folder. Reordering the
  // declarations would use a member before it exists.
  OwnPackPlay() : folder(testsupport::ScenarioFolder(scratch, "own-" + Name())), packs(MakePacks(folder)) {}
  static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  testsupport::ScratchDir scratch;
  fs::path folder;
  Fixture packs;
};

// Ends in a slash, so that adding a pack id gives the path of its grid element, and the length of
// this string is where the id begins in such a path.
const std::string kGrid = "Main/Canvas/Screens/PackMenu/Grid/Packs/";

// Returns a pointer into the object it is given, or null when no component has that type. The dump
// must outlive the pointer.
const nlohmann::json* Component(const nlohmann::json& object, const std::string& type) {
  for (const auto& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

TEST_F(OwnPackPlay, TheGridShowsOwnPacksLastWithAHouseGreysTheDamagedAndPlaysTheGoodOne) {
  // Three shapes of screen, 4:3, 16:9 and a wider 13:6, since the paging and the layout of the
  // grid have to hold on each.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1024, 768}, {1280, 720}, {1560, 720}}) {
    // Each size on its own data folder, with its own packs.
    const Fixture packs = MakePacks(folder / std::to_string(w));
    // The local packs hide the fixture's, which lie in another folder: the ids compared below have
    // to be those this game has read.
    PackagedGame game(folder / std::to_string(w), w, h);
    // Two dumps are taken, one before the page is turned and one after, so the same paths can be
    // checked on both pages.
    game.Run(
        "wait 1\ntap MainMenu/Buttons/Flashcards\nwait 2.5\nscreenshot grid.png\ndump first.json\n"
        "tap PackMenu/Pages\nwait 1\nscreenshot own.png\ndump grid.json\n");
    const nlohmann::json first = testsupport::ReadJson(folder / std::to_string(w) / "first.json");
    for (const std::string& id : {packs.good, packs.broken, packs.noPicture})
      EXPECT_FALSE(testsupport::ObjectAt(first, kGrid + id)) << "the first page is the shipped one's; " << id;
    const nlohmann::json dump = testsupport::ReadJson(folder / std::to_string(w) / "grid.json");
    std::vector<std::string> shown;
    // Keeps the direct children of the grid that are switched on: "animals/Pack/OwnMark" has a
    // further slash after the prefix and is dropped. The shipped elements are still in the dump on
    // this page, so the exact comparison below also shows that they are inactive.
    for (const auto& o : dump["objects"]) {
      const std::string path = o["path"];
      if (path.rfind(kGrid, 0) == 0 && path.find('/', kGrid.size()) == std::string::npos && o["activeSelf"] &&
          o["name"] != "Spacer")
        shown.push_back(path.substr(kGrid.size()));
    }
    // The pack without its picture was made after the broken one but comes before it, because its
    // pack.json still reads.
    EXPECT_EQ(shown, (std::vector<std::string>{packs.good, packs.noPicture, packs.broken}))
        << "the own packs' page: oldest first (one whose list cannot be read, of unknown age, last)";
    const nlohmann::json* mark = testsupport::ObjectAt(dump, kGrid + packs.good + "/Pack/OwnMark");
    ASSERT_TRUE(mark);
    EXPECT_TRUE((*mark)["activeSelf"]) << "the house is on the cover of an own pack";
    for (const std::string& id : {packs.good, packs.broken, packs.noPicture}) {
      const nlohmann::json* element = testsupport::ObjectAt(dump, kGrid + id);
      ASSERT_TRUE(element) << id;
      EXPECT_EQ((*Component(*element, "ThemePackGridElement"))["fields"]["greyed"], id != packs.good) << id;
      // Greyed or not, every own pack shows a picture: its cover, or the house for one that lost it.
      const nlohmann::json* picture = testsupport::ObjectAt(dump, kGrid + id + "/Pack/Picture");
      ASSERT_TRUE(picture) << id;
      EXPECT_FALSE((*Component(*picture, "Image"))["fields"]["sprite"].is_null()) << id;
    }
    const nlohmann::json* shipped = testsupport::ObjectAt(dump, kGrid + "animals/Pack/OwnMark");
    ASSERT_TRUE(shipped);
    EXPECT_FALSE((*shipped)["activeSelf"]);
    // One warning for each damaged pack, naming it.
    EXPECT_EQ(game.log.Count(packs.broken, engine::LogLevel::Warning), 1);
    EXPECT_EQ(game.log.Count(packs.noPicture, engine::LogLevel::Warning), 1);
    EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);

    // A tap on a greyed pack starts nothing; the good one plays.
    game.Run("tap PackMenu/Grid/Packs/" + packs.broken + "\nwait 3\n");
    EXPECT_TRUE(game.Game().is_null()) << "no game from a damaged pack";
    // This tap finds the grid only if the tap on the damaged pack left the menu where it was, so
    // it checks that as well.
    game.Run("tap PackMenu/Grid/Packs/" + packs.good + "\nwait 3.5\nscreenshot card.png\n");
    const nlohmann::json state = game.Game();
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state["selectedPacks"], packs.good);
    EXPECT_EQ(state["words"].size(), 8u);
    EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
  }
}

TEST_F(OwnPackPlay, FlashcardsShowAndSpeakEveryWordAndTheOneWithoutAClipIsSilent) {
  PackagedGame game(folder, 1280, 720);
  game.Run("wait 1\ntap MainMenu/Buttons/Flashcards\nwait 2.5\ntap PackMenu/Pages\nwait 1\ntap PackMenu/Grid/Packs/" +
           packs.good + "\nwait 3.5\n");
  const nlohmann::json words = game.Game()["words"];
  ASSERT_EQ(words.size(), 8u);
  std::set<std::string> seen;
  // The index is noted before the swipe, so the first card counts too. Eight passes are enough
  // when every swipe lands, and the limit of twelve leaves four for repeats.
  for (int step = 0; step < 12 && seen.size() < 8; ++step) {
    seen.insert(words[game.Game()["currentIndex"].get<int>()].get<std::string>());
    // The pointer commands take canvas positions and not pixels, which is why 1600 is fine in a
    // window 1280 wide.
    game.Run("drag 1600,500 to 700,520 0.25\nwait 2.5\n");
  }
  EXPECT_EQ(seen.size(), 8u) << "every card reached by swipes";
  std::set<std::string> spoken;
  for (const std::string& sound : game.Sounds())
    if (sound.rfind(packs.good + "/", 0) == 0) spoken.insert(sound);
  for (int i = 0; i < 8; ++i) {
    const std::string word = packs.good + "/w" + std::to_string(i + 1);
    // The set holds a name once however often it was played, so the count is 0 or 1. Index 7 is
    // w8, the word without a clip.
    EXPECT_EQ(spoken.count(word), i == kSilent ? 0u : 1u) << word << " (" << kWords[i] << ")";
  }
  EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
}

TEST_F(OwnPackPlay, LetterMatchSpellsEveryWordOfTheOwnPackByDrags) {
  PackagedGame game(folder, 1560, 720);
  game.Run("wait 1\ntap MainMenu/Buttons/Spelling\nwait 2.5\ntap PackMenu/Pages\nwait 1\ntap PackMenu/Grid/Packs/" +
           packs.good + "\nwait 3.5\nscreenshot match.png\n");
  const size_t words = game.Game()["words"].size();
  ASSERT_EQ(words, 8u);
  std::set<int> spelled;
  // The limit makes a game that gets stuck fail the test instead of hanging it.
  for (int step = 0; step < 400 && spelled.size() < words; ++step) {
    const nlohmann::json state = game.Game();
    // A solved word is noted while the state still points at it. Later polls may see the same word
    // again, which the set absorbs.
    if (state["inTransition"] || state["solved"]) {
      if (state["solved"]) spelled.insert(state["currentIndex"].get<int>());
      game.Run("wait 0.5\n");
      continue;
    }
    bool dragged = false;
    for (const auto& pin : state["pins"]) {
      if (pin["placed"]) continue;
      // Pins and slots are paired by letter, not by place: in "bee" either e may go to whichever e
      // slot is still free.
      for (const auto& slot : state["slots"])
        if (slot["letter"] == pin["letter"] && !slot["filled"]) {
          game.Run("drag " + Point(pin["position"]) + " to " + Point(slot["position"]) + " 0.3\nwait 0.4\n");
          dragged = true;
          break;
        }
      // One drag for each reading of the state, since the positions and the filled flags are out
      // of date once a pin has moved.
      if (dragged) break;
    }
    // Time passes only through Run, so without this wait the remaining passes would all read the
    // same frame.
    if (!dragged) game.Run("wait 0.5\n");
  }
  EXPECT_EQ(spelled.size(), words) << "every word spelled";
  EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
}

TEST_F(OwnPackPlay, MemoryDealsTheOwnPicturesAndABoardIsWonByTaps) {
  PackagedGame game(folder, 1024, 768);
  game.Run("wait 1\ntap MainMenu/Buttons/Memory\nwait 2.5\ntap PackMenu/Pages\nwait 1\ntap PackMenu/Grid/Packs/" +
           packs.good + "\nwait 3.5\nscreenshot memory.png\n");
  nlohmann::json state = game.Game();
  ASSERT_FALSE(state.is_null());
  // An empty board would let the loop over the cards pass without checking one.
  ASSERT_GT(state["cards"].size(), 0u);
  for (const auto& card : state["cards"])
    EXPECT_EQ(card["word"].get<std::string>().rfind(packs.good + "/", 0), 0u) << card["word"];
  bool won = false;
  for (int tries = 0; tries < 300 && !won; ++tries) {
    state = game.Game();
    if (state["pairsRemaining"] == 0) {
      won = true;
      break;
    }
    // Cards still scaling are in neither list, so they are not tapped. The lists hold copies, and
    // the pointer into them below is good for this pass.
    std::vector<nlohmann::json> down, up;
    for (const auto& card : state["cards"])
      if (!card["scaling"]) (card["showing"] ? up : down).push_back(card);
    // With two cards up the game has yet to settle the pair, and with none down there is nothing
    // to tap; both need time to pass.
    if (up.size() >= 2 || down.empty()) {
      game.Run("wait 0.6\n");
      continue;
    }
    // The first card of a pair is any that lies face down. For the second, the dump gives away the
    // part number, so the partner is picked directly; if it is still scaling, the tap turns
    // another card.
    const nlohmann::json* target = &down[0];
    if (up.size() == 1)
      for (const auto& card : down)
        if (card["part"] == up[0]["part"]) target = &card;
    game.Run("tap " + Point((*target)["position"]) + "\nwait 0.6\n");
  }
  EXPECT_TRUE(won);
  game.Run("screenshot won.png\n");
  EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
