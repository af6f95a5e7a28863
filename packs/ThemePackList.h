#pragma once
// The root record of the packs file: <ThemePackList> holding <ThemePack>
// elements, read in document order (each with `order` 1). Only the end of
// the root may follow the packs; <ThemePackList/> is an empty list. The list
// keeps its first limits::kPacks packs; the rest are left out with one
// warning for all of them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/XmlRecord.h"
#include "packs/ThemePack.h"

namespace lw {

class ThemePackList : public XmlRecord {
 public:
  std::vector<ThemePack> packs;

  static std::string XmlElementName() { return "ThemePackList"; }

  // The game's reading of the packs file: the whole document as
  // Serialization::DecodeXML reads it when it reads; otherwise what can be
  // read of it, at the smallest unit: a word that does not read (a NUL byte,
  // a reference to no character, a text far past the word limit) is left out
  // with one warning naming it, a pack whose own tag does not read is left
  // out whole, and the other packs and words are kept. Nothing (logged as
  // DecodeXML does) only when the root itself cannot be read.
  static std::optional<ThemePackList> Decode(std::string_view text, std::string_view source = {});

  void ReadXml(engine::XmlReader& reader) override;
  void WriteXml(engine::XmlWriter& writer) const override;

  bool operator==(const ThemePackList&) const = default;
};

}  // namespace lw
