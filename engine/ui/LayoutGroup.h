#pragma once
// LayoutGroup: the common part of the components that place their children
// (HorizontalLayout, GridLayout). The canvas runs every enabled group once a
// frame, parents first; a group places its active children (in sibling
// order) by setting their anchors to the parent's upper-left corner and their
// anchored positions (and sizes, where the group controls them).

#include <vector>

#include "engine/render/Edges.h"
#include "engine/scene/Component.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class RectTransform;

class LayoutGroup : public Component {
 public:
  Edges padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Places the children now.
  virtual void ApplyLayout() = 0;

 protected:
  std::vector<RectTransform*> LayoutChildren() const;
  // Puts `child`'s rect with its upper-left corner at (x, y) below and right
  // of the parent's upper-left corner, `size` wide and high.
  static void Place(RectTransform* child, float x, float y, Vector2 size);
};

}  // namespace engine
