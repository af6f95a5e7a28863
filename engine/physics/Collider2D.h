#pragma once
// Colliders of the 2D physics: the shapes bodies touch with and point
// queries find (see PhysicsWorld.h for units and the step).
//
// What a caller may rely on:
// - A collider takes part while it is enabled on an active object: it is a
//   shape of the Rigidbody2D on its object, or, without one, a static shape
//   where its object is (moving the object moves it).
// - Sizes follow the object's scale (a circle by the larger of x and y).
// - A circle added with no radius given (radius < 0) sizes itself to the
//   sprite of a SpriteRenderer on its object when it wakes: the circle
//   around the sprite's rectangle's longer side, centred on it. Without a
//   sprite it has radius 0 and takes no part.
// - `friction` and `bounciness` (0 none, 1 a full bounce) apply to contacts.

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;

class Collider2D : public Component {
 public:
  Collider2D() = default;
  Collider2D(const Collider2D& other);

  Vector2 offset;
  float friction = 0.4f;
  float bounciness = 0;

  // The body it belongs to, or null when it is static on its own.
  Rigidbody2D* attachedRigidbody() const;

  // --- Used by the world -------------------------------------------------------------
  b2Fixture* fixture = nullptr;
  b2Body* ownBody = nullptr;  // the static body of a collider without a Rigidbody2D
  Ref<Rigidbody2D> builtOn;   // the Rigidbody2D its shape was made for
  bool builtEmpty = false;    // made with no size: nothing in Box2D
  Vector3 builtScale;         // the scale its shape was made for
  Vector2 builtOffset;
  float builtSize[2] = {0, 0};
  float builtFriction = 0, builtBounciness = 0;
  Vector2 syncedPosition;  // where its static body was put
  float syncedAngle = 0;
  // The shape's size in the object's own units ({radius, 0} or {w, h}); a
  // zero size takes no part.
  virtual Vector2 ShapeSize() const = 0;
  virtual bool IsCircle() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class CircleCollider2D final : public Collider2D {
 public:
  float radius = -1;  // < 0: sized to the sprite when it wakes

  // Sizes the circle to the object's sprite (radius 0 without one).
  void FitToSprite();
  Vector2 ShapeSize() const override { return {radius > 0 ? radius : 0, 0}; }
  bool IsCircle() const override { return true; }

 protected:
  void Awake() override;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vector2 size{1, 1};

  Vector2 ShapeSize() const override { return size; }
  bool IsCircle() const override { return false; }
};

}  // namespace engine
