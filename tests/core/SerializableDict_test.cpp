/*
 * Pins down an insertion-ordered map, a decimal parser and the two XML shapes the map reads and
 * writes. The pretty shape keeps the key in an attribute and the value in the item's text, while
 * the plain shape nests a typed element for each under <key> and <value>. Tests mostly decode a
 * document or fill a map and then compare EntriesOf, so order is checked along with content.
 * Failure cases hold an engine::LogCapture across the decode and read the message from it
 * afterwards. The closing tests send maps out and back, alone and inside a record that owns two of
 * them.
 */
#include "core/SerializableDict.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Serialization.h"
#include "core/Word.h"
#include "engine/log/Log.h"

using namespace lw;

namespace {

// Binary mode hands the fixture's line endings to the decoder unchanged. The open is not checked
// here: a file that cannot be read comes back as an empty string.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(testsupport::Fixture(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Copies the entries in iteration order. Comparing the resulting vectors is therefore sensitive to
// order, which a lookup by key would not be.
template <class Dict>
std::vector<typename Dict::Entry> EntriesOf(const Dict& dict) {
  return std::vector<typename Dict::Entry>(dict.begin(), dict.end());
}

using StrStr = std::vector<std::pair<std::string, std::string>>;
using IntInt = std::vector<std::pair<int, int>>;

// --- The map ---

TEST(SerializableDict, KeepsEntriesInTheOrderTheyWereAdded) {
  SerializableDictStrStr dict;
  EXPECT_TRUE(dict.TryAdd("zebra", "z"));
  EXPECT_TRUE(dict.TryAdd("apple", "a"));
  EXPECT_FALSE(dict.TryAdd("zebra", "second")) << "the first entry of a key stays";
  dict.Set("mango", "m");
  // Setting a key that exists replaces the value but keeps its place, so "zebra" is still first
  // below and now holds "Z". An absent key, such as "mango" or "kiwi", goes to the end.
  dict.Set("zebra", "Z");
  dict["kiwi"] = "k";
  EXPECT_EQ(EntriesOf(dict), (StrStr{{"zebra", "Z"}, {"apple", "a"}, {"mango", "m"}, {"kiwi", "k"}}));

  // Taking out "apple" moves the entries behind it one place forward: "kiwi" goes from index 3 to
  // index 2. A lookup that remembers positions has to follow that shift, or the Find below would
  // miss or return a neighbour.
  EXPECT_TRUE(dict.Remove("apple"));
  EXPECT_FALSE(dict.Remove("apple"));
  EXPECT_EQ(dict.Count(), 3u);
  ASSERT_NE(dict.Find("kiwi"), nullptr) << "entries after a removed one are still found";
  EXPECT_EQ(*dict.Find("kiwi"), "k");
  EXPECT_EQ(dict.Find("apple"), nullptr);
  EXPECT_TRUE(dict.ContainsKey("mango"));

  dict.Clear();
  EXPECT_TRUE(dict.Empty());
  EXPECT_FALSE(dict.ContainsKey("zebra"));
}

// --- Decimal texts ---

TEST(SerializableDict, DecimalTextsAllowASignAndSurroundingWhiteSpace) {
  // An empty optional marks a text that must be refused. The smallest int is spelled -2147483647 -
  // 1 because 2147483648 does not fit an int and the minus would be applied only afterwards. The
  // last text is split into two literals because a hex escape takes all the hex digits that follow
  // it, so "\xA01" would be read as one escape.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"7", 7},
      {" 7 ", 7},
      {"\t\r\n\v\f 12 \n", 12},
      {"-3", -3},
      {"+5", 5},
      {"-0010", -10},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"- 1", std::nullopt},
      {"1 2", std::nullopt},
      {"seven", std::nullopt},
      {"7a", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"\xC2\xA0"
       "1",
       std::nullopt},  // a no-break space is not white space here
  };
  for (const auto& [text, expected] : cases) {
    // A marker that no case expects as its result, so a refused text that still wrote to the
    // variable would show.
    int value = 12345;
    const bool parsed = TryParseDecimal(text, value);
    EXPECT_EQ(parsed, expected.has_value()) << '"' << text << '"';
    if (expected) {
      EXPECT_EQ(value, *expected) << '"' << text << '"';
    } else {
      EXPECT_EQ(value, 12345) << "a failed parse leaves the value alone";
    }
  }
}

// --- The pretty form ---

