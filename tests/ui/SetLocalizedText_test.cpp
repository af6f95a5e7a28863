// A dictionary text in a template: written at creation, rewritten on every
// language notification, in the UI or the learning language, on a UI text
// and a 3D text mesh, and silent once destroyed.
#include "ui/SetLocalizedText.h"

#include <gtest/gtest.h>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/templates/Template.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace {

// Builds small templates with a dictionary text and reads the shown words back. SetUp fixes French
// as the UI language and German as the one being learned; each Make then creates one label, which
// writes its word and listens to both language events. The tests change a language, a key or the
// label's life and compare the text that results.
class SetLocalizedTextTest : public testsupport::UiFrameworkTest {
 protected:
  // The system language is set before Init, since Init takes the UI language from it: the tests
  // expect French words without choosing French themselves.
  void SetUp() override {
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::French);
    ResourcesManager::Init();
    Settings::SetLearningLanguage("de");
  }
  // The text component stands before SetLocalizedText in the list, so each label has something to
  // write to. Null comes back when Instantiate gives no object.
  SetLocalizedText* Make(bool learning, bool mesh = false) {
    const nlohmann::json json = {{"name", "Label"},
                                 {"components",
                                  {{{"type", mesh ? "TextMesh" : "Text"}},
                                   {{"type", "SetLocalizedText"}, {"key", "title"}, {"learningLanguage", learning}}}}};
    engine::GameObject* object = engine::Instantiate(engine::Template(json, "Label"));
    return object ? object->GetComponent<SetLocalizedText>() : nullptr;
  }
  static std::string TextOf(SetLocalizedText* c) { return c->GetComponent<engine::Text>()->text; }
};

TEST_F(SetLocalizedTextTest, ShowsTheWordAtCreationInItsLanguage) {
  EXPECT_EQ(TextOf(Make(false)), "Petits mots");
  EXPECT_EQ(TextOf(Make(true)), "Wörtchen");
  EXPECT_EQ(Make(true, true)->GetComponent<engine::TextMesh>()->text, "Wörtchen");
}

TEST_F(SetLocalizedTextTest, FollowsBothLanguagesWhateverItShows) {
  SetLocalizedText* ui = Make(false);
  SetLocalizedText* learning = Make(true);
  // Overwritten by hand, so that a word which stays the same still proves a fresh write.
  ui->GetComponent<engine::Text>()->text = "stale";
  learning->GetComponent<engine::Text>()->text = "stale";
  ResourcesManager::SetLanguage("it");
  EXPECT_EQ(TextOf(ui), "Paroline");
  EXPECT_EQ(TextOf(learning), "Wörtchen") << "a UI-language change writes the learning-language word again";
  Settings::SetLearningLanguage("es");
  EXPECT_EQ(TextOf(learning), "Palabritas");
  EXPECT_EQ(TextOf(ui), "Paroline");
}

TEST_F(SetLocalizedTextTest, WithoutALearningLanguageTheUiLanguageStandsIn) {
  Settings::SetLearningLanguage("null");
  EXPECT_EQ(TextOf(Make(true)), "Petits mots");
}

TEST_F(SetLocalizedTextTest, AMissingWordShowsTheMissingWordText) {
  SetLocalizedText* c = Make(false);
  c->key = "nothing";
  // The new key is looked up when SetText runs. A miss gives the language code with the key in
  // brackets.
  c->SetText();
  EXPECT_EQ(TextOf(c), "fr[nothing]");
}

TEST_F(SetLocalizedTextTest, ADestroyedTextStopsListening) {
  const int before = ResourcesManager::onLanguageUpdate.Count();
  const int learningBefore = Settings::onLearningLanguageUpdate.Count();
  SetLocalizedText* c = Make(false);
  EXPECT_EQ(ResourcesManager::onLanguageUpdate.Count(), before + 1);
  engine::Destroy(c->gameObject());
  Step();
  EXPECT_EQ(ResourcesManager::onLanguageUpdate.Count(), before);
  EXPECT_EQ(Settings::onLearningLanguageUpdate.Count(), learningBefore);
  // Raises the event once more after the label is gone; a listener left behind would be called on
  // a destroyed object.
  ResourcesManager::SetLanguage("es");
}

}  // namespace
