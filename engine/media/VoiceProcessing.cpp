#include "engine/media/VoiceProcessing.h"

#include <SDL.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

namespace engine::media {

namespace {

bool Fail(MediaError& error, MediaErrorCode code, const std::string& reason) {
  error.code = code;
  error.reason = reason;
  Log::Warning(reason);
  return false;
}

int Frames(double seconds, int rate) { return int(std::lround(seconds * rate)); }

// Where the sound first stays above the threshold for the run (its first
// loud sample), walking `step` (+1 or -1) from `from`; -1 when it never does.
// The level is the root mean square over the last kSilenceWindow walked.
long FirstSound(const std::vector<float>& s, int rate, long from, int step) {
  const long n = long(s.size());
  const long window = std::max(1, Frames(voice::kSilenceWindow, rate));
  const long run = std::max(1, Frames(voice::kSilenceRun, rate));
  const double threshold = double(voice::kSilenceThreshold) * voice::kSilenceThreshold * window;
  double squares = 0;
  long loudSince = -1, walked = 0;
  for (long i = from; i >= 0 && i < n; i += step, ++walked) {
    squares += double(s[i]) * s[i];
    if (walked >= window) {
      const float old = s[i - step * window];
      squares -= double(old) * old;
    }
    if (squares > threshold) {
      if (loudSince < 0) loudSince = i;
      if (std::labs(i - loudSince) + 1 >= run) return loudSince;
    } else {
      loudSince = -1;
    }
  }
  return -1;
}

}  // namespace

std::vector<float> TrimAndNormalise(const std::vector<float>& mono, int rate, MediaError& error) {
  error = {};
  if (rate <= 0) {
    Fail(error, MediaErrorCode::NothingHeard, "A voice take with no sample rate holds nothing");
    return {};
  }
  const long length = std::min(long(mono.size()), long(Frames(voice::kMaxSeconds, rate)));
  const std::vector<float> take(mono.begin(), mono.begin() + length);
  const long start = FirstSound(take, rate, 0, 1);
  if (start < 0) {
    Fail(error, MediaErrorCode::NothingHeard, "Nothing was heard in the voice take (only silence)");
    return {};
  }
  const long end = FirstSound(take, rate, length - 1, -1) + 1;
  float peak = 0;
  for (long i = start; i < end; ++i) peak = std::max(peak, std::fabs(take[i]));
  const float gain = peak > 0 ? std::pow(10.0f, voice::kPeakDb / 20.0f) / peak : 1.0f;
  std::vector<float> out(std::size_t(Frames(voice::kLeadPad, rate)), 0.0f);
  out.reserve(out.size() + std::size_t(end - start) + std::size_t(Frames(voice::kTailPad, rate)));
  for (long i = start; i < end; ++i) out.push_back(std::clamp(take[i] * gain, -1.0f, 1.0f));
  out.resize(out.size() + std::size_t(Frames(voice::kTailPad, rate)), 0.0f);
  return out;
}

namespace {

// Mono samples from `rate` to kRate through SDL's resampler.
std::vector<float> ToStoredRate(const std::vector<float>& mono, int rate) {
  if (rate == voice::kRate || mono.empty()) return mono;
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, rate, AUDIO_F32SYS, 1, voice::kRate);
  if (!stream) return {};
  std::vector<float> out;
  if (SDL_AudioStreamPut(stream, mono.data(), int(mono.size() * sizeof(float))) == 0 &&
      SDL_AudioStreamFlush(stream) == 0) {
    out.resize(std::size_t(SDL_AudioStreamAvailable(stream)) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, out.data(), int(out.size() * sizeof(float)));
    out.resize(got > 0 ? std::size_t(got) / sizeof(float) : 0);
  }
  SDL_FreeAudioStream(stream);
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& mono, int rate, MediaError& error) {
  error = {};
  if (rate <= 0) {
    Fail(error, MediaErrorCode::EncodeFailed, "A voice clip with no sample rate cannot be encoded");
    return {};
  }
  const std::vector<float> samples = ToStoredRate(mono, rate);
  if (samples.empty()) {
    Fail(error, MediaErrorCode::EncodeFailed, "An empty voice clip cannot be encoded");
    return {};
  }
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, voice::kRate, voice::kOggQuality) != 0) {
    vorbis_info_clear(&info);
    Fail(error, MediaErrorCode::EncodeFailed, "The Vorbis encoder refused its settings");
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // A fixed serial number: the same take always gives the same bytes.
  ogg_stream_init(&stream, 0x4c57);

  std::vector<std::uint8_t> out;
  ogg_page page;
  const auto emit = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, commentHeader, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codebooks);
  while (ogg_stream_flush(&stream, &page) != 0) emit();

  constexpr std::size_t kChunk = 1024;
  bool ended = false;
  const auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (!ended && ogg_stream_pageout(&stream, &page) != 0) {
          emit();
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
  };
  for (std::size_t at = 0; at < samples.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, samples.size() - at);
    float** buffer = vorbis_analysis_buffer(&dsp, int(n));
    std::memcpy(buffer[0], samples.data() + at, n * sizeof(float));
    vorbis_analysis_wrote(&dsp, int(n));
    drain();
  }
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (!ended && ogg_stream_flush(&stream, &page) != 0) emit();

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::optional<VoiceClip> ProcessTake(const std::vector<float>& mono, int rate, const std::string& name,
                                     MediaError& error) {
  std::vector<float> trimmed = TrimAndNormalise(mono, rate, error);
  if (trimmed.empty()) return std::nullopt;
  VoiceClip clip;
  clip.ogg = EncodeOggVorbis(trimmed, rate, error);
  if (clip.ogg.empty()) return std::nullopt;
  clip.clip = AudioClip::Decode(clip.ogg.data(), clip.ogg.size(), name);
  if (!clip.clip) {
    Fail(error, MediaErrorCode::EncodeFailed, "The voice clip '" + name + "' does not decode after encoding");
    return std::nullopt;
  }
  clip.clip->path = name;
  clip.seconds = double(trimmed.size()) / rate;
  return clip;
}

}  // namespace engine::media
