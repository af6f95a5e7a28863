#pragma once
// A strict, forward-only reader over one XML document held in memory.
//
// What a caller may rely on:
// - The text is read as UTF-8 whatever its declaration says; invalid UTF-8,
//   malformed markup, a second root or trailing junk raise XmlError.
// - No DTD is accepted (a DOCTYPE raises XmlError), no entity is expanded
//   beyond the five predefined ones and character references, nothing is
//   fetched from disk or network.
// - Every XmlError names the line of the fault (and the document's name when
//   one was given), so a data file with a typo points at its own line.
// - Nothing here crashes; libxml2's warnings go to the developer's log, and
//   the owner of the record decides what a failure means.
//
// The operations are the ones the game's record readers use: move to the next
// content node, look at the element's name, emptiness and attributes, read the
// start or end of a named element, read an element's text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/xml/XmlError.h"

namespace engine {

enum class XmlNodeType {
  None,  // before the first Read and at the end of the document
  Element,
  EndElement,
  Text,
  CData,
  Whitespace,  // white space between or inside elements
  Comment,
  ProcessingInstruction,
};

class XmlReader {
 public:
  // Reads `text` (a whole document). `source` names it in error messages
  // ("Localization/dictionary"). Nothing is parsed until the first Read.
  explicit XmlReader(std::string_view text, std::string_view source = {});
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Moves to the next node. False at the end of the document.
  bool Read();
  // Skips white space, comments and processing instructions, reading first if
  // nothing was read yet; stops on an element, an end element, text or the
  // end of the document, and returns the type of that node.
  XmlNodeType MoveToContent();
  // Skips the current element with everything inside it (or the current
  // node if it is not an element).
  void Skip();

  XmlNodeType NodeType() const { return nodeType; }
  bool Eof() const { return eof; }
  // Qualified name of the current element or end element; "" on any other node.
  std::string Name() const;
  std::string LocalName() const;
  // Namespace of the current element; "" when it is in no namespace.
  std::string NamespaceUri() const;
  // True only for <a/>; <a></a> is not empty.
  bool IsEmptyElement() const;
  int Depth() const;
  // Line of the current node: for an element the line its start tag ends
  // on, for an end element the line of its end tag, for a text the line of
  // its first visible character.
  int LineNumber() const { return line; }
  // Grows by one with every node read: two readings tell whether a record
  // reader moved at all.
  std::uint64_t ReadCount() const { return readCount; }

  // The attribute of the current element, or nothing.
  std::optional<std::string> GetAttribute(std::string_view name) const;
  // The attribute of the current element; raises XmlError naming the element
  // and the attribute if it is missing.
  std::string RequireAttribute(std::string_view name) const;

  // MoveToContent, then: is it an element (of that name)?
  bool IsStartElement();
  bool IsStartElement(std::string_view name);
  // MoveToContent, require an element (of that name), move past its start.
  void ReadStartElement();
  void ReadStartElement(std::string_view name);
  // MoveToContent, require an end element, move past it.
  void ReadEndElement();
  // MoveToContent, require an element (of that name) holding only text, and
  // return that text, moving past the element. <a/> and <a></a> give "".
  std::string ReadElementString();
  std::string ReadElementString(std::string_view name);
  // The text, CDATA and white space from the current node on, joined,
  // skipping comments; stops on the first element, end element or end of the
  // document, where the reader then stands. "" when it stands on none.
  std::string ReadString();
  // Requires that nothing but white space, comments and processing
  // instructions follows, and reads to the end so that any fault in the
  // remaining text is reported too.
  void ExpectEndOfDocument();

  // Raises XmlError at the current line.
  [[noreturn]] void Fail(const std::string& detail) const;
  // Describes the current node for a message: <a>, </a>, text "...", ...
  std::string DescribeNode() const;

  const std::string& Source() const { return source; }

  // "<name>" and "</name>", for messages.
  static std::string Tag(std::string_view name);
  static std::string EndTag(std::string_view name);

 private:
  struct Handle;
  // Requires an element; of that name unless `name` is empty.
  void RequireElement(std::string_view name) const;
  // Ends the read for good: this and every later Read raise the same error.
  [[noreturn]] void Abort(int atLine, const std::string& detail);
  [[noreturn]] void FailParse();

  std::string text;
  std::string source;
  std::unique_ptr<Handle> handle;
  XmlNodeType nodeType = XmlNodeType::None;
  bool started = false;
  bool eof = false;
  bool failed = false;
  std::unique_ptr<XmlError> failure;
  int line = 1;     // where the current node is reported
  int endLine = 1;  // where the current node ends
  std::uint64_t readCount = 0;
  std::vector<std::string> openElements;  // names of the elements we are inside
  std::string firstError;
  int firstErrorLine = 0;
  std::string cutOffInside;  // the element left open when the text ran out
  int errorsSeen = 0;

  friend struct XmlReaderErrors;
};

}  // namespace engine
