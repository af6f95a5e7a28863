/*
 * Checks word lookup by language code, by index and by key prefix, the reading of the dictionary,
 * and the removal of diacritics. StartWith puts a dictionary fixture into the test's own resource
 * root, then runs ResourcesManager::Init, which fills the tables that GetWord reads. The tables
 * and the UI language are static, so the fixture holds a CoreStatics, and the test that starts
 * several times resets them itself. Where a word or a file is missing or refused, the tests also
 * check what is shown in its place or logged.
 */
#include "core/LanguageManager.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CoreTestSupport.h"
#include "core/ResourcesManager.h"
#include "engine/log/Log.h"

using namespace lw;

namespace {

// The position in this list is also the index that GetWord takes, so "de" has to stay at 3 and
// "zh-Hant" at 9. The expected texts in the tests are parallel to it.
constexpr const char* kCodes[] = {"pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"};

class LanguageManagerTest : public ::testing::Test {
 protected:
  // The file and the device language must be in place before Init, which reads both. The override
  // makes "en" the UI language on whatever machine the tests run. An empty name writes no file,
  // which gives a start without a dictionary.
  void StartWith(const std::string& dictionaryFixture) {
    if (!dictionaryFixture.empty()) root.PutFixture("Localization/dictionary.xml", dictionaryFixture);
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::English);
    ResourcesManager::Init();
  }
  // Declared before root, so it is built first and destroyed after root is gone.
  testsupport::CoreStatics statics;
  testsupport::ResourceRoot root;
};

TEST_F(LanguageManagerTest, LooksUpEveryLanguage) {
  StartWith("resources/Localization/dictionary.xml");
  const char* titles[] = {"Palavrinhas", "Little Words", "Palabritas", "Wörtchen", "Petits mots",
                          "Paroline",    "ことば",       "小词",       "小词语",   "小詞語"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(LanguageManager::GetWord(kCodes[i], "title"), titles[i]);
    EXPECT_EQ(LanguageManager::GetWord(i, "title"), titles[i]);
    // GetWord with a key alone answers in the UI language, so that language is switched each
    // round: i = 3 sets "de" and expects "Wörtchen".
    ResourcesManager::SetLanguage(kCodes[i]);
    EXPECT_EQ(LanguageManager::GetWord("title"), titles[i]);
  }
  // A present but empty text is a text, not a missing word.
  EXPECT_EQ(LanguageManager::GetWord("ja", "onlyEnglish"), "");
  EXPECT_EQ(LanguageManager::GetWord("es", "onlyEnglish"), "");
}

TEST_F(LanguageManagerTest, AKnownLanguagePrefixPicksTheLanguage) {
  StartWith("resources/Localization/dictionary.xml");
  // With German as the UI language, a Spanish or Chinese text can only have come from the prefix.
  ResourcesManager::SetLanguage("de");
  struct Case {
    const char* key;
    const char* text;
  };
  // "es::title:" gives the pieces "es" and "title" once empty ones are dropped, so the prefix
  // counts. "es:title:more" has three pieces and "es:" only one, so both are looked up whole in
  // German and shown as missing. "xx:title" is itself a key of the dictionary.
  const Case cases[] = {
      {"es:title", "Palabritas"},
      {"zh-Hant:title", "小詞語"},
      {"es::title:", "Palabritas"},
      {"xx:title", "ganzer Schlüssel"},  // the whole key, in the UI language
      {"es:title:more", "de[es:title:more]"},
      {"es:", "de[es:]"},
      {"es:nothing", "es[nothing]"},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageManager::GetWord(c.key), c.text) << c.key;
}

TEST_F(LanguageManagerTest, AMissingWordShowsItsLanguageAndKey) {
  StartWith("resources/Localization/dictionary.xml");
  EXPECT_EQ(LanguageManager::GetWord("en", "play"), "en[play]");
  EXPECT_EQ(LanguageManager::GetWord("play"), "en[play]");
  // An unknown code is not replaced by the UI language: it appears as given in front of the
  // bracketed key, and so does an empty one.
  EXPECT_EQ(LanguageManager::GetWord("xx", "title"), "xx[title]");
  // The learning language before the child chose one.
  EXPECT_EQ(LanguageManager::GetWord("null", "title"), "null[title]");
  EXPECT_EQ(LanguageManager::GetWord("", "title"), "[title]");
  // An index past the table is the UI language.
  engine::LogCapture log;
  // The valid indexes are 0 to 9, so 10 and -1 are the nearest ones outside on each side.
  EXPECT_EQ(LanguageManager::GetWord(10, "title"), "Little Words");
  EXPECT_EQ(LanguageManager::GetWord(-1, "title"), "Little Words");
  EXPECT_TRUE(log.Contains("past the table", engine::LogLevel::Warning));
}

