/*
 * Reads a pack from XML, writes it back and finds its name for a language. One table of attribute
 * names and member pointers drives all three, so a name added there is read, written and looked up
 * alike. Reading sends words through AddWord, which applies the limits, and finishes with
 * EndWords, which reports the overflow count and sets it back to 0.
 */
#include "packs/ThemePack.h"

#include <array>
#include <utility>

#include "core/ResourcesManager.h"
#include "core/XmlSerializer.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/text/Unicode.h"
#include "engine/xml/XmlReader.h"
#include "engine/xml/XmlWriter.h"

namespace lw {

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

// Names only: a name made of a, a line break and b goes out as the four characters a\nb, the form
// ReadXml turns back into a line break.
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

// Stops at the first language over the limit, so the reason names one text even when several are
// too long.
std::optional<std::string> ThemePack::WordTooLong(const Word& word) {
  for (const std::string_view code : {"pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"}) {
    const std::string& text = word.GetWordString(code);
    // Bytes first: a text of fewer bytes than the limit has fewer characters.
    if (text.size() <= static_cast<std::size_t>(engine::limits::kWordCharacters)) continue;
    // Exact count, for texts the byte test cannot settle: were the limit 20, ten characters of
    // three bytes each would make 30 bytes, fail the byte test and pass here.
    const int length = engine::Unicode::Length(text);
    if (length > engine::limits::kWordCharacters)
      return "its " + std::string(code) + " text is " + engine::limits::Count(static_cast<std::uint64_t>(length)) +
             " characters long (at most " + std::to_string(engine::limits::kWordCharacters) + ")";
  }
  return std::nullopt;
}

bool ThemePack::AddWord(Word word, std::string_view source, int line) {
  std::string where(source.empty() ? std::string_view("packs") : source);
  if (line > 0) where += ", line " + std::to_string(line);
  // Length is judged before room, so a word that is too long gets its own warning and is never
  // part of wordsLeftOut.
  if (const auto why = WordTooLong(word)) {
    engine::Log::Warning(where + ": the word \"" + word.id + "\" of the pack \"" + id + "\" is left out: " + *why);
    return false;
  }
  if (words.size() >= static_cast<std::size_t>(engine::limits::kWordsPerPack)) {
    ++wordsLeftOut;
    return false;
  }
  words.push_back(std::move(word));
  return true;
}

void ThemePack::EndWords(std::string_view source) {
  if (wordsLeftOut > 0)
    engine::Log::Warning(std::string(source.empty() ? std::string_view("packs") : source) + ": the pack \"" + id +
                         "\" holds more than " + std::to_string(engine::limits::kWordsPerPack) + " words; the " +
                         engine::limits::Count(static_cast<std::uint64_t>(wordsLeftOut)) + " after them are left out");
  wordsLeftOut = 0;
}

const std::string& ThemePack::GetPackNameLocalized(std::string_view language) const {
  for (const auto& [code, field] : kNames)
    if (code == language) return this->*field;
  return en;
}

const std::string& ThemePack::packName() const { return GetPackNameLocalized(ResourcesManager::currentLanguageCode()); }

void ThemePack::ReadXml(engine::XmlReader& reader) {
  reader.MoveToContent();
  // Keeps an object that is read into a second time from mixing old words with new ones.
  words.clear();
  id = reader.RequireAttribute("id");
  for (const auto& [code, field] : kNames) this->*field = Word::WithLineBreaks(reader.RequireAttribute(code));
  // An element closed in its own tag has no end tag for ReadEndElement to match, so one Read steps
  // past it.
  if (reader.IsEmptyElement()) {
    reader.Read();
    return;
  }
  reader.ReadStartElement();
  wordsLeftOut = 0;
  while (reader.IsStartElement("Word")) {
    // Taken before the word is read, since reading moves the reader on and a warning should name
    // the line where the word begins.
    const int line = reader.LineNumber();
    if (words.size() >= static_cast<std::size_t>(engine::limits::kWordsPerPack)) {
      // Past the limit a word is only stepped over (its markup still read).
      reader.Skip();
      ++wordsLeftOut;
    } else {
      AddWord(XmlSerializer<Word>::Read(reader), reader.Source(), line);
    }
    // Stray text after a word is passed over.
    const auto node = reader.MoveToContent();
    if (node == engine::XmlNodeType::Text || node == engine::XmlNodeType::CData) reader.Skip();
  }
  EndWords(reader.Source());
  // An element other than Word ends the loop above and is rejected here, where only the end tag is
  // accepted.
  reader.ReadEndElement();
}

void ThemePack::WriteXml(engine::XmlWriter& writer) const {
  writer.WriteAttributeString("id", id);
  for (const auto& [code, field] : kNames) writer.WriteAttributeString(code, WithEscapedLineBreaks(this->*field));
  for (const Word& word : words) XmlSerializer<Word>::Write(writer, word);
}

}  // namespace lw
