// Decoding clips and converting them to the mix rate.
// [SECTION] conversion
// [SECTION] Ogg Vorbis and WAV
// [SECTION] the clip
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/audio/AudioFormat.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"

namespace engine {

namespace {

// A clip longer than this is refused: music tracks are a few minutes, and the
// whole clip is held in memory.
constexpr int64_t kMaxSourceFrames = limits::kClipSourceFrames;

// "20 s", "10 minutes".
std::string Duration(int seconds) {
  return seconds % 60 == 0 && seconds >= 60 ? std::to_string(seconds / 60) + " minutes"
                                            : std::to_string(seconds) + " s";
}

// Whether `frames` at `rate` last longer than `maxSeconds`; `reason` then.
bool TooLong(int64_t frames, int rate, int maxSeconds, std::string& reason) {
  if (frames <= kMaxSourceFrames && frames <= int64_t{maxSeconds} * rate) return false;
  reason = "it lasts " + std::to_string(frames / std::max(rate, 1)) + " s, longer than the " + Duration(maxSeconds) +
           " a clip of its kind may";
  return true;
}

// [SECTION] conversion --------------------------------------------------------------

// floor(frames * 48000 / rate): what SDL's resampler gives, computed without
// rounding trouble for long clips.
int64_t ConvertedFrames(int64_t frames, int rate) { return frames * AudioFormat::kSampleRate / rate; }

// Converts interleaved samples of any SDL format, channel count and rate to
// 16-bit samples at the mix rate, mono kept mono and the rest folded to stereo.
// SDL_AudioCVT converts a whole buffer at once and keeps every frame (unlike
// SDL_AudioStream, which holds frames back).
std::optional<std::vector<int16_t>> Convert(const void* data, int64_t bytes, SDL_AudioFormat format, int channels,
                                            int rate, int maxSeconds, int& outChannels, std::string& reason) {
  if (channels < 1 || channels > 8) {
    reason = "it has " + std::to_string(channels) + " channels (1 to 8 are supported)";
    return std::nullopt;
  }
  if (rate < 1000 || rate > 384000) {
    reason = "its sample rate " + std::to_string(rate) + " Hz is not supported";
    return std::nullopt;
  }
  const int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  const int64_t frames = frameBytes > 0 ? bytes / frameBytes : 0;
  if (frames <= 0) {
    reason = "it holds no samples";
    return std::nullopt;
  }
  if (TooLong(frames, rate, maxSeconds, reason)) return std::nullopt;
  outChannels = channels == 1 ? 1 : 2;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, static_cast<Uint8>(outChannels),
                        AudioFormat::kSampleRate) < 0) {
    reason = std::string("its format cannot be converted (") + SDL_GetError() + ")";
    return std::nullopt;
  }
  const int64_t wanted = ConvertedFrames(frames, rate);
  const int64_t inBytes = frames * frameBytes;
  const int64_t mult = std::max(cvt.len_mult, 1);
  std::vector<int16_t> out(static_cast<size_t>(wanted * outChannels), 0);
  // SDL converts a buffer in place, in a buffer len_mult times as large: a
  // clip is converted whole when that stays under the bound (every clip the
  // game ships, at once), else piece by piece, the work buffer of one piece
  // at most limits::kClipConvertChunkBytes.
  const int64_t bound = static_cast<int64_t>(limits::kClipConvertChunkBytes);
  const int64_t pieceFrames = inBytes * mult <= bound ? frames : std::max<int64_t>(1, bound / mult / frameBytes);
  std::vector<Uint8> work(static_cast<size_t>(std::min(frames, pieceFrames) * frameBytes * mult));
  int64_t written = 0;  // frames of `out` filled
  for (int64_t from = 0; from < frames && written < wanted; from += pieceFrames) {
    const int64_t count = std::min(pieceFrames, frames - from);
    std::memcpy(work.data(), static_cast<const Uint8*>(data) + from * frameBytes,
                static_cast<size_t>(count * frameBytes));
    cvt.buf = work.data();
    cvt.len = static_cast<int>(count * frameBytes);
    if (cvt.needed) {
      if (SDL_ConvertAudio(&cvt) < 0) {
        reason = std::string("conversion failed (") + SDL_GetError() + ")";
        return std::nullopt;
      }
    } else {
      cvt.len_cvt = cvt.len;
    }
    // A piece gives its share of the converted frames, the last the rest.
    const int64_t goal = from + count >= frames ? wanted : ConvertedFrames(from + count, rate);
    const int64_t got = std::min<int64_t>(cvt.len_cvt / (2 * outChannels), goal - written);
    std::memcpy(out.data() + written * outChannels, work.data(),
                static_cast<size_t>(got * outChannels) * sizeof(int16_t));
    written += got;
    if (written < goal) written = goal;  // a short piece leaves silence
  }
  return out;
}

}  // namespace

