// Image meshes (plain, simple, preserved aspect, 9-slice) and the mesh-effect
// hook that lets a component rewrite a graphic's triangles.
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/resources/ResourceStore.h"
#include "engine/ui/MeshEffect.h"
#include "tests/TestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Image;
using engine::UIVertex;
using engine::Vector2;

// One rectangle of a mesh, rebuilt from its triangles so that tests can compare corners without
// knowing the order of the vertices.
struct Quad {
  float x0, y0, x1, y1;  // positions
  float u0, v0, u1, v1;  // texture coordinates at the lower-left and upper-right corners
  // Sorts from bottom to top, then from left to right, so the first quad is the lower-left piece
  // and the last one the upper-right piece.
  bool operator<(const Quad& o) const { return std::tie(y0, x0) < std::tie(o.y0, o.x0); }
};

// Takes each run of six vertices as the two triangles of one upright rectangle; fewer than six
// left at the end are ignored. A vertex gives the lower-left texture coordinates when it is at or
// beyond both minimums so far, and the upper-right ones likewise with the maximums. The true
// corner passes its test whenever it comes, and no other position can replace it afterwards, so
// the vertex order does not matter.
std::vector<Quad> Quads(const std::vector<UIVertex>& v) {
  std::vector<Quad> out;
  for (size_t i = 0; i + 6 <= v.size(); i += 6) {
    // The bounds start inside out, so the first vertex passes both corner tests and sets all four.
    Quad q{1e9f, 1e9f, -1e9f, -1e9f, 0, 0, 0, 0};
    for (size_t k = i; k < i + 6; ++k) {
      const UIVertex& p = v[k];
      if (p.position.x <= q.x0 && p.position.y <= q.y0) {
        q.u0 = p.uv.x;
        q.v0 = p.uv.y;
      }
      if (p.position.x >= q.x1 && p.position.y >= q.y1) {
        q.u1 = p.uv.x;
        q.v1 = p.uv.y;
      }
      q.x0 = std::min(q.x0, p.position.x);
      q.y0 = std::min(q.y0, p.position.y);
      q.x1 = std::max(q.x1, p.position.x);
      q.y1 = std::max(q.y1, p.position.y);
    }
    out.push_back(q);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ImageTest : public testsupport::UiTest {
 protected:
  // The resource root is shared state: it is saved and pointed at the render fixtures after the
  // base set-up, and TearDown undoes the two in reverse order.
  void SetUp() override {
    UiTest::SetUp();
    savedRoot = engine::ResourceStore::Root();
    engine::ResourceStore::SetRoot(testsupport::Fixture("render"));
  }
  void TearDown() override {
    engine::ResourceStore::SetRoot(savedRoot);
    UiTest::TearDown();
  }
  // The rect hangs from the canvas centre. Mesh positions are relative to the pivot: a 200 x 100
  // image with a centred pivot runs from (-100, -50) to (100, 50).
  Image* MakeImage(Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    return testsupport::MakeRect("Image", canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, pivot, {0, 0}, size})
        ->AddComponent<Image>();
  }
  std::filesystem::path savedRoot;
};

TEST_F(ImageTest, WithoutASpriteItIsAPlainRectOfItsColour) {
  Image* image = MakeImage({200, 100});
  image->color = {1, 0, 0, 0.5f};
  const auto& mesh = image->GetMesh();
  ASSERT_EQ(mesh.vertices.size(), 6u);
  for (auto& v : mesh.vertices) {
    // An alpha of 0.5 is 127.5 of 255 and is expected to round up to 128.
    EXPECT_EQ(v.color, (engine::Color32{255, 0, 0, 128}));
    EXPECT_EQ(mesh.textures[v.texture], nullptr);
  }
  auto q = Quads(mesh.vertices);
  EXPECT_EQ(q[0].x0, -100);
  EXPECT_EQ(q[0].y1, 50);
}

TEST_F(ImageTest, ASimpleSpriteSpansTheRectRightSideUp) {
  Image* image = MakeImage({200, 100});
  image->sprite = engine::Sprite::Load("quadrants");
  ASSERT_TRUE(image->sprite);
  auto q = Quads(image->GetMesh().vertices);
  ASSERT_EQ(q.size(), 1u);
  // The picture's top row (v = 0) is at the rect's top.
  EXPECT_FLOAT_EQ(q[0].v1, 0);
  EXPECT_FLOAT_EQ(q[0].v0, 1);
  EXPECT_FLOAT_EQ(q[0].u0, 0);
  EXPECT_FLOAT_EQ(q[0].u1, 1);
}

// The picture is square, so it becomes 100 x 100 in each case and the pivot shares out the room
// left over. In the 200 x 100 rect a pivot x of 0.5 leaves 50 on both sides, while 0 puts the
// picture at the left edge, from 0 to 100. In the 100 x 300 rect a pivot y of 1 puts it at the
// top, from -100 to 0.
TEST_F(ImageTest, PreserveAspectFitsThePictureAndTheSpareRoomFollowsThePivot) {
  struct Case {
    Vector2 size, pivot;
    float x0, x1, y0, y1;
  } cases[] = {
      {{200, 100}, {0.5f, 0.5f}, -50, 50, -50, 50},
      {{200, 100}, {0, 0.5f}, 0, 100, -50, 50},
      {{100, 300}, {0.5f, 1}, -50, 50, -100, 0},
  };
  for (const Case& c : cases) {
    Image* image = MakeImage(c.size, c.pivot);
    image->sprite = engine::Sprite::Load("quadrants");
    image->preserveAspect = true;
    auto q = Quads(image->GetMesh().vertices);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].x0, c.x0);
    EXPECT_FLOAT_EQ(q[0].x1, c.x1);
    EXPECT_FLOAT_EQ(q[0].y0, c.y0);
    EXPECT_FLOAT_EQ(q[0].y1, c.y1);
    image->gameObject()->SetActive(false);
  }
}

