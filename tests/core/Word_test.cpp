/*
 * Checks how Word values are read from XML, written back, looked up by language code and rid of
 * backslash-n. Fixture files reach the decoder as raw text, while MakeWord builds words whose
 * texts end in their own language code, so a mixed-up field shows as a wrong suffix. Decoding and
 * ReplaceSpecial are separate steps: the reading and round-trip tests expect backslash-n
 * untouched. Rejected lists are judged by the single error line that a LogCapture holds.
 */
#include "core/Word.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Serialization.h"
#include "engine/log/Log.h"

using namespace lw;

namespace {

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string
// rather than an error, so a test that expects a rejection has to rule that out first.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(testsupport::Fixture(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Word MakeWord(const std::string& id, const std::string& base) {
  Word w;
  w.id = id;
  w.pt = base + "-pt";
  w.en = base + "-en";
  w.es = base + "-es";
  w.de = base + "-de";
  w.fr = base + "-fr";
  w.it = base + "-it";
  w.ja = base + "-ja";
  w.zh = base + "-zh";
  w.zhHans = base + "-zh-Hans";
  w.zhHant = base + "-zh-Hant";
  return w;
}

TEST(Word, ReadsAListInAllTenLanguagesInDocumentOrder) {
  engine::LogCapture log;
  const auto words = Serialization::DecodeXML<std::vector<Word>>(ReadFixture("xml/words-ten-languages.xml"));
  ASSERT_TRUE(words.has_value());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  ASSERT_EQ(words->size(), 4u);

  const Word& cat = (*words)[0];
  EXPECT_EQ(cat.id, "cat");
  EXPECT_EQ(cat.pt, "gato");
  EXPECT_EQ(cat.en, "cat");
  EXPECT_EQ(cat.es, "gato");
  EXPECT_EQ(cat.de, "Katze");
  EXPECT_EQ(cat.fr, "chat");
  EXPECT_EQ(cat.it, "gatto");
  EXPECT_EQ(cat.ja, "ねこ");
  EXPECT_EQ(cat.zh, "猫");
  EXPECT_EQ(cat.zhHans, "猫咪");
  EXPECT_EQ(cat.zhHant, "貓");

  // The reader keeps backslash-n as written; turning it into a line break is
  // the dictionary's step.
  EXPECT_EQ((*words)[1].id, "title\\nmenu");
  EXPECT_EQ((*words)[1].en, "Little\\nWords");

  // Empty elements read as empty texts, yet a lone space is kept: the reader does not trim.
  const Word& empty = (*words)[2];
  EXPECT_EQ(empty.pt, "");
  EXPECT_EQ(empty.en, "");
  EXPECT_EQ(empty.es, " ");

  // A repeated id is simply a second word of the list.
  EXPECT_EQ((*words)[3].id, "cat");
  EXPECT_EQ((*words)[3].en, "kitty");
}

