// Texts and images bound to the running game and the selected pack: filled
// on readiness, a language index checked, covers and random thumbnails, and
// the shared picture counts handing a picture back with its last user.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio/AudioServiceTestSupport.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Sprite.h"
#include "engine/templates/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/GameSettings.h"
#include "games/SetCustomThemePackImage.h"
#include "games/SetThemePackAsset.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace {

// Elements are built from small JSON templates on the scene's canvas, and each test looks at what
// their image and text show. Two kinds of element are covered: one fed by a running GameSettings
// once Init has given it a word list, the other by the static selectedPacks, which has to be set
// before the element is made. Both count the sprites in use in a static usedSprites map of their
// class, so the exact counts hold only when no earlier element is left in it. Kill removes an
// element and steps a frame before the counts are read again.
class PackBoundImagesTest : public testsupport::UiFrameworkTest {
 protected:
  void SetUp() override {
    engine::AudioDevice::OpenHeadless();
    // All five files have the same pixels, so when two sprites are found to differ it is because
    // they come from different paths.
    const std::string dot = testsupport::ReadFile(testsupport::Fixture("render/dot.png"));
    for (const char* path : {"ThemePacks/assets/animals/cat.png", "ThemePacks/assets/animals/dog.png",
                             "ThemePacks/assets/animals/cat_thumb.png", "ThemePacks/assets/animals/dog_thumb.png",
                             "ThemePacks/assets/animals_unlocked.png"})
      statics.resources.Put(path, dot);
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::English);
    testsupport::BuildAppRoot(engine, {});
    // Differs from the device language, so a text in "es" can only come from the learning
    // language.
    Settings::SetLearningLanguage("es");
    BuildScene();
    Step();
  }
  void TearDown() override { engine::AudioDevice::Close(); }

  // Init is left to the test, which decides whether an element is made before or after the word
  // list is ready.
  GameSettings* MakeGame() { return engine::GameObject::CreateUI("Game", canvasObject)->AddComponent<GameSettings>(); }
  // An element with an image, a text and the component `fields` describe.
  template <class T>
  T* Make(const nlohmann::json& fields) {
    // The image and the text are listed ahead of the tested component, so that it has both on its
    // own object to fill.
    const nlohmann::json json = {{"name", "Element"},
                                 {"components", {{{"type", "Image"}}, {{"type", "Text"}}, fields}}};
    engine::GameObject* object = engine::Instantiate(engine::Template(json, "Element"), canvasObject);
    // Null when the template gives no object, or when the object lacks the component asked for.
    return object ? object->GetComponent<T>() : nullptr;
  }
  static bool Cached(const std::string& path) {
    const auto& cache = ResourcesManager::loadedAssets();
    const auto it = cache.find(path);
    // An entry that holds a null asset counts as not cached.
    return it != cache.end() && it->second;
  }
  static engine::Image* ImageOf(engine::Component* c) { return c->GetComponent<engine::Image>(); }
  void Kill(engine::Component* c) {
    engine::Destroy(c->gameObject());
    Step();
  }
};

TEST_F(PackBoundImagesTest, AGameAssetWaitsForTheWordListThenShowsTheCurrentWord) {
  GameSettings* game = MakeGame();
  auto* asset = Make<SetThemePackAsset>({{"type", "SetThemePackAsset"}, {"languageIndex", 0}});
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->GetComponent<engine::Text>()->text, "");
  // No frame is stepped between this call and the checks, so the waiting asset has to be filled
  // within Init itself.
  game->Init("animals");
  EXPECT_EQ(asset->GetComponent<engine::Text>()->text, game->GetWordString(0));
  EXPECT_EQ(game->languageOrder[0], "es");
  ASSERT_TRUE(ImageOf(asset)->sprite);
  // For a sprite that was not counted, the lookup adds an entry of 0, and the comparison with 1
  // fails.
  EXPECT_EQ(SetThemePackAsset::usedSprites[ImageOf(asset)->sprite], 1);
}

TEST_F(PackBoundImagesTest, TheLastUserOfAPictureHandsItBack) {
  GameSettings* game = MakeGame();
  game->Init("animals");
  // Cache keys have no file extension, unlike the names the files were stored under.
  const std::string path = "ThemePacks/assets/" + game->PackPlusId(0);
  auto* first = Make<SetThemePackAsset>({{"type", "SetThemePackAsset"}});
  auto* second = Make<SetThemePackAsset>({{"type", "SetThemePackAsset"}});
  ASSERT_EQ(ImageOf(first)->sprite, ImageOf(second)->sprite);
  // Both elements share one sprite and so one entry, which makes the first entry of the map the
  // one to read.
  EXPECT_EQ(SetThemePackAsset::usedSprites.begin()->second, 2);
  Kill(first);
  EXPECT_TRUE(Cached(path)) << "the second still shows it";
  Kill(second);
  EXPECT_FALSE(Cached(path)) << "unloaded from the asset cache with its last user";
  EXPECT_TRUE(SetThemePackAsset::usedSprites.empty());
}

