#pragma once
// RectShake: makes a pack picture tremble. Added to the picture's object
// with Create; the owner ends the shake by destroying the component, and
// the picture stays wherever the shake left it.
//
// Each frame, with a chance of intensity x 0.1, it picks a new point within
// `dist` of where the picture was at Init on each axis, and moves the
// picture's anchored position towards the point it seeks by the fraction
// intensity x frame time (at most all the way).
//
// What a caller may rely on:
// - Create with a missing object (or rectangle) returns null, with a
//   warning; otherwise the new shaker, initialised.
// - The point sought starts at the picture's own place: a shaker that has
//   not picked yet keeps the picture still, and one of intensity 0 never
//   moves it.
// - The grid element two levels up (the picture's parent's parent) closes
//   its balloon and keeps this shaker as its `shake` while it lives; with no
//   element there the picture still trembles (one warning).

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class RectTransform;
}

namespace lw {

class ThemePackGridElement;

class RectShake : public engine::Component {
 public:
  engine::Vector2 initialPosition;
  engine::Vector2 targetPosition;
  float intens = 0;
  float dist = 0;
  engine::Ref<ThemePackGridElement> gridElement;

  // Adds a shaker to `target` and initialises it; null for a missing target.
  static RectShake* Create(engine::GameObject* target, float intensity, float distance);
  // The same for the object of a rectangle.
  static RectShake* Create(engine::RectTransform* target, float intensity, float distance);

  void Init(float intensity, float distance);
  // Shakes around `home` instead of where the picture is now (a picture
  // left off its place by an earlier shake); it eases back towards `home`
  // until its first pick.
  void ShakeAround(engine::Vector2 home);
  // The picture's rectangle.
  engine::RectTransform* rect() const { return rectTransform(); }

 protected:
  void Update() override;
};

}  // namespace lw