// [SECTION] Ogg Vorbis and WAV ----------------------------------------------------------

struct AudioClip::Stream {
  std::vector<unsigned char> encoded;  // the file; the decoder reads from it
  stb_vorbis* decoder = nullptr;       // null once every frame is decoded
  // The samples, kBlockFrames frames a block, each allocated when decoding
  // first reaches it: a declared length costs nothing until it is decoded.
  // The list itself is sized once (a pointer a block) and never moves.
  std::vector<std::unique_ptr<int16_t[]>> blocks;
  std::atomic<int> silentFrom{INT_MAX};  // frames from here on are silence (the stream ended early)
  int frames = 0;
  int channels = 1;
  std::atomic<int> ready{0};  // frames decoded; written last, with release
  ~Stream() {
    if (decoder) stb_vorbis_close(decoder);
  }
};

namespace {
const char* VorbisErrorText(int error) {
  switch (error) {
    case VORBIS_need_more_data:
    case VORBIS_unexpected_eof:
      return "the file ends too soon";
    case VORBIS_outofmem:
      return "out of memory";
    case VORBIS_feature_not_supported:
      return "it uses a Vorbis feature the decoder lacks";
    case VORBIS_too_many_channels:
      return "too many channels";
    case VORBIS_invalid_setup:
    case VORBIS_invalid_stream:
      return "its Vorbis headers are broken";
    case VORBIS_ogg_skeleton_not_supported:
      return "it carries an Ogg skeleton stream";
    default:
      return "its Ogg pages are broken";
  }
}
}  // namespace

struct AudioClipDecoding {
  static std::shared_ptr<AudioClip> Any(const void* data, size_t size, const std::string& described, int maxSeconds);
  // Every page whole, with a matching check sum, the last one ending the
  // stream: stb_vorbis reads no check sums and takes a cut stream for a
  // shorter one.
  static bool CheckOggPages(const unsigned char* data, size_t size, std::string& reason);
  static std::shared_ptr<AudioClip> File(const std::filesystem::path& file, const std::string& described,
                                         int maxSeconds);

  // An empty `pcm` means that Convert failed and has already set the reason, so the failure is
  // passed on as null.
  static std::shared_ptr<AudioClip> Finish(std::optional<std::vector<int16_t>> pcm, int outChannels, int rate,
                                           int channels) {
    if (!pcm) return nullptr;
    return AudioClip::FromConverted(std::move(*pcm), outChannels, rate, channels);
  }

  static std::shared_ptr<AudioClip> Vorbis(const unsigned char* data, size_t size, int maxSeconds,
                                           std::string& reason) {
    if (size > INT_MAX) {
      reason = "the file is too large";
      return nullptr;
    }
    if (!CheckOggPages(data, size, reason)) return nullptr;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
    if (!v) {
      reason = std::string("damaged Ogg Vorbis data: ") + VorbisErrorText(error) + " (decoder error " +
               std::to_string(error) + ")";
      return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    if (channels < 1 || channels > 8 || rate < 1000) {
      stb_vorbis_close(v);
      reason =
          "unsupported Ogg Vorbis stream (" + std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz)";
      return nullptr;
    }
    // The length comes from the granule position of the last page; a file
    // without one was cut short (a partial download or copy).
    const unsigned declared = stb_vorbis_stream_length_in_samples(v);
    if (declared == 0) {
      stb_vorbis_close(v);
      reason = "the Ogg Vorbis stream is cut short (its last page is missing)";
      return nullptr;
    }
    if (TooLong(declared, rate, maxSeconds, reason)) {
      stb_vorbis_close(v);
      return nullptr;
    }
    if (rate == AudioFormat::kSampleRate && channels <= 2 && declared >= AudioClip::kStreamedFrames) {
      // The header's length is trusted for memory here: every page's check
      // sum matched and it is under the ten-minute limit.
      stb_vorbis_close(v);
      return Streamed(data, size, channels, static_cast<int>(declared), reason);
    }
    std::vector<int16_t> decoded;
    // The header's length is not trusted for memory: a Vorbis byte never
    // holds more than a few dozen samples.
    decoded.reserve(std::min(static_cast<size_t>(declared) * channels, size * 32));
    std::vector<short> chunk(static_cast<size_t>(4096) * channels);
    for (;;) {
      int n = stb_vorbis_get_samples_short_interleaved(v, channels, chunk.data(), static_cast<int>(chunk.size()));
      if (n <= 0) break;
      decoded.insert(decoded.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(n) * channels);
      if (decoded.size() / channels > declared) break;  // more than the stream says it holds
    }
    stb_vorbis_close(v);
    if (decoded.size() / channels > declared) decoded.resize(static_cast<size_t>(declared) * channels);
    const int64_t frames = static_cast<int64_t>(decoded.size() / channels);
    if (frames < static_cast<int64_t>(declared)) {
      reason = "the Ogg Vorbis stream ends early (" + std::to_string(frames) + " of " + std::to_string(declared) +
               " frames)";
      return nullptr;
    }
    int outChannels = 1;
    auto pcm = Convert(decoded.data(), static_cast<int64_t>(decoded.size() * sizeof(int16_t)), AUDIO_S16SYS, channels,
                       rate, maxSeconds, outChannels, reason);
    return Finish(std::move(pcm), outChannels, rate, channels);
  }

