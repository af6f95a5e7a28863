// What a retained frame draws again: nothing when nothing moved half a pixel
// (or a slow drift's own step),
// the boxes of what changed (old place and new), the whole screen on a new
// size or background, and nothing for what moves under an opaque layer.
#include "engine/render/RetainedFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

namespace {

using engine::ClipRect;
using engine::DirtyRegion;
using engine::DrawList;
using engine::RetainedFrame;

// Start()'s backdrop spells these numbers out as 320 by 200 so that it covers the whole screen;
// change them together.
constexpr int kW = 320, kH = 200;
const engine::Color32 kBackground{10, 20, 30, 255};

// The top-left corner before any shear: turn shifts both top corners sideways and leaves the
// bottom edge where it is, so the shape stays a parallelogram.
struct Quad {
  float x, y, w, h;
  SDL_Color color{255, 255, 255, 255};
  float turn = 0;  // shear of the top edge, pixels: a turned quad
};

// A quad as meshes make it: (bl, tl, tr) (tr, br, bl).
void AddQuad(DrawList& list, const engine::TextureSource* texture, const Quad& q, const ClipRect* clip = nullptr) {
  SDL_Vertex bl{{q.x, q.y + q.h}, q.color, {0, 1}}, tl{{q.x + q.turn, q.y}, q.color, {0, 0}},
      tr{{q.x + q.w + q.turn, q.y}, q.color, {1, 0}}, br{{q.x + q.w, q.y + q.h}, q.color, {1, 1}};
  // The corners tr and bl appear twice, tl only at index 1 and br only at index 4. Tests below
  // pick single corners by these indices, so the order must not change.
  SDL_Vertex v[6] = {bl, tl, tr, tr, br, bl};
  list.Add(texture, clip, v, 6);
}

// The box must lie whole inside one rectangle: one that is covered only by two rectangles together
// counts as not covered. A full redraw covers any box, so tests that care check full on its own.
bool Covers(const DirtyRegion& r, const ClipRect& box) {
  if (r.full) return true;
  for (const ClipRect& rect : r.rects)
    if (ClipRect::Intersect(rect, box) == box) return true;
  return false;
}

// Overlapping rectangles are counted once each, so the sum can exceed the pixels really touched. A
// full region is not treated specially; callers check full first where it matters.
long long Area(const DirtyRegion& r) {
  long long a = 0;
  for (const ClipRect& rect : r.rects) a += static_cast<long long>(rect.w) * rect.h;
  return a;
}

class RetainedFrameTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::Sprite> picture = engine::Sprite::Solid(8, 8, {200, 100, 50, 255});
  std::shared_ptr<engine::Sprite> other = engine::Sprite::Solid(8, 8, {50, 100, 200, 255});
  // Starts with nothing remembered in each test, as gtest builds a new fixture for every TEST_F.
  // Within a test it carries what was shown from one Update to the next, which is why loops over
  // cases call Invalidate first.
  RetainedFrame frame;

  // The starting frame: a backdrop and three pictures.
  std::vector<Quad> Start() { return {{0, 0, 320, 200}, {20, 20, 40, 30}, {100, 50, 40, 40}, {200, 120, 60, 20}}; }
  // The order of the quads is their paint order, back to front, and all share one texture, so a
  // difference between two lists made here comes from the quads alone.
  DrawList Make(const std::vector<Quad>& quads) {
    DrawList list;
    for (const Quad& q : quads) AddQuad(list, picture.get(), q);
    return list;
  }
  DirtyRegion Show(const std::vector<Quad>& quads) { return frame.Update(Make(quads), kW, kH, kBackground); }
};

TEST_F(RetainedFrameTest, TheFirstFrameAndANewSizeOrBackgroundRedrawEverything) {
  EXPECT_TRUE(Show(Start()).full);
  EXPECT_TRUE(Show(Start()).Empty());
  EXPECT_TRUE(frame.Update(Make(Start()), kW + 1, kH, kBackground).full);
  // The width stays at the new kW + 1, so the background is the only thing that differs from the
  // call before.
  EXPECT_TRUE(frame.Update(Make(Start()), kW + 1, kH, {0, 0, 0, 255}).full);
  frame.Invalidate();
  // Same arguments as the last call, which would leave the region empty as above; only Invalidate
  // can make it full.
  EXPECT_TRUE(frame.Update(Make(Start()), kW + 1, kH, {0, 0, 0, 255}).full);
  EXPECT_TRUE(frame.Update(Make(Start()), kW + 1, kH, {0, 0, 0, 255}, /*exact=*/true).full);
}

