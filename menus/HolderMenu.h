#pragma once
// HolderMenu: the main menu's strip, a UI rectangle wider than its parent
// (which clips it) that a finger drags sideways and that settles when let
// go. Its buttons pass their drags on to it (see DynamicUI).
//
// What a caller may rely on:
// - At its first frame the strip is put at (`_xMin`, 0); it rests between
//   `_xMax` = -(strip width - parent width) and `_xMin` = 0. A strip no
//   wider than its parent has `_xMax` = 0 and does not scroll.
// - While dragged the strip follows the finger at 767 / screen width x 3
//   canvas units per window pixel of travel since the drag began.
// - When the finger is lifted the strip settles over 0.5 s (ExpoEaseOut):
//   back to the end it went past, else 7 x the last drag movement further,
//   stopping exactly at an end. A new drag stops a settling one where it is.
// - A drag released within 50 window pixels of its press counts as a tap on
//   the pressed button (its onExecute runs), unless the button already took
//   it as its own tap: one tap, one action.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/PointerEvents.h"

namespace engine {
class RectTransform;
}

namespace lw {

class HolderMenu : public engine::Component, public engine::IDragHandler, public engine::IDropHandler {
 public:
  // A drop this close to its press (window pixels) is a tap.
  static constexpr float kTapDistance = 50;
  static constexpr float kSettleTime = 0.5f;

  bool isDraggin = false;
  float _xPosStart = 0;
  float _xPosNow = 0;
  float _anchorXStart = 0;
  float _dragSpeed = 0;
  float _lastX = 0;
  engine::RectTransform* _myRec = nullptr;
  engine::RectTransform* _maskRec = nullptr;
  float _xMin = 0;
  float _xMax = 0;

  // The strip's anchored x.
  float offset() const;
  // Where a settle from `x` after a last movement of `dragSpeed` ends.
  float SettleTarget(float x, float dragSpeed) const;

  void OnDrag(engine::PointerEvent& event) override;
  void OnDrop(engine::PointerEvent& event) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Measure();
  void StopSettling();
  int fingerId = -1;  // the pointer dragging the strip
  std::string settleId;
};

}  // namespace lw