TEST_F(ImageTest, SetNativeSizeTakesThePicturesPixels) {
  Image* image = MakeImage({10, 10});
  // The anchors now lie apart, so the rect's size is no longer its size delta alone. SetNativeSize
  // must still end at the picture's real 32 x 32.
  image->rectTransform()->SetAnchorMax({1, 1});
  image->sprite = engine::Sprite::Load("UI/panel");
  image->SetNativeSize();
  Frame();
  EXPECT_EQ(image->rectTransform()->rect().size(), (Vector2{32, 32}));
}

TEST_F(ImageTest, SlicedImagesKeepTheirBorderAndStretchTheMiddle) {
  struct Case {
    const char* name;
    Vector2 size;
    bool fillCenter;
    engine::Edges border;  // the image's own; zero: the sprite's (8 all round)
    size_t quads;
    float innerX, innerY;  // the inner edges' positions (right of the left border, above the bottom one)
    float innerU, innerV;  // and their texture coordinates
  } cases[] = {
      {"the sprite's border", {100, 60}, true, {}, 9, -42, -22, 0.25f, 0.75f},
      {"no middle", {100, 60}, false, {}, 8, -42, -22, 0.25f, 0.75f},
      {"the image's own border", {100, 60}, true, {4, 4, 4, 4}, 9, -46, -26, 0.125f, 0.875f},
      {"too narrow: borders shrink", {10, 60}, true, {}, 6, 0, -22, 0.25f, 0.75f},
  };
  for (const Case& c : cases) {
    Image* image = MakeImage(c.size);
    image->sprite = engine::Sprite::Load("UI/panel");
    ASSERT_TRUE(image->sprite);
    image->type = engine::ImageType::Sliced;
    image->fillCenter = c.fillCenter;
    // A border of zero falls back to the sprite's own; any of the image's own replaces it.
    image->border = c.border;
    auto q = Quads(image->GetMesh().vertices);
    ASSERT_EQ(q.size(), c.quads) << c.name;
    // The lower-left piece: from the rect's corner to the inner edges.
    EXPECT_FLOAT_EQ(q[0].x0, -c.size.x / 2) << c.name;
    EXPECT_FLOAT_EQ(q[0].y0, -c.size.y / 2) << c.name;
    EXPECT_FLOAT_EQ(q[0].x1, c.innerX) << c.name;
    EXPECT_FLOAT_EQ(q[0].y1, c.innerY) << c.name;
    EXPECT_FLOAT_EQ(q[0].u0, 0) << c.name;
    EXPECT_FLOAT_EQ(q[0].v0, 1) << c.name;
    EXPECT_FLOAT_EQ(q[0].u1, c.innerU) << c.name;
    EXPECT_FLOAT_EQ(q[0].v1, c.innerV) << c.name;
    // The upper-right piece ends at the rect's corner and the picture's.
    EXPECT_FLOAT_EQ(q.back().x1, c.size.x / 2) << c.name;
    EXPECT_FLOAT_EQ(q.back().y1, c.size.y / 2) << c.name;
    EXPECT_FLOAT_EQ(q.back().u1, 1) << c.name;
    EXPECT_FLOAT_EQ(q.back().v1, 0) << c.name;
    image->gameObject()->SetActive(false);
  }
  Image* simple = MakeImage({100, 60});
  simple->sprite = engine::Sprite::Load("UI/panel");
  EXPECT_EQ(Quads(simple->GetMesh().vertices).size(), 1u) << "a simple image ignores the border";
}

