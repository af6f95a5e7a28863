// The built game on its packaged resources: a German learner on a French
// device sees the menus in French and the German flag on the language
// button; Italian chosen in the language popup changes the flag at once.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace {

using testsupport::Quoted;

// Runs the built game once with a script, then compares the JSON dumps it leaves in the scratch
// folder with the expected texts and sprite paths. Field looks up an object by path and takes the
// first component of the given type. A missing object or component comes back as a readable
// marker, so the failed comparison says what was absent; a value that is not a string reads as
// empty.
std::string Field(const nlohmann::json& dump, const std::string& path, const std::string& type,
                  const std::string& field) {
  const nlohmann::json* object = testsupport::ObjectAt(dump, path);
  if (!object) return "<no object " + path + ">";
  for (const auto& c : (*object)["components"])
    if (c["type"] == type) return c["fields"][field].is_string() ? c["fields"][field].get<std::string>() : "";
  return "<no " + type + ">";
}

constexpr const char* kMenu = "Main/Canvas/Screens/MainMenu";

TEST(LocalizedScenario, TheMenusSpeakTheDeviceLanguageAndShowTheLearningLanguagesFlag) {
  testsupport::ScratchDir out;
  const testsupport::CommandRun run = testsupport::RunGame(
      "--headless --size 1280x720 --seed 11 --lang fr --resources " + Quoted(LW_RESOURCES_DIR) + " --data-dir " +
      Quoted(out.path() / "data") + " --script " + Quoted(testsupport::Fixture("scenarios/languages.script")) +
      " --screenshot-dir " + Quoted(out.path()));
  // Stops here on a failed run, since the dumps read below may then not exist.
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;

  const nlohmann::json german = testsupport::ReadJson(out.path() / "1-german.json");
  EXPECT_EQ(german["services"]["core"]["learningLanguage"], "de");
  // The label is French while the learning language is German, so the two settings are shown to be
  // independent.
  EXPECT_EQ(Field(german, std::string(kMenu) + "/Buttons/Flashcards/Label", "Text", "text"), "Imagier");
  EXPECT_EQ(Field(german, std::string(kMenu) + "/Language/Flag", "Image", "sprite"), "Localization/de/Textures/flag");

  const nlohmann::json italian = testsupport::ReadJson(out.path() / "3-italian.json");
  EXPECT_EQ(Field(italian, std::string(kMenu) + "/Language/Flag", "Image", "sprite"), "Localization/it/Textures/flag")
      << "the flag changes with the choice, before the popup has closed";
  // The popup is still in this dump, which proves the flag above changed before it closed. The
  // space before the question mark is a no-break one; a plain space would not match.
  EXPECT_EQ(Field(italian, "Main/Canvas/Screens/LanguagePopup/Window/Title", "Text", "text"),
            "Quelle langue veux-tu apprendre\u00a0?");
}

}  // namespace
