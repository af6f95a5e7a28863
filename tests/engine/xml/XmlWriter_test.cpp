/*
 * Builds documents in memory and checks three things: the exact text of a small document, that
 * awkward strings survive a trip through XmlReader, and that input no XML document can carry
 * raises an XmlError. The calls follow the document's order: start the document, open an element,
 * add attributes before content, then close. A fresh writer serves each document, so no case
 * depends on an earlier one.
 */
#include "engine/xml/XmlWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/xml/XmlReader.h"

using engine::XmlError;
using engine::XmlReader;
using engine::XmlWriter;

namespace {

TEST(XmlWriter, WritesAnIndentedUtf8Document) {
  XmlWriter writer;
  writer.WriteStartDocument();
  writer.WriteStartElement("ArrayOfWord");
  writer.WriteStartElement("Word");
  writer.WriteAttributeString("id", "cat");
  writer.WriteElementString("pt", "gato");
  writer.WriteElementString("en", "");
  writer.WriteEndElement();
  writer.WriteStartElement("Word");
  writer.WriteEndElement();
  // Only the two Word elements were closed by hand; this call also writes </ArrayOfWord>.
  writer.WriteEndDocument();
  EXPECT_EQ(writer.ToString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ArrayOfWord>\n"
            "  <Word id=\"cat\">\n"
            "    <pt>gato</pt>\n"
            "    <en></en>\n"
            "  </Word>\n"
            "  <Word></Word>\n"
            "</ArrayOfWord>\n");
}

TEST(XmlWriter, TextsAndAttributesReadBackUnchanged) {
  // XML reading turns a bare carriage return plus line feed into one line feed, and line breaks or
  // tabs in an attribute into spaces, so these samples match only if the writer escapes such
  // characters.
  const std::string samples[] = {
      "",
      "plain",
      "two\nlines",
      "tab\there",
      "carriage\r\nreturn",
      "<tag> & \"quotes\" 'single' ]]>",
      "  spaces around  ",
      " ",
      "back\\nslash-n stays two characters",
      "caf\xC3\xA9 \xE7\x8C\xAB \xF0\x9F\x90\xB1",  // é, a CJK letter, an emoji
  };
  for (const std::string& sample : samples) {
    XmlWriter writer;
    writer.WriteStartDocument();
    writer.WriteStartElement("a");
    writer.WriteAttributeString("v", sample);
    writer.WriteString(sample);
    writer.WriteEndElement();
    writer.WriteEndDocument();
    const std::string document = writer.ToString();

    XmlReader reader(document);
    reader.MoveToContent();
    EXPECT_EQ(reader.GetAttribute("v"), sample) << document;
    EXPECT_EQ(reader.ReadElementString("a"), sample) << document;
    reader.ExpectEndOfDocument();
  }
}

TEST(XmlWriter, RefusesWhatNoDocumentCouldReadBack) {
  // Bytes are judged by what they encode: ED A0 80 would be the surrogate D800, and C0 AF a
  // two-byte form of 2F, which needs only one.
  const std::pair<const char*, std::function<void(XmlWriter&)>> cases[] = {
      {"invalid UTF-8 text", [](XmlWriter& w) { w.WriteString("caf\xE9"); }},
      {"invalid UTF-8 attribute", [](XmlWriter& w) { w.WriteAttributeString("v", "\xC3"); }},
      {"an encoded surrogate", [](XmlWriter& w) { w.WriteString("\xED\xA0\x80"); }},
      {"an overlong encoding", [](XmlWriter& w) { w.WriteString("\xC0\xAF"); }},
      {"a control character", [](XmlWriter& w) { w.WriteString(std::string("bell\x07")); }},
      {"a NUL character", [](XmlWriter& w) { w.WriteString(std::string("a\0b", 3)); }},
      {"a name with a space", [](XmlWriter& w) { w.WriteStartElement("two words"); }},
      {"a name starting with a digit", [](XmlWriter& w) { w.WriteStartElement("1st"); }},
      {"an empty attribute name", [](XmlWriter& w) { w.WriteAttributeString("", "x"); }},
      {"an end without a start",
       [](XmlWriter& w) {
         // The first call closes the <a> that the loop below opens; the second has nothing left to
         // close.
         w.WriteEndElement();
         w.WriteEndElement();
       }},
  };
  for (const auto& [what, steps] : cases) {
    XmlWriter writer;
    writer.WriteStartDocument();
    writer.WriteStartElement("a");
    EXPECT_THROW(steps(writer), XmlError) << what;
  }
}

}  // namespace
