/*
 * Runs lookup, line-break replacement, reading and writing of a word over one table of language
 * codes and member pointers, so the four cannot disagree about the languages or their order.
 */
#include "core/Word.h"

#include <array>
#include <utility>

#include "engine/xml/XmlReader.h"
#include "engine/xml/XmlWriter.h"

namespace lw {

namespace {

// The ten languages in the order their elements appear in a Word element.
using TextField = std::string Word::*;
// Row order is the file format: ReadXml asks for the elements in this order and WriteXml writes
// them in it. Moving a row makes existing documents unreadable.
const std::array<std::pair<std::string_view, TextField>, 10>& DocumentOrder() {
  static const std::array<std::pair<std::string_view, TextField>, 10> order{{
      {"pt", &Word::pt},
      {"en", &Word::en},
      {"es", &Word::es},
      {"de", &Word::de},
      {"fr", &Word::fr},
      {"it", &Word::it},
      {"ja", &Word::ja},
      {"zh", &Word::zh},
      {"zh-Hans", &Word::zhHans},
      {"zh-Hant", &Word::zhHant},
  }};
  return order;
}

}  // namespace

std::string Word::WithLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The pair is consumed as one: the four characters a, backslash, n, b become three. The
    // backslash has no escape, so two backslashes and an n give one backslash and a line break.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

const std::string& Word::GetWordString(std::string_view language) const {
  for (const auto& [code, field] : DocumentOrder())
    if (code == language) return this->*field;
  return en;
}

void Word::ReplaceSpecial() {
  for (const auto& [code, field] : DocumentOrder()) this->*field = WithLineBreaks(this->*field);
}

void Word::ReadXml(engine::XmlReader& reader) {
  reader.MoveToContent();
  id = reader.RequireAttribute("id");
  if (reader.IsEmptyElement())
    reader.Fail("the word \"" + id + "\" is empty: it needs its ten language elements, from <pt> to <zh-Hant>");
  reader.ReadStartElement();
  for (const auto& [code, field] : DocumentOrder()) this->*field = reader.ReadElementString(code);
  reader.ReadEndElement();
}

void Word::WriteXml(engine::XmlWriter& writer) const {
  // The attribute comes first, as XML holds it in the start tag, which the first child element
  // closes.
  writer.WriteAttributeString("id", id);
  for (const auto& [code, field] : DocumentOrder()) writer.WriteElementString(code, this->*field);
}

}  // namespace lw