TEST_F(RetainedFrameTest, WhatChangedIsDrawnAgainInItsOldAndNewPlace) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Quad>&)> change;
    bool dirty;
    std::vector<ClipRect> covered;  // must lie inside the dirty rectangles
  };
  // The boxes are the union of old and new place where the two overlap. A move of one pixel takes
  // x 20..60 to 21..61, so the box is 41 wide; a turn of 2 takes the top edge from 100..140 to
  // 102..142, so it is 42 wide. The jump leaves its places apart, so each has its own box.
  const std::vector<Case> cases = {
      {"nothing", [](std::vector<Quad>&) {}, false, {}},
      {"a move of a third of a pixel", [](std::vector<Quad>& q) { q[1].x += 0.33f; }, false, {}},
      {"a move of a pixel", [](std::vector<Quad>& q) { q[1].x += 1; }, true, {{20, 20, 41, 30}}},
      {"a jump", [](std::vector<Quad>& q) { q[2].y = 140; }, true, {{100, 50, 40, 40}, {100, 140, 40, 40}}},
      {"a new colour", [](std::vector<Quad>& q) { q[3].color.a = 128; }, true, {{200, 120, 60, 20}}},
      {"one gone", [](std::vector<Quad>& q) { q.erase(q.begin() + 2); }, true, {{100, 50, 40, 40}}},
      {"one more",
       [](std::vector<Quad>& q) {
         q.push_back({150, 10, 10, 10});
       },
       true,
       {{150, 10, 10, 10}}},
      {"two swapped", [](std::vector<Quad>& q) { std::swap(q[1], q[2]); }, true, {{20, 20, 40, 30}}},
      {"a small turn", [](std::vector<Quad>& q) { q[2].turn = 2; }, true, {{100, 50, 42, 40}}},
  };
  for (const Case& c : cases) {
    // Without this, Show(Start()) would be compared with the previous case's changed quads rather
    // than start afresh.
    frame.Invalidate();
    Show(Start());
    std::vector<Quad> next = Start();
    c.change(next);
    const DirtyRegion r = Show(next);
    EXPECT_EQ(!r.Empty(), c.dirty) << c.what;
    EXPECT_FALSE(r.full) << c.what << ": a small change does not redraw the screen";
    for (const ClipRect& box : c.covered) EXPECT_TRUE(Covers(r, box)) << c.what;
    // A quarter of the screen is 16000 pixels. The largest change here, the jump, needs two boxes
    // of 1600 each, which leaves room for margins but not for redrawing the backdrop.
    EXPECT_LT(Area(r), kW * kH / 4) << c.what << ": only around what changed";
  }
}

TEST_F(RetainedFrameTest, ASlowDriftShowsEachTimeItHasMovedItsStepFromWhereItIsSeen) {
  struct Case {
    float step;  // the drifting picture's redraw step; the others keep half a pixel
    int fewest, most;
  };
  // Forty moves of 0.1 make 4 pixels: at most eight steps of half a pixel, or two steps of 2. The
  // lower bounds allow for a step that falls on the uncounted i == 25, or one that float rounding
  // pushes later.
  for (const Case& c : {Case{engine::DrawCommand::kStillPixels, 7, 8}, Case{2, 1, 2}}) {
    frame.Invalidate();
    std::vector<Quad> q = Start();
    auto make = [&] {
      DrawList list;
      for (size_t i = 0; i < q.size(); ++i) {
        // Set before every quad, not just the drifting one, so that the long step does not carry
        // over to the quads after it.
        list.SetStill(i == 1 ? c.step : engine::DrawCommand::kStillPixels);
        AddQuad(list, picture.get(), q[i]);
      }
      return list;
    };
    frame.Update(make(), kW, kH, kBackground);
    int redrawn = 0;
    for (int i = 1; i <= 40; ++i) {
      q[1].x += 0.1f;            // four pixels in all
      if (i == 25) q[2].y += 1;  // a neighbour's own change leaves the drift where it is seen
      // Each list differs from the one before by only 0.1 pixel. The drift is noticed only because
      // the comparison is with the place last drawn; measured against the previous list it would
      // never reach its step.
      const DirtyRegion r = frame.Update(make(), kW, kH, kBackground);
      if (!r.Empty() && i != 25) ++redrawn;
      // Only the drift moved: the window's loop may rest between its steps.
      if (!r.Empty()) {
        EXPECT_EQ(r.slowOnly, c.step > engine::DrawCommand::kStillPixels && i != 25) << c.step << " at " << i;
      }
      // What is kept on screen is never a step or more from the truth.
      const SDL_Vertex& kept = frame.Current().Vertices()[6 + 1];  // the picture's top-left corner
      // With a step of 2, the picture seen at 20 may stay there while the true place reaches about
      // 21.9; at 22 it has to be drawn again and the gap falls back to nothing.
      EXPECT_LT(std::abs(kept.position.x - q[1].x), c.step) << c.step << " at " << i;
      // Looked up through the piece, since a command's index need not be the same as the quad's.
      EXPECT_EQ(frame.Current().Commands()[static_cast<size_t>(frame.Pieces()[1].command)].still, c.step);
    }
    EXPECT_GE(redrawn, c.fewest) << c.step;
    EXPECT_LE(redrawn, c.most) << c.step;
  }
}

