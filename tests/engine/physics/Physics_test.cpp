// The 2D physics on a fixed step: world units in and out whatever Box2D uses
// inside, gravity, drag and forces, colliders sized from sprites and found by
// layer, bodies added to and removed from resting colliders, a kinematic
// dragger pulling through a hinge, sleeping, walls that hold a fast body, and
// a world that goes before its components.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "engine/ui/SpriteRenderer.h"

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::GameObject;
using engine::HingeJoint2D;
using engine::PhysicsWorld;
using engine::Rigidbody2D;
using engine::RigidbodyType2D;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class PhysicsTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

  // A picture of w x h pixels at `at`, on `layer`, with a circle sized to it.
  GameObject* Picture(const std::string& name, Vector2 at, int layer = 8, int w = 128, int h = 128) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetPosition(Vector3(at.x, at.y, 0));
    o->layer = layer;
    o->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::Solid(w, h, {255, 255, 255, 255});
    o->AddComponent<CircleCollider2D>();
    return o;
  }
  static Vector2 At(const GameObject* o) {
    const Vector3 p = o->transform()->position();
    return {p.x, p.y};
  }

  engine::LogCapture log;
  engine::Engine engine;
  PhysicsWorld world{engine};
};

TEST_F(PhysicsTest, BodiesFallByGravityTimesTheirScaleInWorldUnits) {
  struct Case {
    float gravityScale;
    float expectedDrop;  // after 1 s; semi-implicit steps of 1/50 s drop a little more than g/2
  };
  const Case cases[] = {{0, 0}, {1, 0.5f * 981 * 1.02f}, {0.5f, 0.25f * 981 * 1.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gravityScale);
    GameObject* o = GameObject::Create("ball");
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->gravityScale = c.gravityScale;
    Seconds(1);
    EXPECT_NEAR(-At(o).y, c.expectedDrop, 3.0f);
    engine::Destroy(o);
    Frames(1);
  }
}

TEST_F(PhysicsTest, AForceChangesVelocityByForceTimesStepOverMass) {
  world.SetGravity({0, 0});
  GameObject* o = GameObject::Create("ball");
  auto* rb = o->AddComponent<Rigidbody2D>();
  rb->mass = 2;
  rb->AddForce({1000, 0});
  Frames(3);  // two fixed steps of 1/50 s; the force acts in the first only
  EXPECT_NEAR(rb->velocity().x, 1000 * 0.02f / 2, 1e-3f);
  // It travelled that speed for both steps: 10 units/s x 0.04 s.
  EXPECT_NEAR(At(o).x, 10 * 0.04f, 1e-3f);
}

TEST_F(PhysicsTest, DragSlowsABodyByOneOverOnePlusStepTimesDrag) {
  world.SetGravity({0, 0});
  GameObject* o = GameObject::Create("ball");
  auto* rb = o->AddComponent<Rigidbody2D>();
  rb->drag = 2;
  rb->SetVelocity({500, 0});
  Seconds(1);
  EXPECT_NEAR(rb->velocity().x, 500 * std::pow(1 / (1 + 0.02f * 2), 50.0f), 0.5f);
}

TEST_F(PhysicsTest, ACircleIsSizedToItsSpriteAndScaled) {
  GameObject* o = Picture("toy", {300, 200});
  auto* circle = o->GetComponent<CircleCollider2D>();
  EXPECT_FLOAT_EQ(circle->radius, 64);
  EXPECT_TRUE(PhysicsWorld::QueryPoint({300 + 63, 200}, 1 << 8));
  EXPECT_FALSE(PhysicsWorld::QueryPoint({300 + 65, 200}, 1 << 8));
  o->transform()->SetLocalScale({2, 1.5f, 1});  // the larger of x and y
  EXPECT_TRUE(PhysicsWorld::QueryPoint({300, 200 + 127}, 1 << 8));
  EXPECT_FALSE(PhysicsWorld::QueryPoint({300, 200 + 129}, 1 << 8));
}