  // A clip decoded as it plays: the file's bytes are kept with a decoder
  // open on them; nothing is decoded until the clip plays.
  static std::shared_ptr<AudioClip> Streamed(const unsigned char* data, size_t size, int channels, int frames,
                                             std::string& reason) {
    auto stream = std::make_shared<AudioClip::Stream>();
    stream->encoded.assign(data, data + size);
    int error = 0;
    stream->decoder = stb_vorbis_open_memory(stream->encoded.data(), static_cast<int>(size), &error, nullptr);
    if (!stream->decoder) {
      reason = std::string("damaged Ogg Vorbis data: ") + VorbisErrorText(error);
      return nullptr;
    }
    // Blocks are allocated as decoding reaches them.
    stream->blocks.resize(static_cast<size_t>(frames / AudioClip::kBlockFrames + 1));
    stream->frames = frames;
    stream->channels = channels;
    auto clip = std::make_shared<AudioClip>();
    clip->frameCount = frames;
    clip->channelCount = channels;
    clip->sourceRate = AudioFormat::kSampleRate;
    clip->sourceChannelCount = channels;
    clip->kind = AssetKind::AudioClip;
    clip->stream = std::move(stream);
    return clip;
  }

  // The frames a WAV file's header says it holds, at most (its data chunk,
  // as far as the file goes, at the fewest bits a sample its format may
  // take), and its rate; false when the header cannot be read here (SDL
  // then says why, and the decoded length is checked after).
  static bool WavDeclared(const unsigned char* data, size_t size, int64_t& frames, int& rate) {
    const auto u16 = [&](size_t at) { return static_cast<unsigned>(data[at] | (data[at + 1] << 8)); };
    const auto u32 = [&](size_t at) { return uint32_t{u16(at)} | (uint32_t{u16(at + 2)} << 16); };
    unsigned channels = 0, bits = 0, format = 0;
    rate = 0;
    for (size_t at = 12; at + 8 <= size;) {
      const uint32_t length = u32(at + 4);
      const size_t body = at + 8;
      if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16 && size - body >= 16) {
        format = u16(body);
        channels = u16(body + 2);
        rate = static_cast<int>(u32(body + 4));
        bits = u16(body + 14);
      } else if (std::memcmp(data + at, "data", 4) == 0) {
        if (channels == 0 || rate <= 0) return false;
        const uint64_t bytes = std::min<uint64_t>(length, size - body);
        // ADPCM packs a sample in 4 bits; a-law and mu-law in 8.
        const unsigned least = format == 2 || format == 0x11 ? 4 : std::max(bits, 8u);
        frames = static_cast<int64_t>(bytes * 8 / (uint64_t{least} * channels));
        return true;
      }
      at = body + length + (length & 1);
      if (at < body) return false;
    }
    return false;
  }

  // Where the data chunk starts when its length runs past the file's end;
  // 0 when it does not (or there is none).
  static size_t DataChunkPastEnd(const unsigned char* data, size_t size) {
    for (size_t at = 12; at + 8 <= size;) {
      const uint32_t length = uint32_t{data[at + 4]} | (uint32_t{data[at + 5]} << 8) | (uint32_t{data[at + 6]} << 16) |
                              (uint32_t{data[at + 7]} << 24);
      if (std::memcmp(data + at, "data", 4) == 0) return length > size - at - 8 ? at : 0;
      const size_t next = at + 8 + length + (length & 1);
      if (next <= at || next > size) return 0;
      at = next;
    }
    return 0;
  }

  static std::shared_ptr<AudioClip> Wav(const void* data, size_t size, int maxSeconds, std::string& reason) {
    if (size > INT_MAX) {
      reason = "the file is too large";
      return nullptr;
    }
    // Refused before SDL decodes it when its header already says it is too
    // long for its kind.
    int64_t declared = 0;
    int declaredRate = 0;
    if (WavDeclared(static_cast<const unsigned char*>(data), size, declared, declaredRate) &&
        TooLong(declared, declaredRate, maxSeconds, reason))
      return nullptr;
    // SDL takes a data chunk's length on trust and allocates it before it
    // reads: a chunk said to run past the file's end is given its real
    // length first (a copy, the file being bounded by its size limit).
    std::vector<unsigned char> mended;
    if (const size_t at = DataChunkPastEnd(static_cast<const unsigned char*>(data), size); at != 0) {
      mended.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
      const uint32_t real = static_cast<uint32_t>(size - at - 8);
      for (int k = 0; k < 4; ++k) mended[at + 4 + static_cast<size_t>(k)] = static_cast<unsigned char>(real >> (8 * k));
      data = mended.data();
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_AudioSpec wavFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &length)) {
      reason = std::string("damaged WAV data (") + SDL_GetError() + ")";
      return nullptr;
    }
    int outChannels = 1;
    auto pcm =
        Convert(buffer, length, wavFormat.format, wavFormat.channels, wavFormat.freq, maxSeconds, outChannels, reason);
    SDL_FreeWAV(buffer);
    return Finish(std::move(pcm), outChannels, wavFormat.freq, wavFormat.channels);
  }
};

