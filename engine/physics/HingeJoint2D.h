#pragma once
// HingeJoint2D: pins a point of its object's body to a point of another body;
// both may turn freely about it (see PhysicsWorld.h for units and the step).
//
// What a caller may rely on:
// - It needs a Rigidbody2D on its own object and a `connectedBody`; the
//   joint is made at the next step or query once both bodies exist, and
//   remade when the connected body or an anchor changes.
// - `anchor` is in its own object's local space, `connectedAnchor` in the
//   connected object's; with autoConfigureConnectedAnchor the connected
//   anchor is taken where the anchor lies when the joint is made.
// - connected() is false once either body is gone (destroyed, disabled, or
//   the world with it); the joint does not come back by itself unless both
//   bodies are there again.
// - The two bodies do not collide with each other.

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class b2Joint;

namespace engine {

class Rigidbody2D;

class HingeJoint2D final : public Component {
 public:
  HingeJoint2D() = default;
  HingeJoint2D(const HingeJoint2D& other);

  Ref<Rigidbody2D> connectedBody;
  Vector2 anchor;
  Vector2 connectedAnchor;
  bool autoConfigureConnectedAnchor = true;

  // The joint holds both bodies now.
  bool connected() const { return joint != nullptr; }

  // --- Used by the world ---------------------------------------------------------------
  b2Joint* joint = nullptr;
  Ref<Rigidbody2D> builtWith;
  Vector2 builtAnchor, builtConnectedAnchor;
  const void* builtOwnBody = nullptr;
  const void* builtOtherBody = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