// A path that cannot be found is not the same as no sprite, which would draw a plain rect of six
// vertices. Reading it succeeds, the mesh is empty, two reads give one warning, and the path is
// kept so that writing the field back does not lose it.
TEST_F(ImageTest, AMissingSpriteDrawsNothing) {
  engine::Log::ResetOnce();
  engine::LogCapture log;
  Image* image = MakeImage({100, 100});
  engine::FieldContext none;
  ASSERT_TRUE(engine::FieldCodec<std::shared_ptr<engine::Sprite>>::Read("Nowhere/picture", image->sprite, none));
  ASSERT_TRUE(engine::FieldCodec<std::shared_ptr<engine::Sprite>>::Read("Nowhere/picture", image->sprite, none));
  EXPECT_TRUE(image->GetMesh().vertices.empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("Nowhere/picture"));
  EXPECT_EQ(engine::FieldCodec<std::shared_ptr<engine::Sprite>>::Write(image->sprite, none), "Nowhere/picture");
}

// A drop shadow as the game's own would make it: a dark copy underneath,
// shifted in a fixed screen direction whatever the element's rotation.
class TestShadow : public engine::Component, public engine::IMeshEffect {
 public:
  float range = 6, angle = 300;
  bool keyed = false;
  // Starts at a value no test expects, so a rotation read back must have come from a call to
  // ModifyMesh.
  float lastRotation = -1;
  int calls = 0;
  bool fail = false;

