#pragma once
// Writes one XML document into memory: UTF-8, with an XML declaration, each
// child element on its own line indented by two spaces.
//
// What a caller may rely on: whatever it writes reads back through XmlReader
// to the same names, attribute values and texts (line breaks, tabs and
// carriage returns included). Text that no XML document can hold (invalid
// UTF-8, control characters other than tab, line feed and carriage return),
// an invalid element or attribute name, or an end without a start raises
// XmlError instead of producing a document that would not read back.

#include <memory>
#include <string>
#include <string_view>

#include "engine/xml/XmlError.h"

namespace engine {

class XmlWriter {
 public:
  XmlWriter();
  ~XmlWriter();
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // The XML declaration; call first.
  void WriteStartDocument();
  void WriteStartElement(std::string_view name);
  // An attribute of the element just started (before any content).
  void WriteAttributeString(std::string_view name, std::string_view value);
  void WriteString(std::string_view text);
  // <name>text</name>
  void WriteElementString(std::string_view name, std::string_view text);
  void WriteEndElement();
  // Closes every element still open.
  void WriteEndDocument();

  // The document written so far.
  std::string ToString();

  // True if `text` is UTF-8 made only of characters an XML document may hold.
  static bool IsWritableText(std::string_view text);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle;
  int openElements = 0;
};

}  // namespace engine
