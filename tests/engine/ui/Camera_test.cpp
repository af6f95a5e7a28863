// The orthographic camera: its view, screen and world points, rays, and
// which camera is the main one.
#include "engine/ui/Camera.h"

#include <gtest/gtest.h>

#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Vector3;

class CameraTest : public ::testing::Test {
 protected:
  // The screen size is shared by the whole process, so the old one is kept here and put back in
  // TearDown. The 1024 x 576 screen has the 16:9 shape that the expected values use.
  void SetUp() override {
    savedW = engine::Screen::width();
    savedH = engine::Screen::height();
    engine::Screen::SetSize(1024, 576);
  }
  void TearDown() override { engine::Screen::SetSize(savedW, savedH); }
  Camera* MakeCamera(Vector3 at, float size, const std::string& name = "Camera") {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetPosition(at);
    auto* c = o->AddComponent<Camera>();
    c->orthographicSize = size;
    return c;
  }
  engine::Engine engine;
  int savedW = 0, savedH = 0;
};

void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// The size is half the view's height: 5 on a 16:9 screen gives a half width of 5 * 16 / 9. Screen
// y runs down, so in the "quarter" case pixel (256, 432) lies halfway from the middle to the left
// and bottom edges, at (-0.5 * 8.889, -0.5 * 5). A size of 0 gives half extents of 1024 x 576.
// Screen z is the depth in front of the camera: 10 from a camera at z = -10 is world z 0.
TEST_F(CameraTest, ScreenPointsMapOntoTheView) {
  struct Case {
    const char* name;
    Vector3 position;
    float size;
    Vector3 screen, world;
  } cases[] = {
      {"canvas-sized, upper-left", {0, 0, -10}, 0, {0, 0, 0}, {-1024, 576, -10}},
      {"canvas-sized, lower-right", {0, 0, -10}, 0, {1024, 576, 0}, {1024, -576, -10}},
      {"canvas-sized, middle", {0, 0, -10}, 0, {512, 288, 10}, {0, 0, 0}},
      {"five high, moved", {10, 20, -10}, 5, {1024, 0, 0}, {10 + 5 * 16.0f / 9, 25, -10}},
      {"five high, quarter", {0, 0, 0}, 5, {256, 432, 0}, {-5 * 16.0f / 9 / 2, -2.5f, 0}},
  };
  for (const Case& c : cases) {
    Camera* camera = MakeCamera(c.position, c.size, c.name);
    ExpectNear(camera->ScreenToWorldPoint(c.screen), c.world, c.name);
    // Each case is also mapped back, so the two conversions must be inverses of each other, depth
    // included.
    ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, std::string(c.name) + " back");
    camera->gameObject()->SetActive(false);
  }
}

TEST_F(CameraTest, ARayStartsOnTheCameraPlaneAndLooksIntoTheScene) {
  Camera* camera = MakeCamera({3, 4, -10}, 5, "Camera");
  // Pixel (512, 288) is the middle of the screen, so the ray starts at the camera's own position
  // and runs along +z.
  engine::Ray ray = camera->ScreenPointToRay({512, 288});
  ExpectNear(ray.origin, {3, 4, -10}, "origin");
  ExpectNear(ray.GetPoint(10), {3, 4, 0}, "ten in");
  ExpectNear(camera->ViewportToWorldPoint({1, 1, 0}), {3 + 5 * 16.0f / 9, 9, -10}, "viewport upper-right");
}

TEST_F(CameraTest, TheMainCameraIsTheTaggedOneElseTheFirstActive) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({}, 0, "First");
  Camera* tagged = MakeCamera({}, 0, "Tagged");
  EXPECT_EQ(Camera::main(), first);
  // The tag wins over creation order: the tagged camera was made second and still takes over.
  tagged->gameObject()->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), tagged);
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  // Disabling the component rules a camera out just as deactivating its object does.
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // Without a camera the scene is seen as by a canvas-sized one at the origin.
  engine::CameraView view = Camera::MainView(1024, 576);
  // These are half extents, so the view is 2048 x 1152 units, two to a pixel.
  EXPECT_FLOAT_EQ(view.halfWidth, 1024);
  EXPECT_FLOAT_EQ(view.halfHeight, 576);
}

TEST_F(CameraTest, ACopiedCameraCanBeTheMainOneAndADestroyedOneNever) {
  Camera* original = MakeCamera({1, 2, 0}, 7, "Original");
  GameObject* copyObject = engine.Instantiate(original->gameObject());
  Camera* copy = copyObject->GetComponent<Camera>();
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->orthographicSize, 7);
  EXPECT_EQ(Camera::main(), original);  // two active: the scene's first
  original->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), copy);
  engine.Destroy(copyObject);
  EXPECT_EQ(Camera::main(), nullptr);  // marked: gone at once
  // Runs a whole frame after the destruction before the original comes back, so the last lookup
  // happens with the copy no longer merely marked.
  engine.Step(0.02f);
  original->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), original);
}

}  // namespace
