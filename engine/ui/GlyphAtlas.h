#pragma once
// GlyphAtlas: every glyph drawn so far, rasterised once per font and pixel
// size, packed into shared 512 x 512 pages (a screen of text draws from a few
// textures, and a menu with a few words holds one small page, not a large
// one). A glyph too big for a page gets a page of its own, as large as it
// needs. Pages only grow during a frame; when their pixels exceed the budget
// (kBudgetPixels), the atlas starts afresh at the beginning of the next frame
// (BeginFrame) and raises `generation`, so texts rebuild their meshes.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/TextureSource.h"

namespace engine {

class Font;

struct AtlasGlyph {
  const TextureSource* page = nullptr;  // null: nothing to draw (a space)
  Vector2 uvMin, uvMax;                 // upper-left and lower-right in the page
  int width = 0, height = 0;            // pixels
  int left = 0, top = 0;                // offset of the picture's upper-left from the pen on the baseline, y down
};

class GlyphAtlas {
 public:
  static constexpr int kPageSize = 512;
  static constexpr long long kBudgetPixels = 8LL * 1024 * 1024;
  static constexpr int kLargestGlyphPage = 4096;

  static GlyphAtlas& Instance();
  // The glyph of `codepoint` in `font` at `pixelSize`, rasterised on first use.
  const AtlasGlyph& Glyph(const Font& font, char32_t codepoint, int pixelSize);
  // Starts afresh if the pages ran over budget. Called before each frame's
  // draw list is built, never while one is being built.
  void BeginFrame();
  // Drops everything (tests).
  void Clear();

  std::uint32_t generation() const { return gen; }
  int pageCount() const { return static_cast<int>(pages.size()); }
  int glyphCount() const { return static_cast<int>(glyphs.size()); }

 private:
  class Page;
  struct Key {
    std::uint64_t font;
    int size;
    char32_t codepoint;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(k.font * 1000003u ^ static_cast<std::uint64_t>(k.size) * 131u ^ k.codepoint);
    }
  };
  bool Pack(int w, int h, int& pageIndex, int& x, int& y);

  std::vector<std::unique_ptr<Page>> pages;
  std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs;
  std::uint32_t gen = 1;
  bool overBudget = false;
};

}  // namespace engine
