#pragma once
// CanvasGroup: fades and switches off a whole UI subtree. Its alpha
// multiplies the alpha of every graphic below it (groups nest by
// multiplying). A group that is not interactable, or does not block
// raycasts, makes the graphics below it take no pointer (pointers pass
// through to whatever lies underneath), and its buttons do not respond to
// clicks sent by code either. A group with ignoreParentGroups starts afresh:
// the groups above it count for nothing.

#include "engine/scene/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The product of the enabled groups' alphas from `object` up.
  static float AlphaAt(const GameObject* object);
  // False when an enabled group from `object` up is not interactable or
  // does not block raycasts.
  static bool AllowsPointer(const GameObject* object);
  // False when an enabled group from `object` up is not interactable.
  static bool IsInteractable(const GameObject* object);
};

}  // namespace engine
