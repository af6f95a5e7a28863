/*
 * Feeds the reader short documents held in strings, plus a few fixture files, and compares what it
 * returns or which XmlError it raises. Tests on good documents walk forward with one reader, so
 * the calls must follow the order of the document. Tests on bad documents run steps until one
 * throws, then check the error's line, its detail and in places its whole message; ErrorOf and
 * ReadAll serve that second kind. No reader is shared between tests.
 */
#include "engine/xml/XmlReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "engine/log/Log.h"

using engine::XmlError;
using engine::XmlNodeType;
using engine::XmlReader;

namespace {

// Binary mode keeps the bytes as they are on disk, which the encoding tests depend on. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(testsupport::Fixture(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `steps` and returns the error they raise (fails the test if none).
XmlError ErrorOf(const std::string& text, const std::function<void(XmlReader&)>& steps) {
  XmlReader reader(text, "test.xml");
  try {
    steps(reader);
  } catch (const XmlError& e) {
    return e;
  }
  ADD_FAILURE() << "no error for:\n" << text;
  return XmlError({}, 0, "");
}

void ReadAll(XmlReader& reader) {
  while (reader.Read()) {
  }
}

TEST(XmlReader, WalksElementsAttributesAndTexts) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!-- a comment before the root -->\n"
      "<list name=\"animals\">\n"
      "  <item key=\"a\">x &amp; <![CDATA[<y>]]><!-- skipped --> z</item>\n"
      "  <empty/>\n"
      "  <open></open>\n"
      "</list>\n";
  XmlReader reader(text);
  ASSERT_EQ(reader.MoveToContent(), XmlNodeType::Element);
  EXPECT_EQ(reader.Name(), "list");
  EXPECT_EQ(reader.LineNumber(), 3);
  EXPECT_EQ(reader.GetAttribute("name"), "animals");
  EXPECT_EQ(reader.GetAttribute("missing"), std::nullopt);
  EXPECT_FALSE(reader.IsEmptyElement());
  reader.ReadStartElement("list");

  ASSERT_TRUE(reader.IsStartElement("item"));
  EXPECT_EQ(reader.LineNumber(), 4);
  EXPECT_EQ(reader.RequireAttribute("key"), "a");
  // The text comes in pieces: "x & " with the entity resolved, "<y>" from the CDATA section, then
  // " z" after the comment, which adds nothing and does not split the result.
  EXPECT_EQ(reader.ReadElementString("item"), "x & <y> z");

  ASSERT_TRUE(reader.IsStartElement("empty"));
  EXPECT_TRUE(reader.IsEmptyElement());
  EXPECT_EQ(reader.ReadElementString("empty"), "");

  ASSERT_TRUE(reader.IsStartElement("open"));
  EXPECT_FALSE(reader.IsEmptyElement()) << "<open></open> is not an empty element";
  EXPECT_EQ(reader.ReadElementString(), "");

  ASSERT_EQ(reader.MoveToContent(), XmlNodeType::EndElement);
  EXPECT_EQ(reader.Name(), "list");
  EXPECT_EQ(reader.LineNumber(), 7) << "an end tag reports its own line";
  reader.ReadEndElement();
  reader.ExpectEndOfDocument();
  EXPECT_TRUE(reader.Eof());
}

TEST(XmlReader, KeepsTheWhiteSpaceOfTextsAndSkipsItBetweenElements) {
  XmlReader reader("<a>\n  <b>  two  spaces  </b>\n  <c> </c>\n  <d>line\nbreak</d>\n</a>");
  reader.ReadStartElement("a");
  EXPECT_EQ(reader.ReadElementString("b"), "  two  spaces  ");
  // White space that is an element's whole content counts as text, unlike the line breaks and
  // indents between <b>, <c> and <d>.
  EXPECT_EQ(reader.ReadElementString("c"), " ");
  EXPECT_EQ(reader.ReadElementString("d"), "line\nbreak");
  reader.ReadEndElement();
}

TEST(XmlReader, AttributesKeepEscapedLineBreaksAndTabs) {
  XmlReader reader("<a v=\"one&#10;two&#9;three\" plain=\"back\\nslash\"/>");
  reader.MoveToContent();
  // A line break typed straight into an attribute would be read as a space by XML's rules; written
  // as &#10; and &#9;, the characters survive.
  EXPECT_EQ(reader.GetAttribute("v"), "one\ntwo\tthree");
  EXPECT_EQ(reader.GetAttribute("plain"), "back\\nslash") << "a backslash-n is two plain characters to the reader";
}

TEST(XmlReader, SkipPassesOverAWholeElement) {
  XmlReader reader("<a><skip><deep><deeper/>text</deep></skip><next/></a>");
  reader.ReadStartElement("a");
  ASSERT_TRUE(reader.IsStartElement("skip"));
  // The skipped element holds a nested one with an end tag of its own, so the reader has to go on
  // to </skip> and not stop at </deep>.
  reader.Skip();
  EXPECT_TRUE(reader.IsStartElement("next"));
}