// [SECTION] the clip ---------------------------------------------------------------------

AudioClip::Kind AudioClip::KindOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.rfind("music", 0) == 0) return Kind::Music;
  if (name.rfind("fx", 0) == 0) return Kind::Effect;
  return Kind::Speech;
}

int AudioClip::MaxSeconds(const std::string& path) {
  switch (KindOf(path)) {
    case Kind::Music:
      return limits::kMusicSeconds;
    case Kind::Effect:
      return limits::kEffectSeconds;
    case Kind::Speech:
      return limits::kSpeechSeconds;
  }
  return limits::kSpeechSeconds;
}

const int16_t* AudioClip::data() const { return stream ? nullptr : pcm.data(); }

namespace {
// What frames a stream never decoded read as.
const int16_t* Silence() {
  static const std::vector<int16_t> zeros(static_cast<size_t>(AudioClip::kBlockFrames) * 2, 0);
  return zeros.data();
}
}  // namespace

const int16_t* AudioClip::FramesAt(int64_t frame, int64_t& run) const {
  run = 0;
  if (frame < 0 || frame >= frameCount) return nullptr;
  if (!stream) {
    run = frameCount - frame;
    return pcm.data() + frame * channelCount;
  }
  const int64_t inBlock = frame % kBlockFrames;
  run = std::min<int64_t>(kBlockFrames - inBlock, frameCount - frame);
  const int silentFrom = stream->silentFrom.load(std::memory_order_relaxed);
  if (frame >= silentFrom) return Silence();
  run = std::min<int64_t>(run, silentFrom - frame);
  const int16_t* block = stream->blocks[static_cast<size_t>(frame / kBlockFrames)].get();
  return block ? block + inBlock * channelCount : Silence();
}

int64_t AudioClip::heldFrames() const {
  if (!stream) return frameCount;
  int64_t held = 0;
  for (size_t b = 0; b < stream->blocks.size(); ++b)
    if (stream->blocks[b]) held += std::min<int64_t>(kBlockFrames, frameCount - static_cast<int64_t>(b) * kBlockFrames);
  return held;
}

int16_t AudioClip::Sample(int64_t frame, int channel) const {
  int64_t run = 0;
  const int16_t* at = FramesAt(frame, run);
  return at && run > 0 ? at[channel] : int16_t{0};
}

// The acquire pairs with the release store in DecodeTo: a thread that reads a count of N here also
// sees the samples of the first N frames.
int AudioClip::decodedFrames() const { return stream ? stream->ready.load(std::memory_order_acquire) : frameCount; }

