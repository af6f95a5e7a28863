// The software renderer's own blends against compositing worked out in real
// numbers: within one step of 255 everywhere, for rows of every length (the
// wide, narrow and one-by-one paths all take part), both source orders, with
// and without a tint.
#include "engine/render/PixelBlend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/render/PictureCache.h"

namespace {

using engine::pixels::Order;
using engine::pixels::Rgba;

struct Real {
  double r, g, b, a;  // 0..1
};

Real FromArgb(std::uint32_t p) {
  return {((p >> 16) & 0xff) / 255.0, ((p >> 8) & 0xff) / 255.0, (p & 0xff) / 255.0, (p >> 24) / 255.0};
}

Real FromSource(std::uint32_t p, Order order, Rgba t) {
  Real c = FromArgb(p);
  if (order == Order::Abgr) std::swap(c.r, c.b);
  return {c.r * t.r / 255.0, c.g * t.g / 255.0, c.b * t.b / 255.0, c.a * t.a / 255.0};
}

Real OverReal(Real s, Real d) {
  return {s.r * s.a + d.r * (1 - s.a), s.g * s.a + d.g * (1 - s.a), s.b * s.a + d.b * (1 - s.a), s.a + d.a * (1 - s.a)};
}

// The largest difference, in steps of 255, between a pixel and real numbers.
double Off(std::uint32_t got, Real want) {
  const Real g = FromArgb(got);
  return 255 *
         std::max({std::fabs(g.r - want.r), std::fabs(g.g - want.g), std::fabs(g.b - want.b), std::fabs(g.a - want.a)});
}

// Pixels as pictures have them: runs of clear and solid among soft ones.
std::vector<std::uint32_t> Picture(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> p(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::uint32_t rgb = random() & 0xffffff;
    const int kind = static_cast<int>((i / 9 + seed) % 3);
    const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() & 0xff;
    p[static_cast<std::size_t>(i)] = (a << 24) | rgb;
  }
  return p;
}

struct Case {
  std::string name;
  Order order;
  Rgba tint;
};

const Case kCases[] = {
    {"argb", Order::Argb, {}},
    {"abgr", Order::Abgr, {}},
    {"argb tinted", Order::Argb, {255, 184, 115, 115}},
    {"abgr tinted", Order::Abgr, {30, 200, 90, 250}},
    {"argb faded", Order::Argb, {255, 255, 255, 1}},
};

TEST(PixelBlend, OverAndPutMatchRealCompositingForEveryRowLength) {
  for (const Case& c : kCases) {
    for (int w = 1; w <= 21; ++w) {
      const int h = 3, srcPitch = w + 2, dstPitch = w + 5;
      const std::vector<std::uint32_t> src = Picture(srcPitch * h, static_cast<unsigned>(w));
      std::vector<std::uint32_t> under = Picture(dstPitch * h, static_cast<unsigned>(w) + 100);
      for (std::uint32_t& p : under) p |= 0xff000000u;  // a screen is opaque...
      under[0] &= 0x80ffffffu;                          // ...but an offscreen picture need not be
      std::vector<std::uint32_t> over = under, put = under;
      engine::pixels::Over(over.data(), dstPitch, src.data(), srcPitch, w, h, c.order, c.tint);
      engine::pixels::Put(put.data(), dstPitch, src.data(), srcPitch, w, h, c.order, c.tint);
      double worstOver = 0, worstPut = 0;
      int touchedOutside = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < dstPitch; ++x) {
          const std::size_t i = static_cast<std::size_t>(y * dstPitch + x);
          if (x >= w) {
            touchedOutside += over[i] != under[i] || put[i] != under[i];
            continue;
          }
          const Real s = FromSource(src[static_cast<std::size_t>(y * srcPitch + x)], c.order, c.tint);
          worstOver = std::max(worstOver, Off(over[i], OverReal(s, FromArgb(under[i]))));
          worstPut = std::max(worstPut, Off(put[i], s));
        }
      EXPECT_LE(worstOver, 1.0) << c.name << ", " << w << " wide";
      EXPECT_LE(worstPut, 0.5 + 1e-9) << c.name << ", " << w << " wide";
      EXPECT_EQ(touchedOutside, 0) << c.name << ", " << w << " wide";
    }
  }
}

