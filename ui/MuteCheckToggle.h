#pragma once
// MuteCheckToggle: the on-screen switch of the music mute. It sits on an
// object with a pressable element (DynamicUI); a tap toggles the mute through
// the audio service of the app root, and `img` (the "muted" mark) is shown
// exactly while the music is muted.
//
// Before its first frame the toggle becomes `instance`, shows the current
// state, follows the audio service's onMuteChanged while it is `instance`,
// and adds the toggle to its element's onExecute. Without a pressable
// element on its object it only shows the state (with a warning).
//
// Template fields: "img" (a reference to the image). Action:
// SetMuteFeedback().

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"

namespace engine {
class Image;
}

namespace lw {

class MuteCheckToggle : public engine::Component {
 public:
  static engine::Ref<MuteCheckToggle> instance;

  engine::Ref<engine::Image> img;

  // Enables `img` while the music is muted, disables it otherwise.
  void SetMuteFeedback();

  // No live switch.
  static void ResetStaticsForTests();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::EventHandle muteHandle = 0;
  bool subscribed = false;
};

}  // namespace lw
