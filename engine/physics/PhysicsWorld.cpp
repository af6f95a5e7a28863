/*
 * Mirrors the physics components into a Box2D world, steps it and copies the results back to the
 * transforms. Components register themselves and hold raw pointers to their Box2D parts; Flush
 * compares their fields and poses with what was last built and creates, changes or removes parts
 * to match. Step flushes, turns outside moves of kinematic bodies into velocities, advances the
 * world and writes awake bodies back. Point queries flush too, so they see pending changes. The
 * synced pose on each component separates the world's own writes from moves made elsewhere, and
 * the destruction listener clears pointers to parts Box2D removes by itself.
 */
#include "engine/physics/PhysicsWorld.h"

// Sections:
//   [SECTION] scale and poses     world units <-> Box2D metres, transforms
//   [SECTION] the world           construction, registry, destruction listener
//   [SECTION] building            bodies, fixtures, joints from the components
//   [SECTION] stepping            kinematic moves, the Box2D step, write-back
//   [SECTION] queries             points by layer mask

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// Set by the constructor and cleared by the destructor; components reach the world through it, so
// it is null whenever none is alive.
PhysicsWorld* currentWorld = nullptr;

// [SECTION] scale and poses -------------------------------------------------------------

// World units per Box2D metre: a 200-unit picture is a 2 m body.
constexpr float kUnitsPerMetre = 100.0f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Solver passes per step: more of them hold joints and contacts more firmly and cost more time.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// A transform counts as moved from outside beyond these.
constexpr float kMovedUnits = 1e-3f;
constexpr float kMovedDegrees = 1e-3f;

b2Vec2 ToB2(Vector2 v) { return {v.x / kUnitsPerMetre, v.y / kUnitsPerMetre}; }
Vector2 FromB2(const b2Vec2& v) { return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre}; }

struct Pose {
  Vector2 position;
  float degrees = 0;
};

// Drops z and keeps only the turn about z, which is what the 2D world knows of an object.
Pose PoseOf(const GameObject& object) {
  const Transform* t = object.transform();
  const Vector3 p = t->position();
  return {{p.x, p.y}, t->eulerAngles().z};
}

// The shortest turn from a to b, in degrees (-180..180].
float DeltaDegrees(float a, float b) {
  // fmod leaves a value between -360 and 360, so one correction is enough. From 350 to 10 the
  // difference is -340, which becomes a turn of 20; exactly -180 becomes 180.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// Small tolerances keep float rounding from passing for a move. Angles go through DeltaDegrees, so
// 359.9999 and 0 count as the same.
bool Moved(Vector2 synced, float syncedDeg, const Pose& now) {
  return (now.position - synced).SqrMagnitude() > kMovedUnits * kMovedUnits ||
         std::fabs(DeltaDegrees(syncedDeg, now.degrees)) > kMovedDegrees;
}

b2BodyType ToB2(RigidbodyType2D type) {
  switch (type) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    case RigidbodyType2D::Dynamic:
      // Shares the return below with values outside the enum, which therefore also become dynamic.
      break;
  }
  return b2_dynamicBody;
}

// The gate for registration in the constructor, the build passes and the point query. It accepts
// null and refuses components that are being destroyed or are switched off.
bool Takes(const Component* c) { return c && !c->IsDestroying() && c->isActiveAndEnabled(); }

// Sibling indices from the scene root down, for hierarchy order.
std::vector<int> OrderKey(const GameObject* object) {
  std::vector<int> key;
  for (const GameObject* o = object; o; o = o->parent()) {
    if (o->parent()) {
      key.push_back(o->GetSiblingIndex());
    } else {
      // A root takes its place in the engine's root list instead of a sibling index.
      const auto& roots = Engine::Current().Roots();
      auto it = std::find_if(roots.begin(), roots.end(), [o](const auto& r) { return r.get() == o; });
      key.push_back(static_cast<int>(it - roots.begin()));
    }
  }
  // Collected from the object upwards, so reversed to compare from the root down. The second child
  // of the third root gets {2, 1}, which sorts after its parent {2} and before the next root {3}.
  std::reverse(key.begin(), key.end());
  return key;
}

}  // namespace