TEST(PixelBlend, ClearSourceOrTintLeavesTheDestinationAlone) {
  const std::vector<std::uint32_t> clear(16, 0x00ffffffu), solid(16, 0xff102030u);
  std::vector<std::uint32_t> d(16, 0xff445566u);
  engine::pixels::Over(d.data(), 16, clear.data(), 16, 16, 1, Order::Argb);
  engine::pixels::Over(d.data(), 16, solid.data(), 16, 16, 1, Order::Argb, Rgba{255, 255, 255, 0});
  engine::pixels::FillOver(d.data(), 16, 16, 1, Rgba{1, 2, 3, 0});
  for (std::uint32_t p : d) EXPECT_EQ(p, 0xff445566u);
}

TEST(PixelBlend, FillOverMatchesRealCompositing) {
  const Rgba colours[] = {{0, 0, 0, 89}, {250, 120, 7, 255}, {13, 200, 255, 1}, {255, 255, 255, 254}};
  for (const Rgba& colour : colours) {
    for (int w = 1; w <= 13; ++w) {
      std::vector<std::uint32_t> d = Picture(w * 2, static_cast<unsigned>(w));
      const std::vector<std::uint32_t> before = d;
      engine::pixels::FillOver(d.data(), w, w, 2, colour);
      const Real c{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a / 255.0};
      for (std::size_t i = 0; i < d.size(); ++i)
        EXPECT_LE(Off(d[i], OverReal(c, FromArgb(before[i]))), 1.0) << w << " wide, pixel " << i;
    }
  }
}

// The texels picked for a picture drawn larger or smaller are the ones SDL's
// software triangles show for it: a part the renderer draws itself and the
// same part drawn by SDL (in a screenshot) look alike.
TEST(PixelBlend, NearestTexelsAreTheOnesSdlTrianglesShow) {
  struct Row {
    float x0, x1;  // the quad's left and right edges, pixels
    float u0, u1;  // its texture coordinates there
  };
  const Row rows[] = {{10, 50, 0, 1},         {10.7f, 47.2f, 0, 1},      {3, 103, 0, 1}, {0, 100, 0.25f, 0.75f},
                      {5.4f, 29.9f, 0.5f, 1}, {2.5f, 200.5f, 0, 0.125f}, {20, 28, 0, 1}};
  constexpr int kTexels = 16, kWide = 256;
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kWide, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(screen);
  ASSERT_NE(sdl, nullptr);
  // Each texel's column in its red channel.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kTexels, kTexels, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < kTexels; ++y)
    for (int x = 0; x < kTexels; ++x)
      static_cast<std::uint32_t*>(picture->pixels)[y * picture->pitch / 4 + x] =
          0xff000000u | (static_cast<std::uint32_t>(x * 16) << 16);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, picture);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  for (const Row& r : rows) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex v[6] = {{{r.x0, 4}, white, {r.u0, 1}}, {{r.x0, 0}, white, {r.u0, 0}},
                             {{r.x1, 0}, white, {r.u1, 0}}, {{r.x1, 0}, white, {r.u1, 0}},
                             {{r.x1, 4}, white, {r.u1, 1}}, {{r.x0, 4}, white, {r.u0, 1}}};
    SDL_RenderGeometry(sdl, texture, v, 6, nullptr, 0);
    SDL_RenderFlush(sdl);
    const int first = static_cast<int>(std::floor(r.x0)), last = static_cast<int>(std::floor(r.x1));
    std::vector<int> ours;
    engine::pixels::NearestTexels(ours, 0, last - first, last - first, r.u0, r.u1, kTexels);
    const auto* row = static_cast<const std::uint32_t*>(screen->pixels) + 2 * screen->pitch / 4;
    int differ = 0;
    for (int x = first; x < last; ++x)
      differ += static_cast<int>((row[x] >> 16) & 0xff) / 16 != ours[static_cast<std::size_t>(x - first)];
    EXPECT_EQ(differ, 0) << "edges " << r.x0 << " to " << r.x1 << ", texture " << r.u0 << " to " << r.u1;
  }
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(picture);
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(screen);
}

