/*
 * Blends, copies and fills rows of 32-bit pixels, with the destination in b, g, r, a order and
 * straight (not premultiplied) alpha. Over and Put pick a row routine for the source order and for
 * tinted or untinted once per call, so no pixel pays for that choice. Sampled and Mapped first
 * gather a row's texels, untinted, into a buffer kept per thread, then pass that row to Over or
 * Put. Where the processor allows, the widest steps run first and narrower ones finish the row.
 * Pitches count pixels, not bytes.
 */
#include "engine/render/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Needs GCC or Clang: the target attribute lets single functions use AVX2 while the rest of the
// file is built without it, and __builtin_cpu_supports decides at run time whether they may be
// called.
#define LW_PIXELS_AVX2 1
#include <immintrin.h>
#endif

namespace engine::pixels {

namespace {

// Channels in the destination's byte order: b, g, r, a.
struct Channels {
  // Usually 0 to 255, but FillOver keeps products up to 65153 here on their way to TwoPixels, so a
  // byte would be too narrow.
  unsigned v[4];
};

// The two orders differ only in which end holds red and blue. 0xff112233 read as Argb gives b =
// 0x33, g = 0x22, r = 0x11, a = 0xff; read as Abgr, b and r change places.
Channels Unpack(std::uint32_t p, Order order) {
  const unsigned lo = p & 0xff, mid = (p >> 8) & 0xff, hi = (p >> 16) & 0xff, a = p >> 24;
  return order == Order::Argb ? Channels{{lo, mid, hi, a}} : Channels{{hi, mid, lo, a}};
}

// Each channel must already be at most 255; a larger one would spill into its neighbour's bits.
std::uint32_t Pack(const Channels& c) { return c.v[0] | (c.v[1] << 8) | (c.v[2] << 16) | (c.v[3] << 24); }

// Puts the tint in the same channel order as Unpack's result, so that index i means the same
// channel in both.
Channels TintOf(Rgba t) { return Channels{{t.b, t.g, t.r, t.a}}; }

// Alpha is multiplied along with the colours, which is what makes a picture fade: alpha 255 with a
// tint alpha of 128 becomes 128.
Channels Tinted(std::uint32_t p, Order order, const Channels& tint, bool tinted) {
  Channels s = Unpack(p, order);
  if (tinted)
    for (int i = 0; i < 4; ++i) s.v[i] = Div255(s.v[i] * tint.v[i]);
  return s;
}

// Each colour is s * a + d * (255 - a), divided by 255. A source of 200 with alpha 128 over 100
// gives 25600 + 12700 = 38300, so 150. Alpha uses 255 in place of the source value, so an opaque
// destination stays opaque.
std::uint32_t OverOne(const Channels& s, std::uint32_t dst) {
  const unsigned a = s.v[3];
  if (a == 0) return dst;
  const Channels d = Unpack(dst, Order::Argb);
  Channels out;
  for (int i = 0; i < 3; ++i) out.v[i] = Div255(s.v[i] * a + d.v[i] * (255 - a));
  out.v[3] = Div255(255 * a + d.v[3] * (255 - a));
  return Pack(out);
}

#if defined(__SSE2__)
// The intrinsics take signed shorts, while FillOver passes values up to 65153. Going through
// uint16_t keeps the 16 bits as they are: 65153 becomes -383, and the unsigned multiply later
// reads it as 65153 again.
inline short Lane(unsigned v) { return static_cast<short>(static_cast<std::uint16_t>(v)); }

// Eight 16-bit lanes: the four channels twice (two pixels).
inline __m128i TwoPixels(const Channels& c) {
  // _mm_set_epi16 lists the highest lane first, so the channels are written backwards to leave b
  // in lane 0, where Widen puts it.
  return _mm_set_epi16(Lane(c.v[3]), Lane(c.v[2]), Lane(c.v[1]), Lane(c.v[0]), Lane(c.v[3]), Lane(c.v[2]), Lane(c.v[1]),
                       Lane(c.v[0]));
}

// Rounded division by 255 without dividing: (v + 128) * 257, upper 16 bits kept. 127 gives 0 and
// 128 gives 1. v may be at most 255 * 255 = 65025, so that adding 128 still fits in 16 bits.
inline __m128i Div255x8(__m128i v) {
  return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Two pixels, widened to eight 16-bit channels, in the destination's order.
inline __m128i Widen(__m128i four, bool high, Order order) {
  const __m128i zero = _mm_setzero_si128();
  // Interleaving with zero bytes turns each channel into a 16-bit lane, leaving room for the
  // product of two bytes.
  __m128i v = high ? _mm_unpackhi_epi8(four, zero) : _mm_unpacklo_epi8(four, zero);
  if (order == Order::Abgr) {
    // Swaps lanes 0 and 2 of each pixel, red and blue, and leaves green and alpha where they are.
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
  }
  return v;
}

// Copies each pixel's alpha lane over its other three, so one multiplication scales all four
// channels.
inline __m128i Alphas(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i OverTwo(__m128i s, __m128i d) {
  const __m128i a = Alphas(s);
  // The alpha channel blends a full source: a + dA * (1 - a).
  const __m128i full = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // The alphas were copied out above; this OR overwrites them in s, so it has to come after. It
  // gives exactly 255 because every lane holds at most 255.
  s = _mm_or_si128(s, full);
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
  // The two weights add up to 255, so the sum never passes 65025 and stays within what Div255x8
  // takes. With a = 0 the destination comes back unchanged, so clear pixels in a mixed group do no
  // harm.
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, inv)));
}

// Four source pixels of which every alpha byte is 0 (transparent) or 255.
inline int AlphaMask(__m128i four, __m128i value) { return _mm_movemask_epi8(_mm_cmpeq_epi8(four, value)) & 0x8888; }
#endif

// One row: SSE2 four pixels at a time where there is SSE2, the rest one by one.
template <Order order, bool tinted>
void OverRow(std::uint32_t* d, const std::uint32_t* s, int w, const Channels& tint) {
  // Shared by both loops: the last loop goes on where the wide one stopped, or does the whole row
  // without SSE2. A row of 10 is two steps of four and two single pixels.
  int x = 0;
#if defined(__SSE2__)
  const __m128i t = TwoPixels(tint);
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
  for (; x + 4 <= w; x += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    // Most of a soft shape is clear or solid.
    if (AlphaMask(four, zero) == 0x8888) continue;
    // Solid pixels can be stored unblended only if their bytes are already right: a tint would
    // change them, and Abgr still needs its red and blue swapped.
    if (order == Order::Argb && !tinted && AlphaMask(four, ones) == 0x8888) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), four);
      continue;
    }
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    __m128i lo = Widen(four, false, order), hi = Widen(four, true, order);
    if (tinted) {
      lo = Div255x8(_mm_mullo_epi16(lo, t));
      hi = Div255x8(_mm_mullo_epi16(hi, t));
    }
    // The destination is widened without Widen's swap, since it is in b, g, r, a order already.
    lo = OverTwo(lo, _mm_unpacklo_epi8(under, zero));
    hi = OverTwo(hi, _mm_unpackhi_epi8(under, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < w; ++x) d[x] = OverOne(Tinted(s[x], order, tint, tinted), d[x]);
}

