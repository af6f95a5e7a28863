/*
 * Turns text into placed glyphs. Build decodes it to code points, gives each a font and drops what
 * cannot be drawn; LayoutAt then breaks the resulting items into lines and aligns them at one
 * size. Best fit calls LayoutAt repeatedly in a binary search, each call replacing the previous
 * glyphs and lines. A last pass groups neighbouring glyphs of the same font into runs.
 */
#include "engine/ui/TextLayout.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/ui/Font.h"

namespace engine {

// [SECTION] UTF-8 -----------------------------------------------------------------

namespace {

std::u32string DecodeLenient(const std::string& s, bool* valid) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    // A bad sequence costs one byte and yields one U+FFFD, so the loop moves on and the text after
    // it survives.
    if (n <= 0) {
      if (valid) *valid = false;
      out.push_back(0xFFFD);
      ++i;
    } else {
      out.push_back(static_cast<char32_t>(cp));
      i += static_cast<size_t>(n);
    }
  }
  return out;
}

}  // namespace

// Composes to NFC so that a letter plus a combining accent becomes one code point where one
// exists: e and U+0301 become U+00E9. ASCII is unchanged by this and skips it.
std::u32string DecodeUtf8(const std::string& utf8, bool* valid) {
  if (valid) *valid = true;
  bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::u32string(utf8.begin(), utf8.end());
  // utf8proc_NFC stops at a null byte, which would cut such text short. It returns null for
  // invalid input, which then falls through to the lenient decoder that clears `valid`.
  if (utf8.find('\0') == std::string::npos) {
    if (utf8proc_uint8_t* composed = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(utf8.c_str()))) {
      std::u32string out = DecodeLenient(reinterpret_cast<const char*>(composed), nullptr);
      std::free(composed);
      return out;
    }
  }
  return DecodeLenient(utf8, valid);
}

// [SECTION] character classes for line breaking -------------------------------------