TEST(SerializableDict, PrettyTextFormKeepsTheFirstEntryOfAKey) {
  // The capture has to exist before the decode, since the messages it is asked about are logged
  // during that call.
  engine::LogCapture log;
  const auto dict = Serialization::DecodeXML<SerializableDictStrStr>(ReadFixture("xml/dict-str-str.xml"));
  ASSERT_TRUE(dict.has_value());
  // Values are kept as they stand, with both spaces on each side of "two", and the "amp" value
  // holds real & and < characters rather than references.
  EXPECT_EQ(EntriesOf(*dict), (StrStr{{"play", "Play"},
                                      {"title", "Little Words"},
                                      {"empty", ""},
                                      {"open", ""},
                                      {"spaced", "  two  "},
                                      {"amp", "A & B <C>"}}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// In the pretty form a text that is no number costs its own entry and nothing else. The plain form
// is stricter: there "two" in an <int> fails the whole document.
TEST(SerializableDict, PrettyNumberFormSkipsTextsThatAreNotNumbersQuietly) {
  engine::LogCapture log;
  const auto dict = Serialization::DecodeXML<SerializableDictIntInt>(ReadFixture("xml/dict-int-int.xml"));
  ASSERT_TRUE(dict.has_value());
  EXPECT_EQ(EntriesOf(*dict), (IntInt{{7, -3}, {5, 6}, {2, 2}, {4, -10}}));
  // Stronger than counting errors, as the text test above does: a warning or an information
  // message would fail this too.
  EXPECT_TRUE(log.Entries().empty()) << "a skipped entry leaves no message";
}

TEST(SerializableDict, MixedKindsParseOnlyTheirNumberSide) {
  // The key " 3" goes through the number parser and becomes 3, and the key "three" drops its item
  // although the value "3" is fine. The value " 4 " belongs to the string side, so its spaces
  // stay.
  const auto intString = Serialization::DecodeXML<SerializableDictIntString>(
      "<SerializableDictIntString><item key=\" 3\">three</item><item key=\"three\">3</item>"
      "<item key=\"4\"> 4 </item></SerializableDictIntString>");
  ASSERT_TRUE(intString.has_value());
  EXPECT_EQ(EntriesOf(*intString), (std::vector<std::pair<int, std::string>>{{3, "three"}, {4, " 4 "}}));

  // The same rule with the sides swapped: the key " a " keeps its spaces, "bee" is no number and
  // drops "b", and "+2" becomes 2.
  const auto strInt = Serialization::DecodeXML<SerializableDictStrInt>(
      "<SerializableDictStrInt><item key=\" a \">-1</item><item key=\"b\">bee</item>"
      "<item key=\"c\">+2</item></SerializableDictStrInt>");
  ASSERT_TRUE(strInt.has_value());
  EXPECT_EQ(EntriesOf(*strInt), (std::vector<std::pair<std::string, int>>{{" a ", -1}, {"c", 2}}));
}

TEST(SerializableDict, EmptyEnclosingElementsGiveAnEmptyMap) {
  // A self-closing element has no end element to read, while the other two spellings do. The third
  // also holds white space and a comment, neither of which may count as an item or as stray text.
  for (const char* text : {"<SerializableDictStrStr/>", "<SerializableDictStrStr></SerializableDictStrStr>",
                           "<SerializableDictStrStr>\n  <!-- none yet -->\n</SerializableDictStrStr>"}) {
    const auto dict = Serialization::DecodeXML<SerializableDictStrStr>(text);
    ASSERT_TRUE(dict.has_value()) << text;
    EXPECT_TRUE(dict->Empty()) << text;
  }
  // The plain form has the same edge cases under another root name, built from the key kind and
  // then the value kind.
  for (const char* text :
       {"<SerializableDictOfStringInt/>", "<SerializableDictOfStringInt>\n</SerializableDictOfStringInt>"}) {
    const auto dict = Serialization::DecodeXML<SerializableDict<std::string, int>>(text);
    ASSERT_TRUE(dict.has_value()) << text;
    EXPECT_TRUE(dict->Empty()) << text;
  }
}

TEST(SerializableDict, MalformedEntriesFailTheWholeDocumentAtTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* fragment;
  };
  const std::string head = "<SerializableDictStrStr>\n  <item key=\"a\">1</item>\n";
  const std::string plainHead =
      "<SerializableDictOfStringInt>\n  <item><key><string>a</string></key><value><int>1</int></value></item>\n";
  const Case cases[] = {
      {"another element", head + "  <entry key=\"b\">2</entry>\n</SerializableDictStrStr>", 3,
       "expected <item>, found <entry>"},
      {"no key attribute", head + "  <item>2</item>\n</SerializableDictStrStr>", 3, "<item> has no attribute \"key\""},
      {"a child element", head + "  <item key=\"b\"><b>2</b></item>\n</SerializableDictStrStr>", 3,
       "<item> may hold only text, found <b>"},
      {"stray text", head + "  loose\n</SerializableDictStrStr>", 3, "expected <item>, found text \"\n  loose\n\""},
      {"a missing end element", head + "  <item key=\"b\">2</item>\n", 3,
       "the document ends inside <SerializableDictStrStr>"},
      {"plain: a value that is not a number",
       plainHead +
           "  <item><key><string>b</string></key><value><int>two</int></value></item>\n</SerializableDictOfStringInt>",
       3, "\"two\" is not a whole number"},
      {"plain: a missing value",
       plainHead + "  <item><key><string>b</string></key></item>\n</SerializableDictOfStringInt>", 3,
       "expected <value>, found </item>"},
      {"plain: another kind of key",
       plainHead + "  <item><key><int>2</int></key><value><int>2</int></value></item>\n</SerializableDictOfStringInt>",
       3, "expected <string>, found <int>"},
      {"plain: an extra element in an item",
       plainHead + "  "
                   "<item><key><string>b</string></key><value><int>2</int></value><note/></item>\n</"
                   "SerializableDictOfStringInt>",
       3, "expected </item>, found <note>"},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. "<SerializableDictStrStr" lacks the "Of", so it selects the pretty reader.
    const bool plain = c.text.rfind("<SerializableDictOf", 0) == 0;
    const bool read = plain
                          ? Serialization::DecodeXML<SerializableDict<std::string, int>>(c.text, "dict.xml").has_value()
                          : Serialization::DecodeXML<SerializableDictStrStr>(c.text, "dict.xml").has_value();
    EXPECT_FALSE(read) << c.what;
    // Has to be an assertion that stops the test, because the next line takes the last log entry
    // and needs one to exist.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1) << c.what;
    const std::string& message = log.Entries().back().text;
    EXPECT_NE(message.find("dict.xml, line " + std::to_string(c.line) + ": "), std::string::npos)
        << c.what << ": " << message;
    EXPECT_NE(message.find(c.fragment), std::string::npos) << c.what << ": " << message;
  }
}

TEST(SerializableDict, WritesThePrettyForm) {
  SerializableDictIntString dict;
  dict.TryAdd(3, "three");
  // An empty value is written as a start and an end tag on one line, not as a self-closing
  // element.
  dict.TryAdd(-1, "");
  // The break inside the value is written as it is, with no indentation after it. Added spaces
  // would come back as part of the value.
  dict.TryAdd(10, "a\nb");
  EXPECT_EQ(Serialization::ComposeXML(dict),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<SerializableDictIntString>\n"
            "  <item key=\"3\">three</item>\n"
            "  <item key=\"-1\"></item>\n"
            "  <item key=\"10\">a\nb</item>\n"
            "</SerializableDictIntString>\n");
}

// --- The plain form ---

TEST(SerializableDict, PlainFormReadsEachKindThroughItsOwnElement) {
  // Here the number side is an <int> element and the string side a <string> element. An empty
  // string is an ordinary key and keeps its entry.
  const auto dict =
      Serialization::DecodeXML<SerializableDict<std::string, int>>(ReadFixture("xml/dict-plain-str-int.xml"));
  ASSERT_TRUE(dict.has_value());
  EXPECT_EQ(EntriesOf(*dict), (std::vector<std::pair<std::string, int>>{{"lives", 3}, {"", -1}}));
}

TEST(SerializableDict, WritesThePlainForm) {
  // Each side is written by its own kind, one level deeper than <key> or <value>, and the root
  // name lists the kinds in the order key, value.
  SerializableDict<int, std::string> dict;
  dict.TryAdd(1, "one");
  EXPECT_EQ(Serialization::ComposeXML(dict),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<SerializableDictOfIntString>\n"
            "  <item>\n"
            "    <key>\n"
            "      <int>1</int>\n"
            "    </key>\n"
            "    <value>\n"
            "      <string>one</string>\n"
            "    </value>\n"
            "  </item>\n"
            "</SerializableDictOfIntString>\n");
}

TEST(SerializableDict, PlainAndPrettyFormsCarryNothingOfEachOther) {
  SerializableDict<std::string, std::string> generic;
  generic.TryAdd("a", "b");
  // The plain kind has no pretty form: nothing to insert, nothing to write.
  generic.InsertToDictionary("c", "d");
  EXPECT_FALSE(generic.ContainsKey("c"));
  // Drives the writer directly to see what the call adds inside <x>. The result has no XML
  // declaration, unlike the documents ComposeXML returns.
  engine::XmlWriter writer;
  writer.WriteStartElement("x");
  generic.WritePreetyXml(writer);
  writer.WriteEndElement();
  EXPECT_EQ(writer.ToString(), "<x></x>\n");
}

// --- Round trips of every kind ---

template <class Dict>
void ExpectRoundTrip(const Dict& dict) {
  const std::string document = Serialization::ComposeXML(dict);
  const auto back = Serialization::DecodeXML<Dict>(document);
  // This stops the helper, not the test that called it, so the remaining kinds are still tried. It
  // also guards the dereference of the optional below.
  ASSERT_TRUE(back.has_value()) << document;
  EXPECT_EQ(EntriesOf(*back), EntriesOf(dict)) << document;
}

TEST(SerializableDict, EveryKindReadsBackWhatItWrote) {
  // Gathers the characters XML tends to change. A parser turns a raw carriage return and line feed
  // into a single line feed, and turns raw breaks and tabs inside an attribute into spaces. This
  // text serves as a pretty key, which is an attribute, so it survives only if those characters
  // are written as references.
  const std::string awkward = " <a> & \"b\"\n\tc\r\n ";
  SerializableDictIntInt intInt;
  intInt.TryAdd(7, -3);
  // Both ends of the int range, the smallest as key and the largest as value.
  intInt.TryAdd(-2147483647 - 1, 2147483647);
  intInt.TryAdd(0, 0);
  ExpectRoundTrip(intInt);

  SerializableDictIntString intString;
  intString.TryAdd(2, awkward);
  intString.TryAdd(1, "");
  ExpectRoundTrip(intString);

  SerializableDictStrInt strInt;
  strInt.TryAdd(awkward, 5);
  strInt.TryAdd("", -5);
  ExpectRoundTrip(strInt);

  SerializableDictStrStr strStr;
  // The key holds a backslash followed by the letter n, while the value holds a real line break.
  // Neither may turn into the other.
  strStr.TryAdd("title\\nmenu", "Little\nWords");
  strStr.TryAdd(awkward, awkward);
  strStr.TryAdd("ねこ", "");
  ExpectRoundTrip(strStr);
  ExpectRoundTrip(SerializableDictStrStr{});

  SerializableDict<std::string, int> plain;
  plain.TryAdd(awkward, 1);
  plain.TryAdd("", 2);
  ExpectRoundTrip(plain);

  // A record class can be the value as well. The default Word checks that empty fields come back
  // empty.
  SerializableDict<int, Word> words;
  Word cat;
  cat.id = "cat";
  cat.en = "cat";
  cat.zhHant = "貓";
  words.TryAdd(1, cat);
  words.TryAdd(2, Word{});
  ExpectRoundTrip(words);
}

// A record that holds two maps, each under an element of its own: the maps
// read exactly their own element and leave the rest to their owner.
class Profile : public XmlRecord {
 public:
  std::string name;
  SerializableDictStrInt scores;
  SerializableDictStrStr nicknames;

  static std::string XmlElementName() { return "Profile"; }
  void ReadXml(engine::XmlReader& reader) override {
    // The attribute belongs to the start element, so it has to be read before ReadStartElement
    // moves past it.
    reader.MoveToContent();
    name = reader.RequireAttribute("name");
    reader.ReadStartElement();
    // The maps are read in the order WriteXml puts them. Each ReadXml consumes its enclosing
    // element, start and end included, and leaves the reader at the next sibling.
    scores.ReadXml(reader);
    nicknames.ReadXml(reader);
    reader.ReadEndElement();
  }
  void WriteXml(engine::XmlWriter& writer) const override {
    writer.WriteAttributeString("name", name);
    // Writing is not symmetrical with reading: a map's WriteXml puts out its items alone, so the
    // owner supplies the element around them and chooses its name.
    writer.WriteStartElement("scores");
    scores.WriteXml(writer);
    writer.WriteEndElement();
    writer.WriteStartElement("nicknames");
    nicknames.WriteXml(writer);
    writer.WriteEndElement();
  }
};

TEST(SerializableDict, MapsInsideARecordReadOnlyTheirOwnElement) {
  Profile profile;
  profile.name = "Ana";
  profile.scores.TryAdd("memory", 12);
  profile.scores.TryAdd("match", 3);
  const std::string document = Serialization::ComposeXML(profile);
  // The nicknames were left empty on purpose, so the second map also has to come back from an
  // element without items.
  const auto back = Serialization::DecodeXML<Profile>(document);
  ASSERT_TRUE(back.has_value()) << document;
  EXPECT_EQ(back->name, "Ana");
  EXPECT_EQ(EntriesOf(back->scores), EntriesOf(profile.scores));
  EXPECT_TRUE(back->nicknames.Empty());

  // A self-closing <scores/> comes first here. A map that went looking for an end element would
  // run on into <nicknames> and take the item that belongs there.
  const auto handWritten = Serialization::DecodeXML<Profile>(
      "<Profile name=\"Bo\">\n  <scores/>\n  <nicknames>\n    <item key=\"b\">Bobo</item>\n  </nicknames>\n</Profile>");
  ASSERT_TRUE(handWritten.has_value());
  EXPECT_TRUE(handWritten->scores.Empty());
  EXPECT_EQ(EntriesOf(handWritten->nicknames), (StrStr{{"b", "Bobo"}}));
}

}  // namespace