// [SECTION] the world --------------------------------------------------------------------

struct PhysicsWorld::Impl : public b2DestructionListener {
  b2World world{b2Vec2(0, -9.81f)};
  // The lists do not own the components: each one has to leave through Unregister before it dies,
  // or the next pass reads a dangling pointer.
  std::vector<Rigidbody2D*> bodies;
  std::vector<Collider2D*> colliders;
  std::vector<HingeJoint2D*> joints;
  // Bodies moved from outside this step: their velocity is theirs only for it.
  std::vector<Rigidbody2D*> kinematicMoves;

  Impl() { world.SetDestructionListener(this); }

  // Box2D removes a body's fixtures and joints with it: forget them.
  void SayGoodbye(b2Joint* joint) override {
    if (auto* owner = reinterpret_cast<HingeJoint2D*>(joint->GetUserData().pointer)) owner->joint = nullptr;
  }
  void SayGoodbye(b2Fixture* fixture) override {
    if (auto* owner = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer)) owner->fixture = nullptr;
  }

  // Box2D calls SayGoodbye for the fixtures and joints that go with the body, which nulls the
  // pointers of their components. Nothing reports the body itself, so its pointer is cleared here.
  void DestroyBody(Rigidbody2D* rb) {
    if (!rb->body) return;
    world.DestroyBody(rb->body);
    rb->body = nullptr;
    rb->synced = false;
  }
  // An explicit DestroyFixture does not reach the listener, so the pointer is cleared by hand.
  // Resetting builtOn and builtEmpty keeps the next build from taking an earlier result as
  // current.
  void DestroyFixture(Collider2D* c) {
    if (c->fixture) {
      c->fixture->GetBody()->DestroyFixture(c->fixture);
      c->fixture = nullptr;
    }
    if (c->ownBody) {
      world.DestroyBody(c->ownBody);
      c->ownBody = nullptr;
    }
    c->builtOn.Reset();
    c->builtEmpty = false;
  }
  void DestroyJoint(HingeJoint2D* j) {
    if (!j->joint) return;
    world.DestroyJoint(j->joint);
    j->joint = nullptr;
  }

  void BuildBodies();
  void BuildColliders();
  void BuildJoints();
  static void ApplyMass(Rigidbody2D* rb);
};

// Components registered here get no Box2D parts yet; the first Flush makes them. The handler reads
// Time::deltaTime each time it runs, not once at setup.
PhysicsWorld::PhysicsWorld(Engine& engine_) : impl(std::make_unique<Impl>()), engine(engine_) {
  assert(!currentWorld && "Only one PhysicsWorld may exist at a time");
  currentWorld = this;
  handlerId = engine.AddPhaseHandler(Phase::PhysicsStep, [this] { Step(Time::deltaTime); });
  // Components already awake in the scene join now.
  for (auto* rb : engine.FindObjectsOfType<Rigidbody2D>())
    if (Takes(rb)) Register(rb);
  for (auto* c : engine.FindObjectsOfType<Collider2D>())
    if (Takes(c)) Register(c);
  for (auto* j : engine.FindObjectsOfType<HingeJoint2D>())
    if (Takes(j)) Register(j);
}

PhysicsWorld::~PhysicsWorld() {
  // The engine may have ended before the world, so its address is compared with the current one
  // before the reference is used.
  if (Engine::HasCurrent() && &Engine::Current() == &engine) engine.RemovePhaseHandler(handlerId);
  // b2World frees everything with it; the components only forget.
  for (auto* rb : impl->bodies) {
    rb->body = nullptr;
    rb->synced = false;
  }
  for (auto* c : impl->colliders) {
    c->fixture = nullptr;
    c->ownBody = nullptr;
    c->builtOn.Reset();
  }
  for (auto* j : impl->joints) j->joint = nullptr;
  impl->world.SetDestructionListener(nullptr);
  if (currentWorld == this) currentWorld = nullptr;
}

