/*
 * Passes volume and pause through to the main mixer and keeps its count of enabled listeners,
 * adding one on enable and taking one off on disable.
 */
#include "engine/audio/AudioListener.h"

#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

float AudioListener::volume() { return AudioMixer::Main().masterVolume(); }

// A NaN would pass through the mixer's clamp and spoil every sample, so anything not finite
// becomes 0.
void AudioListener::SetVolume(float volume) { AudioMixer::Main().SetMasterVolume(std::isfinite(volume) ? volume : 0); }

bool AudioListener::paused() { return AudioMixer::Main().paused(); }

void AudioListener::SetPaused(bool paused) { AudioMixer::Main().SetPaused(paused); }

int AudioListener::count() { return AudioMixer::Main().listenerCount(); }

void AudioListener::OnEnable() {
  AudioMixer::Main().AddListener(1);
  // The count already includes this listener.
  if (count() > 1)
    Log::WarningOnce(
        "audio-listeners:" + Engine::Describe(this),
        "More than one audio listener is enabled (" + Engine::Describe(this) + " is another): there should be one");
}

void AudioListener::OnDisable() { AudioMixer::Main().AddListener(-1); }

LW_REGISTER_COMPONENT(AudioListener) {}

}  // namespace engine