TEST_F(RetainedFrameTest, ANewTexturePictureOrClipIsAChange) {
  Show(Start());
  DrawList list;
  AddQuad(list, picture.get(), Start()[0]);
  AddQuad(list, other.get(), Start()[1]);
  AddQuad(list, picture.get(), Start()[2]);
  AddQuad(list, picture.get(), Start()[3]);
  // Only the second quad's texture differs from Start(); its place and colour are the same, so
  // geometry alone would report nothing.
  EXPECT_TRUE(Covers(frame.Update(list, kW, kH, kBackground), {20, 20, 40, 30}));

  picture->MarkChanged();  // the same texture with new pixels: everything drawn with it
  // The list is the very one just shown. The backdrop is drawn with picture too, so its new pixels
  // reach the whole screen.
  EXPECT_TRUE(frame.Update(list, kW, kH, kBackground).full);

  // Spans x 0..120 and so cuts nothing off the quad at 20..60: the clip itself counts as a change,
  // even where the pixels come out alike.
  const ClipRect clip{0, 0, 120, 200};
  DrawList clipped;
  AddQuad(clipped, picture.get(), Start()[0]);
  AddQuad(clipped, other.get(), Start()[1], &clip);
  AddQuad(clipped, picture.get(), Start()[2]);
  AddQuad(clipped, picture.get(), Start()[3]);
  const DirtyRegion r = frame.Update(clipped, kW, kH, kBackground);
  EXPECT_FALSE(r.Empty());
  EXPECT_FALSE(r.full);
}