TEST(XmlReader, ReadCountTellsWhetherTheReaderMoved) {
  XmlReader reader("<a><b/></a>");
  reader.MoveToContent();
  const auto before = reader.ReadCount();
  (void)reader.IsStartElement("a");
  (void)reader.GetAttribute("x");
  EXPECT_EQ(reader.ReadCount(), before);
  reader.Read();
  EXPECT_GT(reader.ReadCount(), before);
}

TEST(XmlReader, AcceptsAByteOrderMark) {
  XmlReader reader("\xEF\xBB\xBF<a>x</a>");
  EXPECT_EQ(reader.ReadElementString("a"), "x");
}

// One row of the table below: the steps must fail on this line, counted from 1, and fragment only
// has to occur somewhere in the error's detail.
struct Rejection {
  const char* what;
  std::string text;
  std::function<void(XmlReader&)> steps;
  int line;
  const char* fragment;
};

// A word-shaped reading: <w id> with <pt> then <en>, nothing else.
void ReadWordShape(XmlReader& r) {
  // The attribute is asked for while the reader stands on <w>; ReadStartElement then moves past
  // the tag, so these calls cannot be swapped.
  r.MoveToContent();
  (void)r.RequireAttribute("id");
  r.ReadStartElement("w");
  r.ReadElementString("pt");
  r.ReadElementString("en");
  r.ReadEndElement();
  r.ExpectEndOfDocument();
}

TEST(XmlReader, StrictReadingRejectsEveryDeviationAtItsLine) {
  const Rejection cases[] = {
      {"missing element", "<w id=\"a\">\n  <pt>x</pt>\n</w>", ReadWordShape, 3, "expected <en>, found </w>"},
      {"other order", "<w id=\"a\">\n  <en>x</en>\n  <pt>y</pt>\n</w>", ReadWordShape, 2, "expected <pt>, found <en>"},
      {"other name", "<w id=\"a\">\n  <pt>x</pt>\n  <EN>y</EN>\n</w>", ReadWordShape, 3, "expected <en>, found <EN>"},
      {"unexpected element", "<w id=\"a\">\n  <pt>x</pt>\n  <en>y</en>\n  <es>z</es>\n</w>", ReadWordShape, 4,
       "expected </w>, found <es>"},
      {"text where an element belongs", "<w id=\"a\">\n  stray\n  <pt>x</pt><en/>\n</w>", ReadWordShape, 2,
       "expected <pt>, found text \"\n  stray\n  \""},
      {"element inside a text", "<w id=\"a\">\n  <pt>x<b>bold</b></pt>\n</w>", ReadWordShape, 2,
       "<pt> may hold only text, found <b>"},
      {"missing attribute", "<w>\n</w>", ReadWordShape, 1, "<w> has no attribute \"id\""},
      {"missing end element", "<w id=\"a\">\n  <pt>x</pt>\n  <en>y</en>\n", ReadWordShape, 3,
       "the document ends inside <w>: its end tag is missing"},
      {"cut off in a text", "<w id=\"a\">\n  <pt>x</pt>\n  <en>y", ReadWordShape, 3, "ends inside <en>"},
      {"mismatched end element", "<w id=\"a\">\n  <pt>x</en>\n</w>", ReadWordShape, 2, "mismatch"},
      {"second root", "<w id=\"a\"><pt/><en/></w>\n<w id=\"b\"/>", ReadWordShape, 2, "Extra content"},
      {"trailing junk", "<w id=\"a\"><pt/><en/></w>\njunk", ReadWordShape, 2, "Extra content"},
      {"undeclared entity", "<w id=\"a\">\n  <pt>&nbsp;</pt><en/>\n</w>", ReadWordShape, 2, "nbsp"},
      {"duplicate attribute", "<w id=\"a\" id=\"b\"><pt/><en/></w>", ReadWordShape, 1, "id"},
      {"undeclared prefix", "<w id=\"a\">\n<p:pt>x</p:pt><en/></w>", ReadWordShape, 2, "p"},
      {"control character", "<w id=\"a\"><pt>&#1;</pt><en/></w>", ReadWordShape, 1, ""},
      {"empty document", "", ReadWordShape, 1, "the document is empty"},
      {"blank document", "  \n\t", ReadWordShape, 1, "the document is empty"},
      {"not XML", "dictionary", ReadWordShape, 1, ""},
  };
  for (const Rejection& c : cases) {
    const XmlError error = ErrorOf(c.text, c.steps);
    EXPECT_EQ(error.Line(), c.line) << c.what << ": " << error.what();
    EXPECT_NE(error.Detail().find(c.fragment), std::string::npos) << c.what << ": " << error.what();
    EXPECT_NE(std::string(error.what()).find("test.xml, line " + std::to_string(c.line) + ": "), std::string::npos)
        << c.what << ": the message names the document and the line: " << error.what();
  }
}

