// The pack grid on a fixed step, built from the game's own templates on the
// fixture catalogue: which packs get an element and in what order, the mix
// always last, special packs, a catalogue that is ready only later, a tap
// that speaks the pack once and starts the game behind the load popup, and
// the choice of the whole selection for the mix.
#include "packs/ThemePackGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menus/LoadGamePopup.h"
#include "packs/PackGridSupport.h"

using namespace lw;

namespace {

using testsupport::PackGridTest;

// Gives the names in child order and passes over children already marked for destruction, which
// may still hang under the parent, so the comparisons see what the grid keeps.
std::vector<std::string> ChildNames(const engine::GameObject* parent) {
  std::vector<std::string> names;
  for (const auto& child : parent->Children())
    if (!child->IsDestroying()) names.push_back(child->name);
  return names;
}

TEST_F(PackGridTest, OneElementPerPlainPackInCatalogueOrderAndTheMixLast) {
  ThemePackGrid* grid = Grid();
  ASSERT_TRUE(grid);
  ASSERT_TRUE(grid->rect);
  EXPECT_EQ(grid->rect->name, "Packs") << "the grid's first child holds them";
  EXPECT_EQ(ChildNames(grid->rect.Get()), (std::vector<std::string>{"animals", "food", "ThemePackMix"}))
      << "special packs have no element without specialObj";
  // The mix adds no entry of its own: two plain packs give two pictures, and the first is the very
  // object the animals element holds as packAsset.
  ASSERT_EQ(grid->packRects.size(), 2u);
  EXPECT_EQ(grid->packRects[0], Element("animals")->packAsset);
  ThemePackGridElement* animals = Element("animals");
  EXPECT_EQ(animals->packName->text, "Animals") << "the name in the UI language";
  // A sprite that is set can still report missing(), so both checks are needed to show that a real
  // cover was loaded.
  ASSERT_TRUE(animals->packImage->sprite);
  EXPECT_FALSE(animals->packImage->sprite->missing());
  EXPECT_TRUE(animals->packVersion->activeSelf());
  ASSERT_TRUE(Mix());
  EXPECT_EQ(Mix()->packs.size(), 2u);
  EXPECT_EQ(Mix()->packName->text, LanguageManager::GetWord("themepackmix"));
}

// The covers are asked ahead, before any cell is built, at the side a built
// cell asks for: a different side would leave the copies made ahead unused.
TEST_F(PackGridTest, CoversAreAskedAheadAtTheSideTheirCellsAskFor) {
  const engine::Rect place = Element("animals")->packImage->rectTransform()->rect();
  // Keeps the comparison below from passing on two zeros, which is what a cell without a layout
  // would give.
  EXPECT_GT(ThemePackGrid::CoverSide(), 0);
  // A cell asks by its longer side, turned from layout units into pixels. Changing the cell
  // template's size or the pixel factor without CoverSide() breaks this equality.
  EXPECT_EQ(ThemePackGrid::CoverSide(), std::max(place.width, place.height) * engine::Sprite::kSharpPixelsPerUnit);
}

// Edits the catalogue before the menu is built, giving animals, secret (hidden), food,
// special-summer, late. The grid must pass over one pack in the middle and one near the end and
// still keep the order of the rest.
class PackGridHiddenTest : public PackGridTest {
  void BeforePackMenu() override {
    auto& list = ThemePackController::instance->packList;
    list.insert(list.begin() + 1, ThemePack("secret", true));
    // A copy rather than a reference, because the push_back below may move the list's storage. The
    // front is still animals, as the insertion went in behind it.
    ThemePack extra = list.front();
    extra.id = "late";
    list.push_back(extra);
  }
};

TEST_F(PackGridHiddenTest, AHiddenPackHasNoElementAndTheMixStaysLast) {
  EXPECT_EQ(ChildNames(Grid()->rect.Get()), (std::vector<std::string>{"animals", "food", "late", "ThemePackMix"}));
}

// A pack menu with a ready-made element for the special pack.
class PackGridSpecialTest : public PackGridTest {
  // Put in place before the menu opens, since the grid takes its layout from this template. Packs
  // has to stay the first child, the one that holds the elements. Special is its sibling, named by
  // specialObj, and starts inactive so that the test can see the grid switch it on.
  void BeforePackMenu() override {
    statics.resources.Put("Screens/PackMenu.json", R"({
      "name": "PackMenu", "rect": { "stretch": true },
      "components": [ { "type": "CanvasGroup" }, { "type": "UIScreen" } ],
      "children": [
        { "name": "Grid", "rect": { "stretch": true },
          "components": [ { "type": "ThemePackGrid", "specialObj": "Special" } ],
          "children": [
            { "name": "Packs", "rect": { "stretch": true } },
            { "name": "Special", "active": false, "rect": { "sizeDelta": [320, 260] },
              "components": [ { "type": "Image" }, { "type": "Button" },
                              { "type": "ThemePackSpecial", "packAsset": "Pack/Picture", "baloonAnchor": "Balloon",
                                "packImage": { "path": "Pack/Picture", "component": "Image" } } ],
              "children": [ { "name": "Pack", "children": [ { "name": "Picture", "components": [ { "type": "Image" } ] } ] },
                            { "name": "Balloon" } ] } ] } ] })");
  }
};

