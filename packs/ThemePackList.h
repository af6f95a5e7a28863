#pragma once
// The root record of the packs file: <ThemePackList> holding <ThemePack>
// elements, read in document order (each with `order` 1). Only the end of
// the root may follow the packs; <ThemePackList/> is an empty list.

#include <string>
#include <vector>

#include "core/XmlRecord.h"
#include "packs/ThemePack.h"

class ThemePackList : public XmlRecord {
 public:
  std::vector<ThemePack> packs;

  static std::string XmlElementName() { return "ThemePackList"; }

  void ReadXml(engine::XmlReader& reader) override;
  void WriteXml(engine::XmlWriter& writer) const override;

  bool operator==(const ThemePackList&) const = default;
};