TEST(XmlReader, LineNumbersStayRightInLongDocuments) {
  std::string text = "<a>";
  text.append(70000, '\n');
  text += "<b></c></a>";
  const XmlError error = ErrorOf(text, ReadAll);
  EXPECT_EQ(error.Line(), 70001);
}

TEST(XmlReader, AfterAFaultEveryReadRaisesTheSameError) {
  XmlReader reader("<a><b></a>", "x");
  // The first fault comes from </a> while <b> is still open; the calls after it must throw again
  // rather than resume or report the end.
  EXPECT_THROW(ReadAll(reader), XmlError);
  try {
    reader.Read();
    FAIL() << "a failed reader read on";
  } catch (const XmlError& e) {
    EXPECT_EQ(e.Line(), 1);
  }
  EXPECT_THROW(reader.MoveToContent(), XmlError);
}

TEST(XmlReader, RefusesDoctypesAndNeverFetchesEntities) {
  const std::string secretPath = testsupport::Fixture("xml/secret.txt").string();
  struct Hostile {
    const char* file;
    int line;
  };
  for (const Hostile& h :
       {Hostile{"xml/hostile-external-entity.xml", 2}, Hostile{"xml/hostile-parameter-entity.xml", 2},
        Hostile{"xml/hostile-external-dtd.xml", 2}, Hostile{"xml/hostile-billion-laughs.xml", 2},
        Hostile{"xml/hostile-billion-laughs-attribute.xml", 2}}) {
    // The replacement loop below ends because the new text has a slash, not a quote, before the
    // file name. Its 12 is the length of the quoted name, quotes included.
    std::string text = ReadFixture(h.file);
    // An empty text would be refused too, but for another reason, so a fixture that failed to load
    // stops the test here.
    ASSERT_FALSE(text.empty()) << h.file;
    // Point the entities at the real file, so a reader that did resolve them
    // would find it.
    for (auto at = text.find("\"secret.txt\""); at != std::string::npos; at = text.find("\"secret.txt\""))
      text.replace(at, 12, "\"file://" + secretPath + "\"");

    engine::LogCapture log;
    XmlReader reader(text, h.file);
    // Collects names, id values and texts handed out before the error, since a reader could give
    // away an entity's content and only then refuse the document.
    std::string seen;
    try {
      while (reader.Read()) {
        seen += reader.Name();
        if (reader.NodeType() == XmlNodeType::Element) seen += reader.GetAttribute("id").value_or("");
        seen += reader.ReadString();
      }
      ADD_FAILURE() << h.file << " was accepted";
    } catch (const XmlError& e) {
      EXPECT_EQ(e.Line(), h.line) << h.file << ": " << e.what();
      EXPECT_NE(e.Detail().find("DOCTYPE"), std::string::npos) << h.file << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find("TOP-SECRET"), std::string::npos) << h.file;
    }
    EXPECT_EQ(seen.find("TOP-SECRET"), std::string::npos) << h.file;
    EXPECT_EQ(seen.find("lollol"), std::string::npos) << h.file;
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find("TOP-SECRET"), std::string::npos) << h.file;
  }
}

TEST(XmlReader, RefusesDocumentsNestedBeyondReason) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "<a>\n";
  const XmlError error = ErrorOf(text, ReadAll);
  EXPECT_NE(error.Detail().find("depth"), std::string::npos) << error.what();
  // The bounds leave the exact limit open: the first 200 levels must be read, and the refusal must
  // come before level 1000, long before the text ends.
  EXPECT_GT(error.Line(), 200);
  EXPECT_LT(error.Line(), 1000);
}

TEST(XmlReader, ReadsUtf8WhateverTheDeclarationSays) {
  // Invalid UTF-8 is refused at its line.
  {
    XmlReader reader(ReadFixture("xml/invalid-utf8.xml"), "invalid-utf8.xml");
    try {
      ReadAll(reader);
      FAIL() << "invalid UTF-8 was accepted";
    } catch (const XmlError& e) {
      EXPECT_EQ(e.Line(), 4) << e.what();
      EXPECT_NE(e.Detail().find("UTF-8"), std::string::npos) << e.what();
    }
  }
  // A Latin-1 declaration does not make a Latin-1 byte readable.
  EXPECT_THROW(
      {
        XmlReader reader(ReadFixture("xml/declared-latin1.xml"));
        ReadAll(reader);
      },
      XmlError);
  // Nor does another declared encoding stop UTF-8 from being read as such.
  XmlReader reader("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>caf\xC3\xA9 \xE7\x8C\xAB</a>");
  // The declaration names UTF-16 but the bytes are UTF-8: é stays the two bytes C3 A9 and the CJK
  // letter the three bytes E7 8C AB.
  EXPECT_EQ(reader.ReadElementString("a"), "caf\xC3\xA9 \xE7\x8C\xAB");
}

}  // namespace
