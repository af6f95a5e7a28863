#pragma once
// One vocabulary entry: a key and its text in each of the ten languages.
// The UI dictionary and the words of every theme pack are made of Words.
//
// XML form (dictionary and packs file alike):
//   <Word id="cat">
//     <pt>gato</pt><en>cat</en><es>gato</es><de>Katze</de><fr>chat</fr>
//     <it>gatto</it><ja>ねこ</ja><zh>猫</zh><zh-Hans>猫</zh-Hans><zh-Hant>貓</zh-Hant>
//   </Word>
// The attribute "id" is required and the ten language elements must all be
// there, in exactly this order and under exactly these names (each may be
// empty); anything else raises engine::XmlError and so rejects the document.

#include <string>
#include <string_view>

#include "core/XmlRecord.h"

namespace lw {

class Word : public XmlRecord {
 public:
  std::string id;
  std::string en;
  std::string pt;
  std::string es;
  std::string de;
  std::string fr;
  std::string it;
  std::string ja;
  std::string zh;
  std::string zhHans;
  std::string zhHant;

  static std::string XmlElementName() { return "Word"; }

  // The text for a language code; "en", "" and any code outside the ten give
  // the English text.
  const std::string& GetWordString(std::string_view language) const;
  // Turns every backslash followed by the letter n into a line break, in the
  // ten texts (never in `id`). A lone backslash stays.
  void ReplaceSpecial();
  // The same for one text: backslash-n becomes a line break.
  static std::string WithLineBreaks(const std::string& text);

  void ReadXml(engine::XmlReader& reader) override;
  void WriteXml(engine::XmlWriter& writer) const override;

  bool operator==(const Word&) const = default;
};

}  // namespace lw