#if defined(LW_PIXELS_AVX2)
// The same eight pixels at a time, on processors with AVX2 (asked at run time).
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i v) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(v, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// The unpack works inside each 128-bit half, so the low result holds pixels 0, 1, 4, 5 and the
// high one 2, 3, 6, 7. The pack in OverRowAvx2 works by halves too, which puts the pixels back in
// order.
template <Order order>
__attribute__((target("avx2"))) inline __m256i Widen16(__m256i eight, bool high) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i v = high ? _mm256_unpackhi_epi8(eight, zero) : _mm256_unpacklo_epi8(eight, zero);
  if (order == Order::Abgr) {
    v = _mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
    v = _mm256_shufflehi_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
  }
  return v;
}

// As in OverTwo, the alphas must be read before the OR fills those lanes with 255.
__attribute__((target("avx2"))) inline __m256i OverFour(__m256i s, __m256i d) {
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  s = _mm256_or_si256(s, _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0));
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, inv)));
}

// Handles whole groups of eight and leaves up to seven pixels to OverRow: a row of 15 goes as 8,
// then 4, then 3 single ones.
template <Order order, bool tinted>
__attribute__((target("avx2"))) void OverRowAvx2(std::uint32_t* d, const std::uint32_t* s, int w,
                                                 const Channels& tint) {
  const __m256i t = _mm256_broadcastsi128_si256(TwoPixels(tint));
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
  // The byte mask has one bit per byte, and every fourth bit is an alpha. The cast makes it an
  // int, to compare with what movemask returns.
  const int alphaBytes = static_cast<int>(0x88888888u);
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    // If all eight alphas are 0 the destination would not change, so it is neither read nor
    // written.
    if ((_mm256_movemask_epi8(_mm256_cmpeq_epi8(eight, zero)) & alphaBytes) == alphaBytes) continue;
    if (order == Order::Argb && !tinted &&
        (_mm256_movemask_epi8(_mm256_cmpeq_epi8(eight, ones)) & alphaBytes) == alphaBytes) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), eight);
      continue;
    }
    const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    __m256i lo = Widen16<order>(eight, false), hi = Widen16<order>(eight, true);
    if (tinted) {
      lo = Div255x16(_mm256_mullo_epi16(lo, t));
      hi = Div255x16(_mm256_mullo_epi16(hi, t));
    }
    lo = OverFour(lo, _mm256_unpacklo_epi8(under, zero));
    hi = OverFour(hi, _mm256_unpackhi_epi8(under, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
  }
  // Back to SSE without the cost of switching with the upper halves in use.
  _mm256_zeroupper();
  OverRow<order, tinted>(d + x, s + x, w - x, tint);
}

