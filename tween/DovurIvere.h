#pragma once
// The game's tween engine. So far it holds the easing curves: each maps a
// time fraction t (0 at the start of a movement, 1 at its end) to an eased
// fraction. The tween objects themselves (Create, the container, loops and
// update phases) join this class later.
//
// What a caller may rely on: every curve is single precision, takes any t
// without clamping (the tweens pass 0..1), gives 0 at t = 0 and 1 at t = 1
// except the Elastic curves at t = 0 (ElasticEaseOut 0, ElasticEaseIn about
// -0.00049, ElasticEaseInOut about 0.000085); Elastic and Back overshoot by
// their shape. Ease(type, t) and the curve of that name give the same value.

class DovurIvere {
 public:
  // Stored as an integer: 0 Linear, then ten families (Expo, Circ, Quad,
  // Sine, Cubic, Quart, Quint, Elastic, Bounce, Back) of four variants each
  // (Out, In, InOut, OutIn): value = 1 + 4 * family + variant.
  enum class EaseType : int {
    Linear = 0,
    ExpoEaseOut, ExpoEaseIn, ExpoEaseInOut, ExpoEaseOutIn,
    CircEaseOut, CircEaseIn, CircEaseInOut, CircEaseOutIn,
    QuadEaseOut, QuadEaseIn, QuadEaseInOut, QuadEaseOutIn,
    SineEaseOut, SineEaseIn, SineEaseInOut, SineEaseOutIn,
    CubicEaseOut, CubicEaseIn, CubicEaseInOut, CubicEaseOutIn,
    QuartEaseOut, QuartEaseIn, QuartEaseInOut, QuartEaseOutIn,
    QuintEaseOut, QuintEaseIn, QuintEaseInOut, QuintEaseOutIn,
    ElasticEaseOut, ElasticEaseIn, ElasticEaseInOut, ElasticEaseOutIn,
    BounceEaseOut, BounceEaseIn, BounceEaseInOut, BounceEaseOutIn,
    BackEaseOut, BackEaseIn, BackEaseInOut, BackEaseOutIn,
  };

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
