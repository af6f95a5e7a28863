// The resource check: a store with known holes reports each one by file (and
// line), and a sound store reports none.
#include "app/Validator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestSupport.h"
#include "engine/resources/ResourceStore.h"

namespace fs = std::filesystem;
using testsupport::Fixture;
using testsupport::ScratchDir;

namespace {

// The order matters. The checks index report.coverage by position, so [1] is "en" and [6] is "ja",
// and WordXml writes its elements in this order because a word with its languages out of order is
// an error. Adding a language also changes the expected coverage size of 10 and the 9 untranslated
// texts in the last test.
const char* const kLanguages[] = {"pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"};
// The languages that get speech files of their own. They are the first six of kLanguages; "ja"
// comes after them, and its speechWanted is 0.
const char* const kLearning[] = {"pt", "en", "es", "de", "fr", "it"};

// Makes the folders on the way and replaces a file that is already there, which lets a test
// overwrite one piece of a good store. The temporary stream closes at the end of its statement, so
// the text is on disk before the check reads it. Binary mode keeps line ends as given.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Only the English element takes enText; the other languages repeat the id. This keeps each text
// non-empty, and "<en>dog</en>" appears once in the packs file for a test to find and blank.
std::string WordXml(const std::string& id, const std::string& enText) {
  std::string xml = "    <Word id=\"" + id + "\">";
  for (const char* code : kLanguages)
    xml += std::string("<") + code + ">" + (std::string(code) == "en" ? enText : id) + "</" + code + ">";
  return xml + "</Word>\n";
}

// One pack "animals" with "cat" and "dog", every file in place.
void WriteGoodStore(const fs::path& root) {
  std::string packs = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ThemePackList>\n  <ThemePack id=\"animals\"";
  for (const char* code : kLanguages) packs += std::string(" ") + code + "=\"Animals\"";
  packs += ">\n" + WordXml("cat", "cat") + WordXml("dog", "dog") + "  </ThemePack>\n</ThemePackList>\n";
  Write(root / "ThemePacks/packs.xml", packs);
  Write(root / "Localization/dictionary.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfWord>\n" + WordXml("play", "Play") + "</ArrayOfWord>\n");
  const fs::path assets = root / "ThemePacks/assets";
  Write(assets / "animals_unlocked.png", "png");
  // Numbered thumbnails follow the word order and count from 1: cat gets 1_thumb.png and dog gets
  // 2_thumb.png. This is why removing 2_thumb.png is reported against 'animals/dog'.
  int n = 0;
  for (const char* word : {"cat", "dog"}) {
    ++n;
    Write(assets / "animals" / (std::string(word) + ".png"), "png");
    Write(assets / "animals" / (std::string(word) + "_thumb.png"), "png");
    Write(assets / "animals" / (std::to_string(n) + "_thumb.png"), "png");
    for (const char* lang : kLearning)
      Write(root / "ThemePacks/audio" / lang / "animals" / (std::string(word) + ".ogg"), "ogg");
  }
  // The spoken pack name lies beside the pack's folder, not in it. With cat.ogg and dog.ogg it
  // makes the 3 speech files wanted per learning language.
  for (const char* lang : kLearning) Write(root / "ThemePacks/audio" / lang / "animals.ogg", "ogg");
  Write(root / "Screens/Menu.json", "{\"name\": \"Menu\"}\n");
}

// Joins the errors into one text for assertion messages, so a wrong count shows which errors were
// found.
std::string Errors(const app::ValidationReport& report) {
  std::string out;
  for (const auto& e : report.errors) out += e.file + ":" + std::to_string(e.line) + ": " + e.message + "\n";
  return out;
}

// Gives the first error for the file, or null if there is none. The pointer leads into
// report.errors, so the report has to outlive it.
const app::ValidationError* Find(const app::ValidationReport& report, const std::string& file) {
  for (const auto& e : report.errors)
    if (e.file == file) return &e;
  return nullptr;
}

}  // namespace

TEST(Validator, CompleteStoreHasFullCoverage) {
  ScratchDir dir;
  WriteGoodStore(dir.path());
  const auto report = app::ValidateResources(dir.path());
  EXPECT_TRUE(report.ok()) << Errors(report);
  EXPECT_EQ(report.packs, 1);
  EXPECT_EQ(report.words, 2);
  EXPECT_EQ(report.templates, 1);
  ASSERT_EQ(report.coverage.size(), 10u);
  EXPECT_EQ(report.coverage[1].code, "en");
  EXPECT_EQ(report.coverage[1].textsFound, 3);
  EXPECT_EQ(report.coverage[1].speechWanted, 3);
  EXPECT_EQ(report.coverage[1].speechFound, 3);
  EXPECT_EQ(report.coverage[6].speechWanted, 0);  // "ja" speaks from the English folders
}

