#pragma once
// The one sample format of the game's sound: every clip is converted to this
// rate when it loads, the mixer adds sources up in it, and the sound card (or
// the headless device) plays it. Positions and lengths are counted in frames
// of this rate, so they are exact.

namespace engine {

namespace AudioFormat {
constexpr int kSampleRate = 48000;  // frames per second
constexpr int kChannels = 2;        // the mix is stereo, interleaved left, right
// Frames per callback of the sound card: 512 frames are about 10.7 ms, so a
// tap is heard within about one buffer and one engine frame.
constexpr int kBufferFrames = 512;
}  // namespace AudioFormat

}  // namespace engine
