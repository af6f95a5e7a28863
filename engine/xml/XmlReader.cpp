/*
 * Pulls nodes one at a time out of an XML text held in memory, driving libxml2's text reader and
 * turning its faults into XmlError. Read is the one place that advances: it vets the text before
 * the first parse, keeps the stack of open elements, maps libxml2's node type and works out the
 * line. The other moving methods are loops and checks built on Read. Errors raised through Abort
 * are final, because later Reads throw the stored one again; those raised through Fail leave the
 * reader standing where it was. The queries ask libxml2 about its current node and use nodeType as
 * their guard.
 */
#include "engine/xml/XmlReader.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <climits>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Nothing a game document may name is ever fetched: no DTD, no external
// entity, no file, no network. The loader is process-wide in libxml2, and the
// game has no other use for it.
xmlParserInputPtr RefuseExternalEntity(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*ctxt*/) {
  return nullptr;
}

// The local static makes the set-up run once per process, however many readers are created. Read
// calls this before it creates a libxml2 reader, so the refusing loader is in place before any
// parsing starts.
void PrepareLibrary() {
  static const bool prepared = [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(RefuseExternalEntity);
    return true;
  }();
  (void)prepared;
}

// Strict reading: no entity substitution, no DTD loading, no huge-document
// allowance, no network; the declared encoding is ignored (our documents are
// UTF-8); line numbers beyond 65535 are kept.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_BIG_LINES;

