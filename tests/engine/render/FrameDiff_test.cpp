// What a retained frame draws again: nothing when nothing moved half a pixel
// (or a slow drift's own step),
// the boxes of what changed (old place and new), the whole screen on a new
// size or background, and nothing for what moves under an opaque layer.
#include "engine/render/FrameDiff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

namespace {

using engine::ClipRect;
using engine::DirtyRegion;
using engine::DrawList;
using engine::RetainedFrame;

constexpr int kW = 320, kH = 200;
const engine::Color32 kBackground{10, 20, 30, 255};

struct Quad {
  float x, y, w, h;
  // Opaque white leaves the texture's colours as they are, so a quad is tinted or see-through only
  // where a case says so.
  SDL_Color color{255, 255, 255, 255};
  float turn = 0;  // shear of the top edge, pixels: a turned quad
};

// A quad as meshes make it: (bl, tl, tr) (tr, br, bl).
void AddQuad(DrawList& list, const engine::TextureSource* texture, const Quad& q, const ClipRect* clip = nullptr) {
  // Y grows downwards, so the bottom edge is at y + h. The turn moves both top corners alike,
  // which keeps the quad a parallelogram.
  SDL_Vertex bl{{q.x, q.y + q.h}, q.color, {0, 1}}, tl{{q.x + q.turn, q.y}, q.color, {0, 0}},
      tr{{q.x + q.w + q.turn, q.y}, q.color, {1, 0}}, br{{q.x + q.w, q.y + q.h}, q.color, {1, 1}};
  // Each quad takes six vertices, with bl and tr used twice. Tests below rely on this order when
  // they index into Vertices().
  SDL_Vertex v[6] = {bl, tl, tr, tr, br, bl};
  list.Add(texture, clip, v, 6);
}

// One rectangle must hold the whole box; a box covered only by several together counts as not
// covered.
bool Covers(const DirtyRegion& r, const ClipRect& box) {
  if (r.full) return true;
  for (const ClipRect& rect : r.rects)
    if (ClipRect::Intersect(rect, box) == box) return true;
  return false;
}

// Overlapping rectangles count twice, and the full flag is not looked at, so callers check that
// separately.
long long Area(const DirtyRegion& r) {
  long long a = 0;
  for (const ClipRect& rect : r.rects) a += static_cast<long long>(rect.w) * rect.h;
  return a;
}

class FrameDiffTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::Sprite> picture = engine::Sprite::Solid(8, 8, {200, 100, 50, 255});
  std::shared_ptr<engine::Sprite> other = engine::Sprite::Solid(8, 8, {50, 100, 200, 255});
  RetainedFrame frame;

  // The starting frame: a backdrop and three pictures.
  std::vector<Quad> Start() { return {{0, 0, 320, 200}, {20, 20, 40, 30}, {100, 50, 40, 40}, {200, 120, 60, 20}}; }
  // All quads share one texture and no clip, so they join into a single command; changes must
  // still be found quad by quad.
  DrawList Make(const std::vector<Quad>& quads) {
    DrawList list;
    for (const Quad& q : quads) AddQuad(list, picture.get(), q);
    return list;
  }
  // The answer is relative to the frame shown before, so the order of calls is part of each test.
  DirtyRegion Show(const std::vector<Quad>& quads) { return frame.Update(Make(quads), kW, kH, kBackground); }
};

TEST_F(FrameDiffTest, TheFirstFrameAndANewSizeOrBackgroundRedrawEverything) {
  EXPECT_TRUE(Show(Start()).full);
  EXPECT_TRUE(Show(Start()).Empty());
  // Each call from here on differs from the one before in one thing only: the width, then the
  // background, then a forgotten frame, then the exact flag. Each alone asks for the whole screen.
  EXPECT_TRUE(frame.Update(Make(Start()), kW + 1, kH, kBackground).full);
  EXPECT_TRUE(frame.Update(Make(Start()), kW + 1, kH, {0, 0, 0, 255}).full);
  frame.Invalidate();
  EXPECT_TRUE(frame.Update(Make(Start()), kW + 1, kH, {0, 0, 0, 255}).full);
  EXPECT_TRUE(frame.Update(Make(Start()), kW + 1, kH, {0, 0, 0, 255}, /*exact=*/true).full);
}

