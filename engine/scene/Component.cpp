/*
 * Connects a component to the object that holds it and to the current Engine. Questions about
 * place and name go to the owner, and a component with no owner answers with null, an empty name
 * or inactive. Routines and delayed calls are kept by the Engine under this component's pointer,
 * so those methods need a live Engine.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

// Copies only the enabled flag from the component part; owner and lifecycle flags restart at their
// header defaults, so a copy gets its own Awake and Start.
Component::Component(const Component& other) : Object(other), isEnabled(other.isEnabled) {}

Component::~Component() = default;

Transform* Component::transform() const { return owner ? owner->transform() : nullptr; }
RectTransform* Component::rectTransform() const { return owner ? owner->rectTransform() : nullptr; }

// The static empty string gives the returned reference something lasting to point at.
const std::string& Component::name() const {
  static const std::string none;
  return owner ? owner->name : none;
}

// Without an owner the flag is only stored; Engine::Wake reads it once the component is attached.
void Component::SetEnabled(bool enable) {
  if (isEnabled == enable) return;
  isEnabled = enable;
  if (owner) Engine::Current().EnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
  return isEnabled && owner && owner->activeInHierarchy() && !destroying && !owner->IsDestroying();
}

std::string Component::TypeName() const {
  if (const ComponentType* type = TypeRegistry::Instance().FindFor(*this)) return type->name;
  int status = 0;
  // __cxa_demangle allocates with malloc, hence the free deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : typeid(*this).name();
  // Keeps what follows the last "::", so "engine::Foo" gives "Foo".
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

RoutineId Component::StartRoutine(Routine routine) { return Engine::Current().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { Engine::Current().StopRoutine(this, id); }
void Component::StopAllRoutines() { Engine::Current().StopAllRoutines(this); }

void Component::Invoke(const std::string& methodName, float delay, std::function<void()> fn) {
  Engine::Current().AddDelayedCall(this, methodName, delay, 0, std::move(fn));
}
void Component::InvokeRepeating(const std::string& methodName, float delay, float rate, std::function<void()> fn) {
  Engine::Current().AddDelayedCall(this, methodName, delay, rate, std::move(fn));
}
void Component::CancelInvoke(const std::string& methodName) { Engine::Current().CancelDelayedCalls(this, &methodName); }
void Component::CancelInvoke() { Engine::Current().CancelDelayedCalls(this, nullptr); }
bool Component::IsInvoking(const std::string& methodName) const {
  return Engine::Current().HasDelayedCall(this, &methodName);
}
bool Component::IsInvoking() const { return Engine::Current().HasDelayedCall(this, nullptr); }

}  // namespace engine
