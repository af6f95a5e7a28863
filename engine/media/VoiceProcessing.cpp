/*
 * Turns a raw mono recording into a trimmed, levelled Ogg Vorbis clip. ProcessTake runs the chain:
 * TrimAndNormalise works at the recording's own rate, EncodeOggVorbis resamples to voice::kRate
 * through ResampleMono before encoding, and the bytes are then decoded again to give the playable
 * clip. The two main steps clear `error` on entry and report failure by returning an empty vector
 * with `error` filled in, so callers test for emptiness before going on. Data passes between steps
 * only through arguments and results.
 */
#include "engine/media/VoiceProcessing.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

namespace engine::media {

namespace {

// Fills in `error` and logs the same reason once; callers then return their own empty value.
bool Fail(MediaError& error, MediaErrorCode code, const std::string& reason) {
  error.code = code;
  error.reason = reason;
  Log::Warning(reason);
  return false;
}

constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest frame: 0.0125 s at 22050 Hz is 275.625, so 276.
int Frames(double seconds, int rate) { return int(std::lround(seconds * rate)); }

// Where the sound first stays above the threshold for the run (its first
// loud sample), walking `step` (+1 or -1) from `from`; -1 when it never does.
// The level is the root mean square over the last kSilenceWindow walked.
long FirstSound(const std::vector<float>& s, int rate, long from, int step) {
  const long n = long(s.size());
  const long window = std::max(1, Frames(voice::kSilenceWindow, rate));
  const long run = std::max(1, Frames(voice::kSilenceRun, rate));
  // The squared threshold times the window length can be compared with a plain sum of squares,
  // which saves a division and a root per sample. With a threshold of 0.02 and a window of 100,
  // the sum must pass 0.04. Until the window has filled, the samples not yet walked count as
  // silence.
  const double threshold = double(voice::kSilenceThreshold) * voice::kSilenceThreshold * window;
  double squares = 0;
  long loudSince = -1, walked = 0;
  for (long i = from; i >= 0 && i < n; i += step, ++walked) {
    squares += double(s[i]) * s[i];
    // Drops the sample that just left the window, in either direction: with a window of 3 walking
    // forwards, i = 3 removes s[0] and keeps 1 to 3.
    if (walked >= window) {
      const float old = s[i - step * window];
      squares -= double(old) * old;
    }
    if (squares > threshold) {
      if (loudSince < 0) loudSince = i;
      // The run must be unbroken, but the answer is where it began: with a run of 5 starting at
      // 100, this returns 100 once i reaches 104.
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
  // Anything past kMaxSeconds is cut before the search, so it affects neither the trim nor the
  // peak.
  const long length = std::min(long(mono.size()), long(Frames(voice::kMaxSeconds, rate)));
  const std::vector<float> take(mono.begin(), mono.begin() + length);
  const long start = FirstSound(take, rate, 0, 1);
  if (start < 0) {
    Fail(error, MediaErrorCode::NothingHeard, "Nothing was heard in the voice take (only silence)");
    return {};
  }
  // The backward walk gives the last loud sample; adding one makes `end` exclusive.
  const long end = FirstSound(take, rate, length - 1, -1) + 1;
  // The peak is taken inside the trimmed range only, so a click outside it cannot hold the gain
  // down.
  float peak = 0;
  for (long i = start; i < end; ++i) peak = std::max(peak, std::fabs(take[i]));
  // Decibels become an amplitude: a kPeakDb of -6, for instance, is about 0.5, so a peak of 0.25
  // gets a gain of about 2.
  const float gain = peak > 0 ? std::pow(10.0f, voice::kPeakDb / 20.0f) / peak : 1.0f;
  std::vector<float> out(std::size_t(Frames(voice::kLeadPad, rate)), 0.0f);
  out.reserve(out.size() + std::size_t(end - start) + std::size_t(Frames(voice::kTailPad, rate)));
  for (long i = start; i < end; ++i) out.push_back(std::clamp(take[i] * gain, -1.0f, 1.0f));
  out.resize(out.size() + std::size_t(Frames(voice::kTailPad, rate)), 0.0f);
  return out;
}

namespace {}  // namespace

// Equal or unusable rates return the input unchanged. The result can be empty for a very short
// input: one sample going from 48000 to 8000 rounds to none.
std::vector<float> ResampleMono(const std::vector<float>& mono, int from, int to) {
  if (from == to || from <= 0 || to <= 0 || mono.empty()) return mono;
  // A windowed sinc: below both rates' halves (5 % short of the lower one),
  // 16 zero crossings either side, a Hann window; every output sample's
  // weights add up to one, so the ends keep their level too.
  const double step = double(from) / to;  // input samples per output sample
  const double cutoff = std::min(1.0, double(to) / from) * 0.95;
  const double half = 16.0 / cutoff;
  const long n = long(mono.size());
  const auto outSize = std::size_t(std::llround(double(n) / step));
  std::vector<float> out(outSize);
  for (std::size_t o = 0; o < outSize; ++o) {
    // Lines up sample middles rather than first samples, so the sound does not shift. From 48000
    // to 24000 the step is 2, and output 0 sits at 0.5, halfway between inputs 0 and 1.
    const double centre = (double(o) + 0.5) * step - 0.5;
    const long first = std::max(0L, long(std::ceil(centre - half))),
               last = std::min(n - 1, long(std::floor(centre + half)));
    double sum = 0, weights = 0;
    for (long i = first; i <= last; ++i) {
      const double x = double(i) - centre;
      const double u = cutoff * x;
      // At the centre the quotient would be 0 / 0; its limit is 1.
      const double sinc = std::fabs(u) < 1e-9 ? 1.0 : std::sin(kPi * u) / (kPi * u);
      const double w = sinc * 0.5 * (1.0 + std::cos(kPi * x / half));
      sum += w * mono[std::size_t(i)];
      weights += w;
    }
    out[o] = weights > 0 ? float(sum / weights) : 0.0f;
  }
  return out;
}

std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& mono, int rate, MediaError& error) {
  error = {};
  if (rate <= 0) {
    Fail(error, MediaErrorCode::EncodeFailed, "A voice clip with no sample rate cannot be encoded");
    return {};
  }
  const std::vector<float> samples = ResampleMono(mono, rate, voice::kRate);
  // Tested after resampling, which can itself leave nothing.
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
  // Copies the page at once, since its pointers refer to memory the stream reuses.
  const auto emit = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, commentHeader, codebooks;
  // Vorbis needs its three headers first and in this order. Flushing them makes the audio start on
  // a fresh page, as the format demands.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codebooks);
  while (ogg_stream_flush(&stream, &page) != 0) emit();

  constexpr std::size_t kChunk = 1024;
  bool ended = false;
  // Moves every block the encoder has ready through to finished pages. It must run after each
  // write, including the closing one; pages not yet full stay in the stream for a later call.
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
  // A write of zero samples tells the encoder the input is over, so the following drain gets the
  // remaining blocks and the end-of-stream mark.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (!ended && ogg_stream_flush(&stream, &page) != 0) emit();

  // Torn down in reverse order of set-up; `info` goes last because `dsp` points to it.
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
  // Decoding the encoded bytes proves they are readable and makes the clip sound exactly as
  // stored, coding losses included.
  clip.clip = AudioClip::Decode(clip.ogg.data(), clip.ogg.size(), name);
  if (!clip.clip) {
    Fail(error, MediaErrorCode::EncodeFailed, "The voice clip '" + name + "' does not decode after encoding");
    return std::nullopt;
  }
  clip.clip->path = name;
  // `trimmed` is still at the recording's rate, so that rate gives the length, pads included:
  // 72000 samples at 48000 are 1.5 s.
  clip.seconds = double(trimmed.size()) / rate;
  return clip;
}

}  // namespace engine::media