PhysicsWorld* PhysicsWorld::current() { return currentWorld; }

b2World& PhysicsWorld::box2d() const { return impl->world; }

Vector2 PhysicsWorld::gravity() const { return FromB2(impl->world.GetGravity()); }
void PhysicsWorld::SetGravity(Vector2 g) { impl->world.SetGravity(ToB2(g)); }

// Keeps a second registration harmless: a component found by the constructor may register again
// when it is enabled.
template <class T>
static void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
static void RemoveFrom(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void PhysicsWorld::Register(Rigidbody2D* body) { AddOnce(impl->bodies, body); }
// Also leaves kinematicMoves, which Step walks after the Box2D step. Colliders of the body stay
// registered and get a static body of their own at the next Flush.
void PhysicsWorld::Unregister(Rigidbody2D* body) {
  RemoveFrom(impl->bodies, body);
  RemoveFrom(impl->kinematicMoves, body);
  impl->DestroyBody(body);
}
void PhysicsWorld::Register(Collider2D* collider) { AddOnce(impl->colliders, collider); }
void PhysicsWorld::Unregister(Collider2D* collider) {
  RemoveFrom(impl->colliders, collider);
  impl->DestroyFixture(collider);
}
void PhysicsWorld::Register(HingeJoint2D* joint) { AddOnce(impl->joints, joint); }
void PhysicsWorld::Unregister(HingeJoint2D* joint) {
  RemoveFrom(impl->joints, joint);
  impl->DestroyJoint(joint);
}

// [SECTION] building ---------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyMass(Rigidbody2D* rb) {
  b2Body* body = rb->body;
  if (body->GetType() != b2_dynamicBody) return;
  body->ResetMassData();
  b2MassData data;
  body->GetMassData(&data);
  const float mass = rb->mass > 0 ? rb->mass : 1.0f;
  if (data.mass > 0) data.I *= mass / data.mass;
  data.mass = mass;
  body->SetMassData(&data);
}

void PhysicsWorld::Impl::BuildBodies() {
  // Walks a copy, so a change to the list during the pass cannot invalidate the loop.
  for (Rigidbody2D* rb : std::vector<Rigidbody2D*>(bodies)) {
    if (!Takes(rb)) {
      // Destroyed or switched off this frame: gone from the world at once.
      DestroyBody(rb);
      continue;
    }
    const Pose pose = PoseOf(*rb->gameObject());
    const b2BodyType type = ToB2(rb->bodyType);
    if (!rb->body) {
      b2BodyDef def;
      def.type = type;
      def.position = ToB2(pose.position);
      def.angle = pose.degrees * kDegToRad;
      def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
      rb->body = world.CreateBody(&def);
      // The pose just used counts as synced, so the move check further down does not fire for a
      // new body.
      rb->syncedPosition = pose.position;
      rb->syncedAngle = pose.degrees;
      rb->synced = true;
      ApplyMass(rb);
    }
    b2Body* body = rb->body;
    // SetType makes Box2D recompute the mass from the fixtures, so the configured mass has to be
    // applied again.
    if (body->GetType() != type) {
      body->SetType(type);
      ApplyMass(rb);
    }
    if (body->GetLinearDamping() != rb->drag) body->SetLinearDamping(rb->drag);
    if (body->GetAngularDamping() != rb->angularDrag) body->SetAngularDamping(rb->angularDrag);
    if (body->GetGravityScale() != rb->gravityScale) body->SetGravityScale(rb->gravityScale);
    if (type == b2_dynamicBody && std::fabs(body->GetMass() - (rb->mass > 0 ? rb->mass : 1.0f)) > 1e-6f) ApplyMass(rb);
    // Kinematic bodies travel to a new place during the step instead.
    if (type != b2_kinematicBody && Moved(rb->syncedPosition, rb->syncedAngle, pose)) {
      // A jump, not a motion: the velocity stays as it was. The body is woken because a sleeping
      // one would not react to its new surroundings.
      body->SetTransform(ToB2(pose.position), pose.degrees * kDegToRad);
      body->SetAwake(true);
      rb->syncedPosition = pose.position;
      rb->syncedAngle = pose.degrees;
    }
  }
}

