#pragma once
// GameObject: a named node of the scene tree. It owns its components and its
// children; the scene (Engine) owns the roots. Anyone else holds a Ref.
//
// Active flags: `activeSelf` is the object's own switch, `activeInHierarchy`
// is true when it and every ancestor are active. Components of an object that
// is not active in the hierarchy receive no calls.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

class Component;
class Engine;

enum class TransformKind { Plain, Rect };

class GameObject final : public Object {
 public:
  // Creates an active object under `parent`, or a scene root when parent is
  // null. Its components wake as they are added (see Component).
  static GameObject* Create(std::string name, GameObject* parent = nullptr, TransformKind kind = TransformKind::Plain);
  static GameObject* CreateUI(std::string name, GameObject* parent = nullptr) {
    return Create(std::move(name), parent, TransformKind::Rect);
  }

  GameObject(std::string name_, TransformKind kind);
  ~GameObject() override;

  std::string name;
  int layer = 0;
  std::string tag;

  bool activeSelf() const { return selfActive; }
  bool activeInHierarchy() const { return hierarchyActive; }
  void SetActive(bool active);

  Transform* transform() const { return xform.get(); }
  RectTransform* rectTransform() const { return xform->AsRect(); }

  // --- The tree -------------------------------------------------------------
  GameObject* parent() const { return parentObject; }
  // Moves this object under `newParent` (null: a scene root), as its last
  // child. With worldPositionStays the world placement is kept.
  void SetParent(GameObject* newParent, bool worldPositionStays = false);
  int childCount() const { return static_cast<int>(children.size()); }
  GameObject* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // Finds a descendant by a path of names separated by '/'.
  GameObject* Find(const std::string& path) const;
  // The names from the root down to this object, joined by '/'.
  std::string Path() const;
  bool IsChildOf(const GameObject* ancestor) const;

  // --- Components -------------------------------------------------------------
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  Component* AttachComponent(std::unique_ptr<Component> component);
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
  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children; }

  // Kept when a scene is loaded (roots only, as in any scene change).
  bool dontDestroyOnLoad = false;

 private:
  friend class Engine;
  friend class Component;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
  void RefreshActive(bool parentActive);

  std::unique_ptr<Transform> xform;
  GameObject* parentObject = nullptr;
  std::vector<std::unique_ptr<GameObject>> children;
  std::vector<std::unique_ptr<Component>> components;
  bool selfActive = true;
  bool hierarchyActive = true;
};

}  // namespace engine

// Component needs GameObject and the templates below need Component: both
// headers include each other at their ends, after their class definitions.
#include "engine/scene/Component.h"

namespace engine {

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  AttachComponent(std::move(owned));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || hierarchyActive)
    if (auto* t = GetComponent<T>()) return t;
  for (auto& child : children)
    if (auto* t = child->template GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren<T>(out, includeInactive);
  return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (includeInactive || hierarchyActive)
    for (auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
  for (auto& child : children) child->template CollectInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parentObject)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace engine
