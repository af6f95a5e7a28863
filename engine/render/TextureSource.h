#pragma once
// TextureSource: pixels that a renderer can draw from (a sprite's picture, a
// page of the glyph atlas). It keeps its picture as an RGBA surface, so
// everything but the final rasterisation works without a renderer; each
// renderer makes its own texture from it on first use and makes it again
// when `version` changes. A renderer frees its texture once the source is gone.

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Color;
struct SDL_Surface;

namespace engine {

class TextureSource {
 public:
  TextureSource();
  virtual ~TextureSource();
  TextureSource(const TextureSource&) = delete;
  TextureSource& operator=(const TextureSource&) = delete;

  // RGBA32 pixels (byte order R, G, B, A), or null for an empty source.
  SDL_Surface* surface() const { return pixels; }
  int width() const;
  int height() const;

  // A process-wide unique id, never reused.
  std::uint64_t id() const { return sourceId; }
  // Raised whenever the pixels change.
  std::uint32_t version() const { return pixelVersion; }
  void MarkChanged() { ++pixelVersion; }
  // True when every pixel is fully opaque (worked out once per version).
  bool opaque() const;
  // True when every pixel has one and the same colour, given in `colour`
  // (worked out once per version): such a picture draws as a plain fill.
  bool uniform(SDL_Color& colour) const;
  // The same for the texels x0 <= x < x1, y0 <= y < y1 (clamped to the
  // picture): the middle of a sliced window is often one colour though the
  // whole picture is not. The last few regions asked about are remembered
  // per version.
  bool uniformIn(int x0, int y0, int x1, int y1, SDL_Color& colour) const;
  // Whether the texels x0 <= x < x1, y0 <= y < y1 (clamped to the picture)
  // all draw alike, left in `texel` (RGBA32 as stored; every fully
  // see-through texel counts as 0): looked up by blocks of kPlainBlock x
  // kPlainBlock texels, worked out once per version, so it may say no for
  // a region that is plain but shares a block with one that is not.
  static constexpr int kPlainBlock = 8;
  bool plainIn(int x0, int y0, int x1, int y1, std::uint32_t& texel) const;
  // Expires when the source is destroyed.
  std::weak_ptr<void> LifeToken() const { return life; }

 protected:
  // Takes ownership of `surface`, converting it to RGBA32 if needed.
  void SetSurface(SDL_Surface* surface);

 private:
  SDL_Surface* pixels = nullptr;
  std::uint64_t sourceId;
  std::uint32_t pixelVersion = 1;
  mutable std::uint32_t opaqueVersion = 0;  // the version `isOpaque` was worked out for
  mutable bool isOpaque = false;
  mutable std::uint32_t uniformVersion = 0;  // the version `isUniform` was worked out for
  mutable bool isUniform = false;
  mutable std::uint8_t uniformRgba[4] = {0, 0, 0, 0};
  struct Region {
    int x0, y0, x1, y1;
    std::uint32_t version;
    bool uniform;
    std::uint8_t rgba[4];
  };
  static constexpr int kRegionsKept = 12;
  // Per block of kPlainBlock texels, row by row: its one texel, or a mark
  // no texel leaves (see-through texels all count as 0).
  mutable std::uint32_t blocksVersion = 0;
  mutable std::vector<std::uint32_t> blocks;
  mutable std::vector<Region> regions;  // newest last
  std::shared_ptr<char> life;
};

}  // namespace engine