// Read each time HasAvx2 is asked, so a change through UseWideSteps counts from the next question
// on.
bool wideSteps = true;

// The processor is asked once and the answer kept; the AVX2 functions may be called only after
// this returned true.
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && wideSteps;
}

// Mapped's gathering of a run, eight texels at a time: the same steps and
// clamps as the loop it stands for.
__attribute__((target("avx2"))) int GatherRunAvx2(std::uint32_t* out, int n, const std::uint32_t* src, int srcPitch,
                                                  int texW, int texH, std::int32_t u, std::int32_t v, std::int32_t du,
                                                  std::int32_t dv) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Lane k starts k steps along the run, so each pass moves every lane on by eight steps.
  __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(du)));
  __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dv)));
  // Multiplied as unsigned, where overflow wraps by definition, just as the vector additions do.
  const __m256i du8 = _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(du) * 8u));
  const __m256i dv8 = _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(dv) * 8u));
  const __m256i zero = _mm256_setzero_si256(), lastCol = _mm256_set1_epi32(texW - 1),
                lastLine = _mm256_set1_epi32(texH - 1), pitch = _mm256_set1_epi32(srcPitch);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // The arithmetic shift keeps the sign, so a coordinate just below 0 becomes -1 and is clamped
    // to 0 rather than read outside the picture.
    const __m256i col = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(uu, 16), zero), lastCol);
    const __m256i line = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vv, 16), zero), lastLine);
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(line, pitch), col);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(src), at, 4));
    uu = _mm256_add_epi32(uu, du8);
    vv = _mm256_add_epi32(vv, dv8);
  }
  _mm256_zeroupper();
  // The number of texels written, a multiple of eight: for a run of 13 it is 8, and the caller
  // gathers the other five.
  return i;
}

// Sampled's gathering of a row by its columns, eight at a time.
__attribute__((target("avx2"))) int GatherColumnsAvx2(std::uint32_t* out, int n, const std::uint32_t* from,
                                                      const int* cols) {
  // The columns are used as they come, without a clamp, so each must lie inside the source row.
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(from), at, 4));
  }
  _mm256_zeroupper();
  return x;
}
#endif

template <Order order, bool tinted>
void OverRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h, Rgba tintRgba) {
  const Channels tint = TintOf(tintRgba);
  auto row = &OverRow<order, tinted>;
#if defined(LW_PIXELS_AVX2)
  // Chosen once per call, not per row; both routines have the same signature.
  if (HasAvx2()) row = &OverRowAvx2<order, tinted>;
#endif
  for (int y = 0; y < h; ++y)
    row(dst + static_cast<std::ptrdiff_t>(y) * dstPitch, src + static_cast<std::ptrdiff_t>(y) * srcPitch, w, tint);
}