// A still screen is known by its built list alone; the least change, a new
// screen or background, or Invalidate, says otherwise.
TEST_F(RetainedFrameTest, OnlyTheVeryListLastBuiltIsKnownAsStill) {
  // The defaults describe the remembered screen and expect a mismatch, so a case names only what
  // it alters; "nothing" is the one that expects a match.
  struct Case {
    const char* what;
    std::function<void(std::vector<Quad>&)> change;
    int w = kW, h = kH;
    engine::Color32 background = kBackground;
    bool same = false;
  };
  // This check is stricter than Update: a hundredth of a pixel is far below the half pixel that
  // Update lets pass, yet the list is no longer the same.
  const std::vector<Case> cases = {
      {"nothing", [](std::vector<Quad>&) {}, kW, kH, kBackground, true},
      {"a hundredth of a pixel", [](std::vector<Quad>& q) { q[2].x += 0.01f; }},
      {"a colour", [](std::vector<Quad>& q) { q[1].color.a = 254; }},
      {"one more quad",
       [](std::vector<Quad>& q) {
         q.push_back({5, 5, 5, 5});
       }},
      {"another size", [](std::vector<Quad>&) {}, kW, kH + 1},
      {"another background", [](std::vector<Quad>&) {}, kW, kH, engine::Color32{0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    // A fresh frame for each case, because the first check needs one that has remembered nothing.
    RetainedFrame retained;
    const DrawList first = Make(Start());
    EXPECT_FALSE(retained.SameAsBuilt(first, kW, kH, kBackground)) << c.what << ": nothing remembered yet";
    retained.Update(first, kW, kH, kBackground);
    retained.RememberBuilt(first, kW, kH, kBackground);
    std::vector<Quad> quads = Start();
    c.change(quads);
    // Make builds a new list each time, so a match has to come from equal contents and not from
    // the same object.
    EXPECT_EQ(retained.SameAsBuilt(Make(quads), c.w, c.h, c.background), c.same) << c.what;
  }

  frame.Update(Make(Start()), kW, kH, kBackground);
  frame.RememberBuilt(Make(Start()), kW, kH, kBackground);
  picture->MarkChanged();  // the same texture with new pixels
  EXPECT_FALSE(frame.SameAsBuilt(Make(Start()), kW, kH, kBackground));
  // Remembering the list again takes in the picture's new state, so the same contents match once
  // more without another Update.
  frame.RememberBuilt(Make(Start()), kW, kH, kBackground);
  EXPECT_TRUE(frame.SameAsBuilt(Make(Start()), kW, kH, kBackground));
  frame.Invalidate();
  EXPECT_FALSE(frame.SameAsBuilt(Make(Start()), kW, kH, kBackground));
}

TEST_F(RetainedFrameTest, WhatMovesUnderAnOpaqueFullScreenLayerIsLeftOut) {
  // Reads through its argument, so the untextured case below relies on DropHiddenPieces deciding
  // about a null texture without calling this.
  auto opaque = [](const engine::TextureSource* t) { return t->opaque(); };
  auto shade = engine::Sprite::Solid(4, 4, {40, 40, 60, 255});
  auto glass = engine::Sprite::Solid(4, 4, {40, 40, 60, 120});
  struct Case {
    const char* what;
    const engine::TextureSource* cover;
    Quad quad;
    bool hides;
  };
  // To hide what is below, a cover must reach every edge and be opaque in both texture and vertex
  // colour. The shade at x = 1 leaves column 0 open, and the faded one has an opaque texture but
  // an alpha of 200. The turned sheet runs from -300..620 at its bottom to -220..700 at its top,
  // so its slanted sides stay off the screen.
  const std::vector<Case> cases = {
      {"an opaque shade", shade.get(), {0, 0, kW, kH}, true},
      {"an opaque shade reaching past the edges", shade.get(), {-50, -50, kW + 100, kH + 100}, true},
      {"a turned opaque sheet over the screen",
       shade.get(),
       {-300, -300, kW + 600, kH + 600, {255, 255, 255, 255}, 80},
       true},
      {"a see-through texture", glass.get(), {0, 0, kW, kH}, false},
      {"a faded shade", shade.get(), {0, 0, kW, kH, {255, 255, 255, 200}}, false},
      {"a shade short of the edge", shade.get(), {1, 0, kW, kH}, false},
      {"an untextured opaque sheet", nullptr, {0, 0, kW, kH}, true},
  };
  for (const Case& c : cases) {
    DrawList list = Make(Start());
    AddQuad(list, c.cover, c.quad);
    AddQuad(list, other.get(), {100, 80, 30, 30});  // the popup's window, on top
    const int before = list.TriangleCount();
    EXPECT_EQ(engine::DropHiddenPieces(list, kW, kH, opaque), c.hides) << c.what;
    // Six quads make 12 triangles. When the cover hides the four of Start(), the cover and the
    // window remain: 4 triangles. What lies above the cover must survive.
    EXPECT_EQ(list.TriangleCount(), c.hides ? 4 : before) << c.what;
  }

  // Under the shade, the pictures move: nothing to draw.
  frame.Invalidate();
  std::vector<Quad> q = Start();
  for (int i = 0; i < 3; ++i) {
    DrawList list = Make(q);
    AddQuad(list, shade.get(), {0, 0, kW, kH});
    // Has to run before Update: the hidden pictures must be gone from the list, or their moves
    // would count as changes.
    engine::DropHiddenPieces(list, kW, kH, opaque);
    const DirtyRegion r = frame.Update(list, kW, kH, kBackground);
    EXPECT_EQ(r.full, i == 0);
    if (i > 0) {
      EXPECT_TRUE(r.Empty());
    }
    // Moves far more than half a pixel after each round, so the empty regions of the later rounds
    // come from the cover and not from a small step.
    q[1].x += 30;
  }
}

// A picture that slides (a stain drifting a step) is drawn again only where
// it looks different: everywhere the nearest texel under a pixel changed,
// and little more where its middle is plain.
TEST_F(RetainedFrameTest, APictureThatSlidIsDrawnAgainWhereItLooksDifferent) {
  constexpr int kSide = 128;
  // A clear border of 16 texels around an opaque middle of 96. The detailed one also gets a dot on
  // every other texel, staggered by row, so no part of it is plain and even a slide of one texel
  // changes it throughout.
  auto make = [](bool detailed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    const SDL_Rect middle{16, 16, 96, 96};
    SDL_FillRect(s, &middle, SDL_MapRGBA(s->format, 250, 250, 250, 255));
    if (detailed)
      for (int y = 0; y < kSide; ++y)
        for (int x = (y & 1); x < kSide; x += 2) {
          const SDL_Rect dot{x, y, 1, 1};
          SDL_FillRect(s, &dot, SDL_MapRGBA(s->format, 200, 40, 40, 255));
        }
    return engine::Sprite::FromSurface(s);
  };
  const auto plain = make(false), detailed = make(true);
  // The texel nearest to pixel (x, y)'s middle, 0 where nothing is seen.
  auto texelAt = [](const engine::TextureSource* t, const Quad& q, int x, int y) -> std::uint32_t {
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    // Undoes the shear of AddQuad: the row's share of turn is whole at the top (tt = 0) and
    // nothing at the bottom (tt = 1). It needs tt first, as the shift depends on the height.
    const float tt = (py - q.y) / q.h, ss = (px - q.x - q.turn * (1 - tt)) / q.w;
    if (ss < 0 || ss >= 1 || tt < 0 || tt >= 1) return 0;
    const auto* p = static_cast<const Uint8*>(t->surface()->pixels) +
                    static_cast<int>(tt * kSide) * t->surface()->pitch + 4 * static_cast<int>(ss * kSide);
    // Clear texels give 0 just like places outside the quad, so the border sliding over the paper
    // does not count as a visible change.
    return p[3] == 0 ? 0u : (static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
  };
  struct Case {
    const char* what;
    const engine::TextureSource* texture;
    Quad from;
    float dx, dy;
    enum { kFarLess, kAboutItsBoxes, kNoClaim } drawn;  // against the boxes of its two places
  };
  // The 128 texels are stretched over 180 pixels, about 1.4 pixels each, so a slide of 2.4 pixels
  // passes more than one texel. The plain middle is 135 pixels wide, and most of it looks the same
  // after such a slide.
  const std::vector<Case> cases = {
      {"a plain middle slides", plain.get(), {60, 10, 180, 180}, 2.4f, 1.3f, Case::kFarLess},
      {"a turned plain middle slides back",
       plain.get(),
       {60, 10, 180, 180, {255, 255, 255, 255}, 30},
       -3,
       2,
       Case::kFarLess},
      {"a slide of most of its width", plain.get(), {60, 10, 180, 180}, 120, 0, Case::kNoClaim},
      {"a detailed picture slides", detailed.get(), {60, 10, 180, 180}, 2.4f, 1.3f, Case::kAboutItsBoxes},
  };
  for (const Case& c : cases) {
    Quad to = c.from;
    to.x += c.dx;
    to.y += c.dy;
    auto show = [&](const Quad& q) {
      DrawList list;
      AddQuad(list, picture.get(), {0, 0, kW, kH});  // the paper
      AddQuad(list, c.texture, q);
      AddQuad(list, other.get(), {20, 150, 30, 30});  // a button that stays
      return frame.Update(list, kW, kH, kBackground);
    };
    frame.Invalidate();
    show(c.from);
    const DirtyRegion r = show(to);
    // Stops the test here, since a full region would pass the pixel check below without proving
    // anything.
    ASSERT_FALSE(r.full) << c.what;
    int missed = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (texelAt(c.texture, c.from, x, y) != texelAt(c.texture, to, x, y) && !Covers(r, {x, y, 1, 1})) ++missed;
    EXPECT_EQ(missed, 0) << c.what << ": every pixel that looks different is drawn again";
    // The box around both places, cut at the right and bottom edges only, as no case starts left
    // of or above the screen. For the first case: x 60..242.4 and y 10..191.3, about 33070 pixels,
    // so the plain slide must stay under some 16535.
    const float x0 = std::min(c.from.x, to.x), x1 = std::max(c.from.x, to.x) + c.from.w + std::fabs(c.from.turn);
    const float y0 = std::min(c.from.y, to.y), y1 = std::max(c.from.y, to.y) + c.from.h;
    const double boxes =
        static_cast<double>(std::min(x1, static_cast<float>(kW)) - x0) * (std::min(y1, static_cast<float>(kH)) - y0);
    if (c.drawn == Case::kFarLess) {
      EXPECT_LT(static_cast<double>(Area(r)), 0.5 * boxes) << c.what;
    } else if (c.drawn == Case::kAboutItsBoxes) {
      EXPECT_GT(static_cast<double>(Area(r)), 0.8 * boxes) << c.what;
    }
  }
}

// A piece that slides off the screen, or onto it (a screen change, a card
// flying in from off the board), is drawn again only on the screen: no
// rectangle reaches past its edges, and none is empty.
TEST_F(RetainedFrameTest, WhatSlidesOffOrOntoTheScreenIsDrawnAgainOnlyOnIt) {
  // Every texel has its own colour (63 * 4 = 252 still fits a byte), so no plain middle can shrink
  // the redrawn area.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const SDL_Rect dot{x, y, 1, 1};
      SDL_FillRect(s, &dot, SDL_MapRGBA(s->format, static_cast<Uint8>(x * 4), static_cast<Uint8>(y * 4), 90, 255));
    }
  const auto detailed = engine::Sprite::FromSurface(s);
  struct Case {
    const char* what;
    Quad from, to;
  };
  // In each case one of the two places lies wholly off the screen: kW + 300 is past the right
  // edge, and -500 + 100 ends at -400. Its box has nothing left once cut to the screen, which is
  // where an empty or outlying rectangle could slip in.
  const std::vector<Case> cases = {
      {"off the right edge", {200, 60, 100, 80}, {kW + 300, 60, 100, 80}},
      {"onto the screen from the left", {-500, 60, 100, 80}, {30, 60, 100, 80}},
      {"off the bottom edge", {100, 90, 100, 80}, {100, kH + 50, 100, 80}},
      {"half off the top, then all off", {100, -40, 100, 80}, {104, -400, 100, 80}},
  };
  for (const Case& c : cases) {
    auto show = [&](const Quad& q) {
      DrawList list;
      AddQuad(list, picture.get(), {0, 0, kW, kH});
      AddQuad(list, detailed.get(), q);
      return frame.Update(list, kW, kH, kBackground);
    };
    frame.Invalidate();
    show(c.from);
    const DirtyRegion r = show(c.to);
    for (const ClipRect& rect : r.rects) {
      EXPECT_FALSE(rect.Empty()) << c.what;
      // Cutting to the screen must leave the rectangle unchanged, which holds only if it lay
      // inside already.
      EXPECT_EQ(ClipRect::Intersect(rect, {0, 0, kW, kH}), rect)
          << c.what << ": " << rect.x << "," << rect.y << " " << rect.w << "x" << rect.h;
    }
  }
}

TEST(FlatQuadTest, OnlyOneColouredUnbentQuadsAreFlat) {
  DrawList list;
  AddQuad(list, nullptr, {10, 10, 20, 20});
  AddQuad(list, nullptr, {10, 10, 20, 20, {255, 255, 255, 255}, 5});
  EXPECT_TRUE(engine::IsFlatQuad(list.Vertices().data()));
  EXPECT_TRUE(engine::IsFlatQuad(list.Vertices().data() + 6)) << "a turned parallelogram";
  // Each check below bends a fresh copy of the first, flat quad, so that it fails for one reason
  // alone.
  std::vector<SDL_Vertex> v(list.Vertices().begin(), list.Vertices().begin() + 6);
  // Index 4 is br, a corner that only the second triangle uses, so changing it breaks the quad
  // without making two copies of a shared corner disagree.
  v[4].color.g = 0;
  EXPECT_FALSE(engine::IsFlatQuad(v.data())) << "a colour gradient";
  v = std::vector<SDL_Vertex>(list.Vertices().begin(), list.Vertices().begin() + 6);
  // The bottom edge becomes 23 long while the top stays 20.
  v[4].position.x += 3;
  EXPECT_FALSE(engine::IsFlatQuad(v.data())) << "not a parallelogram";
  v = std::vector<SDL_Vertex>(list.Vertices().begin(), list.Vertices().begin() + 6);
  v[4].tex_coord.x = 0.5f;
  EXPECT_FALSE(engine::IsFlatQuad(v.data())) << "a bent picture";
}

}  // namespace