// A turned picture laid by the renderer itself shows what SDL's software
// triangles show for the same quad: the same pixels covered (give or take
// one along the edges) and, under nearly every pixel, the same texel (at
// most one texel off where the two round a coordinate differently).
TEST(PixelBlend, MappedPicturesShowWhatSdlTrianglesShow) {
  struct Quad {
    float cx, cy, w, h, degrees;  // centre, size (pixels) and turn
    float u0, v0, u1, v1;         // the part of the texture on it
  };
  // On the screen's pixels: beyond its left or top edge SDL puts a corner on
  // the whole pixel toward zero, the renderer at or before it.
  const Quad quads[] = {{64, 64, 80, 50, 30, 0, 0, 1, 1},        {72, 72, 100, 100, 45, 0, 0, 1, 1},
                        {60, 70, 37.5f, 90.2f, -12, 0, 0, 1, 1}, {64, 64, 120, 20, 171, 0.25f, 0, 0.75f, 0.5f},
                        {64.3f, 63.6f, 9, 9, 60, 0, 0, 1, 1},    {64, 64, 90, 60, 90, 0, 0, 1, 1},
                        {130, 120, 200, 150, 20, 0, 0, 1, 1}};  // beyond the right and bottom edges
  constexpr int kTexels = 16, kSide = 128;
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(screen);
  ASSERT_NE(sdl, nullptr);
  // Each texel's column in its red channel and its row in green.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kTexels, kTexels, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* texels = static_cast<std::uint32_t*>(picture->pixels);
  for (int y = 0; y < kTexels; ++y)
    for (int x = 0; x < kTexels; ++x)
      texels[y * picture->pitch / 4 + x] =
          0xff000000u | (static_cast<std::uint32_t>(x * 16) << 16) | (static_cast<std::uint32_t>(y * 16) << 8);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, picture);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  std::vector<std::uint32_t> ours(kSide * kSide);
  for (const Quad& q : quads) {
    const float c = std::cos(q.degrees * 3.14159265f / 180), s = std::sin(q.degrees * 3.14159265f / 180);
    const auto at = [&](float dx, float dy) { return SDL_FPoint{q.cx + dx * c - dy * s, q.cy + dx * s + dy * c}; };
    const SDL_Color white{255, 255, 255, 255};
    const SDL_FPoint tl = at(-q.w / 2, -q.h / 2), tr = at(q.w / 2, -q.h / 2), br = at(q.w / 2, q.h / 2),
                     bl = at(-q.w / 2, q.h / 2);
    const SDL_Vertex v[6] = {{bl, white, {q.u0, q.v1}}, {tl, white, {q.u0, q.v0}}, {tr, white, {q.u1, q.v0}},
                             {tr, white, {q.u1, q.v0}}, {br, white, {q.u1, q.v1}}, {bl, white, {q.u0, q.v1}}};
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    SDL_RenderGeometry(sdl, texture, v, 6, nullptr, 0);
    SDL_RenderFlush(sdl);
    std::fill(ours.begin(), ours.end(), 0u);
    const engine::pixels::Parallelogram m = engine::PictureCache::TurnedMap(v, kTexels, kTexels);
    engine::pixels::Mapped(ours.data(), kSide, 0, 0, kSide, kSide, m, texels, picture->pitch / 4, kTexels, kTexels,
                           Order::Argb, Rgba{}, false);
    const auto* theirs = static_cast<const std::uint32_t*>(screen->pixels);
    int covered = 0, onlyOne = 0, otherTexel = 0, farTexel = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const std::uint32_t a = ours[y * kSide + x], b = theirs[y * screen->pitch / 4 + x];
        covered += (b >> 24) != 0;
        if (((a >> 24) != 0) != ((b >> 24) != 0)) {
          ++onlyOne;
          continue;
        }
        if (!(a >> 24)) continue;
        const int du = std::abs(static_cast<int>((a >> 16) & 0xff) - static_cast<int>((b >> 16) & 0xff)) / 16;
        const int dv = std::abs(static_cast<int>((a >> 8) & 0xff) - static_cast<int>((b >> 8) & 0xff)) / 16;
        otherTexel += du + dv > 0;
        farTexel += du > 1 || dv > 1;
      }
    const std::string what =
        "quad at " + std::to_string(q.cx) + "," + std::to_string(q.cy) + " turned " + std::to_string(q.degrees);
    EXPECT_LE(onlyOne, covered / 50 + 8) << what;
    EXPECT_LE(otherTexel, covered / 15 + 20) << what;
    EXPECT_EQ(farTexel, 0) << what;
  }
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(picture);
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(screen);
}

