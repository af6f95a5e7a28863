#pragma once
// PixelBlend: the software renderer's own copies and blends of whole rows of
// 32-bit pixels, for the pieces it draws most (kept pictures, pictures drawn
// at their own size, stretched or turned, see-through fills). They give what SDL's software
// blitters give for SDL_BLENDMODE_BLEND and _NONE with a colour and alpha
// modulation, rounded to the nearest (SDL truncates: at most one step of 255
// apart), four pixels at a time where the processor has SSE2 and eight where
// it has AVX2 (asked at run time), one by one elsewhere; SDL's own blitters
// for such pixels go one channel at a time and cost several times as much.
//
// What a caller may rely on:
// - Destinations are ARGB8888 (SDL's window surfaces and the offscreen
//   picture; the alpha byte of an RGB888 surface is written and ignored).
// - Sources are ARGB8888, or ABGR8888 (SDL_PIXELFORMAT_RGBA32 on a
//   little-endian machine, a TextureSource's surface).
// - Over: dst = src * a + dst * (1 - a), alpha a + dA * (1 - a), after the
//   source is multiplied by `tint` (channel by channel, alpha too).
// - Put: dst = src multiplied by `tint`, alpha included (no blending).
// - FillOver: Over with every source pixel `colour`.
// - Sampled: Over or Put of a picture scaled by picking texels.
// - Pitches are in pixels; the caller clips.

#include <cstdint>
#include <vector>

namespace engine::pixels {

enum class Order { Argb, Abgr };

struct Rgba {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool White() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

void Over(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h, Order order,
          Rgba tint = {});
void Put(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h, Order order,
         Rgba tint = {});
void FillOver(std::uint32_t* dst, int dstPitch, int w, int h, Rgba colour);
// Over (blend) or Put of `src` sampled at the nearest texel, as SDL's
// software triangles sample: destination pixel (x, y) takes the texel in
// column cols[x] of row rows[y].
void Sampled(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, const int* cols, const int* rows,
             int w, int h, Order order, Rgba tint, bool blend);

// A picture laid on a parallelogram (a turned quad): its corner (x, y) and
// its two sides (ax, ay) and (bx, by) from there, in output pixels; the
// texel coordinates at that corner (u, v) and their change along each side
// (ua, va along the first, ub, vb along the second), in texels.
struct Parallelogram {
  float x = 0, y = 0, ax = 0, ay = 0, bx = 0, by = 0;
  float u = 0, v = 0, ua = 0, va = 0, ub = 0, vb = 0;
};
// Over (blend) or Put of `src` laid on `q` at the nearest texel, on the
// pixels of the w x h part of the output at (left, top) whose centres `q`
// covers (from its first sides, up to but not on its far ones); `dst` is
// that part's first pixel, others are left as they are.
void Mapped(std::uint32_t* dst, int dstPitch, int left, int top, int w, int h, const Parallelogram& q,
            const std::uint32_t* src, int srcPitch, int texW, int texH, Order order, Rgba tint, bool blend);

// The texels an upright picture shows on `pixels` whole pixels in a row (or
// a column) when stretched over them, texture coordinate t0 at the first
// pixel's outer edge and t1 at the last one's: for pixel i from `first`, the
// texel SDL's software triangles show there (of `texels`).
void NearestTexels(std::vector<int>& out, int first, int n, int pixels, float t0, float t1, int texels);

// For tests and benchmarks: false leaves out the eight-at-a-time (AVX2)
// steps, so the others can be compared with them; true (the start) again after.
void UseWideSteps(bool wide);

// One channel: round(v / 255) for 0 <= v <= 255 * 255.
constexpr unsigned Div255(unsigned v) { return ((v + 128) * 257) >> 16; }

}  // namespace engine::pixels
