/*
 * Checks how a pack catalogue is read from XML and written back, and how a pack picks its name for
 * a language. Small builders put the documents together from one list of language codes, giving
 * each text the form id-code, so a value that lands in the wrong field shows up in a comparison.
 * They escape nothing, so their callers must pass text that is already valid XML. Decoding yields
 * an optional: a fault leaves it empty and logs an error, which the tests read through a log
 * capture.
 */
#include "packs/ThemePack.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CoreTestSupport.h"
#include "core/Serialization.h"
#include "engine/log/Log.h"
#include "packs/ThemePackList.h"

using namespace lw;

namespace {

// Each code serves as an attribute name on a pack and as an element name in a word, so the
// spelling, hyphens and capitals included, has to match what the decoder expects.
constexpr const char* kCodes[] = {"pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"};

// PackElement("toys", "") gives id="toys" pt="toys-pt" and so on to zh-Hant="toys-zh-Hant". The
// content goes in as markup, and skip leaves out one language. The end tag is written even when
// there is no content, and a case below relies on that.
std::string PackElement(const std::string& id, const std::string& content, const std::string& skip = "") {
  std::string element = "<ThemePack id=\"" + id + "\"";
  for (const char* code : kCodes)
    if (code != skip) element += std::string(" ") + code + "=\"" + id + "-" + code + "\"";
  return element + ">" + content + "</ThemePack>";
}

std::string WordElement(const std::string& id) {
  std::string element = "<Word id=\"" + id + "\">";
  for (const char* code : kCodes) element += std::string("<") + code + ">" + id + "-" + code + "</" + code + ">";
  return element + "</Word>";
}

std::string ListDocument(const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ThemePackList>" + content + "</ThemePackList>";
}

Word MakeWord(const std::string& id, const std::string& en) {
  Word w;
  w.id = id;
  w.pt = id + "-pt";
  w.en = en;
  w.es = id + "-es";
  w.de = id + "-de";
  w.fr = id + "-fr";
  w.it = id + "-it";
  // A backslash followed by the letter n, two characters rather than a line break: the round trip
  // shows that words are not converted.
  w.ja = "ね\\nこ";
  w.zh = "猫";
  w.zhHans = "猫咪";
  w.zhHant = "貓";
  return w;
}

TEST(ThemePack, StartsWithItsInitialValues) {
  const ThemePack pack;
  EXPECT_EQ(pack.id, "0");
  EXPECT_EQ(pack.order, 0);
  EXPECT_FALSE(pack.hidden);
  EXPECT_TRUE(pack.words.empty());
  for (const char* code : kCodes) EXPECT_EQ(pack.GetPackNameLocalized(code), "name");
  const ThemePack hidden("special-secret", true);
  EXPECT_EQ(hidden.id, "special-secret");
  EXPECT_TRUE(hidden.hidden);
  // The constructor with id and hidden flag leaves the names at their initial value.
  EXPECT_EQ(hidden.en, "name");
}

TEST(ThemePack, NamesItselfInEveryLanguage) {
  const auto list = Serialization::DecodeXML<ThemePackList>(ListDocument(PackElement("toys", "")));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->packs.size(), 1u);
  const ThemePack& pack = list->packs[0];
  for (const char* code : kCodes) EXPECT_EQ(pack.GetPackNameLocalized(code), std::string("toys-") + code);
  // An unknown code falls back to English. "zh-hans" shows that case matters: it gives toys-en,
  // not toys-zh-Hans.
  for (const char* other : {"", "xx", "EN", "zh-hans"}) EXPECT_EQ(pack.GetPackNameLocalized(other), "toys-en") << other;

  // packName() depends on the current language, which is Portuguese once these statics are set up,
  // so they have to exist before the call.
  testsupport::CoreStatics statics;
  EXPECT_EQ(pack.packName(), "toys-pt");
  ResourcesManager::SetLanguage("zh-Hant");
  EXPECT_EQ(pack.packName(), "toys-zh-Hant");
}

