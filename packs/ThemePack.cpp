/*
 * Reads and writes one pack element and picks its display name. One table pairs attribute codes
 * with member pointers and drives all three jobs, so a language added there is read, written and
 * looked up together.
 */
#include "packs/ThemePack.h"

#include <array>
#include <utility>

#include "core/ResourcesManager.h"
#include "core/XmlSerializer.h"
#include "engine/xml/XmlReader.h"
#include "engine/xml/XmlWriter.h"

namespace {

using NameField = std::string ThemePack::*;
// The ten name attributes, in the order they are written.
constexpr std::array<std::pair<std::string_view, NameField>, 10> kNames{{
    {"pt", &ThemePack::pt},
    {"en", &ThemePack::en},
    {"es", &ThemePack::es},
    {"de", &ThemePack::de},
    {"fr", &ThemePack::fr},
    {"it", &ThemePack::it},
    {"ja", &ThemePack::ja},
    {"zh", &ThemePack::zh},
    {"zh-Hans", &ThemePack::zhHans},
    {"zh-Hant", &ThemePack::zhHant},
}};

// A raw line break in an XML attribute is read back as a space, so it is written as two characters
// that ReadXml turns back into a break.
std::string WithEscapedLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

}  // namespace

const std::string& ThemePack::GetPackNameLocalized(std::string_view language) const {
  // Codes must match exactly: "pt-BR" is not in the table and gives the English name.
  for (const auto& [code, field] : kNames)
    if (code == language) return this->*field;
  return en;
}

const std::string& ThemePack::packName() const { return GetPackNameLocalized(ResourcesManager::currentLanguageCode()); }

void ThemePack::ReadXml(engine::XmlReader& reader) {
  reader.MoveToContent();
  // Reading into a used pack replaces its words instead of adding to them.
  words.clear();
  id = reader.RequireAttribute("id");
  for (const auto& [code, field] : kNames) this->*field = Word::WithLineBreaks(reader.RequireAttribute(code));
  // An element closed in its own tag has no end tag for ReadEndElement, so one Read steps past it.
  if (reader.IsEmptyElement()) {
    reader.Read();
    return;
  }
  reader.ReadStartElement();
  while (reader.IsStartElement("Word")) {
    words.push_back(XmlSerializer<Word>::Read(reader));
    // Stray text after a word is passed over.
    const auto node = reader.MoveToContent();
    if (node == engine::XmlNodeType::Text || node == engine::XmlNodeType::CData) reader.Skip();
  }
  reader.ReadEndElement();
}

void ThemePack::WriteXml(engine::XmlWriter& writer) const {
  writer.WriteAttributeString("id", id);
  // Attributes come before the words, because the first child element closes the start tag.
  for (const auto& [code, field] : kNames) writer.WriteAttributeString(code, WithEscapedLineBreaks(this->*field));
  for (const Word& word : words) XmlSerializer<Word>::Write(writer, word);
}
