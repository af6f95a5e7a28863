#pragma once
// DovurIvereInstance: one running tween, on a scene object of its own that
// DovurIvere::Create makes under the tween container.
//
// What a caller may rely on:
// - The start values are read at creation, not when the delay ends.
// - The step in which the delay is seen to have passed writes nothing; with
//   no delay that is the tween's first step.
// - A step reached later than a whole cycle caps the fraction at 1 and ends
//   one cycle only; the next cycle is timed from the planned end of the last,
//   so a repeating tween that fell behind ends one cycle per step until it
//   has caught up.
// - Positions, scales and anchored positions follow the curve past the end
//   values (Back, Elastic); rotations and colours stop at them.
// - Each cycle uses the same ease kind.
// - A target destroyed while the tween runs ends the tween at its next step
//   without any callback. Callbacks are guarded: one that throws is logged
//   and the tween goes on.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "tween/DovurIvere.h"
#include "tween/DovurIvereParams.h"

namespace lw {

class DovurIvereInstance : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _targetObject;
  float _duration = 0;
  int _loopsComplete = 0;
  DovurIvereParams::StoredParams _parameters;
  float _born = 0;
  float _started = 0;
  bool useUpdate = false;
  bool useLateUpdate = false;
  bool useFixedUpdate = false;
  bool useTimescaleInd = false;
  bool pastDelay = false;
  std::vector<NTPropValue> startingValue;
  std::vector<NTPropValue> endValue;

  // Called once, by DovurIvere::Create. Returns false (logged) when a start
  // value cannot be read; the caller then removes the tween.
  bool Setup(engine::GameObject* targetObject, float duration, const DovurIvereParams& parameters);
  // The tween's clock: unscaled real time for TimeScaleIndependentUpdate,
  // the physics steps' scaled clock for FixedUpdate, else the scaled game
  // clock.
  float TimeNow() const;
  // One step of the tween.
  void ProcessFrame();
  // The target's current value of that property; empty for an unknown kind,
  // a missing target, or a target without the UI text or UI rectangle the
  // property needs.
  NTPropValue GetValue(NTPropType pType) const;
  // Writes property `index` at eased fraction `mult`. False when the end or
  // start value is not of the property's kind or the target lacks what the
  // property needs.
  bool SetValue(int index, float mult);

 protected:
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;

 private:
  void End(const std::string& why);
};

}  // namespace lw
