/*
 * Exercises DecodeXML and ComposeXML with a real record, with lists and plain values, and with
 * small records that misbehave on purpose. Decoding gives an optional that stays empty on failure,
 * and the reason goes to the log with the line number. Composing gives a string and falls back to
 * a default record, or to "", when writing fails. The tests hold an engine::LogCapture around the
 * failing calls so that the number of messages is checked along with their text.
 */
#include "core/Serialization.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Word.h"
#include "engine/log/Log.h"

using namespace lw;

namespace {

// A record that, like the packs file's records, reads nothing at all from
// an empty element and otherwise reads its <n> children.
class Shelf : public XmlRecord {
 public:
  std::vector<std::string> names;
  static std::string XmlElementName() { return "Shelf"; }
  void ReadXml(engine::XmlReader& reader) override {
    // Returns without moving the reader, so the caller has to step past <Shelf/> itself. In the
    // list of three below, the second shelf can be reached only if that happens.
    if (reader.IsEmptyElement()) return;
    reader.ReadStartElement();
    while (reader.IsStartElement("n")) names.push_back(reader.ReadElementString("n"));
    reader.ReadEndElement();
  }
  void WriteXml(engine::XmlWriter& writer) const override {
    for (const auto& n : names) writer.WriteElementString("n", n);
  }
};

// A record whose reader gives up with an ordinary exception.
class Fussy : public XmlRecord {
 public:
  static std::string XmlElementName() { return "Fussy"; }
  // Not an XML error but an ordinary standard exception, so the decoder has to catch more than its
  // own reader's failures.
  void ReadXml(engine::XmlReader&) override { throw std::out_of_range("index 3 of 2"); }
  // Fails whatever the record holds, which makes the default record fail as well when ComposeXML
  // falls back to it.
  void WriteXml(engine::XmlWriter&) const override { throw std::runtime_error("cannot write"); }
};

// A record whose reader forgets its end element.
class Careless : public XmlRecord {
 public:
  static std::string XmlElementName() { return "Careless"; }
  // Returns with the reader still inside the element. The decoder notices because it expects the
  // end of the document next.
  void ReadXml(engine::XmlReader& reader) override { reader.ReadStartElement(); }
  void WriteXml(engine::XmlWriter&) const override {}
};

// A complete word on a single line. Cases that put something before or after it therefore fail for
// that addition, and each line break they add raises the expected line by one.
const char* kWord = "<Word id=\"a\"><pt/><en>a</en><es/><de/><fr/><it/><ja/><zh/><zh-Hans/><zh-Hant/></Word>";

TEST(Serialization, DecodeLogsAndYieldsNothingForAnythingButTheRecord) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* fragment;
  };
  const Case cases[] = {
      {"empty text", "", 1, "the document is empty"},
      {"blank text", "\n\n  ", 1, "the document is empty"},
      {"not XML", "Word: cat", 1, "the text is not XML"},
      {"cut off", "<Word id=\"a\">\n<pt>", 2, "the document ends inside <pt>"},
      {"another root", "<?xml version=\"1.0\"?>\n<ThemePackList/>", 2,
       "expected the root element <Word>, found <ThemePackList>"},
      {"a root in a namespace", "<Word xmlns=\"urn:words\" id=\"a\"/>", 1, "in the namespace \"urn:words\""},
      {"a prefixed root", "<w:Word xmlns:w=\"urn:words\" id=\"a\"/>", 1, "found <w:Word>"},
      {"text before the root", "cat" + std::string(kWord), 1, "the text is not XML"},
      {"a second root", std::string(kWord) + "\n" + kWord, 2, "Extra content"},
      {"trailing junk", std::string(kWord) + "\n\njunk", 3, "Extra content"},
      {"a DOCTYPE", "<?xml version=\"1.0\"?>\n<!DOCTYPE Word>\n" + std::string(kWord), 2, "DOCTYPE"},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    EXPECT_FALSE(Serialization::DecodeXML<Word>(c.text, "Localization/dictionary").has_value()) << c.what;
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1) << c.what;
    const std::string& message = log.Entries().back().text;
    EXPECT_NE(message.find("Localization/dictionary, line " + std::to_string(c.line) + ": "), std::string::npos)
        << c.what << ": " << message;
    EXPECT_NE(message.find(c.fragment), std::string::npos) << c.what << ": " << message;
    // Holds for each case, even where the fault lies in the text itself and no <Word> was ever
    // found.
    EXPECT_NE(message.find("<Word>"), std::string::npos) << "names the record: " << message;
  }
}