// Like OverRows but replaces the destination, alpha included, instead of blending with it.
template <Order order, bool tinted>
void PutRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h, Rgba tintRgba) {
  const Channels tint = TintOf(tintRgba);
#if defined(__SSE2__)
  const __m128i t = TwoPixels(tint);
#endif
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    if (order == Order::Argb && !tinted) {
      // With the order right and no tint the bytes need no change. memcpy requires that source and
      // destination do not overlap.
      std::memcpy(d, s, static_cast<std::size_t>(w) * 4);
      continue;
    }
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= w; x += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      __m128i lo = Widen(four, false, order), hi = Widen(four, true, order);
      if (tinted) {
        lo = Div255x8(_mm_mullo_epi16(lo, t));
        hi = Div255x8(_mm_mullo_epi16(hi, t));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < w; ++x) d[x] = Pack(Tinted(s[x], order, tint, tinted));
  }
}

// Keeps empty and negative sizes away from the row loops; PutRows turns w into an unsigned byte
// count, where a negative width would become enormous.
template <void (*Rows)(std::uint32_t*, int, const std::uint32_t*, int, int, int, Rgba)>
void Run(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h, Rgba tint) {
  if (w > 0 && h > 0) Rows(dst, dstPitch, src, srcPitch, w, h, tint);
}

}  // namespace

void Over(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h, Order order,
          Rgba tint) {
  // A tint alpha of 0 makes every source alpha 0, so nothing would be drawn.
  if (tint.a == 0) return;
  const bool tinted = !tint.White();
  if (order == Order::Argb)
    tinted ? Run<OverRows<Order::Argb, true>>(dst, dstPitch, src, srcPitch, w, h, tint)
           : Run<OverRows<Order::Argb, false>>(dst, dstPitch, src, srcPitch, w, h, tint);
  else
    tinted ? Run<OverRows<Order::Abgr, true>>(dst, dstPitch, src, srcPitch, w, h, tint)
           : Run<OverRows<Order::Abgr, false>>(dst, dstPitch, src, srcPitch, w, h, tint);
}

// There is no early return for a clear tint as in Over: Put replaces pixels, so transparent ones
// have to be written too.
void Put(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h, Order order,
         Rgba tint) {
  const bool tinted = !tint.White();
  if (order == Order::Argb)
    tinted ? Run<PutRows<Order::Argb, true>>(dst, dstPitch, src, srcPitch, w, h, tint)
           : Run<PutRows<Order::Argb, false>>(dst, dstPitch, src, srcPitch, w, h, tint);
  else
    tinted ? Run<PutRows<Order::Abgr, true>>(dst, dstPitch, src, srcPitch, w, h, tint)
           : Run<PutRows<Order::Abgr, false>>(dst, dstPitch, src, srcPitch, w, h, tint);
}

void FillOver(std::uint32_t* dst, int dstPitch, int w, int h, Rgba colour) {
  if (w <= 0 || h <= 0 || colour.a == 0) return;
  const Channels c = TintOf(colour);
  const std::uint32_t solid = Pack(c);
  const unsigned a = colour.a;
#if defined(__SSE2__)
  // c * a + 128 with the alpha channel full, then dst * (1 - a) added.
  const __m128i ca = TwoPixels(Channels{{c.v[0] * a + 128, c.v[1] * a + 128, c.v[2] * a + 128, 255 * a + 128}});
  // The weight of the destination is the same for the whole fill, so it and the colour's share are
  // worked out once, before the loops.
  const __m128i inv = _mm_set1_epi16(Lane(255 - a));
  const __m128i zero = _mm_setzero_si128(), k257 = _mm_set1_epi16(257);
#endif
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    int x = 0;
    // An opaque colour hides what is below, so the row is filled without reading it.
    if (a == 255) {
      for (; x < w; ++x) d[x] = solid;
      continue;
    }
#if defined(__SSE2__)
    for (; x + 4 <= w; x += 4) {
      const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      // The rounding 128 is already in ca, so this is Div255x8 without its addition. The sum is at
      // most 65025 + 128 and fits in 16 bits.
      const __m128i lo = _mm_mulhi_epu16(_mm_add_epi16(ca, _mm_mullo_epi16(_mm_unpacklo_epi8(under, zero), inv)), k257);
      const __m128i hi = _mm_mulhi_epu16(_mm_add_epi16(ca, _mm_mullo_epi16(_mm_unpackhi_epi8(under, zero), inv)), k257);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < w; ++x) d[x] = OverOne(c, d[x]);
  }
}

