#pragma once
// The game's tween engine and its easing curves.
//
// A tween moves properties of a scene object from the values they have when
// it is created to given end values over a given time, along one of the
// curves below, optionally after a delay, repeated, with callbacks. Describe
// it with DovurIvereParams and start it with DovurIvere::Create; it then runs
// in its own DovurIvereInstance on an object of its own under the container
// object "DovurIvere", and removes itself when done (or when its target is
// gone). Nothing looks tweens up or stops them: two tweens on one target both
// run, each writing its properties at its own steps.
//
// The curves: each maps a time fraction t (0 at the start of a movement, 1 at
// its end) to an eased fraction. Every curve is single precision, takes any t
// without clamping (the tweens pass 0..1), gives 0 at t = 0 and 1 at t = 1
// except the Elastic curves at t = 0 (ElasticEaseOut 0, ElasticEaseIn about
// -0.00049, ElasticEaseInOut about 0.000085); Elastic and Back overshoot by
// their shape. Ease(type, t) and the curve of that name give the same value.

#include <variant>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
}

namespace lw {

class DovurIvereParams;

// The property a tween animates (stored as an integer); the kind of its
// start and end values in brackets.
enum class NTPropType : int {
  transformPosition = 0,       // world position (Vector3)
  transformRotation = 1,       // world rotation (Quaternion)
  transformLocalScale = 2,     // local scale (Vector3)
  uiTextColor = 3,             // colour of the object's UI text (Color)
  transformEulerAngles = 4,    // world rotation as Euler degrees (Vector3)
  rectAnchoredPosition = 5,    // anchored position of the UI rectangle (Vector2)
  transformLocalPosition = 6,  // local position (Vector3)
};

// A start or end value of a tweened property; empty for no value.
using NTPropValue = std::variant<std::monostate, engine::Vector2, engine::Vector3, engine::Quaternion, engine::Color>;

class DovurIvere {
 public:
  // How a new cycle of a repeating tween begins: from the start values again,
  // or back from where the last one ended.
  enum class LoopType : int { Restart = 0, Yoyo = 1 };
  // The phase in which a tween advances and the clock it reads: each frame
  // (game clock), after all per-frame work (game clock), each physics step
  // (the physics steps' game clock), each frame on the unscaled real clock.
  enum class UpdateType : int { Update = 0, LateUpdate = 1, FixedUpdate = 2, TimeScaleIndependentUpdate = 3 };

  // Stored as an integer: 0 Linear, then ten families (Expo, Circ, Quad,
  // Sine, Cubic, Quart, Quint, Elastic, Bounce, Back) of four variants each
  // (Out, In, InOut, OutIn): value = 1 + 4 * family + variant.
  enum class EaseType : int {
    Linear = 0,
    ExpoEaseOut,
    ExpoEaseIn,
    ExpoEaseInOut,
    ExpoEaseOutIn,
    CircEaseOut,
    CircEaseIn,
    CircEaseInOut,
    CircEaseOutIn,
    QuadEaseOut,
    QuadEaseIn,
    QuadEaseInOut,
    QuadEaseOutIn,
    SineEaseOut,
    SineEaseIn,
    SineEaseInOut,
    SineEaseOutIn,
    CubicEaseOut,
    CubicEaseIn,
    CubicEaseInOut,
    CubicEaseOutIn,
    QuartEaseOut,
    QuartEaseIn,
    QuartEaseInOut,
    QuartEaseOutIn,
    QuintEaseOut,
    QuintEaseIn,
    QuintEaseInOut,
    QuintEaseOutIn,
    ElasticEaseOut,
    ElasticEaseIn,
    ElasticEaseInOut,
    ElasticEaseOutIn,
    BounceEaseOut,
    BounceEaseIn,
    BounceEaseInOut,
    BounceEaseOutIn,
    BackEaseOut,
    BackEaseIn,
    BackEaseInOut,
    BackEaseOutIn,
  };

  // Starts a tween of `targetObject` over `duration` seconds per cycle. The
  // parameters are copied: the builder may be changed or reused afterwards.
  // The start callbacks have run when this returns (even with a delay). A
  // missing or destroyed target or missing parameters: nothing happens.
  // Parameters without any property start nothing (a warning says so). A
  // start value that cannot be read (a text colour on an object without a UI
  // text, an anchored position on one without a UI rectangle) is logged as
  // an error and no tween starts.
  static void Create(engine::GameObject* targetObject, float duration, const DovurIvereParams& parameters);
  static void Create(engine::GameObject* targetObject, float duration, const DovurIvereParams* parameters);

  // The object that holds every tween object; made by the first Create, and
  // again after it was destroyed with its scene.
  static engine::Ref<engine::GameObject> container;

  // The curve of `type` at `lerp`; Linear and any value outside 1..40 give
  // `lerp` unchanged.
  static float Ease(EaseType type, float lerp);

  static float Linear(float t);
  static float ExpoEaseOut(float t);
  static float ExpoEaseIn(float t);
  static float ExpoEaseInOut(float t);
  static float ExpoEaseOutIn(float t);
  static float CircEaseOut(float t);
  static float CircEaseIn(float t);
  static float CircEaseInOut(float t);
  static float CircEaseOutIn(float t);
  static float QuadEaseOut(float t);
  static float QuadEaseIn(float t);
  static float QuadEaseInOut(float t);
  static float QuadEaseOutIn(float t);
  static float SineEaseOut(float t);
  static float SineEaseIn(float t);
  static float SineEaseInOut(float t);
  static float SineEaseOutIn(float t);
  static float CubicEaseOut(float t);
  static float CubicEaseIn(float t);
  static float CubicEaseInOut(float t);
  static float CubicEaseOutIn(float t);
  static float QuartEaseOut(float t);
  static float QuartEaseIn(float t);
  static float QuartEaseInOut(float t);
  static float QuartEaseOutIn(float t);
  static float QuintEaseOut(float t);
  static float QuintEaseIn(float t);
  static float QuintEaseInOut(float t);
  static float QuintEaseOutIn(float t);
  static float ElasticEaseOut(float t);
  static float ElasticEaseIn(float t);
  static float ElasticEaseInOut(float t);
  static float ElasticEaseOutIn(float t);
  static float BounceEaseOut(float t);
  static float BounceEaseIn(float t);
  static float BounceEaseInOut(float t);
  static float BounceEaseOutIn(float t);
  static float BackEaseOut(float t);
  static float BackEaseIn(float t);
  static float BackEaseInOut(float t);
  static float BackEaseOutIn(float t);
};

}  // namespace lw
