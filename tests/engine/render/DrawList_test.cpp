// Draw lists batch like triangles together; meshes are placed on screen only
// when their placement changes and left out when they cannot be seen.
#include "engine/render/DrawList.h"

#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"

namespace {

using engine::ClipRect;
using engine::DrawList;
using engine::Mesh;

// The vertices are all zero, which is enough here: batching depends on texture and clip, not on
// where a triangle lies.
std::vector<SDL_Vertex> Triangle() { return std::vector<SDL_Vertex>(3); }

TEST(DrawListTest, TrianglesWithTheSameTextureAndClipShareACommand) {
  auto a = engine::Sprite::Solid(1, 1, {255, 255, 255, 255}), b = engine::Sprite::Solid(1, 1, {0, 0, 0, 255});
  ClipRect clip{0, 0, 10, 10}, other{5, 5, 10, 10};
  DrawList list;
  auto t = Triangle();
  list.Add(a.get(), nullptr, t.data(), 3);
  list.Add(a.get(), nullptr, t.data(), 3);  // joins
  list.Add(b.get(), nullptr, t.data(), 3);  // new texture
  list.Add(b.get(), &clip, t.data(), 3);    // now clipped
  list.Add(b.get(), &clip, t.data(), 3);    // joins
  list.Add(b.get(), &other, t.data(), 3);   // another clip
  list.Add(nullptr, &other, t.data(), 3);   // untextured
  ASSERT_EQ(list.Commands().size(), 5u);
  // The two joins make the commands of 6 vertices; each change of texture or clip starts a new
  // one. The third command therefore begins at vertex 6 + 3 = 9, and the 21 vertices make 7
  // triangles.
  int counts[] = {6, 3, 6, 3, 3};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(list.Commands()[i].vertexCount, counts[i]) << i;
  EXPECT_EQ(list.Commands()[2].firstVertex, 9);
  EXPECT_EQ(list.TriangleCount(), 7);
  // The clips span 0 to 10 and 5 to 15 on both axes, so they share 5 to 10: a box of 5 by 5.
  EXPECT_EQ(ClipRect::Intersect(clip, other), (ClipRect{5, 5, 5, 5}));
  EXPECT_TRUE(ClipRect::Intersect(clip, ClipRect{20, 20, 5, 5}).Empty());
}

TEST(DrawListTest, AMeshIsPlacedAgainOnlyWhenItsPlacementChanges) {
  Mesh mesh;
  mesh.AddQuad({0, 0}, {10, 10}, {0, 0}, {1, 1}, {255, 255, 255, 255}, mesh.TextureIndex(nullptr));
  DrawList list;
  // The -1 flips y, and 100, 100 is the offset: mesh point (0, 0) lands on (100, 100) and (10, 10)
  // on (110, 90).
  engine::Affine2 m{1, 0, 0, -1, 100, 100};
  mesh.Emit(list, m, 1, nullptr, 640, 360);
  mesh.Emit(list, m, 1, nullptr, 640, 360);
  // The second Emit reuses the placed vertices but still adds them to the list, hence one
  // placement and 4 triangles.
  EXPECT_EQ(mesh.placeCount(), 1);
  EXPECT_EQ(list.TriangleCount(), 4);
  m.tx = 120;
  mesh.Emit(list, m, 1, nullptr, 640, 360);
  mesh.Emit(list, m, 0.5f, nullptr, 640, 360);
  // The new tx and the new alpha each force a placement, since the kept vertices hold both
  // position and faded colour.
  EXPECT_EQ(mesh.placeCount(), 3);
  // 255 * 0.5 is 127.5, rounded up to 128. The last vertex of a quad is its lower-left corner
  // again, here mesh point (0, 0).
  EXPECT_EQ(list.Vertices().back().color.a, 128) << "alpha multiplies the vertex colour";
  EXPECT_FLOAT_EQ(list.Vertices().back().position.x, 120) << "lower-left corner, y flipped to the screen's";
  EXPECT_FLOAT_EQ(list.Vertices().back().position.y, 100);
}

TEST(DrawListTest, WhatCannotBeSeenIsLeftOut) {
  Mesh mesh;
  mesh.AddQuad({0, 0}, {10, 10}, {0, 0}, {1, 1}, {255, 255, 255, 255}, mesh.TextureIndex(nullptr));
  // The quad is 10 by 10, so an offset of -20 puts it at -20 to -10, wholly outside, while -5
  // leaves it across the edge. A mesh partly in view keeps both triangles; they are not cut to the
  // screen.
  struct Case {
    const char* name;
    engine::Affine2 m;
    float alpha;
    bool clipped;
    ClipRect clip;
    int triangles;
  } cases[] = {
      {"on screen", {1, 0, 0, 1, 5, 5}, 1, false, {}, 2},
      {"off the left", {1, 0, 0, 1, -20, 5}, 1, false, {}, 0},
      {"off the bottom", {1, 0, 0, 1, 5, 400}, 1, false, {}, 0},
      {"half off", {1, 0, 0, 1, -5, 5}, 1, false, {}, 2},
      {"outside its clip", {1, 0, 0, 1, 5, 5}, 1, true, {100, 100, 50, 50}, 0},
      {"inside its clip", {1, 0, 0, 1, 105, 105}, 1, true, {100, 100, 50, 50}, 2},
      {"transparent", {1, 0, 0, 1, 5, 5}, 0, false, {}, 0},
  };
  for (const Case& c : cases) {
    DrawList list;
    // A null clip means unclipped; passing the empty clip of the unclipped rows instead would ask
    // for an empty area.
    mesh.Emit(list, c.m, c.alpha, c.clipped ? &c.clip : nullptr, 640, 360);
    EXPECT_EQ(list.TriangleCount(), c.triangles) << c.name;
  }
}

TEST(DrawListTest, AMeshWithNothingButTransparentPixelsIsLeftOut) {
  // An invisible touch target is a quad of alpha 0; it adds nothing, so it
  // neither costs pixels nor marks the screen as changed when it moves.
  struct Case {
    // The mesh is kept or left out as a whole: one quad with alpha 1 keeps its two invisible
    // neighbours too, giving 3 * 2 = 6 triangles. The fade is judged after rounding: 255 * 0.001
    // is 0.255 and becomes 0, 255 * 0.003 is 0.765 and becomes 1.
    const char* name;
    std::vector<std::uint8_t> quadAlphas;
    float alpha;
    int triangles;
  } cases[] = {
      {"an invisible quad", {0}, 1, 0},
      {"invisible quads", {0, 0, 0}, 1, 0},
      {"one quad seen among invisible ones", {0, 1, 0}, 1, 6},
      {"faded below one step of alpha", {255}, 0.001f, 0},
      {"faded to one step", {255}, 0.003f, 2},
  };
  for (const Case& c : cases) {
    Mesh mesh;
    float x = 0;
    for (std::uint8_t a : c.quadAlphas) {
      mesh.AddQuad({x, 0}, {x + 10, 10}, {0, 0}, {1, 1}, {255, 255, 255, a}, mesh.TextureIndex(nullptr));
      // Steps of 20 keep the quads apart and still on screen, so alpha alone decides the result.
      x += 20;
    }
    DrawList list;
    mesh.Emit(list, {1, 0, 0, 1, 5, 5}, c.alpha, nullptr, 640, 360);
    EXPECT_EQ(list.TriangleCount(), c.triangles) << c.name;
  }
}

}  // namespace

TEST(DrawListTest, OnlyWhatLiesOnTheSurfaceIsPresented) {
  using engine::ClipRect;
  const std::vector<ClipRect> given = {
      {10, 10, 50, 40},     // inside
      {1594, 20, 64, 64},   // wholly right of a 1280-wide window
      {1250, 700, 80, 60},  // across the lower-right corner
      {-30, -5, 40, 20},    // across the upper-left corner
      {300, 300, 0, 10},    // empty
  };
  // Boxes are cut to the surface, and those with nothing left are dropped while the rest keep
  // their order. 1250 + 80 passes 1280, leaving 30 of the width; 700 + 60 passes 720, leaving 20
  // of the height. The box at -30, -5 keeps 40 - 30 = 10 by 20 - 5 = 15.
  const std::vector<ClipRect> want = {{10, 10, 50, 40}, {1250, 700, 30, 20}, {0, 0, 10, 15}};
  EXPECT_EQ(engine::WithinSurface(given, 1280, 720), want);
}
