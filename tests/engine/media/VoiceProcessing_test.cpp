// What happens to a voice take before it is stored: the silence trimmed, a
// little padding, the level normalised, the 5 s limit, and the Ogg file as
// the engine's own clip loader reads it back.
#include "engine/media/VoiceProcessing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

namespace {

using engine::media::MediaError;
using engine::media::MediaErrorCode;
namespace voice = engine::media::voice;

constexpr int kRate = voice::kRate;
constexpr double kPi = 3.14159265358979323846;

// `silenceBefore` s of room noise, a tone of `amplitude` for `toneSeconds`,
// then `silenceAfter` s of the same noise.
std::vector<float> Take(double silenceBefore, double toneSeconds, double silenceAfter, float amplitude,
                        float noise = 0.0f, int rate = kRate) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> hiss(-noise, noise);
  std::vector<float> s;
  const auto frames = [&](double seconds) { return int(std::lround(seconds * rate)); };
  for (int i = 0; i < frames(silenceBefore); ++i) s.push_back(hiss(random));
  for (int i = 0; i < frames(toneSeconds); ++i)
    s.push_back(amplitude * float(std::sin(2 * kPi * 440.0 * i / rate)) + hiss(random));
  for (int i = 0; i < frames(silenceAfter); ++i) s.push_back(hiss(random));
  return s;
}

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::fabs(s[i]));
  return peak;
}

const float kPeak = std::pow(10.0f, voice::kPeakDb / 20.0f);  // -1 dB: 0.891

TEST(VoiceProcessing, SilenceIsTrimmedToAShortLeadAndTailAndTheLevelNormalised) {
  const double pad = voice::kLeadPad + voice::kTailPad;
  const struct {
    const char* what;
    std::vector<float> take;
    double toneSeconds;
  } cases[] = {
      {"a quiet word between silences", Take(0.8, 1.0, 1.2, 0.05f), 1.0},
      {"a loud word", Take(0.3, 0.5, 0.3, 0.99f), 0.5},
      {"room noise under the threshold", Take(0.6, 0.7, 0.6, 0.3f, 0.003f), 0.7},
      {"a word from the first sample on", Take(0.0, 0.9, 0.5, 0.2f), 0.9},
      {"a word to the last sample", Take(0.5, 0.9, 0.0, 0.2f), 0.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MediaError error;
    const std::vector<float> out = engine::media::TrimAndNormalise(c.take, kRate, error);
    ASSERT_TRUE(error.ok()) << error.reason;
    EXPECT_NEAR(double(out.size()) / kRate, c.toneSeconds + pad, 0.01);
    const size_t lead = size_t(voice::kLeadPad * kRate), tail = size_t(voice::kTailPad * kRate);
    EXPECT_EQ(Peak(out, 0, lead), 0.0f) << "the lead-in is silent";
    EXPECT_EQ(Peak(out, out.size() - tail), 0.0f) << "the tail is silent";
    EXPECT_GT(Peak(out, lead, lead + 50), 0.01f) << "the word starts right after the lead-in";
    EXPECT_NEAR(Peak(out), kPeak, 1e-4);
  }
}

TEST(VoiceProcessing, ATakeOverFiveSecondsIsCut) {
  MediaError error;
  const std::vector<float> out = engine::media::TrimAndNormalise(Take(0.0, 7.0, 0.0, 0.5f), kRate, error);
  ASSERT_TRUE(error.ok());
  EXPECT_NEAR(double(out.size()) / kRate, voice::kMaxSeconds + voice::kLeadPad + voice::kTailPad, 0.01);
  // A word that starts after the limit is never heard.
  EXPECT_TRUE(engine::media::TrimAndNormalise(Take(5.5, 1.0, 0.0, 0.5f), kRate, error).empty());
  EXPECT_EQ(error.code, MediaErrorCode::NothingHeard);
}

TEST(VoiceProcessing, SilenceOnlySaysNothingWasHeard) {
  std::vector<float> click(size_t(kRate), 0.0f);
  for (int i = 0; i < kRate * 3 / 1000; ++i) click[size_t(kRate / 2 + i)] = 0.8f;  // 3 ms: no word
  const struct {
    const char* what;
    std::vector<float> take;
  } cases[] = {
      {"nothing at all", {}},
      {"digital silence", std::vector<float>(size_t(kRate) * 2, 0.0f)},
      {"room noise", Take(2.0, 0.0, 0.0, 0.0f, 0.004f)},
      {"a click", click},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    MediaError error;
    EXPECT_TRUE(engine::media::TrimAndNormalise(c.take, kRate, error).empty());
    EXPECT_EQ(error.code, MediaErrorCode::NothingHeard);
    EXPECT_TRUE(log.Contains("Nothing was heard"));
    EXPECT_FALSE(engine::media::ProcessTake(c.take, kRate, "voice", error));
    EXPECT_EQ(error.code, MediaErrorCode::NothingHeard);
  }
}

double Rms(const engine::AudioClip& clip, int from, int to) {
  double sum = 0;
  for (int i = from; i < to; ++i) {
    const double v = clip.Sample(i) / 32768.0;
    sum += v * v;
  }
  return std::sqrt(sum / std::max(1, to - from));
}

TEST(VoiceProcessing, TheOggFileDecodesThroughTheEnginesLoaderAtItsLengthAndLevel) {
  for (int rate : {kRate, 48000, 16000}) {
    SCOPED_TRACE("taken at " + std::to_string(rate));
    MediaError error;
    auto clip = engine::media::ProcessTake(Take(0.4, 1.5, 0.6, 0.1f, 0.0f, rate), rate, "Voices/cat", error);
    ASSERT_TRUE(clip) << error.reason;
    ASSERT_TRUE(clip->clip);
    EXPECT_EQ(clip->clip->sourceFrequency(), kRate);
    EXPECT_EQ(clip->clip->sourceChannels(), 1);
    EXPECT_NEAR(clip->seconds, 1.5 + voice::kLeadPad + voice::kTailPad, 0.01);
    EXPECT_NEAR(clip->clip->length(), clip->seconds, 0.01);
    // Back through the decoder: the word is where it was, at its level (a
    // sine at peak p has a root mean square of p / sqrt 2).
    const int mix = clip->clip->frequency();
    const int start = int((voice::kLeadPad + 0.2) * mix), end = int((voice::kLeadPad + 1.3) * mix);
    EXPECT_NEAR(Rms(*clip->clip, start, end), kPeak / std::sqrt(2.0), 0.03);
    EXPECT_LT(Rms(*clip->clip, 0, int(voice::kLeadPad * mix * 0.5)), 0.01) << "the lead-in stays quiet";
    // And the same file read as a stored one.
    auto again = engine::AudioClip::Decode(clip->ogg.data(), clip->ogg.size(), "Voices/cat");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->samples(), clip->clip->samples());
  }
}

TEST(VoiceProcessing, EncodingIsTheSameEveryTime) {
  const std::vector<float> take = Take(0.1, 0.8, 0.1, 0.4f, 0.001f);
  MediaError error;
  const auto first = engine::media::EncodeOggVorbis(take, kRate, error);
  ASSERT_FALSE(first.empty()) << error.reason;
  EXPECT_EQ(first, engine::media::EncodeOggVorbis(take, kRate, error));
  EXPECT_TRUE(engine::media::EncodeOggVorbis({}, kRate, error).empty());
  EXPECT_EQ(error.code, MediaErrorCode::EncodeFailed);
  EXPECT_TRUE(engine::media::EncodeOggVorbis(take, 0, error).empty());
  EXPECT_EQ(error.code, MediaErrorCode::EncodeFailed);
}

}  // namespace
