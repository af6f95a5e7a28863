/*
 * Holds one RGBA32 surface and answers questions about its colours, so that a renderer can pick a
 * cheaper way to draw it. Each answer is kept with the pixelVersion it was worked out for;
 * SetSurface and MarkChanged raise that number, and the next question then scans the pixels again.
 * The kept versions start at 0 and pixelVersion at 1, so the first question scans too. The const
 * questions write these kept answers without a lock, so two threads may not ask the same source at
 * once.
 */
#include "engine/render/TextureSource.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

namespace engine {

namespace {
// Atomic because sprites, which are sources, are also made on the loading thread. Ids begin at 1,
// so 0 is no source's id.
std::atomic<std::uint64_t> nextSourceId{1};

// Whether the texels x0 <= x < x1, y0 <= y < y1 of an RGBA32 surface (not
// empty, inside it) are all of one colour, left in `rgba` (R, G, B, A).
bool OneColour(SDL_Surface* s, int x0, int y0, int x1, int y1, std::uint8_t rgba[4]) {
  if (SDL_LockSurface(s) != 0) return false;
  const auto* base = static_cast<const Uint8*>(s->pixels);
  // The first texel is what the rest are compared with. Rows are reached through the pitch, in
  // bytes, as a row may be longer than 4 * width.
  std::memcpy(rgba, base + static_cast<ptrdiff_t>(y0) * s->pitch + 4 * x0, 4);
  bool one = true;
  for (int y = y0; y < y1 && one; ++y) {
    const auto* row = base + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int x = x0; x < x1; ++x)
      if (std::memcmp(row + 4 * x, rgba, 4) != 0) {
        one = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return one;
}
}  // namespace

TextureSource::TextureSource() : sourceId(nextSourceId++), life(std::make_shared<char>(0)) {}

TextureSource::~TextureSource() {
  if (pixels) SDL_FreeSurface(pixels);
}

int TextureSource::width() const { return pixels ? pixels->w : 0; }
int TextureSource::height() const { return pixels ? pixels->h : 0; }

// Starts from true and stops at the first texel whose alpha is below 255; an empty source counts
// as not opaque.
bool TextureSource::opaque() const {
  if (opaqueVersion != pixelVersion) {
    opaqueVersion = pixelVersion;
    isOpaque = pixels != nullptr;
    if (pixels && SDL_LockSurface(pixels) == 0) {
      for (int y = 0; y < pixels->h && isOpaque; ++y) {
        const auto* row = static_cast<const Uint8*>(pixels->pixels) + static_cast<ptrdiff_t>(y) * pixels->pitch;
        for (int x = 0; x < pixels->w; ++x)
          if (row[4 * x + 3] != 255) {  // RGBA32: alpha is the fourth byte
            isOpaque = false;
            break;
          }
      }
      SDL_UnlockSurface(pixels);
    }
  }
  return isOpaque;
}

bool TextureSource::uniform(SDL_Color& colour) const {
  if (uniformVersion != pixelVersion) {
    uniformVersion = pixelVersion;
    // The size test comes first because OneColour reads a texel before it loops. `colour` is
    // written only when the answer is yes.
    isUniform = pixels != nullptr && pixels->w > 0 && pixels->h > 0 &&
                OneColour(pixels, 0, 0, pixels->w, pixels->h, uniformRgba);
  }
  if (isUniform) colour = SDL_Color{uniformRgba[0], uniformRgba[1], uniformRgba[2], uniformRgba[3]};
  return isUniform;
}

bool TextureSource::uniformIn(int x0, int y0, int x1, int y1, SDL_Color& colour) const {
  if (!pixels) return false;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, pixels->w);
  y1 = std::min(y1, pixels->h);
  if (x1 <= x0 || y1 <= y0) return false;
  // Shares the answer kept by uniform, so the whole picture takes no place in `regions`.
  if (x0 == 0 && y0 == 0 && x1 == pixels->w && y1 == pixels->h) return uniform(colour);
  // Compared after clamping: on a picture 100 wide, x from -5 to 120 and x from 0 to 100 are the
  // same entry. Entries of an older version no longer match and are pushed out as newer ones come
  // in.
  for (const Region& r : regions)
    if (r.version == pixelVersion && r.x0 == x0 && r.y0 == y0 && r.x1 == x1 && r.y1 == y1) {
      if (r.uniform) colour = SDL_Color{r.rgba[0], r.rgba[1], r.rgba[2], r.rgba[3]};
      return r.uniform;
    }
  // A no is remembered as well, so a mixed region is not scanned again at each question.
  Region found{x0, y0, x1, y1, pixelVersion, false, {0, 0, 0, 0}};
  found.uniform = OneColour(pixels, x0, y0, x1, y1, found.rgba);
  if (regions.size() >= kRegionsKept) regions.erase(regions.begin());
  regions.push_back(found);
  if (found.uniform) colour = SDL_Color{found.rgba[0], found.rgba[1], found.rgba[2], found.rgba[3]};
  return found.uniform;
}

bool TextureSource::plainIn(int x0, int y0, int x1, int y1, std::uint32_t& texel) const {
  if (!pixels || pixels->w <= 0 || pixels->h <= 0) return false;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, pixels->w);
  y1 = std::min(y1, pixels->h);
  if (x1 <= x0 || y1 <= y0) return false;
  // Bytes R, G, B, A = 1, 0, 0, 0: see-through, so never a block's texel.
  static const std::uint32_t kMixedBlock = [] {
    // Copied byte by byte like the texels below, so the comparison holds on either byte order.
    const Uint8 mark[4] = {1, 0, 0, 0};
    std::uint32_t v;
    std::memcpy(&v, mark, 4);
    return v;
  }();
  // Rounded up so that the edge texels have a block too: a width of 20 gives (20 + 7) / 8 = 3
  // columns, the last one 4 texels wide.
  const int cols = (pixels->w + kPlainBlock - 1) / kPlainBlock, rows = (pixels->h + kPlainBlock - 1) / kPlainBlock;
  if (blocksVersion != pixelVersion) {
    if (SDL_LockSurface(pixels) != 0) return false;
    // Recorded only once the lock is held: after a failed lock the next call tries again.
    blocksVersion = pixelVersion;
    // Each block starts as mixed and is overwritten only when its scan finds one texel throughout.
    blocks.assign(static_cast<size_t>(cols) * rows, kMixedBlock);
    const auto* base = static_cast<const Uint8*>(pixels->pixels);
    for (int by = 0; by < rows; ++by)
      for (int bx = 0; bx < cols; ++bx) {
        std::uint32_t first = 0;
        bool one = true;
        for (int y = by * kPlainBlock; y < std::min((by + 1) * kPlainBlock, pixels->h) && one; ++y) {
          const auto* row = base + static_cast<ptrdiff_t>(y) * pixels->pitch;
          for (int x = bx * kPlainBlock; x < std::min((bx + 1) * kPlainBlock, pixels->w); ++x) {
            std::uint32_t t;
            std::memcpy(&t, row + 4 * x, 4);
            if (row[4 * x + 3] == 0) t = 0;  // RGBA32: alpha is the fourth byte
            if (x == bx * kPlainBlock && y == by * kPlainBlock) {
              first = t;
            } else if (t != first) {
              one = false;
              break;
            }
          }
        }
        if (one) blocks[static_cast<size_t>(by) * cols + bx] = first;
      }
    SDL_UnlockSurface(pixels);
  }
  const std::uint32_t found = blocks[static_cast<size_t>(y0 / kPlainBlock) * cols + x0 / kPlainBlock];
  if (found == kMixedBlock) return false;
  // The ends are exclusive, hence the - 1: x from 6 to 17 touches blocks 0 to 2, while x from 6 to
  // 16 stops at block 1.
  for (int by = y0 / kPlainBlock; by <= (y1 - 1) / kPlainBlock; ++by)
    for (int bx = x0 / kPlainBlock; bx <= (x1 - 1) / kPlainBlock; ++bx)
      if (blocks[static_cast<size_t>(by) * cols + bx] != found) return false;
  texel = found;
  return true;
}

void TextureSource::SetSurface(SDL_Surface* surface) {
  // The old surface is freed first, so `surface` must not be the one already held.
  if (pixels) SDL_FreeSurface(pixels);
  pixels = nullptr;
  if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    // The given surface is freed whether or not the conversion works; when it fails the result is
    // null and the source becomes empty.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    surface = converted;
  }
  pixels = surface;
  MarkChanged();
}

}  // namespace engine