TEST_F(FrameDiffTest, WhatChangedIsDrawnAgainInItsOldAndNewPlace) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Quad>&)> change;
    bool dirty;
    std::vector<ClipRect> covered;  // must lie inside the dirty rectangles
  };
  // The boxes join old and new place: a picture 40 wide that moves by 1 covers 20 to 61, so 41,
  // and a top edge shifted by 2 widens 40 to 42. The jump needs two boxes, one to wipe the old
  // place and one to draw the new. The third of a pixel stays below the half-pixel step.
  const std::vector<Case> cases = {
      {"nothing", [](std::vector<Quad>&) {}, false, {}},
      {"a move of a third of a pixel", [](std::vector<Quad>& q) { q[1].x += 0.33f; }, false, {}},
      {"a move of a pixel", [](std::vector<Quad>& q) { q[1].x += 1; }, true, {{20, 20, 41, 30}}},
      {"a jump", [](std::vector<Quad>& q) { q[2].y = 140; }, true, {{100, 50, 40, 40}, {100, 140, 40, 40}}},
      {"a new colour", [](std::vector<Quad>& q) { q[3].color.a = 128; }, true, {{200, 120, 60, 20}}},
      {"one gone", [](std::vector<Quad>& q) { q.erase(q.begin() + 2); }, true, {{100, 50, 40, 40}}},
      {"one more", [](std::vector<Quad>& q) { q.push_back({150, 10, 10, 10}); }, true, {{150, 10, 10, 10}}},
      {"two swapped", [](std::vector<Quad>& q) { std::swap(q[1], q[2]); }, true, {{20, 20, 40, 30}}},
      {"a small turn", [](std::vector<Quad>& q) { q[2].turn = 2; }, true, {{100, 50, 42, 40}}},
  };
  for (const Case& c : cases) {
    // Forgetting the last frame and showing the start again gives each case the same baseline;
    // otherwise the change of the case before would be reported too.
    frame.Invalidate();
    Show(Start());
    std::vector<Quad> next = Start();
    c.change(next);
    const DirtyRegion r = Show(next);
    EXPECT_EQ(!r.Empty(), c.dirty) << c.what;
    EXPECT_FALSE(r.full) << c.what << ": a small change does not redraw the screen";
    for (const ClipRect& box : c.covered) EXPECT_TRUE(Covers(r, box)) << c.what;
    // The bound is 16,000 pixels. The jump's two boxes of 40 by 40 need 3,200, while the backdrop
    // alone is 64,000 and would fail.
    EXPECT_LT(Area(r), kW * kH / 4) << c.what << ": only around what changed";
  }
}

TEST_F(FrameDiffTest, ASlowDriftShowsEachTimeItHasMovedItsStepFromWhereItIsSeen) {
  struct Case {
    float step;  // the drifting picture's redraw step; the others keep half a pixel
    int fewest, most;
  };
  // At 0.1 pixel an update, a half-pixel step is reached every 5 updates, 8 times in 40, and a
  // step of 2 every 20, so twice. One fewer is allowed, since the summed floats may fall just
  // short and a redraw on update 25 is not counted.
  for (const Case& c : {Case{engine::DrawCommand::kStillPixels, 7, 8}, Case{2, 1, 2}}) {
    frame.Invalidate();
    std::vector<Quad> q = Start();
    auto make = [&] {
      DrawList list;
      for (size_t i = 0; i < q.size(); ++i) {
        // The step applies to what is added after it, so it is set again for each quad; otherwise
        // the pictures after the drifting one would inherit its step.
        list.SetStill(i == 1 ? c.step : engine::DrawCommand::kStillPixels);
        AddQuad(list, picture.get(), q[i]);
      }
      return list;
    };
    frame.Update(make(), kW, kH, kBackground);
    int redrawn = 0;
    for (int i = 1; i <= 40; ++i) {
      q[1].x += 0.1f;  // four pixels in all
      if (i == 25) q[2].y += 1;  // a neighbour's own change leaves the drift where it is seen
      const DirtyRegion r = frame.Update(make(), kW, kH, kBackground);
      if (!r.Empty() && i != 25) ++redrawn;
      // Only the drift moved: the window's loop may rest between its steps.
      if (!r.Empty()) {
        // Both conditions matter: the ordinary half-pixel step is never reported as slow, nor is
        // an update in which the neighbour moved as well.
        EXPECT_EQ(r.slowOnly, c.step > engine::DrawCommand::kStillPixels && i != 25) << c.step << " at " << i;
      }
      // What is kept on screen is never a step or more from the truth.
      const SDL_Vertex& kept = frame.Current().Vertices()[6 + 1];  // the picture's top-left corner
      // The new position is compared with the one on screen, not with the last update's. Against
      // the last update each move would be 0.1, never a full step, and the picture would stay
      // where it was. Index 6 + 1 skips the backdrop's six vertices and takes tl.
      EXPECT_LT(std::abs(kept.position.x - q[1].x), c.step) << c.step << " at " << i;
      EXPECT_EQ(frame.Current().Commands()[static_cast<size_t>(frame.Pieces()[1].command)].still, c.step);
    }
    EXPECT_GE(redrawn, c.fewest) << c.step;
    EXPECT_LE(redrawn, c.most) << c.step;
  }
}

