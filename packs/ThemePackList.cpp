#include "packs/ThemePackList.h"

#include <algorithm>
#include <exception>

#include "core/Serialization.h"
#include "core/XmlSerializer.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/xml/XmlReader.h"
#include "engine/xml/XmlWriter.h"

namespace lw {

namespace {

std::string Where(std::string_view source) { return source.empty() ? std::string("packs") : std::string(source); }

std::string LeftOutWarning(std::string_view source, std::uint64_t count) {
  return Where(source) + ": the catalogue holds at most " + std::to_string(engine::limits::kPacks) + " packs; the " +
         engine::limits::Count(count) + " after them are left out";
}

// [SECTION] Reading what can be read -------------------------------------------------------
//
// A packs file libxml2 refuses whole (a NUL byte, a character reference to
// no character, a text past libxml2's own limit) is cut into its packs and
// their words by a plain scan of the markup: comments, CDATA sections,
// processing instructions and quoted attribute values are stepped over, a
// <ThemePack> runs to its end tag, a <Word> to its own. Each word is then
// read on its own; one that does not read is left out with one warning, and
// a pack whose start tag does not read (or that holds something that is no
// word) is left out whole.

struct Span {
  std::size_t begin = 0, end = 0;  // [begin, end) of the text
};

class Scanner {
 public:
  explicit Scanner(std::string_view text_) : text(text_) {}

  // The line of a byte of the text.
  int LineAt(std::size_t offset) {
    for (; lineOffset < offset && lineOffset < text.size(); ++lineOffset)
      if (text[lineOffset] == '\n') ++lineCount;
    return lineCount;
  }

  // Whether the text at `at` is `<name` followed by the end of the name.
  bool StartsTag(std::size_t at, std::string_view name) const {
    if (text.compare(at, 1 + name.size(), std::string("<") + std::string(name)) != 0) return false;
    const std::size_t after = at + 1 + name.size();
    if (after >= text.size()) return false;
    const char c = text[after];
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  }
  bool EndsTag(std::size_t at, std::string_view name) const {
    return text.compare(at, 2 + name.size(), "</" + std::string(name)) == 0 && at + 2 + name.size() < text.size() &&
           (text[at + 2 + name.size()] == '>' || text[at + 2 + name.size()] == ' ' ||
            text[at + 2 + name.size()] == '\t' || text[at + 2 + name.size()] == '\r' ||
            text[at + 2 + name.size()] == '\n');
  }

  // The end (one past '>') of the tag starting at `at`, quotes respected; npos
  // when it never ends, or a '<' comes first (never in a tag, not even in a
  // quoted value).
  std::size_t TagEnd(std::size_t at) const {
    char quote = 0;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '<') return std::string_view::npos;
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i + 1;
      }
    }
    return std::string_view::npos;
  }

  // At a '<' that opens no element (a comment, CDATA, a processing
  // instruction): the end of it, else `at` itself.
  std::size_t PassOver(std::size_t at) const {
    const auto past = [&](std::string_view open, std::string_view close) -> std::size_t {
      if (text.compare(at, open.size(), open) != 0) return at;
      const std::size_t found = text.find(close, at + open.size());
      // One that never closes is only its '<': what follows may still read.
      return found == std::string_view::npos ? at + 1 : found + close.size();
    };
    for (const auto& [open, close] :
         {std::pair<std::string_view, std::string_view>{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}}) {
      const std::size_t end = past(open, close);
      if (end != at) return end;
    }
    return at;
  }

  // The next '<' from `at` that is not inside a comment, CDATA or
  // processing instruction; npos when none.
  std::size_t NextMarkup(std::size_t at) const {
    while (true) {
      at = text.find('<', at);
      if (at == std::string_view::npos) return at;
      const std::size_t past = PassOver(at);
      if (past == at) return at;
      at = past;
    }
  }

  std::string_view text;

 private:
  std::size_t lineOffset = 0;
  int lineCount = 1;
};

// The value of an attribute in a start tag, for naming what is left out
// ("?" when it cannot be found).
std::string AttributeOf(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const char before = at > 0 ? tag[at - 1] : ' ';
    if (before != ' ' && before != '\t' && before != '\r' && before != '\n') continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const std::size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) continue;
    std::string value(tag.substr(i + 1, std::min<std::size_t>(close - i - 1, 64)));
    // Only printable ASCII reaches the log from a damaged file.
    for (char& c : value)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return value;
  }
  return "?";
}

