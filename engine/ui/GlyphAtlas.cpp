/*
 * Rasterises glyphs on demand and packs their inked parts into shared texture pages. Glyph looks
 * up its cache first; on a miss it has the font render a picture, crops it, finds room through
 * Pack and copies the coverage into the page. Going over budget only sets a flag, which BeginFrame
 * acts on, because pages must stay put while meshes point at them.
 */
#include "engine/ui/GlyphAtlas.h"

#include <SDL.h>

#include <algorithm>

#include "engine/ui/Font.h"

namespace engine {

namespace {
constexpr int kGutter = 2;  // empty pixels around each glyph, so filtering never reaches a neighbour
}

// A square texture filled in horizontal shelves from the top down. Space is given back only by
// destroying the page.
class GlyphAtlas::Page final : public TextureSource {
 public:
  explicit Page(int side) : size(side) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
      // Transparent but white, so filtering at a glyph's edge blends alpha alone and does not
      // darken the colour.
      SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
      SetSurface(s);
    }
  }
  struct Shelf {
    int y, height, x;
  };
  // Finds room for w x h (gutter included by the caller).
  bool Fit(int w, int h, int& outX, int& outY) {
    Shelf* best = nullptr;
    // Takes the lowest shelf that fits, provided the glyph fills at least 60% of its height: a
    // shelf 30 high accepts heights 18 to 30. Smaller glyphs would waste too much of it.
    for (Shelf& s : shelves)
      if (s.height >= h && s.x + w <= size && h * 10 >= s.height * 6 && (!best || s.height < best->height)) best = &s;
    if (!best) {
      int top = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
      if (top + h > size || w > size) return false;
      shelves.push_back({top, h, 0});
      // Taken after push_back, which may move the shelves.
      best = &shelves.back();
    }
    outX = best->x;
    outY = best->y;
    best->x += w;
    return true;
  }
  const int size;
  std::vector<Shelf> shelves;
};

GlyphAtlas& GlyphAtlas::Instance() {
  static GlyphAtlas atlas;
  return atlas;
}

// Destroys the pages, so page pointers and glyph references handed out earlier are dead
// afterwards. The raised generation tells their holders.
void GlyphAtlas::Clear() {
  glyphs.clear();
  pages.clear();
  overBudget = false;
  ++gen;
}

void GlyphAtlas::BeginFrame() {
  if (overBudget) Clear();
}

bool GlyphAtlas::Pack(int w, int h, int& pageIndex, int& x, int& y) {
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i]->surface() && pages[i]->Fit(w, h, x, y)) {
      pageIndex = static_cast<int>(i);
      return true;
    }
  // A glyph larger than a page gets a page of its own, the next power of two
  // that holds it.
  int side = kPageSize;
  while ((side < w || side < h) && side < kLargestGlyphPage) side *= 2;
  pages.push_back(std::make_unique<Page>(side));
  long long pixels = 0;
  for (const auto& page : pages) pixels += static_cast<long long>(page->size) * page->size;
  // The budget equals 32 pages of 512 x 512; the 33rd sets the flag.
  if (pixels > kBudgetPixels) overBudget = true;
  if (!pages.back()->surface() || !pages.back()->Fit(w, h, x, y)) return false;
  pageIndex = static_cast<int>(pages.size()) - 1;
  return true;
}

const AtlasGlyph& GlyphAtlas::Glyph(const Font& font, char32_t codepoint, int pixelSize) {
  Key key{font.id(), pixelSize, codepoint};
  auto it = glyphs.find(key);
  if (it != glyphs.end()) return it->second;
  // Stored before rendering, so a glyph without a picture is cached as empty and not rendered
  // again. References to map entries survive later insertions, until Clear.
  AtlasGlyph& g = glyphs[key];
  int originX = 0, originY = 0;
  SDL_Surface* s = font.RenderGlyph(codepoint, pixelSize, originX, originY);
  if (!s) return g;
  SDL_Surface* argb =
      s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb != s) SDL_FreeSurface(s);
  if (!argb) return g;
  // The picture's inked part only.
  int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
  SDL_LockSurface(argb);
  auto alphaAt = [argb](int x, int y) {
    const Uint32 p =
        *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch + x * 4);
    return static_cast<Uint8>(p >> 24);
  };
  for (int y = 0; y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x)
      if (alphaAt(x, y)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  // x1 is still -1 when no pixel had any alpha.
  if (x1 >= x0) {
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    int pageIndex = 0, px = 0, py = 0;
    if (Pack(w + 2 * kGutter, h + 2 * kGutter, pageIndex, px, py)) {
      Page& page = *pages[static_cast<size_t>(pageIndex)];
      SDL_Surface* dst = page.surface();
      SDL_LockSurface(dst);
      for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(dst->pixels) + (py + kGutter + y) * dst->pitch + (px + kGutter) * 4;
        for (int x = 0; x < w; ++x) {
          row[x * 4 + 0] = 255;
          row[x * 4 + 1] = 255;
          row[x * 4 + 2] = 255;
          row[x * 4 + 3] = alphaAt(x0 + x, y0 + y);
        }
      }
      SDL_UnlockSurface(dst);
      page.MarkChanged();
      const float inv = 1.0f / static_cast<float>(page.size);
      g.page = &page;
      g.uvMin = {(px + kGutter) * inv, (py + kGutter) * inv};
      g.uvMax = {(px + kGutter + w) * inv, (py + kGutter + h) * inv};
      g.width = w;
      g.height = h;
      // With y0 5 and originY 20, top is -15: the ink starts 15 pixels above the baseline.
      g.left = x0 - originX;
      g.top = y0 - originY;
    }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return g;
}

}  // namespace engine
