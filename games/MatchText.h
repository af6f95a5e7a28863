#pragma once
// The letter-match game's reading of a word: which characters get a slot a
// pin must fill, which are shown already filled, and how a long phrase is cut
// to its last word so that its slots and pins fit on the page.
//
// What a caller may rely on:
// - The text is the word in lower case, with line breaks read as spaces.
// - A text of more than 15 characters (code points, not bytes) is cut at
//   every single space (empty pieces kept): the slots and pins take the last
//   piece, `leading` the others joined by single spaces. A text of any length
//   without a space stays whole, with `leading` empty.
// - Spaces, "-", "'" and "´" are pre-filled: they get a slot that shows the
//   character at once and is no target, and no pin.

#include <string>
#include <vector>

namespace lw {

namespace MatchText {

// A word of this many characters or more is cut to its last piece.
constexpr int kMaxLength = 16;

struct Cut {
  std::string text;     // what gets slots and pins
  std::string leading;  // the leading words of a cut phrase; "" otherwise
  bool cut = false;
};

// The game's text of a word as written in the pack.
std::string GameText(const std::string& word);
Cut CutLongPhrase(const std::string& gameText);
bool IsPrefilled(const std::string& character);
// The characters of `text` that need a pin, in order (the letters the
// slots of the text wait for).
std::vector<std::string> Targets(const std::string& text);

}  // namespace MatchText

}  // namespace lw
