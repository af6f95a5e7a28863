#pragma once
// The contract of a record that reads and writes itself as XML: the data
// files (the dictionary, the packs file) are made of such records, and
// Serialization turns them into documents and back.
//
// A record type also names its element: `static std::string XmlElementName()`
// ("Word", "ThemePackList"), which XmlSerializer uses for the root of a
// document and for the items of a list.

namespace engine {
class XmlReader;
class XmlWriter;
}  // namespace engine

namespace lw {

class XmlRecord {
 public:
  virtual ~XmlRecord() = default;

  // Records carry no schema; kept so every record offers the same three
  // operations.
  virtual void GetSchema() const {}
  // The reader stands on the record's own start element; the record reads
  // through its end element. A document that does not have the record's form
  // raises engine::XmlError, which fails the whole read.
  virtual void ReadXml(engine::XmlReader& reader) = 0;
  // The writer has just started the record's element; the record writes its
  // attributes and content, and the caller ends the element.
  virtual void WriteXml(engine::XmlWriter& writer) const = 0;

  bool operator==(const XmlRecord&) const = default;

 protected:
  XmlRecord() = default;
  XmlRecord(const XmlRecord&) = default;
  XmlRecord(XmlRecord&&) = default;
  XmlRecord& operator=(const XmlRecord&) = default;
  XmlRecord& operator=(XmlRecord&&) = default;
};

}  // namespace lw
