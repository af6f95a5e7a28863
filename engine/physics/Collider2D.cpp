/*
 * Enters a collider in the current PhysicsWorld when it is enabled and takes it out when disabled;
 * the world alone builds the Box2D shape from the fields.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/SpriteRenderer.h"

namespace engine {

// Copies the settings only: two colliders holding one fixture or ownBody would both destroy it.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other), offset(other.offset), friction(other.friction), bounciness(other.bounciness) {}

Rigidbody2D* Collider2D::attachedRigidbody() const { return GetComponent<Rigidbody2D>(); }

void Collider2D::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->Register(this);
}

void Collider2D::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->Unregister(this);
}

void CircleCollider2D::Awake() {
  // Any negative radius means unset; a radius of 0 is kept and stays empty.
  if (radius < 0) FitToSprite();
}

void CircleCollider2D::FitToSprite() {
  const SpriteRenderer* renderer = GetComponent<SpriteRenderer>();
  const Rect bounds = renderer ? renderer->localBounds() : Rect{};
  if (bounds.width <= 0 || bounds.height <= 0) {
    radius = 0;
    return;
  }
  // A 60 by 100 sprite with its corner at (-30, 0) gives radius 50 and offset (0, 50).
  radius = std::max(bounds.width, bounds.height) / 2;
  offset = {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

LW_REGISTER_COMPONENT(Collider2D) {
  type.Field("offset", &Collider2D::offset)
      .Field("friction", &Collider2D::friction)
      .Field("bounciness", &Collider2D::bounciness);
}

LW_REGISTER_COMPONENT(CircleCollider2D) { type.Base("Collider2D").Field("radius", &CircleCollider2D::radius); }

LW_REGISTER_COMPONENT(BoxCollider2D) { type.Base("Collider2D").Field("size", &BoxCollider2D::size); }

}  // namespace engine
