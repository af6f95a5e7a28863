#pragma once
// Text as a person reads it: characters are Unicode code points of the
// composed (NFC) text, never UTF-8 bytes; case and the letter test follow
// the Unicode character database (utf8proc).
//
// What a caller may rely on:
// - Characters("ice-cream") is nine one-character strings; "ç" written as
//   c plus a combining cedilla is one character, "ç", as it is composed
//   first.
// - Malformed bytes never stop anything: each becomes U+FFFD (shown as a
//   replacement character), one warning naming the text.
// - ToUpper and ToLower map each character on its own (simple case
//   mapping): the length in characters never changes ("ß" becomes "ẞ").
// - IsLetter is true for the letter categories (Lu, Ll, Lt, Lm, Lo): kana
//   and Chinese characters are letters; spaces, hyphens, apostrophes,
//   digits and combining accents are not.

#include <string>
#include <string_view>
#include <vector>

namespace engine::Unicode {

// The characters of a UTF-8 text, each as its own UTF-8 string.
std::vector<std::string> Characters(std::string_view utf8);
// The characters of a text as code points.
std::u32string CodePoints(std::string_view utf8);
// The number of characters.
int Length(std::string_view utf8);
// One code point as UTF-8 (U+FFFD for a value that is not a code point).
std::string Encode(char32_t codePoint);
std::string Encode(const std::u32string& codePoints);

// The text composed (NFC), malformed bytes as U+FFFD.
std::string Composed(std::string_view utf8);
// The text without its last grapheme (what a reader sees as one character:
// a letter with its accents, an emoji with its modifiers), composed.
std::string WithoutLastGrapheme(std::string_view utf8);

std::string ToUpper(std::string_view utf8);
std::string ToLower(std::string_view utf8);

bool IsLetter(char32_t codePoint);
// Whether the text is exactly one character and that a letter.
bool IsLetter(std::string_view character);

}  // namespace engine::Unicode