// Runs after BuildBodies, since it needs rb->body. A collider with a usable Rigidbody2D puts its
// fixture on that body; any other gets a static body of its own that follows its object. Fixtures
// are rebuilt only when something they were made from has changed.
void PhysicsWorld::Impl::BuildColliders() {
  for (Collider2D* c : std::vector<Collider2D*>(colliders)) {
    if (!Takes(c)) {
      DestroyFixture(c);
      continue;
    }
    Rigidbody2D* rb = c->attachedRigidbody();
    // A body that is switched off or not in the world counts as none, which turns the collider
    // static.
    if (rb && (!Takes(rb) || !rb->body)) rb = nullptr;
    b2Body* target = rb ? rb->body : nullptr;
    const Pose pose = PoseOf(*c->gameObject());

    if (rb && c->ownBody) DestroyFixture(c);  // it has a body of its own now
    if (!rb) {
      if (c->builtOn) DestroyFixture(c);  // its body went
      if (!c->ownBody) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(pose.position);
        def.angle = pose.degrees * kDegToRad;
        c->ownBody = world.CreateBody(&def);
        c->syncedPosition = pose.position;
        c->syncedAngle = pose.degrees;
      } else if (Moved(c->syncedPosition, c->syncedAngle, pose)) {
        c->ownBody->SetTransform(ToB2(pose.position), pose.degrees * kDegToRad);
        c->syncedPosition = pose.position;
        c->syncedAngle = pose.degrees;
      }
      target = c->ownBody;
    }

    const Vector3 scale = c->transform()->lossyScale();
    const Vector2 size = c->ShapeSize();
    // With a fixture, it must sit on the right body. Without one, the collider is up to date only
    // if the last build found it had no size on this same body; a fixture lost with its body is
    // therefore made anew.
    const bool built = c->fixture ? c->fixture->GetBody() == target : c->builtEmpty && c->builtOn == rb;
    const bool same = built && c->builtScale == scale && c->builtOffset == c->offset && c->builtSize[0] == size.x &&
                      c->builtSize[1] == size.y && c->builtFriction == c->friction &&
                      c->builtBounciness == c->bounciness;
    if (same) continue;
    // Only the fixture goes; a static body of the collider's own is kept for the new one.
    if (c->fixture) {
      c->fixture->GetBody()->DestroyFixture(c->fixture);
      c->fixture = nullptr;
    }
    // Recorded before the size check, so an empty collider is not rebuilt at each Flush.
    c->builtOn = rb;
    c->builtScale = scale;
    c->builtOffset = c->offset;
    c->builtSize[0] = size.x;
    c->builtSize[1] = size.y;
    c->builtFriction = c->friction;
    c->builtBounciness = c->bounciness;
    c->builtEmpty = size.x <= 0 || (!c->IsCircle() && size.y <= 0);
    if (c->builtEmpty) {
      // Removing a fixture made Box2D recompute the mass, so it is set again.
      if (rb) ApplyMass(rb);
      continue;  // no size, no part
    }

    // Sizes use the scale without its sign, as a shape cannot have negative extent; the offset
    // keeps the sign, so a mirrored object mirrors where its collider sits.
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    const b2Vec2 centre = ToB2({c->offset.x * scale.x, c->offset.y * scale.y});
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (c->IsCircle()) {
      // A circle cannot become an ellipse, so the larger scale wins: size 50 under scale (2, -1)
      // gives a radius of 100 units, or 1 m.
      circle.m_radius = size.x * std::max(sx, sy) / kUnitsPerMetre;
      circle.m_p = centre;
      def.shape = &circle;
    } else {
      // SetAsBox takes half extents: 200 by 100 units at scale 1 becomes 1 m and 0.5 m.
      box.SetAsBox(size.x * sx / 2 / kUnitsPerMetre, size.y * sy / 2 / kUnitsPerMetre, centre, 0);
      def.shape = &box;
    }
    // Any positive density would do: it only sets how mass is spread among the fixtures, and
    // ApplyMass scales the total.
    def.density = 1;
    def.friction = c->friction;
    def.restitution = c->bounciness;
    // The way back from fixture to component, read by SayGoodbye and PointQuery.
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    c->fixture = target->CreateFixture(&def);
    if (rb) ApplyMass(rb);
  }
}