// libxml2 ends its messages with a line break, which would split the XmlError text. A null message
// gives "".
std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// A text with no bytes, or with a byte order mark and nothing else, counts as blank: the loop
// finds no character to object to.
bool IsBlank(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

int LineOf(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// A short excerpt of a text for a message, cut on a UTF-8 character boundary.
std::string Excerpt(std::string_view text) {
  constexpr std::size_t kMax = 30;
  if (text.size() <= kMax) return std::string(text);
  // text[cut] exists because the text is longer than kMax. Stepping back over continuation bytes
  // (10xxxxxx) lands on a lead byte: when a three-byte character fills bytes 29 to 31, cut goes
  // from 30 to 29 and the whole character is left out.
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

constexpr const char* kNoDoctype = "a DOCTYPE is not allowed in this document";

// Where a DOCTYPE starts, looking through the prolog (byte order mark, white
// space, XML declaration, processing instructions, comments) the way a
// parser would.
std::optional<std::size_t> DoctypeOffset(std::string_view text) {
  std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (;;) {
    i = text.find_first_not_of(" \t\r\n", i);
    if (i == std::string_view::npos) return std::nullopt;
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, 2) == "<?") {
      // The search starts after the opening "<?", so the question mark of "<?>" cannot serve as
      // its own end. The comment branch starts after "<!--" for the same reason.
      const auto close = text.find("?>", i + 2);
      // An unclosed instruction is no DOCTYPE; the parser meets it later and reports it as
      // malformed.
      if (close == std::string_view::npos) return std::nullopt;
      i = close + 2;
    } else if (rest.substr(0, 4) == "<!--") {
      const auto close = text.find("-->", i + 4);
      if (close == std::string_view::npos) return std::nullopt;
      i = close + 3;
    } else if (rest.substr(0, 9) == "<!DOCTYPE") {
      return i;
    } else {
      // Anything else, normally the root element, ends the prolog. Stopping here keeps the
      // characters "<!DOCTYPE" inside the root's text or CDATA from being taken for a declaration.
      return std::nullopt;
    }
  }
}

int CountLineBreaks(std::string_view text) {
  int count = 0;
  for (char c : text)
    if (c == '\n') ++count;
  return count;
}

// The view borrows libxml2's memory, so use it before the reader moves on; Str makes a copy that
// lasts.
std::string_view View(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

std::string Str(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

}  // namespace

// Owns the libxml2 reader, which stays null until the first Read. The text member is declared
// before the handle, so the reader is freed before the bytes it was given.
struct XmlReader::Handle {
  xmlTextReaderPtr reader = nullptr;
  ~Handle() {
    if (reader) xmlFreeTextReader(reader);
  }
};

// Receives libxml2's messages for one reader: the first error is kept for
// the XmlError that ends the read; warnings go to the developer's log.
struct XmlReaderErrors {
  // It records and never throws, because an exception must not travel through libxml2's C frames.
  // Read looks at errorsSeen once the libxml2 call has returned and raises the error there.
  static void Receive(void* userData, xmlErrorPtr error) {
    auto* self = static_cast<XmlReader*>(userData);
    if (!self || !error) return;
    if (error->level == XML_ERR_WARNING) {
      std::string text = self->source.empty() ? std::string("XML") : self->source;
      Log::Warning(text + ", line " + std::to_string(error->line) + ": " + Trimmed(error->message));
      return;
    }
    // Later errors are counted but not kept, since they are often mere consequences of the first.
    if (self->errorsSeen++ == 0) {
      self->firstError = Trimmed(error->message);
      self->firstErrorLine = error->line;
      // libxml2 calls text that does not start with markup "empty".
      if (error->code == XML_ERR_DOCUMENT_EMPTY) self->firstError = "the text is not XML: no element starts it";
      // libxml2 calls a document cut off inside its root "extra content at
      // the end"; its parser knows which element was still open.
      if ((error->code == XML_ERR_DOCUMENT_END || error->code == XML_ERR_TAG_NOT_FINISHED) &&
          error->domain == XML_FROM_PARSER && error->ctxt) {
        auto* parser = static_cast<xmlParserCtxtPtr>(error->ctxt);
        if (parser->nameNr > 0 && parser->name) self->cutOffInside = reinterpret_cast<const char*>(parser->name);
      }
    }
  }
};

XmlReader::XmlReader(std::string_view text_, std::string_view source_)
    : text(text_), source(source_), handle(std::make_unique<Handle>()) {}

// Defined here, where Handle is a complete type; unique_ptr could not delete it from the header.
XmlReader::~XmlReader() = default;

// The error is stored before it is thrown so that Read can raise it again. Setting nodeType to
// None makes the queries answer "nothing" instead of describing the node where the read broke off.
void XmlReader::Abort(int atLine, const std::string& detail) {
  failed = true;
  failure = std::make_unique<XmlError>(source, atLine, detail);
  nodeType = XmlNodeType::None;
  throw *failure;
}

// Picks the most telling account of a failed read: the element left open, then libxml2's first
// error, then a general message. Abort does not return, so each step is reached only when the ones
// before it had nothing to say.
void XmlReader::FailParse() {
  if (!cutOffInside.empty()) {
    const auto last = text.find_last_not_of(" \t\r\n");
    Abort(LineOf(text, last == std::string::npos ? 0 : last),
          "the document ends inside " + Tag(cutOffInside) + ": its end tag is missing");
  }
  if (errorsSeen > 0) Abort(firstErrorLine > 0 ? firstErrorLine : line, firstError);
  int parserLine = handle->reader ? xmlTextReaderGetParserLineNumber(handle->reader) : 0;
  Abort(parserLine > 0 ? parserLine : line, "the document is not well-formed XML");
}

bool XmlReader::Read() {
  if (failed) throw *failure;
  if (eof) return false;
  if (!started) {
    started = true;
    if (IsBlank(text)) Abort(1, "the document is empty");
    // libxml2 takes the size as an int, so a longer text would not survive the cast below.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) Abort(1, "the document is too large");
    // Refused before libxml2 sees it, so not even the internal subset is parsed.
    if (const auto at = DoctypeOffset(text)) Abort(LineOf(text, *at), kNoDoctype);
    PrepareLibrary();
    handle->reader = xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions);
    if (!handle->reader) Abort(1, "the document could not be opened for reading");
    // libxml2 keeps this pointer for its callbacks, so the reader must stay at one address; the
    // deleted copy operations see to that.
    xmlTextReaderSetStructuredErrorHandler(handle->reader, &XmlReaderErrors::Receive, this);
  }

  // The node we leave decides which elements we are inside of.
  if (nodeType == XmlNodeType::Element && !IsEmptyElement())
    openElements.push_back(Name());
  else if (nodeType == XmlNodeType::EndElement && !openElements.empty())
    openElements.pop_back();

  // Kept before endLine is overwritten, as the base for the next node's line. The element stack
  // had to be updated above, since the call below replaces the node that Name and IsEmptyElement
  // look at.
  const int previousEnd = endLine;
  const int rc = xmlTextReaderRead(handle->reader);
  // A recorded error ends the read even when libxml2 still returns a node.
  if (rc < 0 || errorsSeen > 0) FailParse();
  if (rc == 0) {
    eof = true;
    nodeType = XmlNodeType::None;
    return false;
  }
  ++readCount;

  switch (xmlTextReaderNodeType(handle->reader)) {
    case XML_READER_TYPE_ELEMENT:
      nodeType = XmlNodeType::Element;
      break;
    case XML_READER_TYPE_END_ELEMENT:
      nodeType = XmlNodeType::EndElement;
      break;
    case XML_READER_TYPE_TEXT:
      nodeType = XmlNodeType::Text;
      break;
    case XML_READER_TYPE_CDATA:
      nodeType = XmlNodeType::CData;
      break;
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
      nodeType = XmlNodeType::Whitespace;
      break;
    case XML_READER_TYPE_COMMENT:
      nodeType = XmlNodeType::Comment;
      break;
    case XML_READER_TYPE_PROCESSING_INSTRUCTION:
      nodeType = XmlNodeType::ProcessingInstruction;
      break;
    case XML_READER_TYPE_DOCUMENT_TYPE:
      // Abort never returns, so no break is needed before the next case.
      Abort(previousEnd, kNoDoctype);
    case XML_READER_TYPE_ENTITY_REFERENCE:
      Abort(previousEnd, "entity references are not allowed in this document");
    default:
      Abort(previousEnd, "unexpected kind of XML node");
  }

  // libxml2 records the line where an element's start tag ends, which is
  // where we report the element. An end tag starts where the node before it
  // ended; a text is reported at its first visible character, counted from
  // where the node before it ended.
  switch (nodeType) {
    case XmlNodeType::Element: {
      const long nodeLine = xmlGetLineNo(xmlTextReaderCurrentNode(handle->reader));
      // A line number that is missing or does not fit falls back to where the previous node ended.
      line = endLine = nodeLine > 0 && nodeLine < INT_MAX ? static_cast<int>(nodeLine) : previousEnd;
      break;
    }
    case XmlNodeType::EndElement:
      line = endLine = previousEnd;
      break;
    default: {
      const std::string_view value = View(xmlTextReaderConstValue(handle->reader));
      const std::size_t visible = value.find_first_not_of(" \t\r\n");
      // With previousEnd 4 and the value "\n\n  hi\n", two breaks precede the "h", so line is 6;
      // all three breaks make endLine 7. A value of nothing but white space is reported where it
      // ends.
      line = previousEnd + CountLineBreaks(value.substr(0, visible == std::string_view::npos ? value.size() : visible));
      endLine = previousEnd + CountLineBreaks(value);
    }
  }
  return true;
}

// Stays put when already on content, so checks built on it can be repeated: IsStartElement and a
// following ReadStartElement look at the same node.
XmlNodeType XmlReader::MoveToContent() {
  if (!started) Read();
  while (!eof) {
    switch (nodeType) {
      case XmlNodeType::Element:
      case XmlNodeType::EndElement:
      case XmlNodeType::Text:
      case XmlNodeType::CData:
        return nodeType;
      default:
        Read();
    }
  }
  return XmlNodeType::None;
}

void XmlReader::Skip() {
  if (!started) {
    Read();
    return;
  }
  if (nodeType == XmlNodeType::Element && !IsEmptyElement()) {
    // Depth tells the matching end tag from nested ones of the same name. In
    // <a><b><b>x</b></b><c/></a>, skipping from the outer b (depth 1) passes the inner </b> at
    // depth 2, stops at the outer one, and the last Read moves to <c/>.
    const int depth = Depth();
    while (Read())
      if (nodeType == XmlNodeType::EndElement && Depth() == depth) break;
  }
  Read();
}

// The guard matters because libxml2 has made-up names for other nodes, such as "#text".
std::string XmlReader::Name() const {
  if (nodeType != XmlNodeType::Element && nodeType != XmlNodeType::EndElement) return {};
  return Str(xmlTextReaderConstName(handle->reader));
}

std::string XmlReader::LocalName() const {
  if (nodeType != XmlNodeType::Element && nodeType != XmlNodeType::EndElement) return {};
  return Str(xmlTextReaderConstLocalName(handle->reader));
}

std::string XmlReader::NamespaceUri() const {
  if (nodeType != XmlNodeType::Element && nodeType != XmlNodeType::EndElement) return {};
  return Str(xmlTextReaderConstNamespaceUri(handle->reader));
}

// <a/> has no EndElement node of its own. Read therefore must not push it on openElements, and
// Skip and ReadElementString must not wait for its end. libxml2 returns -1 on failure, hence the
// comparison with 1.
bool XmlReader::IsEmptyElement() const {
  return nodeType == XmlNodeType::Element && xmlTextReaderIsEmptyElement(handle->reader) == 1;
}

int XmlReader::Depth() const {
  if (!handle->reader || nodeType == XmlNodeType::None) return 0;
  return xmlTextReaderDepth(handle->reader);
}

std::optional<std::string> XmlReader::GetAttribute(std::string_view name) const {
  if (nodeType != XmlNodeType::Element) return std::nullopt;
  // A string_view need not end in a zero byte, which libxml2 expects, so the name is copied.
  const std::string key(name);
  xmlChar* value = xmlTextReaderGetAttribute(handle->reader, reinterpret_cast<const xmlChar*>(key.c_str()));
  if (!value) return std::nullopt;
  std::string result(reinterpret_cast<const char*>(value));
  // libxml2 allocated this copy for the caller, so it goes back through xmlFree. An attribute that
  // is present but empty gives "", not nullopt.
  xmlFree(value);
  return result;
}

std::string XmlReader::RequireAttribute(std::string_view name) const {
  if (nodeType != XmlNodeType::Element)
    Fail("expected an element with the attribute \"" + std::string(name) + "\", found " + DescribeNode());
  auto value = GetAttribute(name);
  if (!value) Fail(Tag(Name()) + " has no attribute \"" + std::string(name) + "\"");
  return *value;
}

bool XmlReader::IsStartElement() { return MoveToContent() == XmlNodeType::Element; }

// Compares the qualified name, so a prefix is part of what must match.
bool XmlReader::IsStartElement(std::string_view name) { return IsStartElement() && Name() == name; }

void XmlReader::RequireElement(std::string_view name) const {
  if (nodeType != XmlNodeType::Element || (!name.empty() && Name() != name)) {
    const std::string wanted = name.empty() ? std::string("an element") : Tag(name);
    Fail("expected " + wanted + ", found " + DescribeNode());
  }
}

// For <a/> the final Read passes the whole element. No end tag follows, so a caller that pairs
// this with ReadEndElement must look at IsEmptyElement first, or it would take the parent's end
// tag.
void XmlReader::ReadStartElement() {
  MoveToContent();
  RequireElement({});
  Read();
}

void XmlReader::ReadStartElement(std::string_view name) {
  MoveToContent();
  RequireElement(name);
  Read();
}

void XmlReader::ReadEndElement() {
  MoveToContent();
  if (nodeType != XmlNodeType::EndElement) {
    // Read pushes an element only when leaving its start tag, so back() is the element around the
    // current node even when that node is a child's start.
    const std::string wanted = openElements.empty() ? std::string("an end tag") : EndTag(openElements.back());
    Fail("expected " + wanted + ", found " + DescribeNode());
  }
  Read();
}

std::string XmlReader::ReadElementString() { return ReadElementString({}); }

std::string XmlReader::ReadElementString(std::string_view name) {
  MoveToContent();
  RequireElement(name);
  if (IsEmptyElement()) {
    Read();
    return {};
  }
  // Kept for the message below; after the next Read, Name() speaks of another node.
  const std::string elementName = Name();
  Read();
  std::string value = ReadString();
  if (nodeType != XmlNodeType::EndElement) Fail(Tag(elementName) + " may hold only text, found " + DescribeNode());
  Read();
  return value;
}

// Comments are stepped over and the pieces joined: the content of <a>x<!--c-->y</a> gives "xy".
// Before the first Read it returns "" without starting the parse.
std::string XmlReader::ReadString() {
  std::string value;
  while (!eof && started) {
    if (nodeType == XmlNodeType::Text || nodeType == XmlNodeType::CData || nodeType == XmlNodeType::Whitespace)
      value += Str(xmlTextReaderConstValue(handle->reader));
    else if (nodeType != XmlNodeType::Comment && nodeType != XmlNodeType::ProcessingInstruction)
      break;
    Read();
  }
  return value;
}

void XmlReader::ExpectEndOfDocument() {
  if (MoveToContent() != XmlNodeType::None) Fail("expected the end of the document, found " + DescribeNode());
}

std::string XmlReader::Tag(std::string_view name) {
  std::string tag;
  tag.reserve(name.size() + 2);
  tag.append("<").append(name).append(">");
  return tag;
}

std::string XmlReader::EndTag(std::string_view name) {
  std::string tag;
  tag.reserve(name.size() + 3);
  tag.append("</").append(name).append(">");
  return tag;
}

// Unlike Abort, this does not set failed: a caller that catches the error can go on reading from
// the same node.
void XmlReader::Fail(const std::string& detail) const { throw XmlError(source, line, detail); }

std::string XmlReader::DescribeNode() const {
  switch (nodeType) {
    case XmlNodeType::Element:
      return Tag(Name());
    case XmlNodeType::EndElement:
      return EndTag(Name());
    case XmlNodeType::Text:
    case XmlNodeType::CData:
      return "text \"" + Excerpt(Str(xmlTextReaderConstValue(handle->reader))) + "\"";
    case XmlNodeType::Whitespace:
      return "white space";
    case XmlNodeType::Comment:
      return "a comment";
    case XmlNodeType::ProcessingInstruction:
      return "a processing instruction";
    case XmlNodeType::None:
      break;
  }
  // The None type stands for both ends of the read; eof tells them apart.
  return eof ? "the end of the document" : "nothing";
}

}  // namespace engine
