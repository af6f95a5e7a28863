#pragma once
// Rigidbody2D: a body of the 2D physics on its object (see PhysicsWorld.h
// for units and the step). Dynamic bodies move under forces, gravity and
// contacts; kinematic ones go where their transform is put, pushing and
// pulling what they touch or hold; static ones stay.
//
// What a caller may rely on:
// - The body exists in the world from OnEnable to OnDisable (destroying the
//   component, or deactivating its object, removes it; its colliders then
//   stay behind as static ones, its joints go).
// - `mass` is the whole body's mass whatever the size of its colliders.
// - `drag` and `angularDrag` slow the body each step by 1 / (1 + dt x drag).
// - Without a world, velocities read zero and the body reads as asleep.

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

class b2Body;

namespace engine {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody2D : public Component {
 public:
  Rigidbody2D() = default;
  // A copy has the same settings and no body of its own yet.
  Rigidbody2D(const Rigidbody2D& other);

  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  float gravityScale = 1;

  // World units per second.
  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  // A force (kg x world units / s²) on the centre of mass during the next
  // step; wakes the body.
  void AddForce(Vector2 force);
  bool IsAwake() const;
  bool IsSleeping() const { return !IsAwake(); }
  void WakeUp();

  // --- Used by the world -----------------------------------------------------------
  b2Body* body = nullptr;
  // Where the body last put its object (to tell moves from outside).
  Vector2 syncedPosition;
  float syncedAngle = 0;
  bool synced = false;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
