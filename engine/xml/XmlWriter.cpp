/*
 * Builds an XML document in a libxml2 memory buffer, checking names and texts before libxml2 gets
 * them. Calls follow document order: the declaration first, an element's attributes before its
 * content, and each end after what it closes; ToString then flushes and copies the buffer. The
 * writing calls run inside an ErrorScope, which catches libxml2's message, and Check turns a
 * negative result into an XmlError carrying it. openElements is the count that lets a stray end be
 * refused.
 */
#include "engine/xml/XmlWriter.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlwriter.h>

namespace engine {
namespace {

// The pointer is good only while the string lives. A temporary, as in X(std::string(name)), lasts
// until the end of the full expression, which covers the libxml2 call.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Decodes one UTF-8 sequence at `i`; returns false on a malformed one.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  char32_t min;
  if (lead < 0x80) {
    cp = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    // min is the smallest code point that needs this many bytes. It exposes overlong forms: C0 80
    // decodes to 0, which is below 0x80.
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (i + length > text.size()) return false;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms, values past the Unicode range and surrogates. i moves on only after
  // this test, so a failure leaves it at the start of the bad sequence.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += length;
  return true;
}

// The characters XML 1.0 allows. Leaving out zero also matters to X, whose C string would end at
// an embedded zero byte and lose the rest.
bool IsXmlChar(char32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

// libxml2 reports writer faults through its process-wide handler; while we
// write, they are kept for the XmlError instead of going to stderr.
struct ErrorScope {
  std::string first;
  xmlStructuredErrorFunc previousFunc;
  void* previousContext;
  ErrorScope() : previousFunc(xmlStructuredError), previousContext(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(this, &ErrorScope::Receive);
  }
  // Runs when Check throws too, so the process-wide handler is put back on every way out.
  ~ErrorScope() { xmlSetStructuredErrorFunc(previousContext, previousFunc); }
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;
  static void Receive(void* context, xmlErrorPtr error) {
    auto* self = static_cast<ErrorScope*>(context);
    if (self && error && error->message && self->first.empty()) {
      self->first = error->message;
      while (!self->first.empty() && self->first.back() == '\n') self->first.pop_back();
    }
  }
};

}  // namespace

struct XmlWriter::Handle {
  xmlBufferPtr buffer = nullptr;
  xmlTextWriterPtr writer = nullptr;
  ~Handle() {
    // The writer goes first, because freeing it can still flush output into the buffer.
    if (writer) xmlFreeTextWriter(writer);
    if (buffer) xmlBufferFree(buffer);
  }
};

XmlWriter::XmlWriter() : handle(std::make_unique<Handle>()) {
  xmlInitParser();
  ErrorScope scope;
  handle->buffer = xmlBufferCreate();
  if (handle->buffer) handle->writer = xmlNewTextWriterMemory(handle->buffer, 0);
  // A missing buffer leaves the writer null as well, so one test covers both failures. The handle
  // member is already built and frees what was created.
  if (!handle->writer) throw XmlError({}, 0, "could not start an XML document in memory");
  xmlTextWriterSetIndent(handle->writer, 1);
  xmlTextWriterSetIndentString(handle->writer, reinterpret_cast<const xmlChar*>("  "));
}

XmlWriter::~XmlWriter() = default;

bool XmlWriter::IsWritableText(std::string_view text) {
  std::size_t i = 0;
  char32_t cp = 0;
  while (i < text.size()) {
    if (!NextCodePoint(text, i, cp) || !IsXmlChar(cp)) return false;
  }
  return true;
}

namespace {
void CheckName(std::string_view name) {
  // The order of the tests counts: libxml2 would validate "a\0b" as just "a", so IsWritableText
  // has to refuse the zero byte first.
  const std::string n(name);
  if (name.empty() || !XmlWriter::IsWritableText(name) || xmlValidateName(X(n), 0) != 0)
    throw XmlError({}, 0, "\"" + n + "\" is not a valid XML name");
}
void CheckText(std::string_view text, const char* what) {
  if (!XmlWriter::IsWritableText(text))
    throw XmlError({}, 0, std::string(what) + " holds bytes that are not UTF-8 or characters XML cannot hold");
}
}  // namespace

namespace {
// The libxml2 call is an argument, so it has finished, and scope holds any message, before this
// body runs. Zero and positive results are success, as the writer returns byte counts.
void Check(int rc, const char* what, const ErrorScope& scope) {
  if (rc >= 0) return;
  std::string detail = std::string("could not write ") + what;
  if (!scope.first.empty()) detail += ": " + scope.first;
  throw XmlError({}, 0, detail);
}
}  // namespace

void XmlWriter::WriteStartDocument() {
  ErrorScope scope;
  Check(xmlTextWriterStartDocument(handle->writer, nullptr, "UTF-8", nullptr), "the XML declaration", scope);
}

void XmlWriter::WriteStartElement(std::string_view name) {
  CheckName(name);
  ErrorScope scope;
  Check(xmlTextWriterStartElement(handle->writer, X(std::string(name))), "an element start", scope);
  // Counted after Check, so a start that failed is not expected to be closed.
  ++openElements;
}

void XmlWriter::WriteAttributeString(std::string_view name, std::string_view value) {
  CheckName(name);
  CheckText(value, "an attribute value");
  ErrorScope scope;
  // libxml2 escapes the value, and returns an error when no start tag is open to take the
  // attribute.
  Check(xmlTextWriterWriteAttribute(handle->writer, X(std::string(name)), X(std::string(value))), "an attribute",
        scope);
}

void XmlWriter::WriteString(std::string_view text) {
  CheckText(text, "a text");
  if (text.empty()) return;
  ErrorScope scope;
  Check(xmlTextWriterWriteString(handle->writer, X(std::string(text))), "a text", scope);
}

void XmlWriter::WriteElementString(std::string_view name, std::string_view text) {
  WriteStartElement(name);
  WriteString(text);
  WriteEndElement();
}

void XmlWriter::WriteEndElement() {
  if (openElements == 0) throw XmlError({}, 0, "an element end was written with no element open");
  ErrorScope scope;
  // A full end tag even for an empty text: <en></en>, as the element was meant.
  Check(xmlTextWriterFullEndElement(handle->writer), "an element end", scope);
  --openElements;
}

// libxml2 closes the elements still open, so the count returns to 0.
void XmlWriter::WriteEndDocument() {
  ErrorScope scope;
  Check(xmlTextWriterEndDocument(handle->writer), "the end of the document", scope);
  openElements = 0;
}

std::string XmlWriter::ToString() {
  ErrorScope scope;
  // The writer holds output back until flushed; without this the copy could lack the latest part.
  Check(xmlTextWriterFlush(handle->writer), "the document", scope);
  const xmlChar* content = xmlBufferContent(handle->buffer);
  return content ? std::string(reinterpret_cast<const char*>(content),
                               static_cast<std::size_t>(xmlBufferLength(handle->buffer)))
                 : std::string();
}

}  // namespace engine