TEST(Serialization, DecodeWithoutANameStillGivesTheLine) {
  engine::LogCapture log;
  EXPECT_FALSE(Serialization::DecodeXML<Word>("<Word id=\"a\">\n  <en/>\n</Word>").has_value());
  ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("line 2: expected <pt>, found <en>")) << log.Entries().back().text;
}

TEST(Serialization, RecordsThatReadNothingFromAnEmptyElementAreFine) {
  const auto empty = Serialization::DecodeXML<Shelf>("<Shelf/>");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->names.empty());

  // A vector is read from a root named ArrayOf plus the record's element name. Empty shelves on
  // both sides of the filled one show that they neither end the list nor take their neighbour's
  // names.
  const auto list = Serialization::DecodeXML<std::vector<Shelf>>(
      "<ArrayOfShelf>\n  <Shelf/>\n  <Shelf><n>a</n><n>b</n></Shelf>\n  <Shelf/>\n</ArrayOfShelf>");
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[1].names, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE((*list)[2].names.empty());
}

TEST(Serialization, AFailingRecordReaderIsCaughtAndLogged) {
  {
    engine::LogCapture log;
    EXPECT_FALSE(Serialization::DecodeXML<Fussy>("<Fussy/>").has_value());
    EXPECT_TRUE(log.Contains("index 3 of 2", engine::LogLevel::Error));
  }
  {
    engine::LogCapture log;
    EXPECT_FALSE(Serialization::DecodeXML<Careless>("<Careless>\n  <left-over/>\n</Careless>").has_value());
    EXPECT_TRUE(log.Contains("line 2: expected the end of the document, found <left-over>", engine::LogLevel::Error));
  }
}

TEST(Serialization, ComposeWritesNoNamespacesAndReadsBack) {
  Shelf shelf;
  // The ampersand has to be escaped on the way out and restored on the way back.
  shelf.names = {"one", "two & three"};
  const std::string document = Serialization::ComposeXML(shelf);
  EXPECT_EQ(document,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Shelf>\n"
            "  <n>one</n>\n"
            "  <n>two &amp; three</n>\n"
            "</Shelf>\n");
  const auto back = Serialization::DecodeXML<Shelf>(document);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->names, shelf.names);

  // An optional without a value is unequal to any int, so a failed decode would fail this
  // comparison too and needs no check of its own.
  EXPECT_EQ(Serialization::DecodeXML<int>(Serialization::ComposeXML(-42)), -42);
  EXPECT_EQ(Serialization::DecodeXML<std::string>(Serialization::ComposeXML(std::string("a\nb"))), "a\nb");
  EXPECT_EQ(Serialization::DecodeXML<int>("<int> +7 </int>"), 7);
}

TEST(Serialization, ComposeFailureGivesTheEmptyRecordOrNothingInSafeMode) {
  Word broken;
  broken.id = "cat";
  // In UTF-8 the byte E9 opens a sequence of three bytes, and here the text ends right after it.
  broken.fr = "caf\xE9";  // Latin-1, not UTF-8
  {
    engine::LogCapture log;
    const std::string document = Serialization::ComposeXML(broken);
    // Writing the default record inside the capture must log nothing, or the count of one error
    // below would be too high.
    EXPECT_EQ(document, Serialization::ComposeXML(Word{}));
    const auto back = Serialization::DecodeXML<Word>(document);
    ASSERT_TRUE(back.has_value()) << "the fallback is a readable document";
    EXPECT_EQ(*back, Word{});
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("could not write a <Word> document")) << log.Entries().front().text;
  }
  {
    engine::LogCapture log;
    // With the second argument true there is no fallback: the result is "", and the failure is
    // still logged once.
    EXPECT_EQ(Serialization::ComposeXML(broken, true), "");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  }
  {
    // Even the empty record fails to write: unsafe mode ends in "" too.
    engine::LogCapture log;
    EXPECT_EQ(Serialization::ComposeXML(Fussy{}), "");
    // One error for the record that was passed in and one for the default record tried in its
    // place.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("cannot write"));
  }
}

}  // namespace
