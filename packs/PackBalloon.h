#pragma once
// PackBalloon: the speech balloon over an element of the pack grid, shared
// by the pack elements (ThemePackGridElement) and the mix (ThemePackMix).
// The balloon is the `baloonAnchor` rectangle; its scale opens and closes
// it along `baloonAnim`, and a noise-driven wind lifts it.
//
// Each frame, in this order:
//   1. Timed close: a `baloonCooldown` of 0 or more counts down in scaled
//      time; reaching 0 closes the balloon (and sets it back to -1).
//   2. The state moves towards the target by frame time x baloonAnimSpeed,
//      the anchor's scale following `baloonAnim` at the state.
//   3. Opening by itself: while the balloon is fully closed and the owner
//      lets it (BaloonMayOpen), a `baloonRandomCooldown` of exactly 0 opens
//      it for good; then the countdown goes down by the frame time (not
//      below 0). So a balloon first opens 0.5 to 0.7 s after InitBaloon,
//      one that closes opens again at once, and one whose countdown was
//      pushed to the largest float never opens again.
//   4. Wind: the anchor sits `45 x CalcWind(p)` above where it started, p
//      taken from its world position. The sway of a balloon that neither
//      opens nor closes, over a pack that stays put, is drawn as a slow
//      drift (engine::SlowDrift on the anchor), at a coarser step; opening,
//      closing and a pack that moves or grows under it are drawn every frame.
//
// What a caller may rely on: every step is skipped, with one warning,
// while the anchor is missing; the state stays in 0..1.

#include <limits>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace lw {

class PackBalloon : public engine::Component {
 public:
  // A cooldown that never runs out.
  static constexpr float kForever = std::numeric_limits<float>::max();
  // How far the wind lifts a balloon at most, in its parent's units.
  static constexpr float kWindLift = 45;

  engine::Ref<engine::GameObject> baloonAnchor;
  float baloonAnimSpeed = 1;
  engine::AnimationCurve baloonAnim;
  float baloonState = 0;        // 0 closed .. 1 open
  float baloonStatetarget = 0;  // 0 or 1
  float baloonCooldown = -1;    // seconds until it closes; -1 none
  float baloonRandomCooldown = 0;
  engine::Vector2 baloonAnchStartPos;

  void ToggleBaloon(bool state);
  void ShowBaloon(float time);
  void ShowBaloonForever();
  void HideBaloon();
  // Closes the balloon and pushes its opening countdown away for good.
  void CloseBaloonForGood();

  // The wind at a noise position: 0 (to 1) from the noise at twice the
  // scaled time.
  virtual float CalcWind(float pos) const;
  // The wind for a noise value in 0..1: only values above 0.6 lift, up to
  // 1 at a noise of 1.
  static float WindFromNoise(float noise);

 protected:
  // Closed (anchor scale 0), the opening countdown drawn in 0.5..0.7 s, the
  // anchor's place noted.
  void InitBaloon();
  // Steps 1 to 4 above.
  void UpdateBaloon();
  // Whether the balloon may open by itself now.
  virtual bool BaloonMayOpen() const { return true; }

 private:
  engine::RectTransform* Anchor() const;
  // Where the anchor's parent was last frame (the pack it floats over).
  engine::Matrix4x4 lastCarrier;
};

}  // namespace lw
