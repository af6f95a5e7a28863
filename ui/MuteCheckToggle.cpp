/*
 * Shows the mute state on an image and passes taps on to the audio service. A tap does not touch
 * the image itself: the service's change event does, so a mute changed elsewhere shows here as
 * well.
 */
#include "ui/MuteCheckToggle.h"

#include "audio/AudioManager.h"
#include "core/SingleVovar.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "ui/DynamicUI.h"

namespace lw {

engine::Ref<MuteCheckToggle> MuteCheckToggle::instance;

namespace {

// The audio service of the app root; the live service if the root has none.
AudioManager* RootAudioManager() {
  // Looked up at each tap, so no pointer to the service is kept between taps.
  if (engine::GameObject* root = SingleVovar::instance.Get())
    if (auto* manager = root->GetComponent<AudioManager>()) return manager;
  return AudioManager::instance.Get();
}

}  // namespace

void MuteCheckToggle::Start() {
  // The switch started last takes over, and earlier ones stop following the mute.
  instance = this;
  // Shows the current state at once, since the subscription only brings later changes.
  SetMuteFeedback();
  // Only the live switch follows the mute, as the audio service changes it.
  muteHandle = AudioManager::onMuteChanged.Subscribe([this] {
    if (instance.Get() == this) SetMuteFeedback();
  });
  subscribed = true;
  auto* element = GetComponent<DynamicUI>();
  if (!element) {
    engine::Log::Warning("MuteCheckToggle: " + engine::Engine::Describe(this) +
                         " has no DynamicUI to be tapped; it only shows the mute state");
    return;
  }
  element->onExecute.Add([] {
    AudioManager* manager = RootAudioManager();
    if (!manager) {
      engine::Log::Error("MuteCheckToggle: there is no audio service to mute");
      return;
    }
    manager->setMute();
  });
}

void MuteCheckToggle::OnDestroy() {
  // The flag covers a switch destroyed before its Start, which has no handle to give back. The
  // callback captures this, so it must not outlive the switch.
  if (subscribed) AudioManager::onMuteChanged.Unsubscribe(muteHandle);
  subscribed = false;
}

void MuteCheckToggle::ResetStaticsForTests() { instance.Reset(); }

void MuteCheckToggle::SetMuteFeedback() {
  // The image is visible while muted.
  if (engine::Image* mark = img.Get()) mark->SetEnabled(AudioManager::mute);
}

LW_REGISTER_COMPONENT(MuteCheckToggle) {
  type.Field("img", &MuteCheckToggle::img).Action("SetMuteFeedback", &MuteCheckToggle::SetMuteFeedback);
}

LW_STATIC_RESET("MuteCheckToggle", Game, [] { MuteCheckToggle::ResetStaticsForTests(); })

}  // namespace lw
