// A language's own picture in a template: the UI or the learning language's
// folder, the special key, one notification only, and a missing picture.
#include "packs/SetLocalizedImage.h"

#include <gtest/gtest.h>

#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/render/Sprite.h"
#include "engine/templates/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteRenderer.h"
#include "packs/ThemePackController.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace {

class SetLocalizedImageTest : public testsupport::UiFrameworkTest {
 protected:
  // The language override has to come before Init, which takes the UI language from it: French
  // here, against German as the learning language, so the two sources can be told apart. No
  // Italian or Japanese picture is put in, and the tests on a missing picture and on East Asian
  // languages rely on that. hasSpecial is static and is therefore set back by hand.
  void SetUp() override {
    const std::string dot = testsupport::ReadFile(testsupport::Fixture("render/dot.png"));
    for (const char* path : {"Localization/fr/Textures/flag.png", "Localization/de/Textures/flag.png",
                             "Localization/en/Textures/flag.png", "Localization/de/Textures/flag_xmas.png"})
      statics.resources.Put(path, dot);
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::French);
    ResourcesManager::Init();
    Settings::SetLearningLanguage("de");
    ThemePackController::hasSpecial = false;
  }
  // Builds the object from a template as the game does. The picture is already chosen when
  // Instantiate returns, so the tests look at it without running a step.
  SetLocalizedImage* Make(bool learning, const std::string& specialKey = "") {
    const nlohmann::json json = {{"name", "Flag"},
                                 {"components",
                                  {{{"type", "Image"}},
                                   {{"type", "SpriteRenderer"}},
                                   {{"type", "SetLocalizedImage"},
                                    {"key", "flag"},
                                    {"specialKey", specialKey},
                                    {"learningLanguage", learning}}}}};
    engine::GameObject* object = engine::Instantiate(engine::Template(json, "Flag"));
    return object ? object->GetComponent<SetLocalizedImage>() : nullptr;
  }
  // Looks up what has already been loaded and never loads anything itself, so a match proves that
  // the component asked for exactly this path. A path nobody loaded gives null, and null equals an
  // empty sprite; that is why some tests first assert that a picture is shown.
  static std::shared_ptr<engine::Sprite> Expected(const std::string& path) {
    const auto& cache = ResourcesManager::loadedAssets();
    const auto it = cache.find(path);
    return it == cache.end() ? nullptr : std::dynamic_pointer_cast<engine::Sprite>(it->second);
  }
  // The reference points into the Image, so it is good only while that component lives.
  static const std::shared_ptr<engine::Sprite>& Shown(SetLocalizedImage* c) {
    return c->GetComponent<engine::Image>()->sprite;
  }
};

TEST_F(SetLocalizedImageTest, ShowsThePictureOfItsLanguageOnImageAndSpriteRenderer) {
  SetLocalizedImage* ui = Make(false);
  SetLocalizedImage* learning = Make(true);
  ASSERT_TRUE(Shown(ui));
  EXPECT_EQ(Shown(ui), Expected("Localization/fr/Textures/flag"));
  EXPECT_EQ(Shown(learning), Expected("Localization/de/Textures/flag"));
  EXPECT_EQ(learning->GetComponent<engine::SpriteRenderer>()->sprite, Shown(learning));
}

// Starting from French for the UI and German for learning, the first change makes both French and
// the second makes the UI German. After each change the component that was not addressed must
// still show its earlier picture.
TEST_F(SetLocalizedImageTest, ListensToItsOwnNotificationOnly) {
  SetLocalizedImage* ui = Make(false);
  SetLocalizedImage* learning = Make(true);
  Settings::SetLearningLanguage("fr");
  EXPECT_EQ(Shown(learning), Expected("Localization/fr/Textures/flag"));
  EXPECT_EQ(Shown(ui), Expected("Localization/fr/Textures/flag"));
  ResourcesManager::SetLanguage("de");
  EXPECT_EQ(Shown(ui), Expected("Localization/de/Textures/flag"));
  EXPECT_EQ(Shown(learning), Expected("Localization/fr/Textures/flag")) << "the UI language is not its business";
}

TEST_F(SetLocalizedImageTest, TheSpecialKeyOnlyWhileTheCatalogueHoldsASpecialPack) {
  SetLocalizedImage* c = Make(true, "flag_xmas");
  EXPECT_EQ(c->selectedKey(), "flag");
  // Setting the flag notifies nobody, so SetTexture is called by hand to choose the key again.
  ThemePackController::hasSpecial = true;
  c->SetTexture();
  EXPECT_EQ(Shown(c), Expected("Localization/de/Textures/flag_xmas"));
  EXPECT_EQ(Make(true)->selectedKey(), "flag") << "an empty special key keeps the key";
}

// Clearing the sprite is not enough, as an enabled Image without one would still be drawn; the
// component switches the Image off and must switch it on again once a picture is found.
TEST_F(SetLocalizedImageTest, AMissingPictureClearsTheImageAndTheNextOneShowsAgain) {
  SetLocalizedImage* c = Make(true);
  Settings::SetLearningLanguage("it");
  EXPECT_FALSE(Shown(c));
  EXPECT_FALSE(c->GetComponent<engine::Image>()->enabled()) << "no blank box where the flag was";
  EXPECT_FALSE(c->GetComponent<engine::SpriteRenderer>()->sprite);
  Settings::SetLearningLanguage("de");
  EXPECT_TRUE(Shown(c));
  EXPECT_TRUE(c->GetComponent<engine::Image>()->enabled());
}

// English is chosen for the language itself and is not a general fallback: Italian, equally
// without a picture here, shows nothing in the test above.
TEST_F(SetLocalizedImageTest, EastAsianLanguagesShowTheEnglishPicture) {
  Settings::SetLearningLanguage("ja");
  SetLocalizedImage* c = Make(true);
  ASSERT_TRUE(Shown(c));
  EXPECT_EQ(Shown(c), Expected("Localization/en/Textures/flag"));
}

}  // namespace
