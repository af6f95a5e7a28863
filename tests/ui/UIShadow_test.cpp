// The drop shadow: what it adds to a mesh, where it points, how dark it is,
// and how it rides on an image's mesh rebuilds.
#include "ui/UIShadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

using namespace lw;

using engine::Engine;
using engine::GameObject;
using engine::UIVertex;
using engine::Vector2;
using engine::Vector3;

namespace {

// Runs vertex lists through the shadow's ModifyMesh and then follows the shadow on a real image.
// The copies go in front of the original vertices, so a mesh of n becomes 2n, with copy i at i and
// its source at i + n, and the checks measure the shift between the two. Triangle supplies three
// vertices that do not all share the same uv and texture, so a copy that loses either shows up.
std::vector<UIVertex> Triangle(std::uint8_t alpha = 255) {
  std::vector<UIVertex> v(3);
  v[0].position = {0, 0, 0};
  v[1].position = {10, 0, 0};
  v[2].position = {0, 10, 0};
  for (auto& x : v) x.color = {200, 150, 100, alpha};
  v[1].uv = {1, 0};
  v[2].texture = 2;
  return v;
}

TEST(UIShadow, AddsAShiftedDarkCopyBeneath) {
  Engine engine;
  auto* shadow = GameObject::CreateUI("title")->AddComponent<UIShadow>();
  EXPECT_EQ(shadow->intensity, 0.5f);
  EXPECT_EQ(shadow->range, 6.0f);
  EXPECT_EQ(shadow->angle, 300.0f);
  const std::vector<UIVertex> original = Triangle();
  std::vector<UIVertex> mesh = original;
  shadow->ModifyMesh(mesh, 0);
  ASSERT_EQ(mesh.size(), 6u);
  // With range 6 and angle 300 degrees this is 6 x 0.5 = 3 to the right and 6 x -0.866, about
  // -5.2, which is down.
  const Vector2 shift{6 * std::cos(300 * engine::Mathf::Deg2Rad), 6 * std::sin(300 * engine::Mathf::Deg2Rad)};
  for (int i = 0; i < 3; ++i) {
    const UIVertex& s = mesh[i];
    EXPECT_NEAR(s.position.x, original[i].position.x + shift.x, 1e-4) << i;
    EXPECT_NEAR(s.position.y, original[i].position.y + shift.y, 1e-4) << i;
    EXPECT_EQ(s.color, (engine::Color32{0, 0, 0, 127})) << "black at 255 x 0.5 / 256";
    EXPECT_EQ(s.uv, original[i].uv);
    EXPECT_EQ(s.texture, original[i].texture);
    // The element itself follows, unchanged, so it is drawn on top.
    EXPECT_EQ(mesh[i + 3].position, original[i].position);
    EXPECT_EQ(mesh[i + 3].color, original[i].color);
  }
}

TEST(UIShadow, KeepsItsOnScreenDirectionOnARotatedElement) {
  Engine engine;
  auto* shadow = GameObject::CreateUI("title")->AddComponent<UIShadow>();
  for (const float rotation : {0.0f, 90.0f, 200.0f}) {
    std::vector<UIVertex> mesh = Triangle();
    shadow->ModifyMesh(mesh, rotation);
    // Copy 0 minus source 0 gives the shift in the element's own space, where the rotation has
    // already been taken out of it.
    const Vector3 local = mesh[0].position - Triangle()[0].position;
    // On screen the element's space is turned by its rotation.
    const Vector3 onScreen = engine::Quaternion::Euler(0, 0, rotation) * local;
    const float direction = std::atan2(onScreen.y, onScreen.x) * engine::Mathf::Rad2Deg;
    // atan2 answers between -180 and 180, so -60 becomes 300 here; without the added 360 the
    // comparison would fail for a correct shadow.
    EXPECT_NEAR(std::fmod(direction + 360, 360), 300, 1e-3) << rotation;
    EXPECT_NEAR(onScreen.Magnitude(), 6, 1e-4) << rotation;
  }
}

TEST(UIShadow, AlphaFollowsTheSourceVertex) {
  EXPECT_EQ(UIShadow::ShadowAlpha(1, 255), 255.0f / 256.0f);
  EXPECT_EQ(UIShadow::ShadowAlpha(1, 0), 0.0f);
  // 0.5 x 128 / 256. The vertex alpha is divided by 256, not 255, so even full intensity on an
  // opaque vertex stays just under 1.
  EXPECT_EQ(UIShadow::ShadowAlpha(0.5f, 128), 0.25f);
  Engine engine;
  auto* shadow = GameObject::CreateUI("title")->AddComponent<UIShadow>();
  shadow->intensity = 1;
  // The result is scaled by 255 and rounded to the nearest whole number: 255 / 256 x 255 = 254.004
  // gives 254, and 128 / 256 x 255 = 127.5 gives 128.
  for (const auto& [source, expected] : std::vector<std::pair<int, int>>{{255, 254}, {0, 0}, {128, 128}}) {
    std::vector<UIVertex> mesh = Triangle(static_cast<std::uint8_t>(source));
    shadow->ModifyMesh(mesh, 0);
    EXPECT_EQ(mesh[0].color.a, expected) << source;
  }
}

TEST(UIShadow, EmptyStaysEmptyAndDisabledLeavesTheMeshAlone) {
  Engine engine;
  auto* shadow = GameObject::CreateUI("title")->AddComponent<UIShadow>();
  std::vector<UIVertex> empty;
  shadow->ModifyMesh(empty, 0);
  EXPECT_TRUE(empty.empty());
  shadow->SetEnabled(false);
  std::vector<UIVertex> mesh = Triangle();
  shadow->ModifyMesh(mesh, 0);
  // The call is made directly, with no image in between, so ModifyMesh itself has to heed the
  // disabled state.
  EXPECT_EQ(mesh.size(), 3u);
}

TEST(UIShadow, RidesOnTheImagesMeshRebuilds) {
  Engine engine;
  auto* canvas = GameObject::CreateUI("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* go = GameObject::CreateUI("panel", canvas);
  auto* image = go->AddComponent<engine::Image>();
  const size_t plain = image->GetMesh().vertices.size();
  ASSERT_GT(plain, 0u);
  auto* shadow = go->AddComponent<UIShadow>();
  EXPECT_EQ(image->GetMesh().vertices.size(), 2 * plain);
  shadow->SetEnabled(false);
  EXPECT_EQ(image->GetMesh().vertices.size(), plain);
  shadow->SetEnabled(true);
  EXPECT_EQ(image->GetMesh().vertices.size(), 2 * plain) << "enabled again: doubled at the next rebuild";
  const int builds = image->meshBuildCount();
  image->GetMesh();
  EXPECT_EQ(image->meshBuildCount(), builds) << "nothing changed: no rebuild";
  // The next GetMesh must notice the new range and build once more; the call before showed that it
  // builds nothing without a change.
  shadow->range = 12;
  image->GetMesh();
  EXPECT_EQ(image->meshBuildCount(), builds + 1);

  // Turned by 90 degrees, the shadow still falls the same way on screen.
  go->transform()->SetLocalEulerAngles({0, 0, 90});
  const std::vector<UIVertex>& v = image->GetMesh().vertices;
  // plain is the vertex count without a shadow, so v[plain] is the source of the copy at v[0]. The
  // -60 expected below is the default 300 degrees in the range of atan2.
  const Vector3 local = v[0].position - v[plain].position;
  const Vector3 onScreen = go->transform()->rotation() * local;
  EXPECT_NEAR(std::atan2(onScreen.y, onScreen.x) * engine::Mathf::Rad2Deg, -60, 1e-3);
}

}  // namespace