TEST_F(LanguageManagerTest, TheLastOccurrenceOfAWordWinsInEveryLanguage) {
  StartWith("resources/Localization/dictionary.xml");
  const char* again[] = {"De novo", "Again",      "Otra vez", "Nochmal",  "Encore",
                         "Ancora",  "もういちど", "再来",     "再来一次", "再來一次"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(LanguageManager::GetWord(kCodes[i], "again"), again[i]) << kCodes[i];
  // The word keeps the place of its first occurrence.
  const auto& en = LanguageManager::loadedLanguages().at("en");
  std::string keys;
  // The loop follows the table's own order, so "again" in second place shows that a later
  // occurrence replaced the text without moving the key.
  for (const auto& [key, text] : en) keys += key + " ";
  EXPECT_EQ(keys, "title again chooseLanguage onlyEnglish xx:title ");
}

TEST_F(LanguageManagerTest, BackslashNInADictionaryTextIsALineBreak) {
  StartWith("resources/Localization/dictionary.xml");
  // In these literals \n is a real line break, while \\l further down is a backslash and the
  // letter l, two characters that must both survive.
  EXPECT_EQ(LanguageManager::GetWord("en", "chooseLanguage"), "Choose the\nlanguage");
  EXPECT_EQ(LanguageManager::GetWord("ja", "chooseLanguage"), "ことばを\nえらぼう");
  // A backslash before another letter stays.
  EXPECT_EQ(LanguageManager::GetWord("it", "chooseLanguage"), "Scegli la\\lingua");
}

TEST_F(LanguageManagerTest, TheDictionaryTextIsReleasedOnceRead) {
  StartWith("resources/Localization/dictionary.xml");
  // The ten tables show that the dictionary was read, so the empty cache below means it was
  // released and not that it was never loaded.
  EXPECT_EQ(LanguageManager::loadedLanguages().size(), 10u);
  EXPECT_TRUE(ResourcesManager::loadedAssets().empty());
  for (const auto& path : engine::ResourceStore::LoadedPaths()) EXPECT_NE(path, "Localization/dictionary");
}

TEST_F(LanguageManagerTest, WithoutADictionaryEveryWordIsMissingAndItIsStillReady) {
  // Opened before StartWith, because the warning is logged while Init runs.
  engine::LogCapture log;
  StartWith("");
  EXPECT_TRUE(LanguageManager::ready());
  EXPECT_TRUE(LanguageManager::loadedLanguages().empty());
  EXPECT_EQ(LanguageManager::GetWord("title"), "en[title]");
  // A missing dictionary is only a warning, while one that is refused logs an error.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  EXPECT_TRUE(log.Contains("dictionary Localization/dictionary is missing", engine::LogLevel::Warning));
}

TEST_F(LanguageManagerTest, ARefusedDictionaryLeavesEmptyTablesAndOneErrorWithItsLine) {
  struct Case {
    const char* fixture;
    const char* where;
  };
  // The place is matched as a part of the message. The cut-off file only has to name some line, so
  // its entry ends before the number.
  const Case cases[] = {
      {"core/dictionary-other-order.xml", "Localization/dictionary, line 17"},
      {"core/dictionary-empty-word.xml", "Localization/dictionary, line 16"},
      {"core/dictionary-cut-off.xml", "Localization/dictionary, line"},
  };
  for (const auto& c : cases) {
    // Each round is a start of its own. Without the reset, the state of the round before could
    // stand in for the result of this one.
    testsupport::ResetCoreStatics();
    engine::LogCapture log;
    StartWith(c.fixture);
    EXPECT_TRUE(LanguageManager::ready()) << c.fixture;
    // The tables stay empty as a whole: no language read before the bad line is kept.
    EXPECT_TRUE(LanguageManager::loadedLanguages().empty()) << c.fixture;
    EXPECT_EQ(LanguageManager::GetWord("title"), "en[title]") << c.fixture;
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1) << c.fixture;
    EXPECT_TRUE(log.Contains(c.where, engine::LogLevel::Error)) << c.fixture;
    // Start-up went on: the UI language was set after the dictionary.
    EXPECT_EQ(ResourcesManager::currentLanguageCode(), "en");
    EXPECT_TRUE(ResourcesManager::loadedAssets().empty()) << c.fixture;
  }
}

TEST_F(LanguageManagerTest, RemoveDiacriticsGivesThePlainLetter) {
  struct Case {
    const char* text;
    const char* plain;
  };
  // "ñ" alone gives "ns", but in "ña" the text is more than that letter, so the mark is just
  // dropped and "na" remains. Both a ready-made "é" and an "e" with its own combining mark end as
  // "e". "ß" and "ø" do not decompose into a letter and a mark, so they stay.
  const Case cases[] = {
      // The five fixed letters, compared with the whole text.
      {"ñ", "ns"},
      {"ä", "at"},
      {"ö", "ot"},
      {"ü", "ut"},
      {"ç", "cs"},
      // Their capitals and their company follow the general rule.
      {"Ñ", "N"},
      {"Ä", "A"},
      {"Ç", "C"},
      {"ña", "na"},
      {"ça", "ca"},
      // Accented letters lose their marks.
      {"é", "e"},
      {"è", "e"},
      {"ê", "e"},
      {"ë", "e"},
      {"á", "a"},
      {"à", "a"},
      {"â", "a"},
      {"ã", "a"},
      {"Ã", "A"},
      {"í", "i"},
      {"ó", "o"},
      {"õ", "o"},
      {"ú", "u"},
      {"ő", "o"},
      {"É", "E"},
      {"Ü", "U"},
      {"e\xCC\x81", "e"},  // e followed by a combining acute accent
      {"leão", "leao"},
      {"éléphant", "elephant"},
      // Letters without marks pass through.
      {"a", "a"},
      {"Z", "Z"},
      {"ß", "ß"},
      {"ø", "ø"},
      {"猫", "猫"},
      {"ねこ", "ねこ"},
      {"が", "か"},  // the voiced mark is a non-spacing mark
      {"", ""},
      {"\xCC\x81", ""},  // nothing but a mark
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageManager::RemoveDiacritics(c.text), c.plain) << c.text;
}

TEST_F(LanguageManagerTest, RemoveDiacriticsKeepsTextThatIsNotUtf8) {
  engine::LogCapture log;
  // The byte FF cannot occur in UTF-8, and C3 opens a two-byte letter that is cut off here. The
  // text comes back unchanged as a whole, with no part dropped.
  const std::string broken = "a\xFF\xC3";
  EXPECT_EQ(LanguageManager::RemoveDiacritics(broken), broken);
  EXPECT_TRUE(log.Contains("not UTF-8", engine::LogLevel::Warning));
}

}  // namespace
