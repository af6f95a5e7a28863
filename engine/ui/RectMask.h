#pragma once
// RectMask: clips the drawing of everything below it to its rectangle, and
// pointers too: a point outside the mask hits nothing below it. Masks nest
// (the overlap of all of them counts). A rotated mask clips drawing to the
// screen-aligned box around it; hit tests use its exact rectangle.

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;

class RectMask : public Component {
 public:
  // True when an enabled mask above `object` (not on it) leaves the world
  // point `world` outside.
  static bool ClipsAway(const GameObject* object, Vector3 world);
  // True when `world` lies inside this mask's rectangle.
  bool Contains(Vector3 world) const;
};

}  // namespace engine