// Each case builds a fresh good store and makes a single hole in it, so an error count other than
// 1 means that the check missed the hole or reported it twice.
TEST(Validator, EachHoleIsOneErrorNamingItsFile) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> breakIt;
    const char* file;  // the error's file
    // Only a part of the message, so the wording around it can change without failing the case.
    const char* needle;
  };
  // A missing picture or sound is named by its resource path without an extension, while a
  // template that exists but does not parse keeps its ".json".
  const Case cases[] = {
      {"picture", [](const fs::path& r) { fs::remove(r / "ThemePacks/assets/animals/dog.png"); },
       "ThemePacks/assets/animals/dog", "picture"},
      {"numbered thumbnail", [](const fs::path& r) { fs::remove(r / "ThemePacks/assets/animals/2_thumb.png"); },
       "ThemePacks/assets/animals/2_thumb", "numbered thumbnail of 'animals/dog'"},
      {"cover", [](const fs::path& r) { fs::remove(r / "ThemePacks/assets/animals_unlocked.png"); },
       "ThemePacks/assets/animals_unlocked", "cover"},
      {"speech", [](const fs::path& r) { fs::remove(r / "ThemePacks/audio/de/animals/cat.ogg"); },
       "ThemePacks/audio/de/animals/cat", "in de"},
      {"pack name speech", [](const fs::path& r) { fs::remove(r / "ThemePacks/audio/it/animals.ogg"); },
       "ThemePacks/audio/it/animals", "spoken name"},
      {"template", [](const fs::path& r) { Write(r / "Popups/Broken.json", "{\n  \"name\": \n"); },
       "Popups/Broken.json", "not JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteGoodStore(dir.path());
    c.breakIt(dir.path());
    const auto report = app::ValidateResources(dir.path());
    // An assertion rather than an expectation, since errors[0] is read next. A failure here also
    // ends the loop, so the later cases do not run.
    ASSERT_EQ(report.errors.size(), 1u) << Errors(report);
    EXPECT_EQ(report.errors[0].file, c.file);
    EXPECT_NE(report.errors[0].message.find(c.needle), std::string::npos) << report.errors[0].message;
  }
}

TEST(Validator, EmptyTextCountsAgainstItsLanguage) {
  ScratchDir dir;
  WriteGoodStore(dir.path());
  std::string packs;
  {
    // The inner block closes the reading stream before Write opens the same file again.
    std::ifstream in(dir.path() / "ThemePacks/packs.xml");
    packs.assign(std::istreambuf_iterator<char>(in), {});
  }
  // 12 is the length of "<en>dog</en>": 4 for the opening tag, 3 for the word and 5 for the
  // closing tag. If the element were not found, replace would throw and fail the test.
  packs.replace(packs.find("<en>dog</en>"), 12, "<en></en>");
  Write(dir.path() / "ThemePacks/packs.xml", packs);
  const auto report = app::ValidateResources(dir.path());
  ASSERT_EQ(report.errors.size(), 1u) << Errors(report);
  EXPECT_EQ(report.errors[0].file, "ThemePacks/packs.xml");
  EXPECT_NE(report.errors[0].message.find("'animals/dog' has no text in en"), std::string::npos);
  // The blank text lowers what is found from 3 to 2, while what is wanted stays at 3.
  EXPECT_EQ(report.coverage[1].textsFound, 2);
  EXPECT_EQ(report.coverage[1].textsWanted, 3);
}

TEST(Validator, BrokenPacksFileNamesItsLine) {
  ScratchDir dir;
  WriteGoodStore(dir.path());
  // Line 4 opens a word whose language elements are out of order.
  Write(dir.path() / "ThemePacks/packs.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ThemePackList>\n"
        "  <ThemePack id=\"animals\" pt=\"a\" en=\"a\" es=\"a\" de=\"a\" fr=\"a\" it=\"a\" ja=\"a\" zh=\"a\" "
        "zh-Hans=\"a\" zh-Hant=\"a\">\n"
        "    <Word id=\"cat\"><en>cat</en></Word>\n  </ThemePack>\n</ThemePackList>\n");
  const auto report = app::ValidateResources(dir.path());
  // Looks the error up by file because this test does not fix how many other errors a broken packs
  // file brings.
  const auto* error = Find(report, "ThemePacks/packs.xml");
  ASSERT_NE(error, nullptr) << Errors(report);
  EXPECT_EQ(error->line, 4) << error->message;
  EXPECT_EQ(report.packs, 0);
  EXPECT_FALSE(report.ok());
}

TEST(Validator, MissingDocumentsAndFolder) {
  {
    ScratchDir dir;
    WriteGoodStore(dir.path());
    fs::remove(dir.path() / "Localization/dictionary.xml");
    const auto report = app::ValidateResources(dir.path());
    ASSERT_EQ(report.errors.size(), 1u) << Errors(report);
    // A document that is absent is named without its extension; errors inside one that is present
    // name "dictionary.xml".
    EXPECT_EQ(report.errors[0].file, "Localization/dictionary");
  }
  {
    ScratchDir dir;
    const auto report = app::ValidateResources(dir.path() / "nowhere");
    EXPECT_FALSE(report.ok());
  }
}

TEST(Validator, LeavesTheStoreRootAsItWas) {
  ScratchDir dir;
  // A copy taken before the call, so the comparison would notice a root that the check moved and
  // did not put back.
  const fs::path before = engine::ResourceStore::Root();
  (void)app::ValidateResources(dir.path());
  EXPECT_EQ(engine::ResourceStore::Root(), before);
}

// The hand-made test store decodes cleanly. It carries no pictures or
// speech, and one dictionary key ("onlyEnglish") has only its English text:
// those are all that is reported.
TEST(Validator, FixtureStoreDecodesAndLacksOnlyFilesAndTexts) {
  const auto report = app::ValidateResources(Fixture("resources"));
  EXPECT_GT(report.packs, 0);
  EXPECT_GT(report.words, 0);
  int untranslated = 0;
  for (const auto& e : report.errors) {
    if (e.file == "Localization/dictionary.xml") {
      EXPECT_NE(e.message.find("key 'onlyEnglish' has no text in "), std::string::npos) << e.message;
      ++untranslated;
    } else {
      // Searching backwards from position 0 can match only at 0, so this tests that the message
      // begins with "missing ".
      EXPECT_EQ(e.message.rfind("missing ", 0), 0u) << e.file << ": " << e.message;
      EXPECT_EQ(e.file.find("ThemePacks/packs"), std::string::npos) << e.message;
    }
  }
  // The ten languages less English, one error for each.
  EXPECT_EQ(untranslated, 9);
}
