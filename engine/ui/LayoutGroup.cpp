/*
 * Picks the children that take part in a layout and converts a top-left position into anchors,
 * size and pivot position.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (auto& child : gameObject()->Children())
    if (child->activeSelf() && !child->IsDestroying())
      if (RectTransform* rt = child->rectTransform()) out.push_back(rt);
  return out;
}

void LayoutGroup::Place(RectTransform* child, float x, float y, Vector2 size) {
  child->SetAnchorMin({0, 1});
  child->SetAnchorMax({0, 1});
  child->SetSizeDelta(size);
  Vector2 pivot = child->pivot();
  // The pivot's y counts from the bottom, hence 1 - pivot.y. A 100 x 40 child at (10, 5) with a
  // centred pivot gets (60, -25).
  child->SetAnchoredPosition({x + pivot.x * size.x, -(y + (1 - pivot.y) * size.y)});
}

LW_REGISTER_COMPONENT(LayoutGroup) {
  type.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
}

}  // namespace engine
