/*
 * Builds and edits the scene tree while keeping ownership, parent links and active flags in step.
 * Each node sits in exactly one owning list, its parent's children or the engine's roots, and
 * moving it passes the unique_ptr from one list to the other. Structural edits call TreeChanged,
 * which bumps the engine's tree version. Activity changes funnel through RefreshActive, which
 * tells the engine only when the effective state flips. Creating, attaching and activating need a
 * current engine.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"

namespace engine {

GameObject::GameObject(std::string name_, TransformKind kind) : name(std::move(name_)) {
  if (kind == TransformKind::Rect)
    xform = std::make_unique<RectTransform>(this);
  else
    xform = std::make_unique<Transform>(this);
}

// The transform outlives both lists, since members are destroyed only after this body has run.
GameObject::~GameObject() {
  // Children first, then components, so a component's destructor never sees
  // a half-freed subtree below it.
  children.clear();
  components.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent, TransformKind kind) {
  auto owned = std::make_unique<GameObject>(std::move(name), kind);
  GameObject* raw = owned.get();
  Engine& engine = Engine::Current();
  if (parent) {
    raw->parentObject = parent;
    // A new object has its own switch on, so its effective state is simply the parent's.
    raw->hierarchyActive = parent->hierarchyActive;
    parent->children.push_back(std::move(owned));
  } else {
    engine.AddRoot(std::move(owned));
  }
  engine.TreeChanged();
  return raw;
}

void GameObject::SetActive(bool active) {
  if (selfActive == active) return;
  selfActive = active;
  RefreshActive(parentObject ? parentObject->hierarchyActive : true);
}

void GameObject::RefreshActive(bool parentActive) {
  bool now = parentActive && selfActive;
  // Switching an object under an inactive parent stops here: selfActive is stored, but the
  // effective state stays false and the engine hears nothing.
  if (now == hierarchyActive) return;
  hierarchyActive = now;
  Engine::Current().ActiveChanged(this, now);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
  assert(component && !component->owner && "AttachComponent: a component belongs to one object");
  Component* raw = component.get();
  // Owner and list entry are set before the engine is told, so whatever ComponentAttached triggers
  // can already reach the object and find the component on it.
  raw->owner = this;
  components.push_back(std::move(component));
  Engine& engine = Engine::Current();
  engine.TreeChanged();
  engine.ComponentAttached(raw);
  return raw;
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children[static_cast<size_t>(index)].get();
}

int GameObject::GetSiblingIndex() const {
  if (!parentObject) {
    auto& roots = Engine::Current().Roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == this) return static_cast<int>(i);
    return 0;
  }
  auto& siblings = parentObject->children;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  if (!parentObject) return;  // roots keep their order
  auto& siblings = parentObject->children;
  int from = GetSiblingIndex();
  // The index is the final position, counted after removal. Moving A to 2 in [A, B, C, D] erases
  // to [B, C, D], then inserts to give [B, C, A, D]. An index of 9 there clamps to 3.
  int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (from == to) return;
  auto owned = std::move(siblings[static_cast<size_t>(from)]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + to, std::move(owned));
  Engine::Current().TreeChanged();
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parentObject) return;
  // IsChildOf does not count the object itself, so that case is tested separately. A cycle would
  // make the parent walks in Path and IsChildOf endless.
  if (newParent && (newParent == this || newParent->IsChildOf(this))) {
    Log::Error("SetParent: '" + Path() + "' cannot become a child of its own descendant '" + newParent->Path() + "'");
    return;
  }
  // Read before the move, because world values depend on the old ancestors.
  Vector3 worldPos = xform->position();
  Quaternion worldRot = xform->rotation();
  Vector3 worldScale = xform->lossyScale();

  Engine& engine = Engine::Current();
  std::unique_ptr<GameObject> owned;
  if (parentObject) {
    auto& siblings = parentObject->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    // Ownership is taken out first; erasing a slot that still held the pointer would delete this
    // object.
    owned = std::move(*it);
    siblings.erase(it);
  } else {
    owned = engine.DetachRoot(this);
  }
  parentObject = newParent;
  if (newParent)
    newParent->children.push_back(std::move(owned));
  else
    engine.AddRoot(std::move(owned));
  engine.TreeChanged();

  if (worldPositionStays) {
    xform->SetPosition(worldPos);
    xform->SetRotation(worldRot);
    Vector3 parentScale = newParent ? newParent->transform()->lossyScale() : Vector3{1, 1, 1};
    // World scale 2 under a parent scale of 4 gives local 0.5. On an axis where the parent's scale
    // is 0, the world value is used as it is.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    xform->SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                          safeDiv(worldScale.z, parentScale.z)});
  }
  // Runs last, so the engine is notified with the object already linked and placed under its new
  // parent.
  RefreshActive(newParent ? newParent->hierarchyActive : true);
}

// Takes the first matching child at each level and does not backtrack if a later part fails. Empty
// parts are skipped, so "A//B/" equals "A/B". An empty path returns this object, while "/" matches
// nothing and returns null.
GameObject* GameObject::Find(const std::string& path) const {
  const GameObject* at = this;
  size_t start = 0;
  while (at && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      const GameObject* next = nullptr;
      for (auto& c : at->children)
        if (c->name == part && !c->IsDestroying()) {
          next = c.get();
          break;
        }
      at = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(at == this && !path.empty() ? nullptr : at);
}

std::string GameObject::Path() const {
  std::string path = name;
  for (const GameObject* p = parentObject; p; p = p->parentObject) path = p->name + "/" + path;
  return path;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* p = parentObject; p; p = p->parentObject)
    if (p == ancestor) return true;
  return false;
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  GameObject* root = object;
  while (root->parent()) root = root->parent();
  root->dontDestroyOnLoad = true;
}

}  // namespace engine
