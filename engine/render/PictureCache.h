#pragma once
// PictureCache: for the software renderer, quads that are drawn scaled or
// turned the same way frame after frame (the paper, the stains, a button's
// picture, the dimmer's rays) are drawn once, at the size and turn they are
// seen, into an upright picture kept as pixels; later frames copy that
// picture tinted by the quad's colour (the renderer blends it itself, see
// PixelBlend), many times faster than SDL scales or turns a texture. A
// fading or sliding quad keeps its picture; one whose colour holds gets a
// picture in that colour, which is copied faster still.
//
// What a caller may rely on:
// - Find gives a picture only for a quad seen alike in a recent frame
//   before (a picture made for one frame of an animation would be waste);
//   otherwise null, and the caller draws the quad itself.
// - Alike means the same texture and pixel version, texture coordinates
//   and shape; the place and the colour may differ. An upright quad's
//   picture covers the pixels SDL fills for its triangles (from the whole
//   pixel at or before each edge), its drawing stretched by less than a
//   pixel to them, so parts side by side meet exactly; one sliding by
//   fractions of a pixel so has a picture for each of its two widths. A
//   turned one lands at most half a pixel from where it would be.
// - A quad much larger than the screen keeps only the part that is seen.
// - Pictures not used for a while (600 drawn frames, or five seconds with a
//   frame drawn since), whose source was destroyed, or past the memory
//   budget (oldest first), are freed at EndFrame. Clear frees everything (a
//   lost device).

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/PixelBlend.h"

namespace engine {

class TextureSource;

class PictureCache {
 public:
  // Draws `count` vertices with `texture` into the current render target,
  // as the renderer draws geometry (large triangles cut as it needs).
  using DrawGeometry = std::function<void(SDL_Texture* texture, const SDL_Vertex* v, int count)>;

  PictureCache(SDL_Renderer* renderer, DrawGeometry draw);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  struct Placement {
    SDL_Surface* picture = nullptr;      // ARGB8888; null: not cached, draw the quad directly
    SDL_Rect where{0, 0, 0, 0};          // output pixels
    SDL_Color tint{255, 255, 255, 255};  // to copy it with
    bool opaque = false;                 // every pixel opaque once tinted: copy without blending
  };
  // The cached picture of the flat quad `v` (six vertices, as IsFlatQuad
  // accepts) drawn with `texture` (made from `source`) on a w x h screen.
  // `texture` gives the source's texture, asked for only when a picture is made.
  using TextureOf = std::function<SDL_Texture*()>;
  Placement Find(const TextureSource* source, const TextureOf& texture, const SDL_Vertex* v, int screenW, int screenH);
  void EndFrame();
  void Clear();
  // The texels an upright quad `v` (six vertices, its box boxW x boxH whole
  // pixels) shows on the part {x, y, w, h} = `window` of its box, column by
  // column and row by row of a texW x texH texture: the same whether its
  // picture is kept or the renderer draws the quad itself.
  static void UprightTexels(const SDL_Vertex* v, int boxW, int boxH, const int window[4], int texW, int texH,
                            std::vector<int>& columns, std::vector<int>& rows);

  // A turned quad `v` (six vertices, as IsFlatQuad accepts) of a texW x
  // texH texture, moved by (-dx, -dy), for pixels::Mapped: its corners on
  // whole pixels and its texels picked as SDL's software triangles put and
  // pick them (one texel short of the far side, as UprightTexels), so a
  // part drawn by either looks the same.
  static pixels::Parallelogram TurnedMap(const SDL_Vertex* v, int texW, int texH, float dx = 0, float dy = 0);

  // The box around a quad's six vertices, x0 <= x1 and y0 <= y1.
  struct Box {
    float x0, y0, x1, y1;
  };
  static Box BoxOf(const SDL_Vertex* v);

  std::size_t bytes() const { return used; }
  int count() const { return static_cast<int>(entries.size()); }
  static constexpr std::size_t kLeastBudget = 16u << 20;
  std::size_t budget = kLeastBudget;  // bytes of pictures kept at most (the renderer sets it by its size)

 private:
  struct Key {
    std::uint64_t source;
    std::uint32_t version;
    std::uint32_t color;  // 0xffffffff: the untinted picture
    float uv[6];
    int edges[4];   // the quad's two sides, in 1/256 pixel
    int window[4];  // the part kept, relative to the quad's box
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Entry {
    SDL_Surface* picture = nullptr;
    bool opaque = false;
    std::size_t bytes = 0;
    long long lastUsed = 0;
    double lastUsedAt = 0;     // the unscaled clock then (seconds)
    std::weak_ptr<void> life;  // the source's: expired once it is destroyed
  };

  SDL_Renderer* renderer;
  DrawGeometry draw;
  std::unordered_map<Key, Entry, KeyHash> entries;
  std::unordered_map<Key, long long, KeyHash> seen;  // quads drawn directly, and when
  std::size_t used = 0;
  long long frame = 1;

  std::vector<int> columns, rows;  // texels picked for an upright picture

  // An upright quad's picture, sampled here; a turned one's, mapped here
  // (Turn) or, for a texture of another format, drawn by SDL (Draw).
  SDL_Surface* Sample(const TextureSource* source, const SDL_Vertex* v, int boxW, int boxH, const int window[4]);
  SDL_Surface* Turn(const TextureSource* source, const SDL_Vertex* v, int boxX, int boxY, const int window[4]);
  SDL_Surface* Draw(const TextureOf& textureOf, const SDL_Vertex* v, float x0, float y0, const int window[4]);
  // Whether `key` was asked for in a recent frame before this one (and notes it).
  bool SeenBefore(const Key& key);
  Entry& Keep(const Key& key, const TextureSource* source, SDL_Surface* picture, bool opaque, int w, int h);
};

}  // namespace engine
