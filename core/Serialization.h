#pragma once
// Turns records into XML document text and back. Neither direction ever
// throws: a failure is written to the developer's log as an error and the
// caller gets "" / the document of an empty record / nothing.
//
// T is any kind XmlSerializer serves: a record (Word, ThemePackList, the
// SerializableDict family), a std::vector of records (ArrayOfWord), int or
// std::string.

#include <optional>
#include <string>
#include <string_view>

#include "core/XmlSerializer.h"

namespace lw {

class Serialization {
 public:
  // The document of `obj`: UTF-8, XML declaration, two-space indentation, no
  // namespace declarations. On failure: "" when `safe`, else the document of
  // the empty value of T.
  template <class T>
  static std::string ComposeXML(const T& obj, bool safe = false);

  // The record read from a whole document whose root element is T's element
  // name in no namespace, or nothing (logged with the line) when the text is
  // empty, not XML, has another root or does not have the record's form.
  // `source` names the document in the log line ("Localization/dictionary").
  template <class T>
  static std::optional<T> DecodeXML(std::string_view text, std::string_view source = {});

 private:
  static void LogComposeFailure(const std::string& elementName, const char* reason);
  static void LogDecodeFailure(const std::string& elementName, std::string_view source, const char* reason);
  static void RequireRoot(engine::XmlReader& reader, const std::string& elementName);
};

template <class T>
std::string Serialization::ComposeXML(const T& obj, bool safe) {
  try {
    engine::XmlWriter writer;
    writer.WriteStartDocument();
    XmlSerializer<T>::Write(writer, obj);
    writer.WriteEndDocument();
    return writer.ToString();
  } catch (const std::exception& e) {
    LogComposeFailure(XmlSerializer<T>::ElementName(), e.what());
  } catch (...) {
    LogComposeFailure(XmlSerializer<T>::ElementName(), "unknown failure");
  }
  if (safe) return {};
  return ComposeXML(T{}, true);
}

template <class T>
std::optional<T> Serialization::DecodeXML(std::string_view text, std::string_view source) {
  try {
    engine::XmlReader reader(text, source);
    RequireRoot(reader, XmlSerializer<T>::ElementName());
    T value = XmlSerializer<T>::Read(reader);
    reader.ExpectEndOfDocument();
    return value;
  } catch (const std::exception& e) {
    LogDecodeFailure(XmlSerializer<T>::ElementName(), source, e.what());
  } catch (...) {
    LogDecodeFailure(XmlSerializer<T>::ElementName(), source, "unknown failure");
  }
  return std::nullopt;
}

}  // namespace lw