TEST(ThemePack, ANameBreaksLinesAtBackslashNButWordsStayAsWritten) {
  // In the document each \\n is a backslash and an n. The other names try the edges: a backslash
  // pair before another letter, a lone backslash at the very end and an empty name. The word has
  // its six characters "cat-en" replaced; the position comes from a second, identical string.
  const std::string doc = ListDocument(
      "<ThemePack id=\"food\" pt=\"a\\nb\" en=\"Yummy\\nFood\\n\" es=\"c\\\\d\" de=\"\\\" fr=\"\" it=\"x\" ja=\"x\" "
      "zh=\"x\" zh-Hans=\"x\" zh-Hant=\"x\">" +
      WordElement("cat").replace(WordElement("cat").find("cat-en"), 6, "ice\\ncream") + "</ThemePack>");
  const auto list = Serialization::DecodeXML<ThemePackList>(doc);
  ASSERT_TRUE(list.has_value());
  const ThemePack& pack = list->packs.at(0);
  EXPECT_EQ(pack.pt, "a\nb");
  EXPECT_EQ(pack.en, "Yummy\nFood\n");
  EXPECT_EQ(pack.es, "c\\\\d");
  EXPECT_EQ(pack.de, "\\");
  EXPECT_EQ(pack.fr, "");
  // Still a backslash and an n, unlike the pack's name above.
  EXPECT_EQ(pack.words.at(0).en, "ice\\ncream");
}

TEST(ThemePack, ReadsPacksAndWordsInDocumentOrder) {
  const auto list = Serialization::DecodeXML<ThemePackList>(
      ListDocument(PackElement("animals", WordElement("cat") + WordElement("dog")) + "<!-- a comment -->" +
                   PackElement("food", WordElement("apple")) + PackElement("animals", "")));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->packs.size(), 3u);
  EXPECT_EQ(list->packs[0].id, "animals");
  EXPECT_EQ(list->packs[1].id, "food");
  // A repeated id is neither merged nor refused: the second animals pack stays separate and has no
  // words.
  EXPECT_EQ(list->packs[2].id, "animals");
  // Reading a list sets order to 1 on its packs, where a new pack starts at 0.
  for (const auto& pack : list->packs) EXPECT_EQ(pack.order, 1);
  ASSERT_EQ(list->packs[0].words.size(), 2u);
  EXPECT_EQ(list->packs[0].words[1].id, "dog");
  EXPECT_EQ(list->packs[0].words[1].zhHans, "dog-zh-Hans");
  EXPECT_TRUE(list->packs[2].words.empty());
}

TEST(ThemePack, AcceptsTheFormsTheFileMayTake) {
  struct Case {
    const char* what;
    std::string document;
    std::size_t packs;
    std::size_t wordsOfFirst;
  };
  // For the empty element, the 13 characters of "></ThemePack>" are swapped for "/>". Stray text
  // is let through only after a word; in front of the first word it is a fault, as the next test
  // shows.
  const Case cases[] = {
      {"an empty list", "<ThemePackList/>", 0, 0},
      {"an empty list with an end tag", "<ThemePackList></ThemePackList>", 0, 0},
      {"a pack as an empty element",
       ListDocument(PackElement("a", "").replace(PackElement("a", "").find("></"), 13, "/>")), 1, 0},
      {"stray text after a word", ListDocument(PackElement("a", WordElement("cat") + "stray" + WordElement("dog"))), 1,
       2},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case, so errors from an earlier one are not counted again.
    engine::LogCapture log;
    const auto list = Serialization::DecodeXML<ThemePackList>(c.document);
    ASSERT_TRUE(list.has_value()) << c.what;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << c.what;
    ASSERT_EQ(list->packs.size(), c.packs) << c.what;
    if (c.packs) {
      EXPECT_EQ(list->packs[0].words.size(), c.wordsOfFirst) << c.what;
    }
  }
}