TEST_F(PhysicsTest, ACircleWithoutASpriteTakesNoPart) {
  GameObject* o = GameObject::Create("empty");
  o->layer = 8;
  o->AddComponent<engine::SpriteRenderer>();
  auto* circle = o->AddComponent<CircleCollider2D>();
  EXPECT_EQ(circle->radius, 0);
  EXPECT_FALSE(PhysicsWorld::QueryPoint({0, 0}, ~0));
}

TEST_F(PhysicsTest, PointQueriesKeepToTheLayerMaskAndPreferTheTopmost) {
  GameObject* below = Picture("below", {0, 0});
  GameObject* above = Picture("above", {40, 0});
  Picture("other layer", {-300, 0}, 0);
  struct Case {
    Vector2 point;
    int mask;
    const GameObject* expected;
  };
  const Case cases[] = {
      {{-40, 0}, 1 << 8, below},                                // only the first one reaches here
      {{20, 0}, 1 << 8, above},                                 // both: the later one in the hierarchy
      {{100, 0}, 1 << 8, above}, {{-300, 0}, 1 << 8, nullptr},  // layer 0 is not asked for
      {{-300, 0}, 1, nullptr},                                  // ...and is found when it is
      {{700, 0}, ~0, nullptr},                                  // empty space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << " mask " << c.mask);
    const engine::PointHit hit = PhysicsWorld::QueryPoint(c.point, c.mask);
    if (c.point.x == -300 && c.mask == 1) {
      ASSERT_TRUE(hit);
      EXPECT_EQ(hit.collider->gameObject()->name, "other layer");
    } else {
      EXPECT_EQ(hit ? hit.collider->gameObject() : nullptr, c.expected);
    }
  }
  above->GetComponent<CircleCollider2D>()->SetEnabled(false);
  EXPECT_EQ(PhysicsWorld::QueryPoint({20, 0}, 1 << 8).collider->gameObject(), below);
}

TEST_F(PhysicsTest, ABodyTakesOverAStaticColliderAndLeavesItWhereItStopped) {
  world.SetGravity({0, 0});
  GameObject* o = Picture("toy", {0, 0});
  auto* rb = o->AddComponent<Rigidbody2D>();
  rb->SetVelocity({300, 0});
  Seconds(0.5f);
  const Vector2 stopped = At(o);
  EXPECT_NEAR(stopped.x, 150, 3);
  engine::Destroy(rb);
  Frames(1);
  ASSERT_EQ(o->GetComponent<Rigidbody2D>(), nullptr);
  Seconds(0.5f);
  EXPECT_EQ(At(o).x, stopped.x);  // nothing moves it any more
  // The collider stayed with the picture, static now.
  EXPECT_TRUE(PhysicsWorld::QueryPoint({stopped.x + 60, 0}, 1 << 8));
  EXPECT_FALSE(PhysicsWorld::QueryPoint({-60, 0}, 1 << 8));
}

TEST_F(PhysicsTest, AKinematicDraggerPullsAJointedBodyAndLetsGoWhenItIsDestroyed) {
  world.SetGravity({0, 0});
  GameObject* toy = Picture("toy", {0, 0});
  auto* body = toy->AddComponent<Rigidbody2D>();
  body->drag = 100;
  body->angularDrag = 5;
  GameObject* dragger = GameObject::Create("dragger");
  dragger->transform()->SetPosition({30, 0, 0});
  dragger->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
  auto* joint = dragger->AddComponent<HingeJoint2D>();
  joint->autoConfigureConnectedAnchor = false;
  joint->connectedBody = body;
  joint->connectedAnchor = {30, 0};  // the grabbed point, in the toy's space
  Frames(1);
  for (int i = 0; i < 60; ++i) {
    dragger->transform()->SetPosition({30 + 10.0f * static_cast<float>(i + 1), 0, 0});
    Frames(1);
  }
  EXPECT_TRUE(joint->connected());
  Frames(6);
  // The grabbed point hangs under the dragger, so the toy is 30 units behind it.
  EXPECT_NEAR(At(toy).x, At(dragger).x - 30, 2);
  EXPECT_NEAR(At(toy).y, 0, 2);
  engine::Destroy(dragger);
  Frames(1);
  const float x = At(toy).x;
  Seconds(0.5f);
  EXPECT_NEAR(At(toy).x, x, 1);  // drag 100 holds it where it was let go
}

