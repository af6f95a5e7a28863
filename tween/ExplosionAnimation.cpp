/*
 * Shows a shared particle effect by switching its parent object on and, some seconds later, off.
 * Play reaches the component through the static instance set in Awake, and EnableParticles plans
 * the switch-off as a named Invoke.
 */
#include "tween/ExplosionAnimation.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace lw {

engine::Ref<ExplosionAnimation> ExplosionAnimation::instance;

namespace {
constexpr float kEffectSeconds = 4.0f;
}

void ExplosionAnimation::Awake() {
  instance = this;
  if (particleParents) particleParents->SetActive(false);
}

void ExplosionAnimation::Play() {
  ExplosionAnimation* current = instance.Get();
  if (current && !current->IsDestroying()) current->EnableParticles();
}

void ExplosionAnimation::EnableParticles() {
  // Drops the switch-off still pending from an earlier play. Without this, plays at 0 and 3
  // seconds would go dark at 4 instead of 7.
  CancelInvoke("DisableParticles");
  if (particleParents) {
    particleParents->SetActive(false);
    particleParents->SetActive(true);
  }
  Invoke("DisableParticles", kEffectSeconds, [this] { DisableParticles(); });
}

void ExplosionAnimation::DisableParticles() {
  if (particleParents) particleParents->SetActive(false);
}

LW_REGISTER_COMPONENT(ExplosionAnimation) {
  type.Field("particleParents", &ExplosionAnimation::particleParents)
      .Action("Play", [](ExplosionAnimation&, const nlohmann::json&) { ExplosionAnimation::Play(); })
      .Action("EnableParticles", &ExplosionAnimation::EnableParticles)
      .Action("DisableParticles", &ExplosionAnimation::DisableParticles);
}

}  // namespace lw
