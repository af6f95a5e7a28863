#pragma once
// A map that reads and writes itself as XML, and its four concrete kinds.
//
// The map keeps its entries in the order they were first added; that is the
// order they are enumerated and written in. Overwriting an entry keeps its
// place.
//
// Two XML forms, both the content of an enclosing element that the document
// or the owning record supplies (an empty enclosing element is an empty map):
// - plain (SerializableDict<K, V> itself):
//     <item><key><string>cat</string></key><value><int>3</int></value></item>
// - pretty (the four concrete kinds):
//     <item key="cat">3</item>
// Reading either form, the first entry of a key wins and later ones are
// skipped. A pretty entry whose text must be a number and is not is skipped
// quietly; an element other than <item>, an <item> without its "key"
// attribute, a child element inside a pretty <item>, a plain key or value
// that does not read, or a missing end element raises engine::XmlError and so
// fails the whole document.

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/XmlSerializer.h"

namespace lw {

template <class K, class V>
class SerializableDict : public XmlRecord {
 public:
  using Entry = std::pair<K, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  // --- The map ---
  bool ContainsKey(const K& key) const { return index.count(key) != 0; }
  const V* Find(const K& key) const {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &entries[it->second].second;
  }
  V* Find(const K& key) {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &entries[it->second].second;
  }
  // Adds the entry unless the key is already there; true if it was added.
  bool TryAdd(const K& key, V value) {
    if (ContainsKey(key)) return false;
    index.emplace(key, entries.size());
    entries.emplace_back(key, std::move(value));
    return true;
  }
  // Adds the entry or replaces the value of the key, keeping its place.
  void Set(const K& key, V value) {
    if (V* existing = Find(key))
      *existing = std::move(value);
    else
      TryAdd(key, std::move(value));
  }
  // The value of the key, added as V{} if it is not there yet.
  V& operator[](const K& key) {
    if (!ContainsKey(key)) TryAdd(key, V{});
    return entries[index.at(key)].second;
  }
  bool Remove(const K& key) {
    auto it = index.find(key);
    if (it == index.end()) return false;
    const std::size_t at = it->second;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
    index.erase(it);
    for (auto& [k, position] : index)
      if (position > at) --position;
    return true;
  }
  void Clear() {
    entries.clear();
    index.clear();
  }
  std::size_t Count() const { return entries.size(); }
  bool Empty() const { return entries.empty(); }
  const_iterator begin() const { return entries.begin(); }
  const_iterator end() const { return entries.end(); }

  bool operator==(const SerializableDict& other) const { return entries == other.entries; }

  // --- XML ---
  static std::string XmlElementName() {
    return "SerializableDictOf" + Capitalized(XmlSerializer<K>::ElementName()) +
           Capitalized(XmlSerializer<V>::ElementName());
  }

  void GetSchema() const override {}
  // Plain form.
  void ReadXml(engine::XmlReader& reader) override;
  void WriteXml(engine::XmlWriter& writer) const override;
  // One pretty-form entry from its key text and value text. The plain kind
  // takes none.
  virtual void InsertToDictionary(const std::string& key, const std::string& val) {
    (void)key;
    (void)val;
  }
  // The pretty form of every entry. The plain kind writes none.
  virtual void WritePreetyXml(engine::XmlWriter& writer) const { (void)writer; }

  // Reads the pretty form from the enclosing element the reader stands on,
  // handing each entry's texts to InsertToDictionary.
  void ReadPreetyXml(engine::XmlReader& reader);

 protected:
  // Writes one pretty-form entry: <item key="...">text</item>.
  static void WritePreetyItem(engine::XmlWriter& writer, const std::string& key, const std::string& text) {
    writer.WriteStartElement("item");
    writer.WriteAttributeString("key", key);
    writer.WriteString(text);
    writer.WriteEndElement();
  }

 private:
  static std::string Capitalized(std::string name) {
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
  }

  std::vector<Entry> entries;
  std::map<K, std::size_t> index;
};

template <class K, class V>
void SerializableDict<K, V>::ReadXml(engine::XmlReader& reader) {
  reader.MoveToContent();
  const bool wasEmpty = reader.IsEmptyElement();
  reader.ReadStartElement();
  if (wasEmpty) return;
  while (reader.MoveToContent() != engine::XmlNodeType::EndElement) {
    reader.ReadStartElement("item");
    reader.ReadStartElement("key");
    K key = XmlSerializer<K>::Read(reader);
    reader.ReadEndElement();
    reader.ReadStartElement("value");
    V value = XmlSerializer<V>::Read(reader);
    reader.ReadEndElement();
    TryAdd(key, std::move(value));
    reader.ReadEndElement();
  }
  reader.ReadEndElement();
}

template <class K, class V>
void SerializableDict<K, V>::WriteXml(engine::XmlWriter& writer) const {
  for (const auto& [key, value] : entries) {
    writer.WriteStartElement("item");
    writer.WriteStartElement("key");
    XmlSerializer<K>::Write(writer, key);
    writer.WriteEndElement();
    writer.WriteStartElement("value");
    XmlSerializer<V>::Write(writer, value);
    writer.WriteEndElement();
    writer.WriteEndElement();
  }
}

template <class K, class V>
void SerializableDict<K, V>::ReadPreetyXml(engine::XmlReader& reader) {
  reader.MoveToContent();
  const bool wasEmpty = reader.IsEmptyElement();
  reader.ReadStartElement();
  if (wasEmpty) return;
  while (reader.MoveToContent() != engine::XmlNodeType::EndElement) {
    if (!reader.IsStartElement("item")) reader.Fail("expected <item>, found " + reader.DescribeNode());
    const std::string key = reader.RequireAttribute("key");
    // <item key="a"/> and <item key="a"></item> both hold the empty text.
    const std::string text = reader.ReadElementString("item");
    InsertToDictionary(key, text);
  }
  reader.ReadEndElement();
}

// integer → integer; both texts must be decimal integers.
class SerializableDictIntInt : public SerializableDict<int, int> {
 public:
  static std::string XmlElementName() { return "SerializableDictIntInt"; }
  void ReadXml(engine::XmlReader& reader) override { ReadPreetyXml(reader); }
  void WriteXml(engine::XmlWriter& writer) const override { WritePreetyXml(writer); }
  void InsertToDictionary(const std::string& key, const std::string& val) override;
  void WritePreetyXml(engine::XmlWriter& writer) const override;
};

// integer → text; the key text must be a decimal integer.
class SerializableDictIntString : public SerializableDict<int, std::string> {
 public:
  static std::string XmlElementName() { return "SerializableDictIntString"; }
  void ReadXml(engine::XmlReader& reader) override { ReadPreetyXml(reader); }
  void WriteXml(engine::XmlWriter& writer) const override { WritePreetyXml(writer); }
  void InsertToDictionary(const std::string& key, const std::string& val) override;
  void WritePreetyXml(engine::XmlWriter& writer) const override;
};

// text → integer; the value text must be a decimal integer.
class SerializableDictStrInt : public SerializableDict<std::string, int> {
 public:
  static std::string XmlElementName() { return "SerializableDictStrInt"; }
  void ReadXml(engine::XmlReader& reader) override { ReadPreetyXml(reader); }
  void WriteXml(engine::XmlWriter& writer) const override { WritePreetyXml(writer); }
  void InsertToDictionary(const std::string& key, const std::string& val) override;
  void WritePreetyXml(engine::XmlWriter& writer) const override;
};

// text → text: the UI dictionary's table of one language.
class SerializableDictStrStr : public SerializableDict<std::string, std::string> {
 public:
  static std::string XmlElementName() { return "SerializableDictStrStr"; }
  void ReadXml(engine::XmlReader& reader) override { ReadPreetyXml(reader); }
  void WriteXml(engine::XmlWriter& writer) const override { WritePreetyXml(writer); }
  void InsertToDictionary(const std::string& key, const std::string& val) override;
  void WritePreetyXml(engine::XmlWriter& writer) const override;
};

}  // namespace lw