void PhysicsWorld::Impl::BuildJoints() {
  for (HingeJoint2D* j : joints) {
    Rigidbody2D* own = Takes(j) ? j->GetComponent<Rigidbody2D>() : nullptr;
    Rigidbody2D* other = j->connectedBody.Get();
    // Both bodies must exist and differ, because Box2D cannot joint a body to itself.
    const bool ready = own && own->body && other && Takes(other) && other->body && other != own;
    if (!ready) {
      DestroyJoint(j);
      continue;
    }
    // With autoConfigureConnectedAnchor the connected anchor is a result, not an input, so a
    // change to it does not cause a rebuild.
    if (j->joint && j->builtWith == other && j->builtOwnBody == own->body && j->builtOtherBody == other->body &&
        j->builtAnchor == j->anchor &&
        (j->autoConfigureConnectedAnchor || j->builtConnectedAnchor == j->connectedAnchor))
      continue;
    DestroyJoint(j);
    // Anchors go into the bodies' own frames (which carry no scale), read
    // from Box2D's poses: a transform moved since the last step must not
    // shift the pin.
    const Vector3 ownScale = j->transform()->lossyScale(), otherScale = other->transform()->lossyScale();
    b2RevoluteJointDef def;
    def.bodyA = own->body;
    def.bodyB = other->body;
    def.localAnchorA = ToB2({j->anchor.x * ownScale.x, j->anchor.y * ownScale.y});
    if (j->autoConfigureConnectedAnchor) {
      // Takes the pin from the own body's frame through the world into the other's. With unturned
      // bodies at x 0 and 300 and an anchor of 100, the pin lies at -200 from the other body; if
      // that object has scale 2, connectedAnchor becomes -100. A zero scale gives 0 instead of a
      // division by zero.
      const b2Vec2 local = other->body->GetLocalPoint(own->body->GetWorldPoint(def.localAnchorA));
      const Vector2 scaled = FromB2(local);
      j->connectedAnchor = {otherScale.x != 0 ? scaled.x / otherScale.x : 0,
                            otherScale.y != 0 ? scaled.y / otherScale.y : 0};
    }
    def.localAnchorB = ToB2({j->connectedAnchor.x * otherScale.x, j->connectedAnchor.y * otherScale.y});
    // Makes the pose at creation the joint's zero angle.
    def.referenceAngle = other->body->GetAngle() - own->body->GetAngle();
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(j);
    j->joint = world.CreateJoint(&def);
    j->builtWith = other;
    j->builtOwnBody = own->body;
    j->builtOtherBody = other->body;
    j->builtAnchor = j->anchor;
    j->builtConnectedAnchor = j->connectedAnchor;
    own->body->SetAwake(true);
    other->body->SetAwake(true);
  }
}

// The order matters: colliders attach to bodies made in the first pass, and joints need both their
// bodies.
void PhysicsWorld::Flush() {
  impl->BuildBodies();
  impl->BuildColliders();
  impl->BuildJoints();
}

