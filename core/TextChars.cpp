/*
 * Splits, counts and changes the case of UTF-8 text one code point at a time. Split, Count, Upper
 * and Lower all go through EachCharacter, so they agree on where a character ends and on treating
 * an invalid byte as a piece of its own.
 */
#include "core/TextChars.h"

#include <utf8proc.h>

namespace {

// Calls fn(piece, codepoint) for each character; codepoint is -1 for a byte
// that is not valid UTF-8.
template <class Fn>
void EachCharacter(const std::string& text, Fn&& fn) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto size = static_cast<utf8proc_ssize_t>(text.size());
  for (utf8proc_ssize_t i = 0; i < size;) {
    utf8proc_int32_t point = -1;
    utf8proc_ssize_t n = utf8proc_iterate(bytes + i, size - i, &point);
    // A failed decode becomes a step of one byte, which keeps the loop moving and lets the next
    // byte be tried as a new start.
    if (n <= 0) {
      n = 1;
      point = -1;
    }
    fn(text.substr(static_cast<size_t>(i), static_cast<size_t>(n)), point);
    i += n;
  }
}

void Append(std::string& out, utf8proc_int32_t point) {
  // Four bytes hold the longest UTF-8 encoding of a code point.
  utf8proc_uint8_t encoded[4];
  const utf8proc_ssize_t n = utf8proc_encode_char(point, encoded);
  out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
}

template <class Map>
std::string MapCase(const std::string& text, Map&& map) {
  std::string out;
  out.reserve(text.size());
  EachCharacter(text, [&](const std::string& piece, utf8proc_int32_t point) {
    if (point < 0)
      out += piece;
    else
      Append(out, map(point));
  });
  return out;
}

constexpr utf8proc_int32_t kSharpS = 0x00DF;

}  // namespace

namespace TextChars {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  EachCharacter(text, [&](const std::string& piece, utf8proc_int32_t) { out.push_back(piece); });
  return out;
}

int Count(const std::string& text) {
  int n = 0;
  EachCharacter(text, [&](const std::string&, utf8proc_int32_t) { ++n; });
  return n;
}

std::string Upper(const std::string& text) {
  // The explicit test keeps "ß" out of the library's mapping, so "straße" becomes "STRAßE" and
  // still counts six characters.
  return MapCase(text, [](utf8proc_int32_t p) { return p == kSharpS ? p : utf8proc_toupper(p); });
}

std::string Lower(const std::string& text) {
  return MapCase(text, [](utf8proc_int32_t p) { return utf8proc_tolower(p); });
}

}  // namespace TextChars