TEST_F(PhysicsTest, AJointGoesWhenTheBodyItHoldsIsRemoved) {
  world.SetGravity({0, 0});
  GameObject* toy = Picture("toy", {0, 0});
  auto* body = toy->AddComponent<Rigidbody2D>();
  GameObject* dragger = GameObject::Create("dragger");
  dragger->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
  auto* joint = dragger->AddComponent<HingeJoint2D>();
  joint->connectedBody = body;
  Frames(2);
  ASSERT_TRUE(joint->connected());
  engine::Destroy(body);
  Frames(1);
  EXPECT_FALSE(joint->connected());
  Frames(3);  // and nothing is remade on a body that is gone
  EXPECT_FALSE(joint->connected());
}

TEST_F(PhysicsTest, ABodyAtRestSleepsAndAForceWakesIt) {
  world.SetGravity({0, 0});
  GameObject* o = Picture("toy", {0, 0});
  auto* rb = o->AddComponent<Rigidbody2D>();
  rb->drag = 2;
  rb->SetVelocity({400, 0});
  Seconds(1);
  EXPECT_TRUE(rb->IsAwake());
  Seconds(6);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce({100, 0});
  EXPECT_TRUE(rb->IsAwake());
}

TEST_F(PhysicsTest, WallsHoldAFastBodyInside) {
  world.SetGravity({0, 0});
  // Walls 200 units thick around x in [-1024, 1024], y in [-576, 576].
  const struct {
    Vector2 at, size;
  } walls[] = {{{-1124, 0}, {200, 1552}}, {{1124, 0}, {200, 1552}}, {{0, -676}, {2448, 200}}, {{0, 676}, {2448, 200}}};
  for (const auto& w : walls) {
    GameObject* o = GameObject::Create("wall");
    o->transform()->SetPosition(Vector3(w.at.x, w.at.y, 0));
    o->AddComponent<BoxCollider2D>()->size = w.size;
  }
  GameObject* o = Picture("toy", {0, 0});
  auto* rb = o->AddComponent<Rigidbody2D>();
  rb->SetVelocity({9000, 4000});
  for (int i = 0; i < 180; ++i) {
    Frames(1);
    ASSERT_LE(std::fabs(At(o).x), 1024 - 60) << "frame " << i;
    ASSERT_LE(std::fabs(At(o).y), 576 - 60) << "frame " << i;
  }
}

TEST(PhysicsWorldLifetime, TheWorldCanGoBeforeItsComponents) {
  engine::Engine engine;
  std::optional<PhysicsWorld> world(std::in_place, engine);
  GameObject* toy = GameObject::Create("toy");
  toy->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::Solid(64, 64, {255, 255, 255, 255});
  toy->AddComponent<CircleCollider2D>();
  toy->AddComponent<Rigidbody2D>();
  GameObject* dragger = GameObject::Create("dragger");
  dragger->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
  dragger->AddComponent<HingeJoint2D>()->connectedBody = toy->GetComponent<Rigidbody2D>();
  engine.Step(kFrame);
  engine.Step(kFrame);
  world.reset();
  // The components let go of Box2D's memory with the world; a new world
  // starts empty and the old components leave without touching it.
  world.emplace(engine);
  engine::Destroy(toy);
  engine::Destroy(dragger);
  engine.Step(kFrame);
  EXPECT_FALSE(PhysicsWorld::QueryPoint({0, 0}, ~0));
}

TEST(PhysicsWithoutWorld, ComponentsStayQuietAndSimulateNothing) {
  engine::Log::ResetOnce();
  engine::LogCapture log;
  engine::Engine engine;
  GameObject* o = GameObject::Create("ball");
  auto* rb = o->AddComponent<Rigidbody2D>();
  rb->SetVelocity({100, 0});
  rb->AddForce({100, 0});
  engine.Step(kFrame);
  EXPECT_EQ(rb->velocity().x, 0);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_FALSE(PhysicsWorld::QueryPoint({0, 0}, ~0));
  EXPECT_TRUE(log.Contains("no physics world", engine::LogLevel::Warning));
}

}  // namespace
