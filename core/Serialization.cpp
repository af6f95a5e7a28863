/*
 * Words the log lines for failed reads and writes, and checks a document's root element before a
 * record is read. DecodeXML calls RequireRoot first; a mismatch leaves through the reader's Fail
 * as an exception, which DecodeXML catches and hands to LogDecodeFailure.
 */
#include "core/Serialization.h"

#include "engine/log/Log.h"

namespace lw {

void Serialization::LogComposeFailure(const std::string& elementName, const char* reason) {
  engine::Log::Error("XML: could not write a " + engine::XmlReader::Tag(elementName) + " document: " + reason);
}

void Serialization::LogDecodeFailure(const std::string& elementName, std::string_view source, const char* reason) {
  std::string text = "XML: could not read " + engine::XmlReader::Tag(elementName);
  // XmlError's message already begins with the document's name.
  if (!source.empty() && std::string_view(reason).substr(0, source.size()) != source)
    text += " from " + std::string(source);
  engine::Log::Error(text + ": " + reason);
}

void Serialization::RequireRoot(engine::XmlReader& reader, const std::string& elementName) {
  if (reader.MoveToContent() != engine::XmlNodeType::Element)
    reader.Fail("expected the root element " + engine::XmlReader::Tag(elementName) + ", found " +
                reader.DescribeNode());
  // An element with the right local name but a namespace is refused too; the message then quotes
  // the namespace as well, since the names alone could look equal.
  if (reader.LocalName() != elementName || !reader.NamespaceUri().empty()) {
    std::string found = engine::XmlReader::Tag(reader.Name());
    if (!reader.NamespaceUri().empty()) found += " in the namespace \"" + reader.NamespaceUri() + "\"";
    reader.Fail("expected the root element " + engine::XmlReader::Tag(elementName) + ", found " + found);
  }
}

}  // namespace lw
