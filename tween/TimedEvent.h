#pragma once
// TimedEvent: runs its action list once, `time` seconds of scaled game time
// after its first frame, then destroys its own object. A time of 0 (or less)
// fires in the first frame.

#include "engine/scene/ActionList.h"
#include "engine/scene/Component.h"

namespace lw {

class TimedEvent : public engine::Component {
 public:
  engine::ActionList action;
  float time = 2;
  float currentTime = 0;  // seconds left

  // A new root object "TimedEvent" whose TimedEvent runs `evt` after
  // `executeTime` seconds.
  static TimedEvent* Create(const engine::ActionList& evt, float executeTime);

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace lw
