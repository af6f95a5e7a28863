#pragma once
// Component: the base of everything the engine calls. Derive, override the
// hooks you need; the engine's own (non-virtual) driver calls them, so an
// override never has to call the base.
//
// Lifecycle, as the engine guarantees it:
//   Awake      once, when the component first exists on an active object
//              (for a template: after the whole tree is built)
//   OnEnable   each time it becomes enabled on an active object (after Awake)
//   Start      once, before its first Update, in the frame after creation
//   Update, LateUpdate each frame; FixedUpdate each fixed step
//   OnDisable  when it or its object stops being active, and before OnDestroy
//   OnDestroy  once, at the end of the frame in which Destroy was called
//              (only for components that woke)
// Components of an inactive object, disabled components and components
// marked for destruction receive no calls.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/time/Routine.h"

namespace engine {

class GameObject;
class Transform;
class RectTransform;

class Component : public Object {
 public:
  Component() = default;
  // A copy (Instantiate) is a fresh, not yet woken component with the same
  // field values; it is attached to no object until the engine does so.
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject* gameObject() const { return owner; }
  Transform* transform() const;
  RectTransform* rectTransform() const;
  const std::string& name() const;

  bool enabled() const { return isEnabled; }
  void SetEnabled(bool enable);
  // Enabled, on an object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;
  // The registered type name, or the C++ type name if unregistered.
  std::string TypeName() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // --- Routines -------------------------------------------------------------
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // --- Delayed calls by name --------------------------------------------------
  // Calls `fn` after `delay` seconds of scaled time, unless cancelled by name
  // or this component is destroyed first. A delay of 0 runs later this frame.
  void Invoke(const std::string& methodName, float delay, std::function<void()> fn);
  // Calls `fn` after `delay` and then every `rate` seconds.
  void InvokeRepeating(const std::string& methodName, float delay, float rate, std::function<void()> fn);
  void CancelInvoke(const std::string& methodName);
  void CancelInvoke();
  bool IsInvoking(const std::string& methodName) const;
  bool IsInvoking() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class GameObject;

  GameObject* owner = nullptr;
  bool isEnabled = true;
  bool awoken = false;
  bool started = false;
  bool enableSent = false;  // OnEnable delivered, OnDisable still owed
  long long createdFrame = 0;
};

}  // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {

template <class T>
T* Component::GetComponent() const {
  return owner ? owner->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return owner ? owner->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner ? owner->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner ? owner->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner ? owner->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine
