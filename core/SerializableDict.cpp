/*
 * Converts between map entries and the pretty XML form for the four concrete kinds: ReadPreetyXml
 * in the base hands each item's two texts to InsertToDictionary, and WritePreetyXml turns the
 * entries back into such items.
 */
#include "core/SerializableDict.h"

namespace lw {

void SerializableDictIntInt::InsertToDictionary(const std::string& key, const std::string& val) {
  int k = 0;
  int v = 0;
  // Nothing is added until both texts parse, so "3" with "x" does not claim key 3, and a later "3"
  // with "5" is still stored.
  if (TryParseDecimal(key, k) && TryParseDecimal(val, v)) TryAdd(k, v);
}

void SerializableDictIntInt::WritePreetyXml(engine::XmlWriter& writer) const {
  for (const auto& [key, value] : *this) WritePreetyItem(writer, std::to_string(key), std::to_string(value));
}

void SerializableDictIntString::InsertToDictionary(const std::string& key, const std::string& val) {
  int k = 0;
  if (TryParseDecimal(key, k)) TryAdd(k, val);
}

void SerializableDictIntString::WritePreetyXml(engine::XmlWriter& writer) const {
  for (const auto& [key, value] : *this) WritePreetyItem(writer, std::to_string(key), value);
}

void SerializableDictStrInt::InsertToDictionary(const std::string& key, const std::string& val) {
  int v = 0;
  if (TryParseDecimal(val, v)) TryAdd(key, v);
}

void SerializableDictStrInt::WritePreetyXml(engine::XmlWriter& writer) const {
  for (const auto& [key, value] : *this) WritePreetyItem(writer, key, std::to_string(value));
}

// No text is refused here, so an empty key or value makes an ordinary entry.
void SerializableDictStrStr::InsertToDictionary(const std::string& key, const std::string& val) { TryAdd(key, val); }

void SerializableDictStrStr::WritePreetyXml(engine::XmlWriter& writer) const {
  // Entries go out in insertion order, which operator== also compares.
  for (const auto& [key, value] : *this) WritePreetyItem(writer, key, value);
}

}  // namespace lw
