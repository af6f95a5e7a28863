// The audio decoders (Ogg Vorbis through stb_vorbis, WAV through SDL): any
// bytes either give no clip (one error line) or a clip no longer than its
// kind allows, whose every sample can be read. The first byte picks the
// kind the clip is loaded as (speech, an effect, music), the rest is the
// file. Run with a memory limit, a clip that unfolds past its bound is a
// finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"ThemePacks/audio/en/animals/cat", "Audio/fx_tap", "Audio/music_menu"};
  const std::string name = kNames[data[0] % 3];
  auto clip = engine::AudioClip::Decode(data + 1, size - 1, name);
  if (!clip) return 0;
  const int64_t most = int64_t{engine::AudioClip::MaxSeconds(name)} * engine::AudioFormat::kSampleRate + 1;
  if (clip->samples() <= 0 || clip->samples() > most)
    fuzzsupport::Finding("a clip of " + std::to_string(clip->samples()) + " frames, past its kind's bound");
  if (clip->channels() != 1 && clip->channels() != 2) fuzzsupport::Finding("a clip of neither one nor two channels");
  // Decoded to the end (a streamed clip decodes as it plays), every sample
  // is there to read.
  clip->DecodeTo(clip->samples());
  if (clip->decodedFrames() != clip->samples()) fuzzsupport::Finding("a clip that does not decode to its end");
  int64_t sum = 0;
  for (int64_t frame = 0; frame < clip->samples();) {
    int64_t run = 0;
    const int16_t* at = clip->FramesAt(frame, run);
    if (!at || run <= 0) fuzzsupport::Finding("a frame of a clip that cannot be read");
    for (int64_t i = 0; i < run * clip->channels(); i += 97) sum += at[i];
    frame += run;
  }
  if (clip->heldFrames() > clip->samples()) fuzzsupport::Finding("a clip holding more than its frames");
  (void)sum;
  return 0;
}
