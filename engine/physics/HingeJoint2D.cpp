/*
 * Enters the hinge in the current PhysicsWorld while it is enabled; the world makes and destroys
 * the Box2D joint from these fields.
 */
#include "engine/physics/HingeJoint2D.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

// The joint and the built values are left out, so a copy starts unconnected and gets a joint of
// its own.
HingeJoint2D::HingeJoint2D(const HingeJoint2D& other)
    : Component(other),
      connectedBody(other.connectedBody),
      anchor(other.anchor),
      connectedAnchor(other.connectedAnchor),
      autoConfigureConnectedAnchor(other.autoConfigureConnectedAnchor) {}

void HingeJoint2D::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->Register(this);
}

void HingeJoint2D::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->Unregister(this);
}

LW_REGISTER_COMPONENT(HingeJoint2D) {
  type.Field("connectedBody", &HingeJoint2D::connectedBody)
      .Field("anchor", &HingeJoint2D::anchor)
      .Field("connectedAnchor", &HingeJoint2D::connectedAnchor)
      .Field("autoConfigureConnectedAnchor", &HingeJoint2D::autoConfigureConnectedAnchor);
}

}  // namespace engine
