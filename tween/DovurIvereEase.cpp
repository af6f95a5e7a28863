// The easing curves of DovurIvere (the tween engine's own code lives in
// DovurIvere.cpp). All arithmetic is single precision with these constants.

#include <cmath>

#include "tween/DovurIvere.h"

namespace lw {

namespace {

// Turns a time fraction into an eased fraction with pure functions that keep nothing between
// calls, so they may be called in any order. Ease picks a curve by its enum value and the curves
// can also be called directly. The InOut forms double t and use one formula on each side of the
// middle, while the OutIn forms hand two curves to the shared OutIn helper. As t is not clamped, a
// value outside 0..1 can make the Circ roots negative and give NaN.
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

// Elastic: period 0.3 and a quarter-period phase; the InOut form stretches
// both by 1.5.
constexpr float kElasticPeriod = 0.3f;
// A quarter of the period puts the sine at -1 when its time is 0, which is what makes the Elastic
// curves meet their ends.
constexpr float kElasticPhase = 0.075f;
constexpr float kElasticInOutPeriod = 0.45000002f;
constexpr float kElasticInOutPhase = 0.112500004f;

// Back: overshoot 1.70158; the InOut form uses 1.70158 * 1.525.
constexpr float kBack = 1.70158f;
// This must stay kBack + 1: the difference of the two is the value BackEaseIn reaches at t = 1.
// The same holds for the InOut pair below.
constexpr float kBackPlusOne = 2.70158f;
constexpr float kBackInOut = 2.5949094f;
constexpr float kBackInOutPlusOne = 3.5949094f;

float Pow2(float exponent) { return std::pow(2.0f, exponent); }

// Out(2t) / 2 for the first half, In(2(t - 0.5)) / 2 + 1/2 for the second.
template <class Out, class In>
float OutIn(float t, Out out, In in) {
  // Each half runs a whole curve at half height, and t = 0.5 itself belongs to the second half.
  // With the Quad curves, 0.25 gives out(0.5) / 2 = 0.375 and 0.75 gives in(0.5) / 2 + 0.5 =
  // 0.625.
  if (t < 0.5f) return out(t * 2.0f) * 0.5f;
  return in((t - 0.5f) * 2.0f) * 0.5f + 0.5f;
}

}  // namespace

float DovurIvere::Ease(EaseType type, float lerp) {
  // There is no default label, so a compiler can warn when a new EaseType has no case; a number
  // without an enumerator falls through to the return after the switch.
  switch (type) {
    case EaseType::Linear:
      return Linear(lerp);
    case EaseType::ExpoEaseOut:
      return ExpoEaseOut(lerp);
    case EaseType::ExpoEaseIn:
      return ExpoEaseIn(lerp);
    case EaseType::ExpoEaseInOut:
      return ExpoEaseInOut(lerp);
    case EaseType::ExpoEaseOutIn:
      return ExpoEaseOutIn(lerp);
    case EaseType::CircEaseOut:
      return CircEaseOut(lerp);
    case EaseType::CircEaseIn:
      return CircEaseIn(lerp);
    case EaseType::CircEaseInOut:
      return CircEaseInOut(lerp);
    case EaseType::CircEaseOutIn:
      return CircEaseOutIn(lerp);
    case EaseType::QuadEaseOut:
      return QuadEaseOut(lerp);
    case EaseType::QuadEaseIn:
      return QuadEaseIn(lerp);
    case EaseType::QuadEaseInOut:
      return QuadEaseInOut(lerp);
    case EaseType::QuadEaseOutIn:
      return QuadEaseOutIn(lerp);
    case EaseType::SineEaseOut:
      return SineEaseOut(lerp);
    case EaseType::SineEaseIn:
      return SineEaseIn(lerp);
    case EaseType::SineEaseInOut:
      return SineEaseInOut(lerp);
    case EaseType::SineEaseOutIn:
      return SineEaseOutIn(lerp);
    case EaseType::CubicEaseOut:
      return CubicEaseOut(lerp);
    case EaseType::CubicEaseIn:
      return CubicEaseIn(lerp);
    case EaseType::CubicEaseInOut:
      return CubicEaseInOut(lerp);
    case EaseType::CubicEaseOutIn:
      return CubicEaseOutIn(lerp);
    case EaseType::QuartEaseOut:
      return QuartEaseOut(lerp);
    case EaseType::QuartEaseIn:
      return QuartEaseIn(lerp);
    case EaseType::QuartEaseInOut:
      return QuartEaseInOut(lerp);
    case EaseType::QuartEaseOutIn:
      return QuartEaseOutIn(lerp);
    case EaseType::QuintEaseOut:
      return QuintEaseOut(lerp);
    case EaseType::QuintEaseIn:
      return QuintEaseIn(lerp);
    case EaseType::QuintEaseInOut:
      return QuintEaseInOut(lerp);
    case EaseType::QuintEaseOutIn:
      return QuintEaseOutIn(lerp);
    case EaseType::ElasticEaseOut:
      return ElasticEaseOut(lerp);
    case EaseType::ElasticEaseIn:
      return ElasticEaseIn(lerp);
    case EaseType::ElasticEaseInOut:
      return ElasticEaseInOut(lerp);
    case EaseType::ElasticEaseOutIn:
      return ElasticEaseOutIn(lerp);
    case EaseType::BounceEaseOut:
      return BounceEaseOut(lerp);
    case EaseType::BounceEaseIn:
      return BounceEaseIn(lerp);
    case EaseType::BounceEaseInOut:
      return BounceEaseInOut(lerp);
    case EaseType::BounceEaseOutIn:
      return BounceEaseOutIn(lerp);
    case EaseType::BackEaseOut:
      return BackEaseOut(lerp);
    case EaseType::BackEaseIn:
      return BackEaseIn(lerp);
    case EaseType::BackEaseInOut:
      return BackEaseInOut(lerp);
    case EaseType::BackEaseOutIn:
      return BackEaseOutIn(lerp);
  }
  // A stored value past the last kind moves in a straight line.
  return lerp;
}

float DovurIvere::Linear(float t) { return t; }

// --- Expo ---
float DovurIvere::ExpoEaseOut(float t) { return t == 1.0f ? 1.0f : 1.0f - Pow2(-10.0f * t); }
// The power never reaches 0: without the test, t = 0 would give 2^-10, about 0.001, and the
// movement would begin with a small jump.
float DovurIvere::ExpoEaseIn(float t) { return t == 0.0f ? 0.0f : Pow2(10.0f * (t - 1.0f)); }
float DovurIvere::ExpoEaseInOut(float t) {
  if (t == 0.0f) return 0.0f;
  if (t == 1.0f) return 1.0f;
  const float x = t * 2.0f;
  // Both halves come to 0.5 at x = 1, so the curve has no step in the middle.
  if (x < 1.0f) return 0.5f * Pow2(10.0f * (x - 1.0f));
  return 0.5f * (2.0f - Pow2(-10.0f * (x - 1.0f)));
}
float DovurIvere::ExpoEaseOutIn(float t) { return OutIn(t, ExpoEaseOut, ExpoEaseIn); }

// --- Circ ---
float DovurIvere::CircEaseOut(float t) {
  // u runs from -1 to 0, so the root climbs a quarter circle from 0 to 1; t = 0.5 gives
  // sqrt(0.75), about 0.866.
  const float u = t - 1.0f;
  return std::sqrt(1.0f - u * u);
}
float DovurIvere::CircEaseIn(float t) { return -(std::sqrt(1.0f - t * t) - 1.0f); }
float DovurIvere::CircEaseInOut(float t) {
  float x = t * 2.0f;
  if (x < 1.0f) return -0.5f * (std::sqrt(1.0f - x * x) - 1.0f);
  // Moves the second half from 1..2 to -1..0, where the root rises from 0 to 1. At t = 0.75 x
  // becomes -0.5 and the result is about 0.933.
  x -= 2.0f;
  return 0.5f * (std::sqrt(1.0f - x * x) + 1.0f);
}
float DovurIvere::CircEaseOutIn(float t) { return OutIn(t, CircEaseOut, CircEaseIn); }

// --- Quad ---
float DovurIvere::QuadEaseOut(float t) { return -t * (t - 2.0f); }
float DovurIvere::QuadEaseIn(float t) { return t * t; }
float DovurIvere::QuadEaseInOut(float t) {
  float x = t * 2.0f;
  if (x < 1.0f) return 0.5f * x * x;
  // The shift here is 1, not 2 as in the other power curves, because the formula below expects x
  // in 0..1: t = 0.75 gives x = 0.5 and 0.875.
  x -= 1.0f;
  return -0.5f * (x * (x - 2.0f) - 1.0f);
}
float DovurIvere::QuadEaseOutIn(float t) { return OutIn(t, QuadEaseOut, QuadEaseIn); }

// --- Sine ---
float DovurIvere::SineEaseOut(float t) { return std::sin(t * kHalfPi); }
float DovurIvere::SineEaseIn(float t) { return 1.0f - std::cos(t * kHalfPi); }
float DovurIvere::SineEaseInOut(float t) {
  const float x = t * 2.0f;
  // The halves are SineEaseIn and SineEaseOut at half height: t = 0.25 gives about 0.146 and t =
  // 0.75 about 0.854.
  if (x < 1.0f) return 0.5f * (1.0f - std::cos(x * kHalfPi));
  return 0.5f * std::sin((x - 1.0f) * kHalfPi) + 0.5f;
}
float DovurIvere::SineEaseOutIn(float t) { return OutIn(t, SineEaseOut, SineEaseIn); }

// --- Cubic ---
float DovurIvere::CubicEaseOut(float t) {
  // u is negative or 0 and an odd power keeps its sign, so adding 1 is enough: t = 0.5 gives
  // -0.125 + 1 = 0.875.
  const float u = t - 1.0f;
  return u * u * u + 1.0f;
}
float DovurIvere::CubicEaseIn(float t) { return t * t * t; }
float DovurIvere::CubicEaseInOut(float t) {
  float x = t * 2.0f;
  if (x < 1.0f) return 0.5f * x * x * x;
  x -= 2.0f;
  return 0.5f * (x * x * x + 2.0f);
}
float DovurIvere::CubicEaseOutIn(float t) { return OutIn(t, CubicEaseOut, CubicEaseIn); }

// --- Quart ---
float DovurIvere::QuartEaseOut(float t) {
  const float u = t - 1.0f;
  // An even power loses the sign of u, hence the outer minus that the Cubic and Quint forms do
  // without: t = 0.5 gives -(0.0625 - 1) = 0.9375.
  return -(u * u * u * u - 1.0f);
}
float DovurIvere::QuartEaseIn(float t) { return t * t * t * t; }
float DovurIvere::QuartEaseInOut(float t) {
  float x = t * 2.0f;
  if (x < 1.0f) return 0.5f * x * x * x * x;
  x -= 2.0f;
  // Negated for the same reason as in QuartEaseOut; t = 0.75 gives x = -0.5 and 0.96875.
  return -0.5f * (x * x * x * x - 2.0f);
}
float DovurIvere::QuartEaseOutIn(float t) { return OutIn(t, QuartEaseOut, QuartEaseIn); }

// --- Quint ---
float DovurIvere::QuintEaseOut(float t) {
  const float u = t - 1.0f;
  return u * u * u * u * u + 1.0f;
}
float DovurIvere::QuintEaseIn(float t) { return t * t * t * t * t; }
float DovurIvere::QuintEaseInOut(float t) {
  float x = t * 2.0f;
  if (x < 1.0f) return 0.5f * x * x * x * x * x;
  x -= 2.0f;
  return 0.5f * (x * x * x * x * x + 2.0f);
}
float DovurIvere::QuintEaseOutIn(float t) { return OutIn(t, QuintEaseOut, QuintEaseIn); }

// --- Elastic (no special case at t = 0: the curves start a hair off 0) ---
float DovurIvere::ElasticEaseOut(float t) {
  // The wave has not died out at the end: the formula would give about 1.0005 here, and the
  // tweened value would stop beside its target.
  if (t == 1.0f) return 1.0f;
  return Pow2(-10.0f * t) * std::sin((t - kElasticPhase) * kTwoPi / kElasticPeriod) + 1.0f;
}
float DovurIvere::ElasticEaseIn(float t) {
  if (t == 1.0f) return 1.0f;
  const float u = t - 1.0f;
  // Thanks to the quarter-period phase this equals 1 - ElasticEaseOut(1 - t), except at t = 0,
  // where that curve's exact end has no counterpart here.
  return -(Pow2(10.0f * u) * std::sin((u - kElasticPhase) * kTwoPi / kElasticPeriod));
}
float DovurIvere::ElasticEaseInOut(float t) {
  const float x = t * 2.0f;
  if (x == 2.0f) return 1.0f;
  const float u = x - 1.0f;
  // One wave serves both halves. At x = 1 it is -1, and both formulas below then give 0.5.
  const float wave = std::sin((u - kElasticInOutPhase) * kTwoPi / kElasticInOutPeriod);
  if (x < 1.0f) return -0.5f * (Pow2(10.0f * u) * wave);
  return Pow2(-10.0f * u) * wave * 0.5f + 1.0f;
}
float DovurIvere::ElasticEaseOutIn(float t) { return OutIn(t, ElasticEaseOut, ElasticEaseIn); }

// --- Bounce: arcs of 7.5625 t^2 split at 1, 2 and 2.5 of 2.75 ---
float DovurIvere::BounceEaseOut(float t) {
  // 7.5625 is 2.75 squared, so the first arc reaches exactly 1 at t = 1 / 2.75. The later arcs are
  // centred on their u = 0, dip to 0.75, 0.9375 and 0.984375, and return to 1 at their edges; a
  // changed split, centre or offset would break the joins.
  if (t < 0.36363637f) return 7.5625f * t * t;
  if (t < 0.72727275f) {
    const float u = t - 0.54545456f;
    return 7.5625f * u * u + 0.75f;
  }
  if (t < 0.90909094f) {
    const float u = t - 0.8181818f;
    return 7.5625f * u * u + 0.9375f;
  }
  const float u = t - 0.95454544f;
  return 7.5625f * u * u + 0.984375f;
}
// The bounce played backwards and upside down: t = 0.5 gives 1 - 0.765625 = 0.234375.
float DovurIvere::BounceEaseIn(float t) { return 1.0f - BounceEaseOut(1.0f - t); }
float DovurIvere::BounceEaseInOut(float t) {
  const float x = t * 2.0f;
  // This is BounceEaseIn(x) at half height, written out.
  if (x < 1.0f) return 0.5f * (1.0f - BounceEaseOut(1.0f - x));
  return 0.5f * BounceEaseOut(x - 1.0f) + 0.5f;
}
// The second half is a straight line.
float DovurIvere::BounceEaseOutIn(float t) { return OutIn(t, BounceEaseOut, Linear); }

// --- Back ---
float DovurIvere::BackEaseOut(float t) {
  const float u = t - 1.0f;
  // The bracket turns positive once u is above about -0.63, and from there the curve lies over 1
  // until it settles: t = 0.5 gives about 1.088.
  return u * u * (kBackPlusOne * u + kBack) + 1.0f;
}
float DovurIvere::BackEaseIn(float t) { return t * t * (kBackPlusOne * t - kBack); }
float DovurIvere::BackEaseInOut(float t) {
  float x = t * 2.0f;
  if (x < 1.0f) return 0.5f * (x * x * (kBackInOutPlusOne * x - kBackInOut));
  x -= 2.0f;
  // The overshoot term changes sign with the shifted x, which carries this half above 1 as the
  // first goes below 0: t = 0.25 gives about -0.1 and t = 0.75 about 1.1.
  return 0.5f * (x * x * (kBackInOutPlusOne * x + kBackInOut) + 2.0f);
}
// The first half is a straight line.
float DovurIvere::BackEaseOutIn(float t) { return OutIn(t, Linear, BackEaseIn); }

}  // namespace lw
