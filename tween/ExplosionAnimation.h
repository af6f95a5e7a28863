#pragma once
// ExplosionAnimation: one particle effect that any code can play. The newest
// one created is the one Play drives. Its particles sit under
// `particleParents`, which is switched off at creation; playing switches it
// off and on again (so its effects start from the beginning) and off again 4
// seconds of scaled time after the latest play.

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace lw {

class ExplosionAnimation : public engine::Component {
 public:
  static engine::Ref<ExplosionAnimation> instance;
  engine::Ref<engine::GameObject> particleParents;

  // Plays the effect of `instance`; nothing when there is none.
  static void Play();
  void EnableParticles();
  void DisableParticles();

 protected:
  void Awake() override;
};

}  // namespace lw
