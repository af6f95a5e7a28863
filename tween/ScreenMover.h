#pragma once
// ScreenMover: slides a new and an old screen side by side by one offset
// along x, following a curve over a given time; the screen manager runs every
// screen change with it and watches `done`.
//
// What a caller may rely on: Init places the new screen at its start point
// and performs the first step at once; when the time is up (at Init for a
// time of 0) both screens stand exactly at their end points and `done` is
// true. With direction +1 both travel towards +x (the new one enters from
// the -x side), with -1 towards -x. A screen that is missing or destroyed
// meanwhile is skipped. The mover stays on its object afterwards.

#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class RectTransform;
}

namespace lw {

class ScreenMover : public engine::Component {
 public:
  // The screens' objects (their UI rectangles are what moves).
  engine::Ref<engine::GameObject> nScr;
  engine::Ref<engine::GameObject> oScr;
  engine::Vector2 nStartPoint, nEndPoint, oStartPoint, oEndPoint;  // anchored positions
  float time = 0;                                                  // seconds of the slide
  float startingTime = 0;                                          // game clock at the start
  engine::AnimationCurve curve;
  bool done = false;

  void Init(engine::RectTransform* newScreen, engine::RectTransform* oldScreen, int direction, float offsetWidth,
            float transitionTime, const engine::AnimationCurve& transitionCurve);

 protected:
  void Update() override;

 private:
  void Step();
};

}  // namespace lw
