/*
 * Converts UTF-8 to code points and back, and builds length, case, letter and grapheme handling on
 * that pair. Each function that takes text reads it through CodePoints, which composes well-formed
 * text, and those that return text write it through Encode. A result can therefore differ in bytes
 * from its input even where no character was changed. Nothing is kept between calls here.
 */
#include "engine/text/Unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

#include "engine/log/Log.h"

namespace engine::Unicode {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes without composing; malformed bytes become U+FFFD one byte at a time.
std::u32string Decode(std::string_view utf8, bool& valid) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is enough room for the result.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    utf8proc_int32_t cp = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + i),
                                    static_cast<utf8proc_ssize_t>(utf8.size() - i), &cp);
    // Stepping one byte after a failure lets decoding pick up at the next good sequence: E2 82 41
    // gives U+FFFD, U+FFFD, then 'A'.
    if (n <= 0) {
      valid = false;
      out.push_back(kReplacement);
      ++i;
    } else {
      out.push_back(static_cast<char32_t>(cp));
      i += static_cast<size_t>(n);
    }
  }
  return out;
}

template <class Map>
std::string MapEach(std::string_view utf8, Map map) {
  std::u32string points = CodePoints(utf8);
  for (char32_t& c : points) c = static_cast<char32_t>(map(static_cast<utf8proc_int32_t>(c)));
  return Encode(points);
}

}  // namespace

std::u32string CodePoints(std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII has nothing to compose and one byte per code point, so widening the bytes is enough.
  // Empty text also leaves here.
  if (ascii) return std::u32string(utf8.begin(), utf8.end());
  bool valid = true;
  std::u32string points = Decode(utf8, valid);
  if (!valid) {
    Log::WarningOnce("unicode-invalid " + std::string(utf8),
                     "Unicode: the text \"" + std::string(utf8) +
                         "\" is not UTF-8; its malformed bytes read as replacement characters");
    return points;
  }
  // Compose (NFC), so a letter written with a combining accent is one character.
  const utf8proc_ssize_t n = utf8proc_normalize_utf32(
      reinterpret_cast<utf8proc_int32_t*>(points.data()), static_cast<utf8proc_ssize_t>(points.size()),
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // Composition works in place and returns the new length: 'c' and U+0327 go in as 2 and come back
  // as 1. A negative result is an error and leaves the length alone.
  if (n >= 0) points.resize(static_cast<size_t>(n));
  return points;
}

std::vector<std::string> Characters(std::string_view utf8) {
  std::vector<std::string> out;
  for (char32_t c : CodePoints(utf8)) out.push_back(Encode(c));
  return out;
}

int Length(std::string_view utf8) { return static_cast<int>(CodePoints(utf8).size()); }

std::string Composed(std::string_view utf8) { return Encode(CodePoints(utf8)); }

std::string WithoutLastGrapheme(std::string_view utf8) {
  std::u32string points = CodePoints(utf8);
  if (points.empty()) return {};
  // The start of the last grapheme: the last break between two code points.
  size_t start = 0;
  // The state carries over between calls, because some breaks, such as those between flag symbols,
  // depend on more than two neighbours. Pairs must therefore be fed in order from the start. For
  // 'a', 'b', U+0301 the only break is at 1, leaving "a"; a single grapheme leaves start at 0 and
  // gives an empty text.
  utf8proc_int32_t state = 0;
  for (size_t i = 1; i < points.size(); ++i)
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(points[i - 1]),
                                         static_cast<utf8proc_int32_t>(points[i]), &state))
      start = i;
  points.resize(start);
  return Encode(points);
}

std::string Encode(char32_t codePoint) {
  // Surrogates and values above 0x10FFFF are swapped before encoding, so 0xD800 comes out as EF BF
  // BD.
  if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(codePoint))) codePoint = kReplacement;
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
}

std::string Encode(const std::u32string& codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) out += Encode(c);
  return out;
}

std::string ToUpper(std::string_view utf8) { return MapEach(utf8, utf8proc_toupper); }
std::string ToLower(std::string_view utf8) { return MapEach(utf8, utf8proc_tolower); }

bool IsLetter(char32_t codePoint) {
  if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(codePoint))) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(codePoint))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool IsLetter(std::string_view character) {
  const std::u32string points = CodePoints(character);
  // The count is taken after composing, so 'e' with U+0301 passes as one letter, while "" and "ab"
  // fail.
  return points.size() == 1 && IsLetter(points[0]);
}

}  // namespace engine::Unicode
