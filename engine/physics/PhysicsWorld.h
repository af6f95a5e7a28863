#pragma once
// PhysicsWorld: the 2D physics of one engine, over Box2D. Bodies
// (Rigidbody2D), colliders (CircleCollider2D, BoxCollider2D) and hinge joints
// (HingeJoint2D) are components; the world steps them in the engine's fixed
// steps and answers point queries.
//
// What a caller may rely on:
// - Every length, position, velocity and force is in world units (one canvas
//   unit under the default camera), angles in degrees, masses in kilograms.
//   Inside, Box2D sees 100 world units as one metre, so objects of a few
//   hundred units (the size of anything on a 2048-unit canvas) stay in the
//   range it is tuned for; nothing outside this folder sees that scale.
// - One world at a time, made by the app (and by tests) beside the engine,
//   like the event system. Without one, the components exist and keep their
//   fields but simulate nothing, and queries find nothing.
// - Each fixed step, after every FixedUpdate: transforms moved from outside
//   are taken over (a kinematic body travels there during the step, pulling
//   what is jointed to it; dynamic and static ones jump there), the world
//   advances by the fixed step, and every dynamic and kinematic body writes
//   its position (x, y; z is kept) and rotation about z back to its object.
// - A collider belongs to the Rigidbody2D on its own object; without one it
//   is static where its object is. Changes of fields (body type, drag,
//   gravity scale, mass, sizes, joint anchors) take effect at the next step
//   or query.
// - Bodies sleep as Box2D lets them: half a second below 1 unit/s and 2
//   degrees/s. A force wakes its body.
// - Destroying the world first leaves the components quietly without
//   simulation: they never touch freed Box2D memory.

#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Object.h"

class b2World;

namespace engine {

class Engine;
class Rigidbody2D;
class Collider2D;
class HingeJoint2D;

// What a point query found.
struct PointHit {
  Collider2D* collider = nullptr;  // null: nothing there
  Vector2 point;                   // the queried point, world units
  explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld {
 public:
  // Hooks into `engine`'s physics step and becomes current.
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The live world, or null.
  static PhysicsWorld* current();

  // World units per second squared; (0, -981) by default (9.81 m/s²).
  Vector2 gravity() const;
  void SetGravity(Vector2 g);

  // The enabled collider under `point` on a layer in `layerMask` (bit n for
  // layer n), or nothing. Where several overlap, the one latest in hierarchy
  // order (drawn on top among equals) wins. Pending changes are applied
  // first, so a collider enabled this frame is found.
  PointHit OverlapPoint(Vector2 point, int layerMask);
  // The same through the current world; nothing without one.
  static PointHit QueryPoint(Vector2 point, int layerMask);

  // One step of `dt` seconds (the engine calls it with the fixed step).
  void Step(float dt);
  // Builds and updates Box2D's bodies, fixtures and joints from the
  // components and takes over transforms moved from outside (all but the
  // kinematic moves, which need a step).
  void Flush();

  // --- Used by the components ---------------------------------------------------------
  void Register(Rigidbody2D* body);
  void Unregister(Rigidbody2D* body);
  void Register(Collider2D* collider);
  void Unregister(Collider2D* collider);
  void Register(HingeJoint2D* joint);
  void Unregister(HingeJoint2D* joint);
  b2World& box2d() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
  Engine& engine;
  int handlerId = 0;
};

}  // namespace engine