// A record read from a piece of the text on its own; the error's detail when
// it does not read.
template <class T>
std::optional<T> ReadPiece(std::string_view piece, std::string& why) {
  try {
    engine::XmlReader reader(piece);
    T value = XmlSerializer<T>::Read(reader);
    reader.ExpectEndOfDocument();
    return value;
  } catch (const engine::XmlError& e) {
    why = e.Detail();
  } catch (const std::exception& e) {
    why = e.what();
  }
  return std::nullopt;
}

// The bytes a word's element may take: ten texts of the longest words in
// the widest characters (a character reference is up to ten bytes), with
// room for its markup, white space and comments.
constexpr std::size_t kWordElementBytes = std::size_t{10} * engine::limits::kWordCharacters * 10 + 64 * 1024;

std::optional<ThemePackList> Salvage(std::string_view text, std::string_view source) {
  Scanner scan(text);
  const std::string where = Where(source);
  std::size_t at = scan.NextMarkup(0);
  if (at == std::string_view::npos || !scan.StartsTag(at, "ThemePackList")) return std::nullopt;
  const std::size_t rootEnd = scan.TagEnd(at);
  if (rootEnd == std::string_view::npos) return std::nullopt;
  ThemePackList list;
  if (text[rootEnd - 2] == '/') return list;
  std::uint64_t packsLeftOut = 0;
  at = rootEnd;
  while ((at = scan.NextMarkup(at)) != std::string_view::npos) {
    if (scan.EndsTag(at, "ThemePackList")) break;
    if (!scan.StartsTag(at, "ThemePack")) {
      // Something else between the packs: passed over, to the next pack.
      const std::size_t next = text.find("<ThemePack", at + 1);
      const int line = scan.LineAt(at);
      engine::Log::Warning(where + ", line " + std::to_string(line) +
                           ": what stands between the packs is not a pack; it is passed over");
      if (next == std::string_view::npos) break;
      at = next;
      continue;
    }
    const int packLine = scan.LineAt(at);
    const std::size_t tagEnd = scan.TagEnd(at);
    const std::string_view startTag = text.substr(at, tagEnd == std::string_view::npos ? 256 : tagEnd - at);
    const std::string id = AttributeOf(startTag, "id");
    if (tagEnd == std::string_view::npos) {
      engine::Log::Warning(where + ", line " + std::to_string(packLine) + ": the pack \"" + id +
                           "\" is left out: its start tag never ends");
      at += 1;  // what follows may still be packs
      continue;
    }
    const bool empty = text[tagEnd - 2] == '/';
    // The pack's own attributes, read from its start tag alone.
    std::string why;
    std::optional<ThemePack> pack =
        ReadPiece<ThemePack>(empty ? std::string(startTag) : std::string(startTag) + "</ThemePack>", why);
    bool bad = !pack;
    std::string badWhy = why;
    at = tagEnd;
    if (!empty) {
      // Its words, each read alone; the pack runs to its end tag.
      while (true) {
        const std::size_t next = scan.NextMarkup(at);
        if (next == std::string_view::npos) {
          if (!bad) badWhy = "its end tag is missing";
          bad = true;
          at = text.size();
          break;
        }
        at = next;
        if (scan.EndsTag(at, "ThemePack")) {
          const std::size_t end = scan.TagEnd(at);
          at = end == std::string_view::npos ? text.size() : end;
          break;
        }
        if (scan.StartsTag(at, "ThemePack") || scan.EndsTag(at, "ThemePackList")) {
          if (!bad) badWhy = "its end tag is missing";
          bad = true;
          break;  // the next pack, or the end of the list, is read from here
        }
        if (!scan.StartsTag(at, "Word")) {
          if (!bad) badWhy = "it holds something that is not a word, at line " + std::to_string(scan.LineAt(at));
          bad = true;
          ++at;
          continue;
        }
        const int wordLine = scan.LineAt(at);
        const std::size_t wordTag = scan.TagEnd(at);
        std::size_t close = wordTag == std::string_view::npos ? std::string_view::npos : text.find("</Word", wordTag);
        std::size_t wordEnd = close == std::string_view::npos ? std::string_view::npos : scan.TagEnd(close);
        const std::string wordId =
            AttributeOf(text.substr(at, wordTag == std::string_view::npos ? 256 : wordTag - at), "id");
        if (wordTag != std::string_view::npos && text[wordTag - 2] == '/') wordEnd = wordTag;
        const std::string lead = where + ", line " + std::to_string(wordLine) + ": the word \"" + wordId +
                                 "\" of the pack \"" + id + "\" is left out: ";
        if (wordEnd == std::string_view::npos) {
          // Passed over to the next word or the pack's end: those may still
          // read.
          engine::Log::Warning(lead + "its tags never end");
          std::size_t next = text.size();
          for (const char* mark : {"<Word", "</ThemePack", "<ThemePack"})
            next = std::min(next, text.find(mark, at + 1));
          at = next;
          continue;
        }
        const std::string_view piece = text.substr(at, wordEnd - at);
        at = wordEnd;
        if (bad) continue;  // the pack is left out anyway
        if (pack->words.size() >= static_cast<std::size_t>(engine::limits::kWordsPerPack)) {
          pack->AddWord(Word{}, source, wordLine);  // counted as left out
          continue;
        }
        if (piece.size() > kWordElementBytes) {
          engine::Log::Warning(lead + "it is " + engine::limits::Bytes(piece.size()) +
                               " long, more than any word of at most " +
                               std::to_string(engine::limits::kWordCharacters) + " characters takes");
          continue;
        }
        std::string wordWhy;
        auto word = ReadPiece<Word>(piece, wordWhy);
        if (!word) {
          engine::Log::Warning(lead + wordWhy);
          continue;
        }
        pack->AddWord(std::move(*word), source, wordLine);
      }
    }
    if (bad) {
      engine::Log::Warning(where + ", line " + std::to_string(packLine) + ": the pack \"" + id +
                           "\" is left out: " + badWhy);
      continue;
    }
    pack->EndWords(source);
    if (list.packs.size() >= static_cast<std::size_t>(engine::limits::kPacks)) {
      ++packsLeftOut;
      continue;
    }
    pack->order = 1;
    list.packs.push_back(std::move(*pack));
  }
  if (packsLeftOut > 0) engine::Log::Warning(LeftOutWarning(source, packsLeftOut));
  return list;
}

}  // namespace