// Picks for pixels first to first + n - 1 of a side `pixels` long, so a window gets the same
// texels as that part of the whole. Four texels over eight pixels (t0 = 0, t1 = 1) give 0, 0, 0,
// 1, 1, 2, 2, 2. `pixels` must not be 0 and `texels` must be at least 1.
void NearestTexels(std::vector<int>& out, int first, int n, int pixels, float t0, float t1, int texels) {
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  // As SDL's software triangles pick them: across texels s0 to s1 they
  // reach one texel short of s1 (the last texel of a picture drawn larger
  // shows only in a copy at its own size), so a part drawn here matches the
  // same part drawn by SDL.
  const double s0 = static_cast<double>(t0) * texels, s1 = static_cast<double>(t1) * texels;
  // Shortened towards s0 whichever way the side runs: 0 to 4 spans 3, and a mirrored 4 to 0 spans
  // -3.
  const double span = s1 - s0 - (s1 > s0 ? 1 : s1 < s0 ? -1 : 0);
  for (int i = 0; i < n; ++i) {
    // Taken at the pixel's centre, hence the half.
    const double t = (first + i + 0.5) / pixels;
    // The clamp covers coordinates outside the texture and a mirrored side that starts exactly at
    // its far edge.
    out[static_cast<std::size_t>(i)] = std::clamp(static_cast<int>(std::floor(s0 + t * span)), 0, texels - 1);
  }
}

void Sampled(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, const int* cols, const int* rows,
             int w, int h, Order order, Rgba tint, bool blend) {
  if (w <= 0 || h <= 0) return;
  // Keeps its memory between calls, and each thread has its own, so threads do not overwrite each
  // other's row.
  thread_local std::vector<std::uint32_t> row;
  row.resize(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    // Neither rows nor cols is checked here; each entry must lie inside the source, as
    // NearestTexels ensures with its clamp.
    const std::uint32_t* from = src + static_cast<std::ptrdiff_t>(rows[y]) * srcPitch;
    // Rows picked twice in a row (a picture drawn larger) are gathered once.
    if (y == 0 || rows[y] != rows[y - 1]) {
      int x = 0;
#if defined(LW_PIXELS_AVX2)
      if (HasAvx2()) x = GatherColumnsAvx2(row.data(), w, from, cols);
#endif
      for (; x < w; ++x) row[static_cast<std::size_t>(x)] = from[cols[x]];
    }
    // Over and Put only read the buffer, so a repeated row is still untinted and gets the tint
    // afresh. With a height of 1 the pitches passed as 0 have no effect.
    std::uint32_t* to = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    if (blend)
      Over(to, 0, row.data(), 0, w, 1, order, tint);
    else
      Put(to, 0, row.data(), 0, w, 1, order, tint);
  }
}

