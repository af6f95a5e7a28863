/*
 * Reads and writes the pack list as a run of child elements, leaving the content of a pack to
 * XmlSerializer.
 */
#include "packs/ThemePackList.h"

#include "core/XmlSerializer.h"
#include "engine/xml/XmlReader.h"
#include "engine/xml/XmlWriter.h"

void ThemePackList::ReadXml(engine::XmlReader& reader) {
  reader.MoveToContent();
  if (reader.IsEmptyElement()) return;
  packs.clear();
  reader.ReadStartElement();
  while (reader.IsStartElement("ThemePack")) {
    ThemePack pack = XmlSerializer<ThemePack>::Read(reader);
    // Set after the read, so an order found in the file does not survive.
    pack.order = 1;
    packs.push_back(std::move(pack));
  }
  reader.ReadEndElement();
}

void ThemePackList::WriteXml(engine::XmlWriter& writer) const {
  for (const ThemePack& pack : packs) XmlSerializer<ThemePack>::Write(writer, pack);
}
