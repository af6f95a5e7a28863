#pragma once
// AudioListener: the ears of the scene. Sound is heard only while an enabled
// listener is on an active object (without one, sources still play on and
// their positions move, in silence); there should be one, and a second one
// earns a warning. The listener's volume and pause apply to everything:
//   SetVolume(v)   scales the whole mix (0..1), for instance a settings slider
//   SetPaused(p)   holds every source where it is (positions stop) and plays
//                  silence, for instance while the app is in the background;
//                  sources keep their own playing state.
// Both settings belong to the process, not to a listener component.

#include "engine/scene/Component.h"

namespace engine {

class AudioListener final : public Component {
 public:
  static float volume();
  static void SetVolume(float volume);
  static bool paused();
  static void SetPaused(bool paused);
  // Enabled listeners on active objects.
  static int count();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
