/*
 * Passes the component's calls on to its Box2D body, converting between world units and metres and
 * between degrees and radians. The body belongs to the PhysicsWorld, which makes it after OnEnable
 * registers the component and removes it on OnDisable; in between calls work on it directly, and
 * without a body they read zero or do nothing.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumCodec.h"

namespace engine {

namespace {
// Must equal the constant in PhysicsWorld.cpp, or velocities and positions would disagree.
constexpr float kUnitsPerMetre = 100.0f;  // as the world's scale
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
const char* const kBodyTypes[] = {"Dynamic", "Kinematic", "Static"};
}  // namespace

// Leaves out body and the synced pose, so two components never share one Box2D body.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Component(other),
      bodyType(other.bodyType),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      gravityScale(other.gravityScale) {}

void Rigidbody2D::OnEnable() {
  // A component enabled without a world is not lost: a PhysicsWorld made later finds and registers
  // it.
  if (PhysicsWorld* world = PhysicsWorld::current()) {
    world->Register(this);
    world->Flush();  // the body exists as soon as the component does
  } else {
    Log::WarningOnce("physics-no-world", "Rigidbody2D on '" + name() + "': there is no physics world; nothing moves");
  }
}

void Rigidbody2D::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::current()) world->Unregister(this);
}

Vector2 Rigidbody2D::velocity() const {
  if (!body) return {};
  const b2Vec2 v = body->GetLinearVelocity();
  return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  if (body) body->SetLinearVelocity(b2Vec2(v.x / kUnitsPerMetre, v.y / kUnitsPerMetre));
}

float Rigidbody2D::angularVelocity() const { return body ? body->GetAngularVelocity() * kRadToDeg : 0; }

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (body) body->SetAngularVelocity(degreesPerSecond / kRadToDeg);
}

void Rigidbody2D::AddForce(Vector2 force) {
  // Force scales like length: 500 on a 1 kg body is 5 N, which speeds it up by 500 units/s each
  // second. Box2D ignores forces on bodies that are not dynamic.
  if (body) body->ApplyForceToCenter(b2Vec2(force.x / kUnitsPerMetre, force.y / kUnitsPerMetre), true);
}

bool Rigidbody2D::IsAwake() const { return body && body->IsAwake(); }

void Rigidbody2D::WakeUp() {
  if (body) body->SetAwake(true);
}

template <>
struct FieldCodec<RigidbodyType2D> {
  static bool Read(const nlohmann::json& j, RigidbodyType2D& v, const FieldContext&) {
    return ReadEnum(j, v, kBodyTypes);
  }
  static nlohmann::json Write(const RigidbodyType2D& v, const FieldContext&) { return WriteEnum(v, kBodyTypes); }
};

// Only the settings are listed; velocity and the synced pose are run-time state.
LW_REGISTER_COMPONENT(Rigidbody2D) {
  type.Field("bodyType", &Rigidbody2D::bodyType)
      .Field("mass", &Rigidbody2D::mass)
      .Field("drag", &Rigidbody2D::drag)
      .Field("angularDrag", &Rigidbody2D::angularDrag)
      .Field("gravityScale", &Rigidbody2D::gravityScale);
}

}  // namespace engine
