// Starting tweens (the curves are in DovurIvereEase.cpp, a running tween in
// DovurIvereInstance.cpp).
#include "tween/DovurIvere.h"

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "tween/DovurIvereInstance.h"
#include "tween/DovurIvereParams.h"

namespace lw {

// Both Create overloads end in the pointer one, which turns away unusable input before it touches
// the scene, then gives the tween an object of its own under the shared container and hands the
// rest to the DovurIvereInstance added there.
engine::Ref<engine::GameObject> DovurIvere::container;

void DovurIvere::Create(engine::GameObject* targetObject, float duration, const DovurIvereParams& parameters) {
  Create(targetObject, duration, &parameters);
}

void DovurIvere::Create(engine::GameObject* targetObject, float duration, const DovurIvereParams* parameters) {
  if (!targetObject || targetObject->IsDestroying() || !parameters) return;
  if (parameters->storedParams.property.empty()) {
    // Nothing to move: no object, no callbacks.
    engine::Log::Warning("Tween '" + parameters->storedParams.id + "' of '" + targetObject->Path() +
                         "' has no property to animate; nothing started");
    return;
  }
  // The container can be destroyed between two calls, so it is checked each time and made afresh
  // when needed.
  if (!container || container->IsDestroying()) container = engine::GameObject::Create("DovurIvere");
  engine::GameObject* own = engine::GameObject::Create(parameters->storedParams.id, container.Get());
  auto* instance = own->AddComponent<DovurIvereInstance>();
  // A failed Setup takes the new object away again, so no idle one stays under the container.
  if (!instance->Setup(targetObject, duration, *parameters)) engine::Destroy(own);
}

}  // namespace lw