  // The angle is meant on screen, but vertices are in the element's own space, so the rotation is
  // taken off first. With angle 0 and rotation 90 the shift is (0, -6) locally, which the
  // element's turn brings back to (6, 0) on screen.
  void ModifyMesh(std::vector<UIVertex>& v, float rotation) override {
    ++calls;
    lastRotation = rotation;
    // Thrown before the vertices are touched, so the failing case still has the graphic's own six
    // to draw.
    if (fail) throw std::runtime_error("broken effect");
    if (!enabled()) return;
    float a = (angle - rotation) * engine::Mathf::Deg2Rad;
    std::vector<UIVertex> shadow = v;
    for (auto& s : shadow) {
      s.position.x += std::cos(a) * range;
      s.position.y += std::sin(a) * range;
      // Integer division: an opaque 255 becomes 127, the alpha the test expects.
      s.color = {0, 0, 0, static_cast<uint8_t>(s.color.a / 2)};
    }
    // Triangles are drawn in list order, so the shadow has to go in front of the originals in the
    // list to lie beneath them.
    v.insert(v.begin(), shadow.begin(), shadow.end());
  }
  // The key stands for the effect's settings: while it is the same, the built mesh may be kept.
  // Only the range goes into it here, so a keyed test has to change the range, not the angle, to
  // cause a rebuild.
  std::uint64_t MeshEffectKey() const override {
    if (!keyed) return kRebuildEveryFrame;
    // Cleared first because a float fills only part of the 64 bits; the rest must be the same on
    // each call.
    std::uint64_t k = 0;
    std::memcpy(&k, &range, sizeof range);
    return k;
  }
};

TEST_F(ImageTest, AMeshEffectRewritesTheTrianglesWithTheRotationKnown) {
  Image* image = MakeImage({100, 100});
  auto* shadow = image->gameObject()->AddComponent<TestShadow>();
  shadow->angle = 0;
  const auto& v = image->GetMesh().vertices;
  // Six vertices of shadow followed by the six of the image itself.
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[0].color, (engine::Color32{0, 0, 0, 127})) << "shadow first: drawn beneath";
  EXPECT_EQ(v[6].color, (engine::Color32{255, 255, 255, 255}));
  EXPECT_FLOAT_EQ(v[0].position.x, v[6].position.x + 6);

  image->transform()->SetLocalEulerAngles({0, 0, 90});
  const auto& turned = image->GetMesh().vertices;
  EXPECT_NEAR(shadow->lastRotation, 90, 1e-3f);
  // In the element's own space the shift points 90 degrees back, so on
  // screen it still points along +x.
  EXPECT_NEAR(turned[0].position.y, turned[6].position.y - 6, 1e-3f);

  shadow->SetEnabled(false);
  EXPECT_EQ(image->GetMesh().vertices.size(), 6u) << "a disabled effect leaves the mesh alone";
  shadow->SetEnabled(true);
  EXPECT_EQ(image->GetMesh().vertices.size(), 12u);
}

TEST_F(ImageTest, AKeyedEffectRebuildsOnlyWhenItsKeyChanges) {
  Image* image = MakeImage({100, 100});
  auto* shadow = image->gameObject()->AddComponent<TestShadow>();
  image->GetMesh();
  image->GetMesh();
  EXPECT_EQ(image->meshBuildCount(), 2) << "without a key the effect is asked every time";
  shadow->keyed = true;
  image->GetMesh();
  // The count is read after the first keyed build, so a rebuild caused by switching the key on is
  // not held against the two calls that follow.
  int builds = image->meshBuildCount();
  image->GetMesh();
  image->GetMesh();
  EXPECT_EQ(image->meshBuildCount(), builds);
  shadow->range = 10;
  image->GetMesh();
  EXPECT_EQ(image->meshBuildCount(), builds + 1);
  // The effect's key has not changed here; the graphic's colour alone must make the mesh stale.
  image->color = engine::Color{0, 1, 0, 1};
  image->GetMesh();
  EXPECT_EQ(image->meshBuildCount(), builds + 2) << "the graphic's own changes rebuild too";
}

// An exception from an effect must not leave GetMesh: it is logged as an error and the image keeps
// its plain quad.
TEST_F(ImageTest, AFailingEffectIsLoggedAndTheElementStillDraws) {
  engine::LogCapture log;
  Image* image = MakeImage({100, 100});
  image->gameObject()->AddComponent<TestShadow>()->fail = true;
  EXPECT_EQ(image->GetMesh().vertices.size(), 6u);
  EXPECT_TRUE(log.Contains("broken effect", engine::LogLevel::Error));
}

}  // namespace
