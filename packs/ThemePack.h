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

#include <string>
#include <string_view>
#include <vector>

#include "core/Word.h"
#include "core/XmlRecord.h"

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
  // Attributes "id" then the ten names (line breaks written as backslash-n),
  // then one <Word> per word.
  void WriteXml(engine::XmlWriter& writer) const override;

  bool operator==(const ThemePack&) const = default;
};