namespace {

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters a line may not start with.
bool NoBreakBefore(char32_t c) {
  static const std::u32string closers =
      U"、。，．：；？！）」』】〕〉》〙〗ー…‥・々〜゠"
      U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
      U"ゝゞヽヾ！），．：；？］｝｡｣､･ｰ"
      U")]}.,!?:;%'\"";
  return closers.find(c) != std::u32string::npos;
}

// Characters a line may not end with.
bool NoBreakAfter(char32_t c) {
  static const std::u32string openers = U"（「『【〔〈《〘〖［｛｢([{";
  return openers.find(c) != std::u32string::npos;
}

bool IsHyphen(char32_t c) { return c == U'-' || c == 0x2010 || c == 0x2013; }

// May a line start at `cur`, right after `prev`?
bool BreakBefore(char32_t prev, char32_t cur) {
  // The order matters. Spaces stay at the end of a line instead of starting the next, and a space
  // before `cur` allows a break even where `cur` is a closer. "well-known" may break after its
  // hyphen.
  if (IsSpace(cur)) return false;
  if (IsSpace(prev)) return true;
  if (NoBreakBefore(cur) || NoBreakAfter(prev)) return false;
  if (IsHyphen(prev)) return true;
  return IsCjk(prev) || IsCjk(cur);
}

// [SECTION] layout at one size -----------------------------------------------------------

struct Item {
  char32_t cp;
  const Font* font;
  bool hardBreak;  // '\n': ends a line, not drawn
};

// In fractions of the font size; LayoutAt multiplies them by the size it tries.
struct Metrics {
  float ascent = 0, descent = 0, line = 0;
};

// Kerning counts only between neighbours of the same font within a line, so a character's advance
// can change when it becomes the first of a line.
float Advance(const std::vector<Item>& items, size_t i, size_t lineStart, float size) {
  const Item& it = items[i];
  if (!it.font) return 0;
  float a = it.font->Advance(it.cp);
  if (i > lineStart && items[i - 1].font == it.font && !items[i - 1].hardBreak)
    a += it.font->Kerning(items[i - 1].cp, it.cp);
  return a * size;
}

void LayoutAt(const std::vector<Item>& items, const Metrics& em, float size, const TextLayoutSettings& s,
              TextLayout& out) {
  out.fontSize = size;
  out.glyphs.clear();
  out.lines.clear();
  out.brokeWord = false;
  const float maxWidth = s.wrap && s.rect.width > 0 ? s.rect.width : INFINITY;
  // Absorbs float rounding: at size 40, a line may be 0.04 units too wide.
  const float eps = 0.001f * size;

  // Split into lines: [start, end) of items, hard breaks excluded.
  struct Span {
    size_t start, end;
  };
  std::vector<Span> spans;
  size_t lineStart = 0;
  float x = 0;
  size_t lastBreak = 0;
  // Runs one step past the end to close the last line. Empty text therefore still gives one empty
  // line, and a final newline adds one.
  for (size_t i = 0; i <= items.size(); ++i) {
    if (i == items.size() || items[i].hardBreak) {
      spans.push_back({lineStart, i});
      lineStart = i + 1;
      x = 0;
      lastBreak = 0;
      continue;
    }
    if (i > lineStart && BreakBefore(items[i - 1].cp, items[i].cp)) lastBreak = i;
    float w = Advance(items, i, lineStart, size);
    // Too wide: end the line at the last break opportunity, or (a word
    // longer than the line) right here.
    while (!IsSpace(items[i].cp) && x + w > maxWidth + eps && i > lineStart) {
      // With advances of 10 and a width of 55, "abc defg" overflows at e; the last break is before
      // d, so the line ends there and d starts the next. The loop needs i beyond lineStart, so
      // each line keeps at least one character.
      size_t cut = lastBreak > lineStart ? lastBreak : i;
      // Makes the layout not fit, so best fit prefers a smaller size to a split word.
      if (lastBreak <= lineStart) out.brokeWord = true;
      spans.push_back({lineStart, cut});
      lineStart = cut;
      lastBreak = 0;
      x = 0;
      // Measured afresh from the cut, because the new first character no longer has kerning before
      // it.
      for (size_t k = lineStart; k < i; ++k) x += Advance(items, k, lineStart, size);
      w = Advance(items, i, lineStart, size);
    }
    x += w;
  }

  const float lineAdvance = em.line * size * s.lineSpacing;
  const float ascent = em.ascent * size, descent = em.descent * size;
  const float blockHeight = ascent + descent + lineAdvance * static_cast<float>(spans.size() - 1);
  const float hf = HorizontalFraction(s.alignment), vf = VerticalFraction(s.alignment);
  // The spare height is shared out by the anchor: a block of 136 centred in 200 starts 32 below
  // the top. A block that is too tall spills over instead.
  const float top = s.rect.y + s.rect.height - (s.rect.height - blockHeight) * (1 - vf);
  float widest = 0;
  for (size_t li = 0; li < spans.size(); ++li) {
    const Span& sp = spans[li];
    TextLine line;
    line.first = static_cast<int>(out.glyphs.size());
    line.baseline = top - ascent - lineAdvance * static_cast<float>(li);
    std::vector<float> pens;
    float pen = 0, width = 0;
    for (size_t i = sp.start; i < sp.end; ++i) {
      // Must add up the same way as Advance, or lines would be drawn wider or narrower than they
      // were measured when broken.
      pen += i > sp.start && items[i].font && items[i - 1].font == items[i].font
                 ? items[i].font->Kerning(items[i - 1].cp, items[i].cp) * size
                 : 0;
      pens.push_back(pen);
      pen += items[i].font ? items[i].font->Advance(items[i].cp) * size : 0;
      // Trailing spaces are left out of the width, so they do not shift centred or right-aligned
      // lines.
      if (!IsSpace(items[i].cp)) width = pen;
    }
    line.width = width;
    line.left = s.rect.x + (s.rect.width - width) * hf;
    for (size_t i = sp.start; i < sp.end; ++i)
      out.glyphs.push_back({items[i].cp, items[i].font, {line.left + pens[i - sp.start], line.baseline}});
    line.count = static_cast<int>(out.glyphs.size()) - line.first;
    widest = std::max(widest, width);
    out.lines.push_back(line);
  }
  out.size = {widest, blockHeight};
  // With wrap on, only the height and split words decide; without it the widest line must fit too.
  out.fits = !out.brokeWord && blockHeight <= s.rect.height + eps && (s.wrap || widest <= s.rect.width + eps);
}

}  // namespace