void AudioClip::DecodeTo(int64_t frame) const {
  if (!stream || !stream->decoder) return;
  Stream& s = *stream;
  int at = s.ready.load(std::memory_order_relaxed);
  const int goal = static_cast<int>(std::clamp<int64_t>(frame, 0, s.frames));
  while (at < goal) {
    auto& block = s.blocks[static_cast<size_t>(at / kBlockFrames)];
    const int blockStart = at / kBlockFrames * kBlockFrames;
    const int blockFrames = std::min(kBlockFrames, s.frames - blockStart);
    if (!block) block.reset(new int16_t[static_cast<size_t>(blockFrames) * static_cast<size_t>(s.channels)]);
    const int want = std::min({4096, s.frames - at, blockStart + blockFrames - at});
    const int n = stb_vorbis_get_samples_short_interleaved(
        s.decoder, s.channels, block.get() + static_cast<size_t>(at - blockStart) * s.channels, want * s.channels);
    if (n <= 0) {
      Log::Error("Audio clip '" + path + "' ends early (" + std::to_string(at) + " of " + std::to_string(s.frames) +
                 " frames); the rest stays silent");
      s.silentFrom.store(at, std::memory_order_relaxed);  // before `ready`, which publishes it
      at = s.frames;
    } else {
      at += n;
    }
    s.ready.store(at, std::memory_order_release);
  }
  if (at >= s.frames) {
    stb_vorbis_close(s.decoder);
    s.decoder = nullptr;
    std::vector<unsigned char>().swap(s.encoded);
  }
}

// The Ogg check sum: CRC-32 with the polynomial 0x04c11db7, highest bit
// first, starting from zero.
uint32_t OggCrc(const unsigned char* data, size_t size, uint32_t crc) {
  // Built once, on the first call: entry i is the check sum of the single byte i. For i = 1 the
  // bit reaches the top after seven shifts, and the eighth leaves the polynomial itself,
  // 0x04c11db7.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  // Starting from the `crc` passed in lets a caller feed data in pieces: the result equals one run
  // over the joined bytes.
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
  return crc;
}

bool AudioClipDecoding::CheckOggPages(const unsigned char* data, size_t size, std::string& reason) {
  size_t at = 0;
  int page = 0;
  unsigned char flags = 0;
  // Walks page by page. Each length is compared with the bytes left before it is used, so `at`
  // never passes `size` and the subtractions cannot wrap.
  while (at < size) {
    ++page;
    // The length test stands first because the fixed header is 27 bytes, and the fields up to byte
    // 26 are read after it.
    if (size - at < 27 || std::memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0) {
      reason = "the Ogg Vorbis stream is damaged or cut short at its page " + std::to_string(page);
      return false;
    }
    flags = data[at + 5];
    const size_t segments = data[at + 26];
    if (size - at - 27 < segments) {
      reason = "the Ogg Vorbis stream is cut short inside its page " + std::to_string(page);
      return false;
    }
    size_t body = 0;
    // The body length is the sum of the segment table. Two segments of 255 and 45 bytes give a
    // body of 300 and a page of 27 + 2 + 300 = 329 bytes.
    for (size_t s = 0; s < segments; ++s) body += data[at + 27 + s];
    const size_t length = 27 + segments + body;
    if (size - at < length) {
      reason = "the Ogg Vorbis stream is cut short inside its page " + std::to_string(page);
      return false;
    }
    // Put together byte by byte, lowest first, so the result does not depend on the machine's byte
    // order.
    const uint32_t stored = uint32_t{data[at + 22]} | (uint32_t{data[at + 23]} << 8) | (uint32_t{data[at + 24]} << 16) |
                            (uint32_t{data[at + 25]} << 24);
    const unsigned char zeros[4] = {0, 0, 0, 0};
    // A page's sum is taken with its own four-byte field counted as zeros. The page is therefore
    // fed in three pieces: the 22 bytes before the field, four zeros, and everything from byte 26
    // on.
    uint32_t crc = OggCrc(data + at, 22, 0);
    crc = OggCrc(zeros, 4, crc);
    crc = OggCrc(data + at + 26, length - 26, crc);
    if (crc != stored) {
      reason = "the Ogg Vorbis stream's page " + std::to_string(page) + " is damaged (the check sum does not match)";
      return false;
    }
    at += length;
  }
  // `flags` now holds those of the last page, where 0x04 marks the end of the stream. Empty data
  // never enters the loop and fails here too.
  if (!(flags & 0x04)) {
    reason = "the Ogg Vorbis stream is cut short (its last page is missing)";
    return false;
  }
  return true;
}

