#pragma once
// VoiceProcessing: what happens to a recorded take before it is stored, the
// same steps the content pipeline applies to the shipped speech:
//   1. cut to kMaxSeconds (whatever came later is dropped);
//   2. silence trimmed at both ends: the take starts where the sound first
//      stays above kSilenceThreshold (root mean square over kSilenceWindow)
//      for kSilenceRun, and ends where it last does;
//   3. kLeadPad of silence put before it and kTailPad after it;
//   4. the level normalised: the loudest sample at kPeakDb;
//   5. stored as mono Ogg Vorbis at kRate, quality kOggQuality.
//
// What a caller may rely on:
// - A take that holds only silence (nothing ever passes the threshold) gives
//   no clip and MediaErrorCode::NothingHeard.
// - Encoding is deterministic: the same samples give the same Ogg bytes.
// - The Ogg bytes decode through the engine's own clip loader
//   (AudioClip::Decode); the clip returned is that decoded clip, so what the
//   grown-up hears is what is stored.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/MediaError.h"

namespace engine {
class AudioClip;
}

namespace engine::media {

namespace voice {
inline constexpr int kRate = 22050;                 // stored frames per second, mono
inline constexpr double kMaxSeconds = 5.0;          // the longest take
inline constexpr float kSilenceThreshold = 0.005f;  // 0.5 % of full scale
inline constexpr double kSilenceWindow = 0.01;      // seconds the level is measured over
inline constexpr double kSilenceRun = 0.02;         // seconds of sound that end the silence
inline constexpr double kLeadPad = 0.05;            // seconds of silence before the word
inline constexpr double kTailPad = 0.15;            // and after it
inline constexpr float kPeakDb = -1.0f;             // the loudest sample, dB of full scale
inline constexpr float kOggQuality = 0.3f;          // libvorbisenc's VBR quality (oggenc -q 3)
}  // namespace voice

// A take, processed and stored.
struct VoiceClip {
  std::vector<std::uint8_t> ogg;    // the file to store
  std::shared_ptr<AudioClip> clip;  // the same, decoded, ready to play
  double seconds = 0;               // its length, padding included
};

// Steps 1 to 4 on mono samples in -1..1 at `rate`; the result is at the same
// rate. Empty with NothingHeard when the take is silence.
std::vector<float> TrimAndNormalise(const std::vector<float>& mono, int rate, MediaError& error);
// Step 5 alone: mono samples at `rate` (resampled to kRate when it differs)
// as Ogg Vorbis bytes. Empty with EncodeFailed when the encoder refuses.
std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& mono, int rate, MediaError& error);
// Mono samples from one rate to another (a windowed sinc): the length
// becomes round(size * to / from), the level and timing are kept.
std::vector<float> ResampleMono(const std::vector<float>& mono, int from, int to);
// All five steps, then the Ogg bytes decoded into a clip named `name`.
std::optional<VoiceClip> ProcessTake(const std::vector<float>& mono, int rate, const std::string& name,
                                     MediaError& error);

}  // namespace engine::media
