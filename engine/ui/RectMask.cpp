/*
 * Tests world points against mask rectangles: ClipsAway climbs from the object's parent to the
 * root and stops at the first enabled mask whose Contains refuses the point.
 */
#include "engine/ui/RectMask.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

bool RectMask::Contains(Vector3 world) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return true;
  // A mask scaled to nothing shows nothing through it.
  const std::optional<Vector3> local = rt->InverseTransformPoint(world);
  if (!local) return false;
  Rect r = rt->rect();
  // The test runs in the mask's own space, and points on its edges count as inside.
  return local->x >= r.x && local->y >= r.y && local->x <= r.x + r.width && local->y <= r.y + r.height;
}

bool RectMask::ClipsAway(const GameObject* object, Vector3 world) {
  for (const GameObject* o = object ? object->parent() : nullptr; o; o = o->parent())
    if (auto* m = o->GetComponent<RectMask>(); m && m->enabled() && !m->Contains(world)) return true;
  return false;
}

LW_REGISTER_COMPONENT(RectMask) {}

}  // namespace engine