TEST_F(PackGridSpecialTest, ASpecialPackIsShownByTheReadyMadeElementWithItsOwnLook) {
  ThemePackGridElement* special = Element("special-summer");
  ASSERT_TRUE(special);
  EXPECT_TRUE(dynamic_cast<ThemePackSpecial*>(special));
  EXPECT_TRUE(special->gameObject()->activeSelf()) << "activated";
  EXPECT_EQ(special->gameObject()->name, "Special") << "used where it is";
  EXPECT_FALSE(special->packImage->sprite) << "its template's look: no cover loaded";
  // The special element works from its own place beside Packs, so the list of children there is
  // the same as without it.
  EXPECT_EQ(ChildNames(Grid()->rect.Get()), (std::vector<std::string>{"animals", "food", "ThemePackMix"}));
  EXPECT_EQ(Grid()->packRects.size(), 3u) << "its picture goes to the mix too";
  // Its balloon sways the other way: seen where the wind blows (most places
  // are calm at any moment, and calm is calm both ways).
  ThemePackGridElement* plain = Element("animals");
  // Walks up in steps of 0.01 until the plain balloon feels a wind of at least 0.2. The limit of
  // 100 ends the walk if none is found, and the assertion after it then fails instead of comparing
  // calm with calm.
  float windy = 0;
  while (plain->CalcWind(windy) < 0.2f && windy < 100) windy += 0.01f;
  ASSERT_GE(plain->CalcWind(windy), 0.2f) << "somewhere the wind blows";
  EXPECT_EQ(special->CalcWind(windy), -plain->CalcWind(windy));
}

// Clearing hasInit before the menu opens makes the grid start while the catalogue counts as not
// ready.
class PackGridLateCatalogueTest : public PackGridTest {
  void BeforePackMenu() override { ThemePackController::hasInit = false; }
};

TEST_F(PackGridLateCatalogueTest, ACatalogueNotReadyYetBuildsTheGridWhenItAnnouncesItself) {
  EXPECT_TRUE(Grid()->elements.empty());
  EXPECT_FALSE(Grid()->mix);
  // The menu is already open and no step runs before the next check, so the elements have to be
  // built during Init() itself.
  ThemePackController::Init();
  EXPECT_EQ(ChildNames(Grid()->rect.Get()), (std::vector<std::string>{"animals", "food", "ThemePackMix"}));
}

class PackGridNoTemplatesTest : public PackGridTest {
  void BeforePackMenu() override {
    statics.resources.Put("Objects/ThemePackGridElement.json", "");
    // This template is valid and yields an object, but it lists no components, so the grid finds
    // no ThemePackMix on it and warns.
    statics.resources.Put("Objects/ThemePackMix.json", R"({ "name": "ThemePackMix", "rect": {} })");
  }
};

TEST_F(PackGridNoTemplatesTest, MissingTemplatesLeaveAnEmptyGridWithAWarning) {
  EXPECT_TRUE(Grid()->elements.empty());
  EXPECT_FALSE(Grid()->mix);
  EXPECT_TRUE(log.Contains("has no ThemePackMix", engine::LogLevel::Warning));
  Seconds(1);  // and the screen goes on
  EXPECT_EQ(ScreenName(), "PackMenu");
}

TEST_F(PackGridTest, AMissingCoverIsSkippedWithAWarning) {
  ThemePack pack;
  pack.id = "nocover";
  // Init on an element already in use gives it another pack. Element("nocover") finds it
  // afterwards, so the new id is taken even though the cover could not be loaded.
  Element("food")->Init(pack, Grid());
  EXPECT_TRUE(log.Contains("no cover 'ThemePacks/assets/nocover_unlocked'", engine::LogLevel::Warning));
  EXPECT_TRUE(Element("nocover"));
}

// One call of PlayTheme: the id handed in and the text expected in GameSettings::selectedPacks.
struct PlayCase {
  const char* id;
  const char* selection;
};