TEST(ThemePack, AnyFaultRejectsTheWholeFile) {
  struct Case {
    const char* what;
    std::string document;
    const char* message;
  };
  const std::string good = PackElement("a", WordElement("cat"));
  // The edits count characters. "<ThemePack " is 11 long and id="b" is 6, so that attribute
  // becomes ix="b". "<zh>cat-zh</zh>" is 15 long, and searching for "<zh>" cannot hit <zh-Hans>.
  // Where a good pack comes first, it is lost along with the faulty one.
  const Case cases[] = {
      {"a missing name", ListDocument(good + PackElement("b", WordElement("dog"), "zh-Hant")), "\"zh-Hant\""},
      {"a missing id", ListDocument(good + PackElement("b", "").replace(11, 6, "ix=\"b\"")), "\"id\""},
      {"a pack without attributes", ListDocument(good + "<ThemePack/>"), "\"id\""},
      {"an element among the words", ListDocument(PackElement("a", WordElement("cat") + "<Picture/>")), "<Picture>"},
      {"a word without a language",
       ListDocument(PackElement("a", WordElement("cat").replace(WordElement("cat").find("<zh>"), 15, ""))), "<zh>"},
      {"text before the first word", ListDocument(PackElement("a", "stray" + WordElement("cat"))), "stray"},
      {"an element after the packs", ListDocument(good + "<Extra/>"), "<Extra>"},
      {"another root", "<Packs>" + good + "</Packs>", "<ThemePackList>"},
      {"a root in a namespace", "<ThemePackList xmlns=\"urn:x\">" + good + "</ThemePackList>", "namespace"},
  };
  for (const auto& c : cases) {
    engine::LogCapture log;
    EXPECT_FALSE(Serialization::DecodeXML<ThemePackList>(c.document, "ThemePacks/packs").has_value()) << c.what;
    // Exactly one error: reading ends at the first fault rather than reporting what follows from
    // it.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << c.what;
    EXPECT_TRUE(log.Contains(c.message, engine::LogLevel::Error)) << c.what;
    EXPECT_TRUE(log.Contains("ThemePacks/packs, line ", engine::LogLevel::Error)) << c.what;
  }
}

TEST(ThemePack, WritesWhatItReadsBack) {
  ThemePackList list;
  ThemePack animals;
  animals.id = "animals";
  animals.pt = "Bichos";
  animals.en = "Wild\nAnimals";
  animals.ja = "どうぶつ";
  animals.zhHant = "動物";
  // The second word holds a real line break, which has to survive in element text as it is.
  animals.words = {MakeWord("cat", "cat"), MakeWord("dog", "big\ndog")};
  list.packs.push_back(animals);
  list.packs.push_back(ThemePack("empty", false));

  const std::string xml = Serialization::ComposeXML(list);
  // The line break in a name is written as a backslash and an n, because an XML parser turns a raw
  // one inside an attribute into a space.
  EXPECT_NE(xml.find("en=\"Wild\\nAnimals\""), std::string::npos) << xml;
  EXPECT_LT(xml.find("id=\"animals\""), xml.find("pt=\"Bichos\""));
  EXPECT_LT(xml.find("zh-Hans=\"name\""), xml.find("zh-Hant=\"動物\""));

  auto read = Serialization::DecodeXML<ThemePackList>(xml);
  ASSERT_TRUE(read.has_value()) << xml;
  // These packs were built in memory with order 0, while those read from a list have 1, so the
  // comparison would fail without this.
  for (auto& pack : list.packs) pack.order = 1;  // every pack read from a file
  EXPECT_EQ(*read, list);

  // One pack alone is a document too.
  const auto single = Serialization::DecodeXML<ThemePack>(Serialization::ComposeXML(animals));
  ASSERT_TRUE(single.has_value());
  // The list holds a copy, so animals itself still has order 0. A pack read on its own matches
  // that, because the 1 comes from reading a list.
  EXPECT_EQ(*single, animals);
}

}  // namespace
