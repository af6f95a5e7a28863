/*
 * Removes its object in a release build, or labels a text component with the app version. It finds
 * that component through the type registry, so it depends on a field name and not on a class.
 */
#include "core/VersionChecker.h"

#include "engine/platform/Platform.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"

namespace lw {

void VersionChecker::Awake() {
  if (!engine::Platform::isDevelopmentBuild()) {
    engine::Destroy(gameObject());
    return;
  }
  auto& registry = engine::TypeRegistry::Instance();
  for (const auto& component : gameObject()->Components()) {
    // Components on their way out are skipped, so the label lands on one that stays.
    if (component.get() == this || component->IsDestroying()) continue;
    const engine::ComponentType* type = registry.FindFor(*component);
    const engine::FieldInfo* field = type ? type->FindField("text") : nullptr;
    if (!field) continue;
    // Appended rather than "v" + version: g++ 12 warns wrongly about the latter.
    std::string label = "v";
    label += engine::Platform::appVersion();
    field->read(*component, label, engine::FieldContext{});
    return;
  }
}

LW_REGISTER_COMPONENT(VersionChecker) {}

}  // namespace lw
