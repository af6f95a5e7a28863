// A clip's bounds (engine/platform/Limits.h): how long it may last by its
// kind, just under and just over, a WAV file refused by its header before it
// is decoded, and the conversion to the mix rate done piece by piece.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"

namespace {

namespace limits = engine::limits;

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

// A PCM WAV file of `frames` frames: 8 or 16 bits, a ramp in every channel.
std::string Wav(int64_t frames, int rate, int channels, int bits) {
  const uint32_t bytes = static_cast<uint32_t>(frames * channels * bits / 8);
  std::string out = "RIFF";
  Put32(out, 36 + bytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(channels));
  Put32(out, static_cast<uint32_t>(rate));
  Put32(out, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(out, static_cast<unsigned>(channels * bits / 8));
  Put16(out, static_cast<unsigned>(bits));
  out += "data";
  Put32(out, bytes);
  out.reserve(out.size() + bytes);
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      if (bits == 8)
        out += static_cast<char>(128 + (f % 64) - 32);
      else
        Put16(out, static_cast<unsigned>(static_cast<int16_t>((f % 2000) * 10 - 10000)) & 0xffff);
    }
  return out;
}

TEST(AudioLimits, AClipsKindComesFromItsName) {
  EXPECT_EQ(engine::AudioClip::KindOf("Audio/music_menu"), engine::AudioClip::Kind::Music);
  EXPECT_EQ(engine::AudioClip::KindOf("Audio/fx_tap"), engine::AudioClip::Kind::Effect);
  EXPECT_EQ(engine::AudioClip::KindOf("ThemePacks/audio/en/animals/cat"), engine::AudioClip::Kind::Speech);
  EXPECT_EQ(engine::AudioClip::MaxSeconds("Audio/music_game"), limits::kMusicSeconds);
  EXPECT_EQ(engine::AudioClip::MaxSeconds("Localization/en/Audio/alphabet/a"), limits::kSpeechSeconds);
}

TEST(AudioLimits, SpeechAndEffectsJustUnderTheirLimitPlayJustOverAreRefused) {
  for (const char* name : {"ThemePacks/audio/en/animals/cat", "Audio/fx_tap"}) {
    const int seconds = engine::AudioClip::MaxSeconds(name);
    {
      const std::string wav = Wav(int64_t{seconds} * 8000, 8000, 1, 16);
      auto clip = engine::AudioClip::Decode(wav.data(), wav.size(), name);
      ASSERT_TRUE(clip) << name;
      EXPECT_EQ(clip->samples(), seconds * 48000) << name;
    }
    engine::LogCapture log;
    const std::string wav = Wav(int64_t{seconds} * 8000 + 8000, 8000, 1, 16);
    EXPECT_FALSE(engine::AudioClip::Decode(wav.data(), wav.size(), name)) << name;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << name;
    EXPECT_TRUE(log.Contains(std::string("Audio clip '") + name +
                             "' cannot be played: it lasts 21 s, longer than the 20 s a clip of its kind may"))
        << name;
  }
}

// A 9 MB WAV saved as the menu's music peaked at 1.0 GB: the conversion
// buffer was the whole clip times SDL's len_mult. Music may last ten
// minutes; past them it is refused by its header before decoding.
TEST(AudioLimits, MusicJustUnderTenMinutesPlaysJustOverIsRefusedByItsHeader) {
  {
    const std::string wav = Wav(int64_t{limits::kMusicSeconds} * 1000, 1000, 1, 8);
    auto clip = engine::AudioClip::Decode(wav.data(), wav.size(), "Audio/music_menu");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), limits::kMusicSeconds * 48000);
  }
  engine::LogCapture log;
  const std::string wav = Wav(int64_t{limits::kMusicSeconds} * 1000 + 1000, 1000, 1, 8);
  EXPECT_FALSE(engine::AudioClip::Decode(wav.data(), wav.size(), "Audio/music_menu"));
  EXPECT_TRUE(log.Contains("it lasts 601 s, longer than the 10 minutes a clip of its kind may"));
}

// Converted piece by piece, a clip at the mix rate keeps every sample, and
// a resampled one its exact length.
TEST(AudioLimits, ALongClipConvertedPieceByPieceKeepsItsSamples) {
  const int64_t frames = 48000 * 30;  // 30 s of 16-bit stereo: past one piece
  static_assert(48000 * 30 * 4 > static_cast<int64_t>(limits::kClipConvertChunkBytes));
  const std::string wav = Wav(frames, 48000, 2, 16);
  auto clip = engine::AudioClip::Decode(wav.data(), wav.size(), "Audio/music_long");
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->samples(), frames);
  for (int64_t f = 0; f < frames; f += 997)
    ASSERT_EQ(clip->data()[f * 2], static_cast<int16_t>((f % 2000) * 10 - 10000)) << f;
  const std::string slow = Wav(22050 * 40, 22050, 1, 8);
  auto resampled = engine::AudioClip::Decode(slow.data(), slow.size(), "Audio/music_slow");
  ASSERT_TRUE(resampled);
  EXPECT_EQ(resampled->samples(), 48000 * 40);
}

// SDL allocated a data chunk's declared length before reading it: 2 GB for
// a file of a hundred bytes saying so.
TEST(AudioLimits, ADataChunkSaidToRunPastTheFileIsTakenAtItsRealLength) {
  std::string wav = Wav(800, 8000, 1, 16);
  wav.replace(40, 4, std::string("\xff\xff\xff\x7f", 4));
  auto clip = engine::AudioClip::Decode(wav.data(), wav.size(), "Audio/fx_tap");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 800 * 6);
}

}  // namespace