// GoogleTest finds this by argument-dependent lookup and prints the id for a case; without it the
// struct would show up as raw bytes.
void PrintTo(const PlayCase& c, std::ostream* os) { *os << '"' << c.id << '"'; }

class PackGridPlayTest : public PackGridTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PackGridPlayTest, SelectsShowsTheCoverAndSwitchesToTheGameMusic) {
  Grid()->PlayTheme(GetParam().id);
  EXPECT_EQ(GameSettings::selectedPacks, GetParam().selection);
  EXPECT_TRUE(manager->loadGamePopupExists());
  EXPECT_EQ(Track(), 1);
}

// Only the exact id "all" expands, to every pack in catalogue order joined by commas, the special
// one included. "allosaurus" and "all," also begin with those letters but are stored unchanged, so
// matching by prefix would fail here.
INSTANTIATE_TEST_SUITE_P(Ids, PackGridPlayTest,
                         ::testing::Values(PlayCase{"animals", "animals"},
                                           PlayCase{"all", "animals,food,special-summer"},
                                           PlayCase{"allosaurus", "allosaurus"}, PlayCase{"all,", "all,"}));

// PlayTheme is called directly, with no tap for the cover to take, so the second call itself has
// to leave the first selection alone while the popup exists.
TEST_F(PackGridTest, WhileTheCoverIsUpASecondPackChangesNothing) {
  Grid()->PlayTheme("animals");
  Grid()->PlayTheme("food");
  EXPECT_EQ(GameSettings::selectedPacks, "animals");
}

// Track 0 is the menus' music and 1 the game's. The switch depends on the popup really being
// there, not merely on a pack having been chosen.
TEST_F(PackGridTest, WithoutALoadPopupTheMenusMusicStays) {
  statics.resources.Put("Popups/LoadGamePopup.json", "");
  Grid()->PlayTheme("animals");
  EXPECT_FALSE(manager->loadGamePopupExists());
  EXPECT_EQ(Track(), 0);
}

TEST_F(PackGridTest, ATappedPackSpeaksItsNameOnceAndTheGameStartsWithIt) {
  engine::GameObject* animals = Element("animals")->gameObject();
  Tap(animals);
  EXPECT_EQ(Started(NameClip("animals")), 1);
  ASSERT_TRUE(manager->loadGamePopupExists());
  Tap(animals);
  Tap(Element("food")->gameObject());
  EXPECT_EQ(Started(NameClip("animals")), 1) << "the cover takes the second tap";
  EXPECT_EQ(Started(NameClip("food")), 0);
  EXPECT_EQ(GameSettings::selectedPacks, "animals");
  // With no mix holding the popup open, 1.1 s is enough to reach the game. The track is checked
  // again to show that the change of screen kept the game's music.
  Seconds(1.1f);
  EXPECT_EQ(ScreenName(), "GameMatch");
  EXPECT_EQ(Track(), 1);
}

TEST_F(PackGridTest, TheNameIsSpokenOnceWhenAPackIsTappedTwiceQuickly) {
  ThemePackGridElement* animals = Element("animals");
  // Run directly, past the cover that would swallow a real second tap, so the count stays at 1
  // through the sound's own uniqueness. The step between puts the two calls in different frames.
  animals->OnExecute();
  Step();
  animals->OnExecute();
  EXPECT_EQ(Started(NameClip("animals")), 1) << "the first still holds unique(59)";
}

TEST_F(PackGridTest, AMissingNameClipWarnsOnceAndThePackStillPlays) {
  ThemePack pack;
  pack.id = "silent";
  ThemePackGridElement* element = Element("food");
  // Reuses the food element for a pack that has no spoken name. The missing clip must cost only a
  // warning: the selection and the popup still follow.
  element->Init(pack, Grid());
  element->OnExecute();
  EXPECT_TRUE(log.Contains("ThemePacks/audio/en/silent", engine::LogLevel::Warning));
  EXPECT_EQ(GameSettings::selectedPacks, "silent");
  EXPECT_TRUE(manager->loadGamePopupExists());
}

TEST_F(PackGridTest, TheBackButtonUnderTheCoverDoesNothing) {
  Grid()->PlayTheme("animals");
  Tap(manager->currentScreen->gameObject()->Find("Back"));
  // Checked straight after the tap, before the game's own change of screen can begin, so a slide
  // seen here could come only from the button.
  EXPECT_FALSE(manager->transitioning);
  Seconds(1.1f);
  EXPECT_EQ(ScreenName(), "GameMatch") << "no slide to the menu under the cover";
}

}  // namespace