TEST(Word, GetWordStringPicksTheLanguageAndFallsBackToEnglish) {
  const Word w = MakeWord("key", "w");
  // Codes match exactly, including case and hyphen: "EN" and "zhHans" are as unknown as "xx" and
  // get the English text.
  const std::pair<const char*, const char*> cases[] = {
      {"pt", "w-pt"}, {"en", "w-en"}, {"es", "w-es"},     {"de", "w-de"},           {"fr", "w-fr"},
      {"it", "w-it"}, {"ja", "w-ja"}, {"zh", "w-zh"},     {"zh-Hans", "w-zh-Hans"}, {"zh-Hant", "w-zh-Hant"},
      {"", "w-en"},   {"xx", "w-en"}, {"zhHans", "w-en"}, {"EN", "w-en"},           {"null", "w-en"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(w.GetWordString(code), text) << code;
}

TEST(Word, ReplaceSpecialTurnsBackslashNIntoLineBreaksInTextsOnly) {
  // In these literals "\\n" is two characters, a backslash and an n, while "\n" is one line break.
  // A backslash at the end or before another letter stays. With two backslashes and an n, only the
  // second backslash joins the n, so the first one remains in front of the line break.
  const std::pair<std::string, std::string> cases[] = {
      {"Little\\nWords", "Little\nWords"},
      {"end\\n", "end\n"},
      {"\\nstart", "\nstart"},
      {"\\n\\n", "\n\n"},
      {"lone\\", "lone\\"},
      {"\\", "\\"},
      {"back\\slash", "back\\slash"},
      {"\\\\n", "\\\n"},
      {"n\\", "n\\"},
      {"", ""},
      {"ち\\nい", "ち\nい"},
  };
  for (const auto& [before, after] : cases) {
    Word w = MakeWord("id\\nstays", "x");
    w.pt = before;
    w.zhHant = before;
    w.en = before;
    w.ReplaceSpecial();
    EXPECT_EQ(w.pt, after) << before;
    EXPECT_EQ(w.zhHant, after) << before;
    EXPECT_EQ(w.en, after) << before;
    EXPECT_EQ(w.id, "id\\nstays");
  }
  Word all = MakeWord("k", "a\\nb");
  all.ReplaceSpecial();
  // The first three characters are a, line break, b. A text that was missed would give a,
  // backslash, n instead, so each of the ten fields is covered.
  for (const char* code : {"pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"})
    EXPECT_EQ(all.GetWordString(code).substr(0, 3), "a\nb") << code;
}

// The whole document is compared, so the two-space indent, the order of the elements and the final
// line break all count as part of the format.
TEST(Word, WritesTheIdThenTheTenLanguagesInTheirOrder) {
  const std::string document = Serialization::ComposeXML(MakeWord("cat", "c"));
  EXPECT_EQ(document,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Word id=\"cat\">\n"
            "  <pt>c-pt</pt>\n"
            "  <en>c-en</en>\n"
            "  <es>c-es</es>\n"
            "  <de>c-de</de>\n"
            "  <fr>c-fr</fr>\n"
            "  <it>c-it</it>\n"
            "  <ja>c-ja</ja>\n"
            "  <zh>c-zh</zh>\n"
            "  <zh-Hans>c-zh-Hans</zh-Hans>\n"
            "  <zh-Hant>c-zh-Hant</zh-Hant>\n"
            "</Word>\n");
}

TEST(Word, ComposedListsReadBackEqual) {
  std::vector<Word> words = {MakeWord("cat", "c"), MakeWord("title\\nmenu", "line\nbreak & <tag>"), Word{}};
  words[2].id = "empty";
  // XML line-end rules fold a raw "\r\n" into "\n", so the lists compare equal only if the
  // carriage return survives both writing and reading.
  words[1].ja = "ねこ\r\n\t";
  const std::string document = Serialization::ComposeXML(words);
  const auto back = Serialization::DecodeXML<std::vector<Word>>(document);
  ASSERT_TRUE(back.has_value()) << document;
  EXPECT_EQ(*back, words);

  // An empty list has to come back as a value holding no words; an optional without a value means
  // the document was rejected.
  const auto none = Serialization::DecodeXML<std::vector<Word>>(Serialization::ComposeXML(std::vector<Word>{}));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

TEST(Word, AnyDeviationRejectsTheWholeListAtItsLine) {
  struct Case {
    const char* file;
    int line;
    const char* fragment;
  };
  const Case cases[] = {
      {"xml/words-missing-language.xml", 20, "expected <fr>, found <it>"},
      {"xml/words-other-order.xml", 16, "expected <pt>, found <en>"},
      {"xml/words-other-name.xml", 24, "expected <zh-Hans>, found <zhHans>"},
      {"xml/words-unexpected-element.xml", 14, "expected </Word>, found <note>"},
      {"xml/words-unexpected-item.xml", 15, "expected <Word> or the end of the list, found <Picture>"},
      {"xml/words-missing-end.xml", 25, "the document ends inside <Word>"},
      {"xml/words-empty-word.xml", 15, "the word \"two\" is empty"},
      {"xml/words-missing-id.xml", 15, "<Word> has no attribute \"id\""},
      {"xml/words-other-root.xml", 2, "expected the root element <ArrayOfWord>, found <ArrayOfWords>"},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    const std::string text = ReadFixture(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    EXPECT_FALSE(Serialization::DecodeXML<std::vector<Word>>(text, c.file).has_value()) << c.file;
    // One error per document: reading stops at the first deviation instead of reporting what
    // follows from it.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1) << c.file;
    const std::string& message = log.Entries().back().text;
    EXPECT_NE(message.find(std::string(c.file) + ", line " + std::to_string(c.line) + ": "), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
  }
}

}  // namespace