std::shared_ptr<AudioClip> AudioClip::FromConverted(std::vector<int16_t> pcm, int channels, int sourceRate,
                                                    int sourceChannels) {
  auto clip = std::make_shared<AudioClip>();
  // Counted before the move on the next line, which takes the samples out of `pcm`.
  clip->frameCount = static_cast<int>(pcm.size() / channels);
  clip->pcm = std::move(pcm);
  clip->channelCount = channels;
  clip->sourceRate = sourceRate;
  clip->sourceChannelCount = sourceChannels;
  clip->kind = AssetKind::AudioClip;
  return clip;
}

std::shared_ptr<AudioClip> AudioClipDecoding::Any(const void* data, size_t size, const std::string& described,
                                                  int maxSeconds) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string reason;
  std::shared_ptr<AudioClip> clip;
  if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
    clip = Vorbis(bytes, size, maxSeconds, reason);
  } else if (size >= 12 && (std::memcmp(bytes, "RIFF", 4) == 0 || std::memcmp(bytes, "RF64", 4) == 0) &&
             std::memcmp(bytes + 8, "WAVE", 4) == 0) {
    clip = Wav(bytes, size, maxSeconds, reason);
  } else {
    reason = size == 0 ? "the file is empty" : "it is neither Ogg Vorbis nor WAV";
  }
  if (clip && clip->frameCount == 0) {
    clip = nullptr;
    reason = "it holds no samples";
  }
  if (!clip) Log::Error("Audio clip " + described + " cannot be played: " + reason);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(const void* data, size_t size, const std::string& name) {
  auto clip = AudioClipDecoding::Any(data, size, "'" + name + "'", MaxSeconds(name));
  if (clip) clip->path = name;
  return clip;
}

std::shared_ptr<AudioClip> AudioClipDecoding::File(const std::filesystem::path& file, const std::string& described,
                                                   int maxSeconds) {
  std::vector<char> bytes;
  std::string why;
  if (!ReadWholeFile(file, bytes, FileLimit(AssetKind::AudioClip), why)) {
    Log::Error("Audio clip " + described + " cannot be read: " + why);
    return nullptr;
  }
  return Any(bytes.data(), bytes.size(), described, maxSeconds);
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, const std::string& name) {
  auto clip = AudioClipDecoding::File(file, "'" + name + "' (" + file.filename().string() + ")", MaxSeconds(name));
  if (clip) clip->path = name;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, const std::vector<float>& samples, int channels,
                                             int frequency) {
  std::string reason;
  int outChannels = 1;
  std::optional<std::vector<int16_t>> pcm;
  if (channels < 1 || samples.size() % static_cast<size_t>(channels) != 0)
    reason = "the sample count does not fit " + std::to_string(channels) + " channels";
  else
    pcm = Convert(samples.data(), static_cast<int64_t>(samples.size() * sizeof(float)), AUDIO_F32SYS, channels,
                  frequency, limits::kMusicSeconds, outChannels, reason);
  auto clip = AudioClipDecoding::Finish(std::move(pcm), outChannels, frequency, channels);
  if (!clip || clip->frameCount == 0) {
    Log::Error("Audio clip '" + name + "' cannot be made: " + (reason.empty() ? "it holds no samples" : reason));
    return nullptr;
  }
  clip->path = name;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::OnItsWay(const std::string& path) {
  auto clip = std::make_shared<AudioClip>();
  clip->path = path;
  clip->kind = kKind;
  clip->waitingForFile = true;
  return clip;
}

void AudioClip::RegisterLoader() {
  // A failed load is a null pointer, and the cast keeps it null, so the store's caller sees the
  // failure after LoadFile has logged it.
  ResourceStore::SetLoader(AssetKind::AudioClip, [](const std::filesystem::path& file, const std::string& path) {
    return std::static_pointer_cast<Asset>(LoadFile(file, path));
  });
}

namespace {
// Initialising this constant is what installs the loader; the value only gives the call a place to
// run at start-up.
const bool loaderRegistered = [] {
  AudioClip::RegisterLoader();
  return true;
}();
}  // namespace

std::string AudioClip::name() const {
  // A path without a slash is the name itself.
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int AudioClip::frequency() const { return AudioFormat::kSampleRate; }

float AudioClip::length() const {
  // Divided as double, because float holds whole numbers exactly only up to 16,777,216, which is
  // about 349 seconds of frames at the mix rate.
  return static_cast<float>(static_cast<double>(frameCount) / AudioFormat::kSampleRate);
}

}  // namespace engine
