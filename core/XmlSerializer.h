#pragma once
// How one value of a kind becomes an XML element and back: the element's
// name, writing it whole, reading it whole. Serialization uses it for the
// root of a document; SerializableDict's plain form for its keys and values.
//
// Kinds served: int (<int>5</int>), std::string (<string>text</string>),
// every XmlRecord (under its XmlElementName) and std::vector of any served
// kind (<ArrayOfWord> holding <Word> items).
//
// Reading is strict: another element name, another namespace, a number that
// does not parse or an element inside a list other than its items raises
// engine::XmlError.

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "core/XmlRecord.h"
#include "engine/xml/XmlReader.h"
#include "engine/xml/XmlWriter.h"

namespace lw {

// Decimal integer text: optional surrounding white space (tab, line feed,
// vertical tab, form feed, carriage return, space) and an optional sign.
// False if the text is anything else or out of the range of int.
bool TryParseDecimal(std::string_view text, int& value);

template <class T>
struct XmlSerializer;

template <class T>
requires std::derived_from<T, XmlRecord>
struct XmlSerializer<T> {
  static std::string ElementName() { return T::XmlElementName(); }
  static void Write(engine::XmlWriter& writer, const T& value) {
    writer.WriteStartElement(ElementName());
    value.WriteXml(writer);
    writer.WriteEndElement();
  }
  // The reader stands on (or before) the record's element and ends after it.
  static T Read(engine::XmlReader& reader) {
    reader.MoveToContent();
    if (!reader.IsStartElement(ElementName()) || !reader.NamespaceUri().empty())
      reader.Fail("expected " + engine::XmlReader::Tag(ElementName()) + ", found " + reader.DescribeNode());
    T value{};
    const auto before = reader.ReadCount();
    value.ReadXml(reader);
    // A record that reads nothing from an empty element leaves the reader on
    // it; step over it so the next item is read from the right place.
    if (reader.ReadCount() == before) reader.Skip();
    return value;
  }
};

template <>
struct XmlSerializer<int> {
  static std::string ElementName() { return "int"; }
  static void Write(engine::XmlWriter& writer, int value) { writer.WriteElementString("int", std::to_string(value)); }
  static int Read(engine::XmlReader& reader) {
    const std::string text = reader.ReadElementString("int");
    int value = 0;
    if (!TryParseDecimal(text, value)) reader.Fail("\"" + text + "\" is not a whole number");
    return value;
  }
};

template <>
struct XmlSerializer<std::string> {
  static std::string ElementName() { return "string"; }
  static void Write(engine::XmlWriter& writer, const std::string& value) { writer.WriteElementString("string", value); }
  static std::string Read(engine::XmlReader& reader) { return reader.ReadElementString("string"); }
};

template <class T>
struct XmlSerializer<std::vector<T>> {
  static std::string ElementName() {
    std::string item = XmlSerializer<T>::ElementName();
    if (!item.empty() && item[0] >= 'a' && item[0] <= 'z') item[0] = static_cast<char>(item[0] - 'a' + 'A');
    return "ArrayOf" + item;
  }
  static void Write(engine::XmlWriter& writer, const std::vector<T>& values) {
    writer.WriteStartElement(ElementName());
    for (const T& value : values) XmlSerializer<T>::Write(writer, value);
    writer.WriteEndElement();
  }
  static std::vector<T> Read(engine::XmlReader& reader) {
    std::vector<T> values;
    reader.MoveToContent();
    if (!reader.IsStartElement(ElementName()))
      reader.Fail("expected " + engine::XmlReader::Tag(ElementName()) + ", found " + reader.DescribeNode());
    if (reader.IsEmptyElement()) {
      reader.Read();
      return values;
    }
    reader.Read();
    const std::string item = XmlSerializer<T>::ElementName();
    while (reader.MoveToContent() != engine::XmlNodeType::EndElement) {
      if (!reader.IsStartElement(item))
        reader.Fail("expected " + engine::XmlReader::Tag(item) + " or the end of the list, found " +
                    reader.DescribeNode());
      values.push_back(XmlSerializer<T>::Read(reader));
    }
    reader.ReadEndElement();
    return values;
  }
};

}  // namespace lw