// [SECTION] the whole text -------------------------------------------------------------------

TextLayout TextLayout::Build(const std::string& utf8, const TextLayoutSettings& settings) {
  bool valid = true;
  std::u32string text = DecodeUtf8(utf8, &valid);
  if (!valid) Log::WarningOnce("text-utf8:" + utf8, "Text is not valid UTF-8: '" + utf8 + "'");
  return Build(text, settings);
}

TextLayout TextLayout::Build(const std::u32string& text, const TextLayoutSettings& s) {
  TextLayout out;
  const Font* primary = s.primary && !s.primary->missing() ? s.primary : nullptr;
  const Font* fallback = s.fallback && !s.fallback->missing() ? s.fallback : nullptr;
  std::vector<Item> items;
  items.reserve(text.size());
  Metrics em;
  bool anyFont = false;
  auto addMetrics = [&](const Font* f) {
    em.ascent = std::max(em.ascent, f->ascent());
    em.descent = std::max(em.descent, f->descent());
    em.line = std::max(em.line, f->lineHeight());
    anyFont = true;
  };
  for (char32_t c : text) {
    if (c == U'\r') continue;
    if (c == U'\n') {
      items.push_back({c, nullptr, true});
      continue;
    }
    if (c == U'\t') c = U' ';
    // Control characters are dropped without counting as missing glyphs; newline and tab were
    // handled above.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
    const Font* f = primary && primary->HasGlyph(c) ? primary : fallback && fallback->HasGlyph(c) ? fallback : nullptr;
    if (!f) {
      ++out.missingGlyphs;
      if (primary || fallback) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
        Log::WarningOnce(std::string("glyph-missing:") + name,
                         std::string("No interface font has a glyph for ") + name + "; it is left out");
      }
      continue;
    }
    // Only fonts actually used count, so a fallback with taller lines does not spread out text
    // that needs none of its glyphs.
    addMetrics(f);
    items.push_back({c, f, false});
  }
  // Text with no drawable glyph still gets a line height from a font, or from fixed figures: size
  // 40 gives a block 40 high.
  if (!anyFont) {
    if (const Font* f = primary ? primary : fallback)
      addMetrics(f);
    else
      em = Metrics{0.8f, 0.2f, 1.0f};
  }

  if (s.bestFit) {
    // Keeps 1 <= lo <= hi even for odd settings: a minimum of 50 with a maximum of 40 tries 40
    // alone.
    int lo = std::max(1, std::min(s.bestFitMinSize, s.bestFitMaxSize)), hi = std::max(lo, s.bestFitMaxSize);
    LayoutAt(items, em, static_cast<float>(hi), s, out);
    if (!out.fits) {
      while (lo < hi) {
        // Rounds up so that lo moves on: between 10 and 11 it tries 11, where rounding down would
        // try 10 for ever.
        int mid = (lo + hi + 1) / 2;
        LayoutAt(items, em, static_cast<float>(mid), s, out);
        if (out.fits)
          lo = mid;
        else
          hi = mid - 1;
      }
      // The last size tried may have been one that failed, so the chosen one is laid out again.
      // The smallest size is used even if it does not fit.
      LayoutAt(items, em, static_cast<float>(lo), s, out);
    }
  } else {
    LayoutAt(items, em, s.fontSize, s, out);
  }

  // A run is a font, a first glyph and a count: two Latin letters, one from the fallback and
  // another Latin one make three runs.
  for (int i = 0; i < static_cast<int>(out.glyphs.size()); ++i) {
    const Font* f = out.glyphs[static_cast<size_t>(i)].font;
    if (out.runs.empty() || out.runs.back().font != f) out.runs.push_back({f, i, 0});
    ++out.runs.back().count;
  }
  return out;
}

}  // namespace engine