// Eight texels at a time or one by one, a turned or stretched picture lands
// on the same pixels: long runs, runs that stop short of eight, and corners
// that hang off the picture's texels (clamped) alike.
TEST(PixelBlend, PicturesTurnedOrStretchedGiveTheSamePixelsEightAtATimeAsOneByOne) {
  constexpr int kW = 300, kH = 200, kTexW = 173, kTexH = 91;
  std::mt19937 random(7);
  std::vector<std::uint32_t> texels(static_cast<size_t>(kTexW) * kTexH);
  for (auto& t : texels) t = random();
  const engine::pixels::Parallelogram quads[] = {
      {10, 5, 280, 40, -30, 150, 0, 0, kTexW, 0, 0, kTexH},               // wide, turned a little
      {150, 0, 120, 120, -120, 120, 0, 0, kTexW, 0, 0, kTexH},            // a diamond
      {3, 3, 5, 0, 0, 190, 0, 0, kTexW, 0, 0, kTexH},                     // five pixels across
      {-40, -30, 400, 10, -20, 260, -3, -2, kTexW + 9, 1, 2, kTexH + 5},  // off the texels' edges
  };
  for (const bool blend : {false, true})
    for (size_t k = 0; k < std::size(quads); ++k) {
      std::vector<std::uint32_t> wide(static_cast<size_t>(kW) * kH, 0x80402010u), narrow = wide;
      const Rgba tint{200, 220, 255, 180};
      engine::pixels::Mapped(wide.data(), kW, 0, 0, kW, kH, quads[k], texels.data(), kTexW, kTexW, kTexH, Order::Abgr,
                             tint, blend);
      engine::pixels::UseWideSteps(false);
      engine::pixels::Mapped(narrow.data(), kW, 0, 0, kW, kH, quads[k], texels.data(), kTexW, kTexW, kTexH, Order::Abgr,
                             tint, blend);
      engine::pixels::UseWideSteps(true);
      EXPECT_EQ(wide, narrow) << "quad " << k << (blend ? ", blended" : ", put");
    }
  // Stretched: wider and narrower than the picture, and 5 pixels across.
  for (const int across : {kW, 60, 5}) {
    std::vector<int> cols, rows;
    engine::pixels::NearestTexels(cols, 0, across, across, 0, 1, kTexW);
    engine::pixels::NearestTexels(rows, 0, kH, kH, 0, 1, kTexH);
    std::vector<std::uint32_t> wide(static_cast<size_t>(kW) * kH, 0x80402010u), narrow = wide;
    engine::pixels::Sampled(wide.data(), kW, texels.data(), kTexW, cols.data(), rows.data(), across, kH, Order::Abgr,
                            {}, true);
    engine::pixels::UseWideSteps(false);
    engine::pixels::Sampled(narrow.data(), kW, texels.data(), kTexW, cols.data(), rows.data(), across, kH, Order::Abgr,
                            {}, true);
    engine::pixels::UseWideSteps(true);
    EXPECT_EQ(wide, narrow) << across << " pixels across";
  }
}

}  // namespace