TEST_F(FrameDiffTest, ANewTexturePictureOrClipIsAChange) {
  Show(Start());
  DrawList list;
  AddQuad(list, picture.get(), Start()[0]);
  AddQuad(list, other.get(), Start()[1]);
  AddQuad(list, picture.get(), Start()[2]);
  AddQuad(list, picture.get(), Start()[3]);
  EXPECT_TRUE(Covers(frame.Update(list, kW, kH, kBackground), {20, 20, 40, 30}));

  picture->MarkChanged();  // the same texture with new pixels: everything drawn with it
  // The backdrop uses this texture and fills the screen, so redrawing everything drawn with it
  // means redrawing it all.
  EXPECT_TRUE(frame.Update(list, kW, kH, kBackground).full);

  // The clip reaches x = 120 and the quad ends at 60, so not one pixel would look different. A
  // different clip still counts as a change, though not one for the whole screen.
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
TEST_F(FrameDiffTest, OnlyTheVeryListLastBuiltIsKnownAsStill) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Quad>&)> change;
    int w = kW, h = kH;
    engine::Color32 background = kBackground;
    bool same = false;
  };
  // Rows name only what differs, and the rest falls back to the defaults of Case. This check is
  // stricter than Update: a move of 0.01 pixel, which Update would not redraw, already makes the
  // list a different one.
  const std::vector<Case> cases = {
      {"nothing", [](std::vector<Quad>&) {}, kW, kH, kBackground, true},
      {"a hundredth of a pixel", [](std::vector<Quad>& q) { q[2].x += 0.01f; }},
      {"a colour", [](std::vector<Quad>& q) { q[1].color.a = 254; }},
      {"one more quad", [](std::vector<Quad>& q) { q.push_back({5, 5, 5, 5}); }},
      {"another size", [](std::vector<Quad>&) {}, kW, kH + 1},
      {"another background", [](std::vector<Quad>&) {}, kW, kH, engine::Color32{0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    // A new object for each case, because the first check needs one that has remembered nothing.
    RetainedFrame retained;
    const DrawList first = Make(Start());
    EXPECT_FALSE(retained.SameAsBuilt(first, kW, kH, kBackground)) << c.what << ": nothing remembered yet";
    retained.Update(first, kW, kH, kBackground);
    retained.RememberBuilt(first, kW, kH, kBackground);
    std::vector<Quad> quads = Start();
    c.change(quads);
    EXPECT_EQ(retained.SameAsBuilt(Make(quads), c.w, c.h, c.background), c.same) << c.what;
  }

  frame.Update(Make(Start()), kW, kH, kBackground);
  frame.RememberBuilt(Make(Start()), kW, kH, kBackground);
  picture->MarkChanged();  // the same texture with new pixels
  // The quads are identical, so the changed pixels alone make the remembered list stale.
  // Remembering it again takes in the new state of the texture, and Invalidate then forgets it.
  // Every call builds a new list, so lists are compared by content, not by identity.
  EXPECT_FALSE(frame.SameAsBuilt(Make(Start()), kW, kH, kBackground));
  frame.RememberBuilt(Make(Start()), kW, kH, kBackground);
  EXPECT_TRUE(frame.SameAsBuilt(Make(Start()), kW, kH, kBackground));
  frame.Invalidate();
  EXPECT_FALSE(frame.SameAsBuilt(Make(Start()), kW, kH, kBackground));
}

TEST_F(FrameDiffTest, WhatMovesUnderAnOpaqueFullScreenLayerIsLeftOut) {
  // This judges the texture only. The quad's own colour is checked apart from it, which is why the
  // faded shade with alpha 200 hides nothing despite an opaque texture.
  auto opaque = [](const engine::TextureSource* t) { return t->opaque(); };
  auto shade = engine::Sprite::Solid(4, 4, {40, 40, 60, 255});
  auto glass = engine::Sprite::Solid(4, 4, {40, 40, 60, 120});
  struct Case {
    const char* what;
    const engine::TextureSource* cover;
    Quad quad;
    bool hides;
  };
  // The turned sheet still covers the screen: its left edge runs from -220 at the top to -300 at
  // the bottom, its right edge from 700 to 620, all beyond 0 and 320. The shade starting at x = 1
  // leaves one column open. The untextured sheet has a null texture, which the predicate would
  // dereference, so it must be judged without asking it.
  const std::vector<Case> cases = {
      {"an opaque shade", shade.get(), {0, 0, kW, kH}, true},
      {"an opaque shade reaching past the edges", shade.get(), {-50, -50, kW + 100, kH + 100}, true},
      {"a turned opaque sheet over the screen", shade.get(), {-300, -300, kW + 600, kH + 600, {255, 255, 255, 255}, 80},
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
    // When the cover hides, only the cover and the window above it remain, 2 triangles each.
    // Otherwise all six quads stay, 12 triangles.
    EXPECT_EQ(list.TriangleCount(), c.hides ? 4 : before) << c.what;
  }

  // Under the shade, the pictures move: nothing to draw.
  frame.Invalidate();
  std::vector<Quad> q = Start();
  for (int i = 0; i < 3; ++i) {
    DrawList list = Make(q);
    AddQuad(list, shade.get(), {0, 0, kW, kH});
    engine::DropHiddenPieces(list, kW, kH, opaque);
    const DirtyRegion r = frame.Update(list, kW, kH, kBackground);
    // Only the first update after Invalidate draws. The picture then moves 30 pixels a time, but
    // it is dropped before Update sees the list, so the lists compared are equal.
    EXPECT_EQ(r.full, i == 0);
    if (i > 0) {
      EXPECT_TRUE(r.Empty());
    }
    q[1].x += 30;
  }
}

TEST(FlatQuadTest, OnlyOneColouredUnbentQuadsAreFlat) {
  DrawList list;
  AddQuad(list, nullptr, {10, 10, 20, 20});
  AddQuad(list, nullptr, {10, 10, 20, 20, {255, 255, 255, 255}, 5});
  EXPECT_TRUE(engine::IsFlatQuad(list.Vertices().data()));
  EXPECT_TRUE(engine::IsFlatQuad(list.Vertices().data() + 6)) << "a turned parallelogram";
  // Each check starts from a new copy of the first quad, so only one property is spoiled at a
  // time.
  std::vector<SDL_Vertex> v(list.Vertices().begin(), list.Vertices().begin() + 6);
  // Vertex 4 is br, the one corner besides tl that appears only once, so changing it leaves the
  // shared diagonal intact.
  v[4].color.g = 0;
  EXPECT_FALSE(engine::IsFlatQuad(v.data())) << "a colour gradient";
  v = std::vector<SDL_Vertex>(list.Vertices().begin(), list.Vertices().begin() + 6);
  // A parallelogram needs br at bl + tr - tl, here x = 10 + 30 - 10 = 30; moved by 3 it is at 33.
  v[4].position.x += 3;
  EXPECT_FALSE(engine::IsFlatQuad(v.data())) << "not a parallelogram";
  v = std::vector<SDL_Vertex>(list.Vertices().begin(), list.Vertices().begin() + 6);
  // The shape is still a square, but the texture coordinates must form a parallelogram too, and u
  // would have to be 1 here.
  v[4].tex_coord.x = 0.5f;
  EXPECT_FALSE(engine::IsFlatQuad(v.data())) << "a bent picture";
}

}  // namespace