void Mapped(std::uint32_t* dst, int dstPitch, int left, int top, int w, int h, const Parallelogram& q,
            const std::uint32_t* src, int srcPitch, int texW, int texH, Order order, Rgba tint, bool blend) {
  // The signed area spanned by the two sides. Near 0 the shape is a line, and the divisions below
  // would blow up.
  const double det = static_cast<double>(q.ax) * q.by - static_cast<double>(q.ay) * q.bx;
  if (w <= 0 || h <= 0 || texW <= 0 || texH <= 0 || std::abs(det) < 1e-9 || (blend && tint.a == 0)) return;
  // Where a point lies along each side (0 at the corner, 1 at the far
  // side) changes by these steps per pixel across and down.
  const double sx = q.by / det, sy = -q.bx / det, tx = -q.ay / det, ty = q.ax / det;
  thread_local std::vector<std::uint32_t> row;
  row.resize(static_cast<std::size_t>(w));
  for (int j = 0; j < h; ++j) {
    // (left, top) is where dst's first pixel lies in q's coordinates; the half moves to the
    // pixel's centre.
    const double cx = left + 0.5 - q.x, cy = top + j + 0.5 - q.y;
    const double s0 = cx * sx + cy * sy, t0 = cx * tx + cy * ty;  // at the row's first pixel
    // The pixels of the row with 0 <= s < 1 and 0 <= t < 1: one run.
    double lo = -1, hi = w + 1;
    for (const auto& [f0, df] : {std::pair{s0, sx}, std::pair{t0, tx}}) {
      // This coordinate is the same along the whole row, so it lets in either every pixel or none;
      // hi = lo makes the run empty, and the other side can only narrow it further.
      if (df == 0) {
        if (f0 < 0 || f0 >= 1) hi = lo;
        continue;
      }
      // The places where the coordinate reaches 0 and 1. With f0 = -0.25 and df = 0.1 they are 2.5
      // and 12.5, so pixels 3 to 12 are inside. A falling coordinate reaches 1 first, hence the
      // swap.
      double a = -f0 / df, b = (1 - f0) / df;
      if (df < 0) std::swap(a, b);
      lo = std::max(lo, a);
      hi = std::min(hi, b);
    }
    // Past this test lo is at least -1 and hi at most w + 1, so the conversions to int below stay
    // in range.
    if (!(hi > lo)) continue;
    const auto inside = [&](int i) {
      const double s = s0 + i * sx, t = t0 + i * tx;
      return s >= 0 && s < 1 && t >= 0 && t < 1;
    };
    // The divisions may round to the wrong side of a pixel, so the run starts a little too wide
    // and is trimmed by the exact test. From 2.5 and 12.5 it begins as 1 to 14 (end excluded) and
    // is trimmed to 3 to 13.
    int i0 = std::max(0, static_cast<int>(std::floor(lo)) - 1), i1 = std::min(w, static_cast<int>(std::ceil(hi)) + 1);
    while (i0 < i1 && !inside(i0)) ++i0;
    while (i1 > i0 && !inside(i1 - 1)) --i1;
    if (i0 >= i1) continue;
    // Along the run the texel coordinates step evenly: in 1/65536 texel.
    const double s = s0 + i0 * sx, t = t0 + i0 * tx;
    // 1.5 texels become 98304. Flooring keeps values below 0 on the negative side, and 32 bits
    // hold coordinates under 32768 texels. Rounding the step down shifts a run of 2048 pixels by
    // less than 1/32 texel.
    const auto fixed = [](double texels) { return static_cast<std::int32_t>(std::floor(texels * 65536.0)); };
    std::int32_t u = fixed(q.u + s * q.ua + t * q.ub), v = fixed(q.v + s * q.va + t * q.vb);
    const std::int32_t du = fixed(sx * q.ua + tx * q.ub), dv = fixed(sx * q.va + tx * q.vb);
    std::uint32_t* gathered = row.data();
    int i = 0;
#if defined(LW_PIXELS_AVX2)
    // A texel's place must fit in 32 bits for the gather.
    if (HasAvx2() && static_cast<long long>(texH) * srcPitch < (1LL << 31)) {
      i = GatherRunAvx2(gathered, i1 - i0, src, srcPitch, texW, texH, u, v, du, dv);
      // Moves the start past the texels already gathered, wrapping as the vector lanes do, so the
      // loop below continues evenly.
      u = static_cast<std::int32_t>(static_cast<std::uint32_t>(u) +
                                    static_cast<std::uint32_t>(du) * static_cast<std::uint32_t>(i));
      v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) +
                                    static_cast<std::uint32_t>(dv) * static_cast<std::uint32_t>(i));
    }
#endif
    for (; i < i1 - i0; ++i, u += du, v += dv) {
      // Rounding can carry the ends of a run just past the picture's edge; the clamp keeps the
      // read inside.
      const int col = std::clamp(u >> 16, 0, texW - 1), line = std::clamp(v >> 16, 0, texH - 1);
      gathered[i] = src[static_cast<std::ptrdiff_t>(line) * srcPitch + col];
    }
    // The buffer starts at the run's first pixel, not at the row's, so the destination is moved on
    // by i0.
    std::uint32_t* to = dst + static_cast<std::ptrdiff_t>(j) * dstPitch + i0;
    if (blend)
      Over(to, 0, row.data(), 0, i1 - i0, 1, order, tint);
    else
      Put(to, 0, row.data(), 0, i1 - i0, 1, order, tint);
  }
}

// Turning this off leaves the SSE2 or single-pixel loops in use; turning it on cannot enable AVX2
// on a processor without it.
void UseWideSteps(bool wide) {
#if defined(LW_PIXELS_AVX2)
  wideSteps = wide;
#else
  (void)wide;
#endif
}

}  // namespace engine::pixels
