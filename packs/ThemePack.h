#pragma once
// One theme pack: an id (also the folder of its pictures and sounds), a
// display name in each of the ten languages, and its words.
//
// XML form (inside the packs file):
//   <ThemePack id="animals" pt="Animais" en="Animals" ... zh-Hant="動物">
//     <Word id="cat">...</Word>
//   </ThemePack>
// "id" and the ten name attributes are all required; a backslash followed
// by n in a name is a line break (the words' texts are taken as written).
// After the words only the end of the element may follow, apart from stray
// text after a word, which is skipped. Anything else raises engine::XmlError.
// <ThemePack .../> with its attributes is a pack without words.
//
// Bounds (engine/platform/Limits.h): a word whose text in any language is
// longer than limits::kWordCharacters is left out with one warning naming
// it; a pack keeps its first limits::kWordsPerPack words, the rest are left
// out with one warning for all of them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Word.h"
#include "core/XmlRecord.h"

namespace lw {

class ThemePack : public XmlRecord {
 public:
  std::string id = "0";
  // 1 for every pack read from the packs file; nothing orders by it.
  int order = 0;
  std::string pt = "name";
  std::string en = "name";
  std::string es = "name";
  std::string de = "name";
  std::string fr = "name";
  std::string it = "name";
  std::string ja = "name";
  std::string zh = "name";
  std::string zhHans = "name";
  std::string zhHant = "name";
  // Passed over by the special-pack detection and the pack grid; the packs
  // file cannot set it.
  bool hidden = false;
  // A family's own pack (packs/OwnPackCatalogue.h), not one of the packs file.
  bool own = false;
  // An own pack that cannot be played (its files are damaged, or no word has
  // a picture): greyed in the pack grid, left out of the mix.
  bool damaged = false;
  std::vector<Word> words;

  ThemePack() = default;
  ThemePack(std::string id_, bool hidden_) : id(std::move(id_)), hidden(hidden_) {}

  static std::string XmlElementName() { return "ThemePack"; }

  // The display name for a language code; "en", "" and any code outside the
  // ten give the English name.
  const std::string& GetPackNameLocalized(std::string_view language) const;
  // The display name in the UI language.
  const std::string& packName() const;

  void ReadXml(engine::XmlReader& reader) override;
  // Why a word cannot be one of a pack's (a text too long), or nothing.
  static std::optional<std::string> WordTooLong(const Word& word);
  // Adds a word read from `source` at `line`, unless it is too long (one
  // warning naming it) or the pack is full (counted for EndWords). True when
  // it was added.
  bool AddWord(Word word, std::string_view source, int line);
  // Writes the one warning for the words left out of a full pack, if any.
  void EndWords(std::string_view source);
  // Attributes "id" then the ten names (line breaks written as backslash-n),
  // then one <Word> per word.
  void WriteXml(engine::XmlWriter& writer) const override;

  bool operator==(const ThemePack& other) const {
    return id == other.id && order == other.order && pt == other.pt && en == other.en && es == other.es &&
           de == other.de && fr == other.fr && it == other.it && ja == other.ja && zh == other.zh &&
           zhHans == other.zhHans && zhHant == other.zhHant && hidden == other.hidden && own == other.own &&
           damaged == other.damaged && words == other.words;
  }

 private:
  int wordsLeftOut = 0;  // words past the limit while reading
};

}  // namespace lw