TEST_F(PackBoundImagesTest, ALanguageIndexOutsideTheTenIsATemplateErrorAndShowsNothing) {
  GameSettings* game = MakeGame();
  game->Init("animals");
  // Valid indexes are 0 to 9, one for each language. The word list is ready by now, so the empty
  // text is due to the index and not to waiting.
  auto* asset = Make<SetThemePackAsset>({{"type", "SetThemePackAsset"}, {"languageIndex", 12}});
  EXPECT_EQ(asset->GetComponent<engine::Text>()->text, "");
  EXPECT_FALSE(ImageOf(asset)->sprite);
  EXPECT_EQ(log.Count("languageIndex 12", engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("Element", engine::LogLevel::Error)) << "names the object";
}

TEST_F(PackBoundImagesTest, AnAssetDestroyedBeforeTheListIsReadyIsNotCalled) {
  GameSettings* game = MakeGame();
  auto* asset = Make<SetThemePackAsset>({{"type", "SetThemePackAsset"}});
  // The element is gone before Init runs. Had it stayed on the waiting list, Init would reach a
  // destroyed object or leave a sprite counted.
  Kill(asset);
  game->Init("animals");
  EXPECT_TRUE(SetThemePackAsset::usedSprites.empty());
}

TEST_F(PackBoundImagesTest, CoversShowTheSelectedPacksCoverAndNothingForTheMix) {
  GameSettings::selectedPacks = "animals";
  auto* cover = Make<SetCustomThemePackImage>({{"type", "SetCustomThemePackImage"}, {"mode", 0}});
  EXPECT_TRUE(ImageOf(cover)->sprite);
  EXPECT_TRUE(Cached("ThemePacks/assets/animals_unlocked"));
  // Every available pack selected together is the mix, which has no cover of its own to show.
  GameSettings::selectedPacks = ThemePackController::instance->GetAvailablePackIDs();
  auto* mixCover = Make<SetCustomThemePackImage>({{"type", "SetCustomThemePackImage"}, {"mode", 1}});
  auto* mixThumb = Make<SetCustomThemePackImage>({{"type", "SetCustomThemePackImage"}, {"mode", 2}});
  EXPECT_FALSE(ImageOf(mixCover)->sprite);
  EXPECT_FALSE(ImageOf(mixThumb)->sprite);
  EXPECT_FALSE(ImageOf(mixThumb)->enabled()) << "an empty image draws nothing";
}

TEST_F(PackBoundImagesTest, RandomThumbnailsNeverRepeatWhileAWordIsFreeAndTheSearchEnds) {
  GameSettings::selectedPacks = "animals";
  auto* a = Make<SetCustomThemePackImage>({{"type", "SetCustomThemePackImage"}});
  auto* b = Make<SetCustomThemePackImage>({{"type", "SetCustomThemePackImage"}});
  ASSERT_TRUE(ImageOf(a)->sprite);
  ASSERT_TRUE(ImageOf(b)->sprite);
  EXPECT_NE(ImageOf(a)->sprite, ImageOf(b)->sprite) << "two words, two images: both words shown";
  // No mode is given here or above, so these elements use the default, a random thumbnail. With
  // both words taken, the third must accept a repeat.
  auto* c = Make<SetCustomThemePackImage>({{"type", "SetCustomThemePackImage"}});
  ASSERT_TRUE(ImageOf(c)->sprite) << "every word shown already: it repeats one rather than searching for ever";
  // Three elements but two entries: the repeated sprite raises a count and adds no key.
  EXPECT_EQ(SetCustomThemePackImage::usedSprites.size(), 2u);
  // The order matters. This element repeats the word of a or of b; were it still there, removing a
  // might not free a's word. With it gone, a's word is the one left for d.
  Kill(c);
  Kill(a);
  auto* d = Make<SetCustomThemePackImage>({{"type", "SetCustomThemePackImage"}});
  EXPECT_NE(ImageOf(d)->sprite, ImageOf(b)->sprite) << "the word freed by a is shown again";
}

TEST_F(PackBoundImagesTest, AMissingThumbnailEndsTheSearchWithNothingShown) {
  // SetUp stores no thumbnail for this pack, so the search has words to try but no picture to
  // find.
  GameSettings::selectedPacks = "food";
  auto* c = Make<SetCustomThemePackImage>({{"type", "SetCustomThemePackImage"}});
  EXPECT_FALSE(ImageOf(c)->sprite);
  // A failed load must not leave a null sprite counted as in use.
  EXPECT_TRUE(SetCustomThemePackImage::usedSprites.empty());
}

}  // namespace
