#pragma once
// AudioClip: a decoded sound held in memory, already converted to the mix
// rate (AudioFormat::kSampleRate) as 16-bit samples. Mono clips stay mono (the
// mixer sends them to both speakers); clips with more than two channels are
// folded down to stereo.
//
// Clips come from the resource store (AssetKind::AudioClip: ".ogg" Ogg Vorbis
// through stb_vorbis, ".wav" through SDL) or are made from samples in code.
// The format is recognised by the file's content, not its extension. A file
// that is not audio, is damaged or holds no samples gives no clip and one
// error line naming it.
//
// Lengths are exact: a clip of N frames at rate R becomes floor(N * 48000 / R)
// frames, so 44,100 frames at 44.1 kHz are exactly one second at 48 kHz.
// A clip's samples never change after it is made; the mixer reads them from
// the audio thread without locking.
//
// Long Vorbis files already at the mix rate (music: kStreamedFrames or more,
// mono or stereo) are decoded as they play: loading checks the whole file
// (every page's check sum, the headers, the length) and decodes nothing;
// playing decodes kLeadFrames from where the source starts, and the mixer's
// voices then ask for more, a couple of seconds ahead of where they play,
// from the main thread (AudioMixer::DecodeAhead, once per engine frame). The
// file's bytes are let go once the last sample is decoded. A track never
// played costs no decoding and no sample memory. Samples not decoded yet read
// as silence (decodedFrames()); a stream that ends before its declared length
// logs one error and its remaining samples stay silent.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/ResourceStore.h"

namespace engine {

class AudioClip final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::AudioClip;

  // Decodes an Ogg Vorbis or WAV file held in memory. `name` is used in the
  // log line when the data is not audio.
  [[nodiscard]] static std::shared_ptr<AudioClip> Decode(const void* data, size_t size, const std::string& name);
  [[nodiscard]] static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, const std::string& name);
  // Makes a clip from interleaved samples in -1..1 at any rate (generated
  // sounds, tests); they are converted like a decoded file.
  [[nodiscard]] static std::shared_ptr<AudioClip> Create(const std::string& name, const std::vector<float>& samples,
                                                         int channels, int frequency);
  // A clip of no samples standing for the resource `path`, whose file is on
  // its way (a browser brings it after the first frame): a template's clip
  // field reads as one, so the music can take the real clip once it is here
  // (AudioManager). It plays as silence and is never cached.
  [[nodiscard]] static std::shared_ptr<AudioClip> OnItsWay(const std::string& path);
  bool onItsWay() const { return waitingForFile; }

  // What a clip is, by its name (the last part of its path): "music..." is
  // music, "fx..." an effect, anything else speech (a word, a letter, a
  // phrase). A clip may last limits::kMusicSeconds, kEffectSeconds or
  // kSpeechSeconds by its kind; a longer one is refused (one error naming it
  // and the limit), a WAV file by its header before it is decoded. Clips
  // made in code may last as long as music.
  enum class Kind { Speech, Effect, Music };
  static Kind KindOf(const std::string& path);
  static int MaxSeconds(const std::string& path);

  // Installs the resource store's loader for AssetKind::AudioClip. Done when
  // the program starts; calling it again changes nothing.
  static void RegisterLoader();

  // The last part of the resource path ("Audio/fx_pop" gives "fx_pop").
  std::string name() const;
  // Channels of the stored samples: 1 or 2.
  int channels() const { return channelCount; }
  // Rate of the stored samples: always AudioFormat::kSampleRate.
  int frequency() const;
  // Length in frames (one sample per channel).
  int samples() const { return frameCount; }
  // Length in seconds: samples() / frequency().
  float length() const;
  // The file's own rate and channels, before conversion.
  int sourceFrequency() const { return sourceRate; }
  int sourceChannels() const { return sourceChannelCount; }

  // Interleaved samples, samples() * channels() of them, of a clip held
  // whole; null for a clip decoded as it plays (its samples are in blocks:
  // FramesAt).
  const int16_t* data() const;
  // The interleaved samples from `frame` on, and in `run` how many frames
  // follow in one piece (to the end of a block or of the clip); only the
  // first decodedFrames() frames are decoded yet. Null (run 0) past the end.
  // Safe from the audio thread for frames below decodedFrames().
  const int16_t* FramesAt(int64_t frame, int64_t& run) const;
  // Frames whose memory the clip holds: samples() for a clip held whole, the
  // blocks decoded so far for one decoded as it plays.
  int64_t heldFrames() const;
  // One sample (0 past the end): for tests and the dump.
  int16_t Sample(int64_t frame, int channel = 0) const;
  // Frames decoded so far: samples() unless the clip is decoded as it plays.
  // Safe to read from the audio thread.
  int decodedFrames() const;
  // Decodes up to frame `frame` (or the end), when the clip is decoded as it
  // plays. Main thread only; never called with the mixer's lock held.
  void DecodeTo(int64_t frame) const;

  static constexpr int kStreamedFrames = 3 * 48000;
  // Frames of one block of a clip decoded as it plays (some 0.7 s).
  static constexpr int kBlockFrames = 1 << 15;
  static constexpr int kLeadFrames = 48000 / 2;

  // Use the factories above; public for make_shared.
  AudioClip() = default;

 private:
  static std::shared_ptr<AudioClip> FromConverted(std::vector<int16_t> pcm, int channels, int sourceRate,
                                                  int sourceChannels);

  struct Stream;
  std::vector<int16_t> pcm;
  // Set while the clip is decoded as it plays; shared by copies of the clip.
  std::shared_ptr<Stream> stream;
  int channelCount = 1;
  int frameCount = 0;
  int sourceRate = 0;
  int sourceChannelCount = 0;
  bool waitingForFile = false;

  friend struct AudioClipDecoding;
};

}  // namespace engine
