#pragma once
// TextLayout: places the characters of a text in a rectangle, in canvas (or
// world) units: picks a font per character (the primary font where it has
// the glyph, else the fallback, so Latin and CJK mix in one text), breaks
// lines at '\n' and, when wrapping, at spaces, after hyphens and between CJK
// characters (never before closing punctuation or small kana, never after
// opening brackets; a word too long for a line is broken where it must), and
// aligns lines and the block by the anchor. Lines that overflow the rect are
// still laid out (nothing is cut off). Best fit picks the largest whole size
// in [bestFitMinSize, bestFitMaxSize] at which the text fits without
// breaking a word.
//
// Laying out needs fonts but no renderer; it is pure and repeatable.

#include <string>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Font;

struct TextLayoutSettings {
  const Font* primary = nullptr;
  const Font* fallback = nullptr;
  float fontSize = 40;
  Rect rect;  // zero-size: the text is placed around that point by the anchor
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;
  bool bestFit = false;
  int bestFitMinSize = 10, bestFitMaxSize = 40;
};

struct LaidGlyph {
  char32_t codepoint = 0;
  const Font* font = nullptr;
  Vector2 pen;  // on the baseline, where the glyph starts
};

struct TextLine {
  int first = 0, count = 0;  // glyphs (trailing spaces included)
  float width = 0;           // without trailing spaces
  float baseline = 0;
  float left = 0;
};

// Consecutive glyphs drawn from one font.
struct TextRun {
  const Font* font = nullptr;
  int first = 0, count = 0;
};

struct TextLayout {
  float fontSize = 0;  // the size used (best fit may have chosen it)
  std::vector<LaidGlyph> glyphs;
  std::vector<TextLine> lines;
  std::vector<TextRun> runs;
  Vector2 size;  // widest line, height of the block
  bool fits = true;
  bool brokeWord = false;
  int missingGlyphs = 0;  // characters no font has (skipped)

  static TextLayout Build(const std::string& utf8, const TextLayoutSettings& settings);
  static TextLayout Build(const std::u32string& text, const TextLayoutSettings& settings);
};

// UTF-8 to code points, composed (NFC). Malformed bytes become U+FFFD and
// clear `valid`.
std::u32string DecodeUtf8(const std::string& utf8, bool* valid = nullptr);

}  // namespace engine