// [SECTION] stepping ---------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  // Written this way round so that NaN is refused along with zero and negative steps; dt is a
  // divisor below.
  if (!(dt > 0)) return;
  Flush();
  impl->kinematicMoves.clear();
  for (Rigidbody2D* rb : impl->bodies) {
    if (!rb->body || rb->body->GetType() != b2_kinematicBody) continue;
    const Pose pose = PoseOf(*rb->gameObject());
    if (!Moved(rb->syncedPosition, rb->syncedAngle, pose)) continue;
    const Vector2 from = FromB2(rb->body->GetPosition());
    const float fromDeg = rb->body->GetAngle() / kDegToRad;
    // The velocity that covers the distance in one step: 50 units in 0.02 s is 2500 units/s, or 25
    // m/s. Moving by velocity lets contacts and joints react, which a jump would not.
    rb->body->SetLinearVelocity(ToB2((pose.position - from) / dt));
    rb->body->SetAngularVelocity(DeltaDegrees(fromDeg, pose.degrees) * kDegToRad / dt);
    rb->body->SetAwake(true);
    impl->kinematicMoves.push_back(rb);
  }

  impl->world.Step(dt, kVelocityIterations, kPositionIterations);

  for (Rigidbody2D* rb : impl->bodies) {
    b2Body* body = rb->body;
    if (!body || body->GetType() == b2_staticBody || !body->IsAwake()) continue;
    Transform* t = rb->transform();
    const Vector2 p = FromB2(body->GetPosition());
    const float degrees = body->GetAngle() / kDegToRad;
    t->SetPosition(Vector3(p.x, p.y, t->position().z));
    t->SetRotation(Quaternion::Euler(0, 0, degrees));
    // Read back instead of storing p and degrees: the trip through the transform and its
    // quaternion can round or wrap, and the next Moved check compares with what the transform
    // reports.
    const Pose written = PoseOf(*rb->gameObject());
    rb->syncedPosition = written.position;
    rb->syncedAngle = written.degrees;
  }
  // A body put somewhere from outside keeps still once it is there.
  for (Rigidbody2D* rb : impl->kinematicMoves)
    if (rb->body) {
      rb->body->SetLinearVelocity(b2Vec2(0, 0));
      rb->body->SetAngularVelocity(0);
    }
}

// [SECTION] queries ------------------------------------------------------------------------

namespace {

// Collects the colliders that contain the point, which is in metres here, on the layers in mask.
// Returning true tells Box2D to go on with the next fixture.
struct PointQuery : public b2QueryCallback {
  b2Vec2 point;
  int mask = 0;
  std::vector<Collider2D*> hits;
  bool ReportFixture(b2Fixture* fixture) override {
    auto* c = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
    if (!c || !Takes(c)) return true;
    const int layer = c->gameObject()->layer;
    // The range check comes first, because shifting by a negative or too large count is undefined.
    // Layer 3 passes if mask contains 8.
    if (layer < 0 || layer > 31 || !(mask & (1 << layer))) return true;
    // Box2D reports fixtures whose bounding boxes overlap the query box, so the exact shape still
    // has to be tested.
    if (fixture->TestPoint(point)) hits.push_back(c);
    return true;
  }
};

}  // namespace

PointHit PhysicsWorld::OverlapPoint(Vector2 point, int layerMask) {
  Flush();
  PointQuery query;
  query.point = ToB2(point);
  query.mask = layerMask;
  b2AABB box;
  const b2Vec2 tiny(1e-4f, 1e-4f);
  box.lowerBound = query.point - tiny;
  box.upperBound = query.point + tiny;
  impl->world.QueryAABB(&query, box);
  PointHit hit;
  hit.point = point;
  std::vector<int> best;
  for (Collider2D* c : query.hits) {
    std::vector<int> key = OrderKey(c->gameObject());
    // The comparison is strict, so of two colliders on one object the first reported stays.
    if (!hit.collider || key > best) {
      hit.collider = c;
      best = std::move(key);
    }
  }
  return hit;
}

PointHit PhysicsWorld::QueryPoint(Vector2 point, int layerMask) {
  PhysicsWorld* world = current();
  if (!world) {
    PointHit none;
    none.point = point;
    return none;
  }
  return world->OverlapPoint(point, layerMask);
}

}  // namespace engine