void ThemePackList::ReadXml(engine::XmlReader& reader) {
  reader.MoveToContent();
  if (reader.IsEmptyElement()) return;
  packs.clear();
  reader.ReadStartElement();
  std::uint64_t leftOut = 0;
  while (reader.IsStartElement("ThemePack")) {
    if (packs.size() >= static_cast<std::size_t>(engine::limits::kPacks)) {
      // Past the limit a pack is only stepped over (its markup still read).
      reader.Skip();
      ++leftOut;
      continue;
    }
    ThemePack pack = XmlSerializer<ThemePack>::Read(reader);
    pack.order = 1;
    packs.push_back(std::move(pack));
  }
  if (leftOut > 0) engine::Log::Warning(LeftOutWarning(reader.Source(), leftOut));
  reader.ReadEndElement();
}

void ThemePackList::WriteXml(engine::XmlWriter& writer) const {
  for (const ThemePack& pack : packs) XmlSerializer<ThemePack>::Write(writer, pack);
}

std::optional<ThemePackList> ThemePackList::Decode(std::string_view text, std::string_view source) {
  std::string whole;
  bool otherRoot = false;
  std::vector<engine::LogHold::Line> lines;
  std::optional<ThemePackList> list;
  {
    // The whole file first: what a good file takes. What it logs is held
    // until it is known to read, so that reading it again by pieces does not
    // say the same twice.
    engine::LogHold hold;
    try {
      engine::XmlReader reader(text, source);
      reader.MoveToContent();
      if (reader.NodeType() != engine::XmlNodeType::Element || reader.LocalName() != XmlElementName() ||
          !reader.NamespaceUri().empty()) {
        otherRoot = true;
      } else {
        ThemePackList read = XmlSerializer<ThemePackList>::Read(reader);
        reader.ExpectEndOfDocument();
        list = std::move(read);
      }
    } catch (const std::exception& e) {
      whole = e.what();
    }
    lines = std::move(hold.lines);
  }
  if (list) {
    engine::LogHold::Replay(lines);
    return list;
  }
  // Not a packs file at all: refused whole, with the reason, as before.
  if (otherRoot) return Serialization::DecodeXML<ThemePackList>(text, source);
  // The file does not read whole: what can be read of it, pack by pack and
  // word by word.
  engine::Log::Warning(Where(source) + " does not read whole (" + whole + "); every pack and word that reads is kept");
  std::optional<ThemePackList> salvaged;
  try {
    salvaged = Salvage(text, source);
  } catch (const std::exception&) {
    salvaged.reset();
  }
  if (!salvaged) return Serialization::DecodeXML<ThemePackList>(text, source);  // logs why, as before
  return salvaged;
}

}  // namespace lw
