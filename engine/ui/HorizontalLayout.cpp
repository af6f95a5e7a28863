/*
 * Lays children out in one row by measuring them all first, then placing them with a running x.
 * The first pass has to finish before anything is placed, because the alignment needs the total
 * width.
 */
#include "engine/ui/HorizontalLayout.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

void HorizontalLayout::ApplyLayout() {
  const RectTransform* self = rectTransform();
  if (!self) return;
  std::vector<RectTransform*> children = LayoutChildren();
  if (children.empty()) return;
  // Reversed before measuring, so sizes and children share the same index.
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  Rect r = self->rect();
  const float innerW = r.width - padding.horizontal(), innerH = r.height - padding.vertical();
  const float n = static_cast<float>(children.size());
  std::vector<Vector2> sizes;
  float total = spacing * (n - 1);
  for (RectTransform* c : children) {
    Vector2 s = c->rect().size();
    // Three children in 320 with spacing 10 get (320 - 20) / 3 = 100 each. The row then fills the
    // inner width and horizontal alignment has nothing left to share out.
    if (childControlWidth) s.x = std::max(0.0f, (innerW - spacing * (n - 1)) / n);
    if (childControlHeight) s.y = std::max(0.0f, innerH);
    sizes.push_back(s);
    total += s.x;
  }
  const float hf = HorizontalFraction(childAlignment), vf = VerticalFraction(childAlignment);
  // A row wider than the inner width makes the spare room negative, so unless the fraction is 0 it
  // starts left of the padding.
  float x = padding.left + (innerW - total) * hf;
  for (size_t i = 0; i < children.size(); ++i) {
    float y = padding.top + (innerH - sizes[i].y) * (1 - vf);
    Place(children[i], x, y, sizes[i]);
    x += sizes[i].x + spacing;
  }
}

LW_REGISTER_COMPONENT(HorizontalLayout) {
  type.Base("LayoutGroup")
      .Field("spacing", &HorizontalLayout::spacing)
      .Field("childControlWidth", &HorizontalLayout::childControlWidth)
      .Field("childControlHeight", &HorizontalLayout::childControlHeight)
      .Field("reverseArrangement", &HorizontalLayout::reverseArrangement);
}

}  // namespace engine
