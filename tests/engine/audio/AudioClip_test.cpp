// Clips: decoding Ogg Vorbis and WAV, exact lengths after conversion to the
// mix rate, and files that are not audio.
//
// The Ogg fixtures in fixtures/audio were made with sox and oggenc:
//   sox -r 44100 -c 1 -n -b 16 a.wav synth 4410s sine 440 vol 0.5   -> tone_44k_mono.ogg
//   sox -r 48000 -c 2 -n -b 16 b.wav synth 2400s sine 660 vol 0.5   -> tone_48k_stereo.ogg
//   sox -r 48000 -c 1 -n -b 16 c.wav synth 168000s sine 330 vol 0.5 -> tone_48k_mono_long.ogg
//   oggenc -q 0 (exact frame counts: 4410, 2400 and 168000)
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "TestSupport.h"
#include "engine/audio/AudioTestSupport.h"
#include "engine/log/Log.h"
#include "engine/resources/ResourceStore.h"

namespace engine {
// The Ogg check sum, from the decoder.
uint32_t OggCrc(const unsigned char* data, size_t size, uint32_t crc);
}  // namespace engine

using engine::AudioClip;
using engine::LogCapture;
using engine::LogLevel;
using engine::ResourceStore;
using testsupport::MakeWav;
using testsupport::WavSamples;

namespace {

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<char> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 440 Hz tone as interleaved samples, frames * channels of them. The channels of a frame carry
// the same value, so folding six channels to two can keep the peak near the amplitude.
std::vector<float> Sine(int frames, int channels, int rate, float amplitude = 0.5f) {
  std::vector<float> s;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s.push_back(amplitude * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / rate)));
  return s;
}

// One source format and what its clip must look like at 48000 Hz. expectedFrames is frames * 48000
// / rate, rounded down: 12345 frames at 44100 Hz come to 13436.7 and so 13436, and 1103 at 11025
// Hz come to 4802.2 and so 4802. Lengths count frames, not single samples, so the channel count
// does not enter.
struct ConversionCase {
  const char* what;
  int rate, channels;
  WavSamples kind;
  int frames;
  int expectedFrames, expectedChannels;
};

class ClipConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ClipConversionTest, ExactLengthAtTheMixRate) {
  const ConversionCase& c = GetParam();
  auto wav = MakeWav(c.rate, c.channels, c.kind, Sine(c.frames, c.channels, c.rate));
  LogCapture log;
  auto clip = AudioClip::Decode(wav.data(), wav.size(), c.what);
  ASSERT_TRUE(clip) << (log.Entries().empty() ? "" : log.Entries().back().text);
  EXPECT_EQ(clip->samples(), c.expectedFrames);
  EXPECT_EQ(clip->channels(), c.expectedChannels);
  EXPECT_EQ(clip->frequency(), 48000);
  // The clip reports the mix rate as its frequency, but still remembers the rate and channel count
  // it was made from.
  EXPECT_EQ(clip->sourceFrequency(), c.rate);
  EXPECT_EQ(clip->sourceChannels(), c.channels);
  EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.expectedFrames / 48000.0));
  // The tone survives conversion: its loudest sample is near the amplitude
  // written (0.5), not silence or noise.
  int peak = 0;
  // data() is interleaved, hence samples() * channels() entries. Widening to int first gives
  // -32768 a positive counterpart, which 16 bits cannot hold.
  for (int i = 0; i < clip->samples() * clip->channels(); ++i) peak = std::max(peak, std::abs(int{clip->data()[i]}));
  // The tolerance leaves room for what resampling and the coarse steps of 8-bit input do to the
  // peak.
  EXPECT_NEAR(peak / 32768.0, 0.5, 0.03) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ClipConversionTest,
    ::testing::Values(ConversionCase{"48k mono 16-bit", 48000, 1, WavSamples::S16, 480, 480, 1},
                      ConversionCase{"44.1k mono, one tenth of a second", 44100, 1, WavSamples::S16, 4410, 4800, 1},
                      ConversionCase{"44.1k stereo, one second", 44100, 2, WavSamples::S16, 44100, 48000, 2},
                      ConversionCase{"44.1k, a length that does not divide", 44100, 1, WavSamples::S16, 12345, 13436,
                                     1},
                      ConversionCase{"22.05k mono 8-bit", 22050, 1, WavSamples::U8, 2205, 4800, 1},
                      ConversionCase{"8k mono", 8000, 1, WavSamples::S16, 800, 4800, 1},
                      ConversionCase{"96k stereo float", 96000, 2, WavSamples::F32, 9600, 4800, 2},
                      ConversionCase{"11.025k mono 32-bit", 11025, 1, WavSamples::S32, 1103, 4802, 1},
                      ConversionCase{"48k six channels fold to stereo", 48000, 6, WavSamples::S16, 4800, 4800, 2}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return "Case" + std::to_string(info.index); });

TEST(AudioClip, SamplesAtTheMixRateAreKeptBitForBit) {
  // Eight values on two channels make four frames. Both ends of the 16-bit range are among them,
  // where a clamp or a slightly wrong scale would show.
  std::vector<int16_t> samples{0, 1, -1, 32767, -32768, 12345, -4321, 7};
  auto clip = testsupport::ClipOf("exact", 2, samples);
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->samples(), 4);
  EXPECT_EQ(std::vector<int16_t>(clip->data(), clip->data() + 8), samples);
}

TEST(AudioClip, OggVorbisDecodesWithItsExactLength) {
  // The frame counts are those after conversion: 4410 frames at 44100 Hz become 4800, while the
  // 48000 Hz file keeps its 2400.
  struct {
    const char* file;
    int frames, channels, sourceRate;
  } cases[] = {{"audio/tone_44k_mono.ogg", 4800, 1, 44100}, {"audio/tone_48k_stereo.ogg", 2400, 2, 48000}};
  for (auto& c : cases) {
    auto bytes = ReadBytes(testsupport::Fixture(c.file));
    ASSERT_FALSE(bytes.empty()) << c.file;
    auto clip = AudioClip::Decode(bytes.data(), bytes.size(), c.file);
    ASSERT_TRUE(clip) << c.file;
    EXPECT_EQ(clip->samples(), c.frames) << c.file;
    EXPECT_EQ(clip->channels(), c.channels) << c.file;
    EXPECT_EQ(clip->sourceFrequency(), c.sourceRate) << c.file;
    EXPECT_FLOAT_EQ(clip->length(), c.frames / 48000.0f) << c.file;
    EXPECT_EQ(clip->decodedFrames(), c.frames) << c.file << ": a short clip is decoded whole";
  }
}

TEST(AudioClip, ALongTrackIsDecodedAsItIsAskedFor) {
  const auto bytes = ReadBytes(testsupport::Fixture("audio/tone_48k_mono_long.ogg"));
  auto clip = AudioClip::Decode(bytes.data(), bytes.size(), "Audio/long");
  ASSERT_TRUE(clip);
  // The length is known before any sound is decoded: 168000 frames, or 3.5 s.
  ASSERT_EQ(clip->samples(), 168000);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->decodedFrames(), 0) << "nothing is decoded before it is asked for";
  clip->DecodeTo(30000);
  // Decoding may run past the frame asked for, so the lower bound is not an equality. The next
  // check shows that it still stops short of the whole track.
  EXPECT_GE(clip->decodedFrames(), 30000);
  EXPECT_LT(clip->decodedFrames(), clip->samples());
  // The copy is taken while the track is partly decoded, so it can reach the end only through
  // state shared with the original. Asking for 5000 frames beyond the end stops at samples().
  const AudioClip copy = *clip;
  clip->DecodeTo(clip->samples() + 5000);
  EXPECT_EQ(clip->decodedFrames(), clip->samples());
  EXPECT_EQ(copy.decodedFrames(), copy.samples()) << "a copy shares the decoding";

  // The same samples as decoding the whole file at once.
  int channels = 0, rate = 0;
  // stb_vorbis allocates this buffer with malloc and leaves it to the caller, hence the free at
  // the end. The file is mono, so a frame number is also an index into the buffer.
  short* whole = nullptr;
  const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &channels, &rate, &whole);
  ASSERT_EQ(frames, 168000);
  for (int f = 0; f < frames; ++f) ASSERT_EQ(whole[f], clip->Sample(f)) << f;
  std::free(whole);
}

TEST(AudioClip, ALongTrackThatEndsEarlyLogsOnceAndStaysSilentAfter) {
  // The last page claims 2,000 frames more than the stream holds, with its
  // check sum made to match.
  auto bytes = ReadBytes(testsupport::Fixture("audio/tone_48k_mono_long.ogg"));
  // The string is a copy used just for searching. The edits go through page, which points into
  // bytes, the buffer that is decoded later.
  std::string text(bytes.begin(), bytes.end());
  const size_t last = text.rfind("OggS");
  ASSERT_NE(last, std::string::npos);
  auto* page = reinterpret_cast<unsigned char*>(bytes.data() + last);
  uint64_t granule = 0;
  // Bytes 6 to 13 of an Ogg page hold its granule position, low byte first. For Vorbis that is the
  // number of frames finished by the end of the page, so on the last page it gives the length of
  // the stream.
  for (int b = 0; b < 8; ++b) granule |= uint64_t{page[6 + b]} << (8 * b);
  ASSERT_EQ(granule, 168000u);
  granule += 2000;
  for (int b = 0; b < 8; ++b) page[6 + b] = static_cast<unsigned char>(granule >> (8 * b));
  // The check sum is defined over the page with its own four bytes at zero, so they must be
  // cleared before OggCrc runs. The last page reaches to the end of the file, which makes its size
  // bytes.size() - last.
  std::fill(page + 22, page + 26, 0);
  const uint32_t crc = engine::OggCrc(page, bytes.size() - last, 0);
  for (int b = 0; b < 4; ++b) page[22 + b] = static_cast<unsigned char>(crc >> (8 * b));

  LogCapture log;
  auto clip = AudioClip::Decode(bytes.data(), bytes.size(), "Audio/long");
  ASSERT_TRUE(clip) << "the pages are whole: the shortfall shows only when decoded";
  // 168000 real frames plus the 2000 claimed ones.
  EXPECT_EQ(clip->samples(), 170000);
  clip->DecodeTo(clip->samples());
  // The second call finds nothing left to decode and must not repeat the error; the count of log
  // entries below depends on it.
  clip->DecodeTo(clip->samples());
  // The missing frames count as decoded too, so a caller waiting for the full length is not left
  // waiting.
  EXPECT_EQ(clip->decodedFrames(), clip->samples());
  ASSERT_EQ(log.Entries().size(), 1u);
  // (The decoder gives the last block whole when the length no longer trims it.)
  EXPECT_TRUE(log.Contains("'Audio/long' ends early (168512 of 170000 frames)", LogLevel::Error))
      << log.Entries()[0].text;
  for (int f = 168512; f < 170000; ++f) ASSERT_EQ(clip->Sample(f), 0) << f;
}

// A stream declaring ten minutes took their memory up front: the blocks
// are held only as decoding reaches them.
TEST(AudioClip, AStreamedClipHoldsOnlyWhatItHasDecoded) {
  auto bytes = ReadBytes(testsupport::Fixture("audio/tone_48k_mono_long.ogg"));
  std::string text(bytes.begin(), bytes.end());
  const size_t last = text.rfind("OggS");
  auto* page = reinterpret_cast<unsigned char*>(bytes.data() + last);
  // One frame less than ten minutes: 28,799,999, which still fits the int that samples() returns.
  const uint64_t granule = uint64_t{10} * 60 * 48000 - 1;
  for (int b = 0; b < 8; ++b) page[6 + b] = static_cast<unsigned char>(granule >> (8 * b));
  // As above, the check sum is cleared, computed and stored low byte first; otherwise the page
  // would be refused as damaged before the length mattered.
  std::fill(page + 22, page + 26, 0);
  const uint32_t crc = engine::OggCrc(page, bytes.size() - last, 0);
  for (int b = 0; b < 4; ++b) page[22 + b] = static_cast<unsigned char>(crc >> (8 * b));
  LogCapture log;
  auto clip = AudioClip::Decode(bytes.data(), bytes.size(), "Audio/music_long");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), static_cast<int>(granule));
  EXPECT_EQ(clip->heldFrames(), 0);
  clip->DecodeTo(30000);
  // Memory is held in blocks, so the limit is given in blocks rather than as the 30000 frames
  // asked for.
  EXPECT_LE(clip->heldFrames(), 2 * AudioClip::kBlockFrames);
  clip->DecodeTo(clip->samples());
  EXPECT_EQ(clip->decodedFrames(), clip->samples());
  EXPECT_LE(clip->heldFrames(), 200000) << "the real 3.5 s, not the declared ten minutes";
  // The last declared frame lies far beyond what is held, and reading it must still give silence.
  EXPECT_EQ(clip->Sample(clip->samples() - 1), 0);
  EXPECT_TRUE(log.Contains("ends early"));
}

TEST(AudioClip, CreateConvertsGeneratedSamples) {
  // 22050 samples at 22050 Hz last one second, hence 48000 frames at the mix rate.
  auto clip = AudioClip::Create("beep", Sine(22050, 1, 22050), 1, 22050);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 48000);
  EXPECT_EQ(clip->name(), "beep");

  LogCapture log;
  EXPECT_FALSE(AudioClip::Create("odd", std::vector<float>(5), 2, 48000)) << "5 samples are not whole stereo frames";
  // No samples at all are refused as well, rather than giving a clip of length zero.
  EXPECT_FALSE(AudioClip::Create("none", {}, 1, 48000));
  EXPECT_TRUE(log.Contains("'odd'", LogLevel::Error));
  EXPECT_TRUE(log.Contains("'none'", LogLevel::Error));
}

// Files that must give no clip, each with one error line naming the resource
// and the file.
class ClipStoreTest : public ::testing::Test {
 protected:
  // Lays out a resource folder with good, cut and foreign files, then points the store at it. Load
  // is given paths without an extension, so each file here has its own base name.
  void SetUp() override {
    root = dir.path() / "res";
    std::filesystem::create_directories(root / "Audio");
    std::filesystem::copy_file(testsupport::Fixture("audio/tone_44k_mono.ogg"), root / "Audio" / "tone.ogg");
    auto ogg = ReadBytes(testsupport::Fixture("audio/tone_48k_stereo.ogg"));
    Write("Audio/halfcut.ogg", std::string(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2)));
    Write("Audio/endcut.ogg", std::string(ogg.begin(), ogg.end() - 20));
    // An Ogg Vorbis stream opens with a 58-byte page, so 60 bytes hold that page and just the
    // start of the next.
    Write("Audio/headonly.ogg", std::string(ogg.begin(), ogg.begin() + 60));
    Write("Audio/words.ogg", "These are not the sounds you are looking for.\n");
    Write("Audio/empty.wav", "");
    // The explicit length of 24 is needed because the text contains zero bytes: without it the
    // string would end after "RIFF\x10".
    Write("Audio/badheader.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24));
    // A well-formed WAV file with no frames in it; the header alone does not make a clip.
    auto silent = MakeWav(48000, 1, WavSamples::S16, {});
    Write("Audio/silent.wav", std::string(silent.begin(), silent.end()));
    auto wav = MakeWav(44100, 1, WavSamples::S16, Sine(441, 1, 44100));
    Write("Audio/short.wav", std::string(wav.begin(), wav.end()));
    Write("Audio/disguised.wav", std::string(ogg.begin(), ogg.end()));  // Ogg data behind a .wav name
    ResourceStore::SetRoot(root);
  }
  // The store is static and outlives the fixture. Releasing its clips keeps a later test from
  // being handed one of these for the same path.
  void TearDown() override { ResourceStore::ReleaseAll(); }
  // The path is relative to root, and its folder must exist. The temporary stream closes at the
  // end of the statement, so the file is complete when Write returns.
  void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(root / path, std::ios::binary) << bytes;
  }
  testsupport::ScratchDir dir;
  std::filesystem::path root;
};

TEST_F(ClipStoreTest, LoadsThroughTheStoreAndShares) {
  auto tone = ResourceStore::Load<AudioClip>("Audio/tone");
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->samples(), 4800);
  EXPECT_EQ(tone->path, "Audio/tone");
  EXPECT_EQ(tone->name(), "tone");
  // This compares the handles, not the sounds: a second load gives the very same clip.
  EXPECT_EQ(ResourceStore::Load<AudioClip>("Audio/tone"), tone);
  auto wav = ResourceStore::Load<AudioClip>("Audio/short");
  ASSERT_TRUE(wav);
  // 441 frames at 44100 Hz are a hundredth of a second, so 480 at the mix rate.
  EXPECT_EQ(wav->samples(), 480);
  auto disguised = ResourceStore::Load<AudioClip>("Audio/disguised");
  ASSERT_TRUE(disguised) << "the content decides the format, not the name";
  EXPECT_EQ(disguised->samples(), 2400);
}

TEST_F(ClipStoreTest, FilesThatAreNotAudioGiveNoClipAndOneError) {
  const char* bad[] = {"Audio/words", "Audio/halfcut",   "Audio/endcut", "Audio/headonly",
                       "Audio/empty", "Audio/badheader", "Audio/silent"};
  for (const char* path : bad) {
    LogCapture log;
    EXPECT_FALSE(ResourceStore::Load<AudioClip>(path)) << path;
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << path;
    const std::string file = std::filesystem::path(path).filename().string();
    EXPECT_TRUE(log.Contains(std::string("'") + path + "'", LogLevel::Error)) << "names the resource: " << path;
    // The quoted resource path is followed by a quote mark, so "words." with its dot can match
    // only the file name with its extension.
    EXPECT_TRUE(log.Contains(file + ".", LogLevel::Error)) << "names the file: " << path;
  }
  // A failed load must leave no entry behind in the store.
  EXPECT_TRUE(ResourceStore::LoadedPaths().empty());
}

// A cut Ogg file used to play as a shorter clip, and a flipped bit as noise:
// every page's check sum and the stream's last page are now checked, so each
// damaged copy gives no clip and one error saying what is wrong.
TEST(AudioClip, ADamagedOggStreamIsRefusedWithItsReason) {
  std::ifstream in(testsupport::Fixture("audio/tone_48k_stereo.ogg"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 400u);
  // Returns a copy of the good stream with a single bit changed in the byte at the given position,
  // leaving the length as it was.
  auto flip = [&](size_t at) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 0x08);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"cut in the first page", good.substr(0, 40), "cut short inside its page 1"},
      {"cut at a third", good.substr(0, good.size() / 3), "cut short"},
      {"cut one byte short", good.substr(0, good.size() - 1), "cut short inside its page"},
      {"a flip in the headers", flip(60), "damaged"},
      {"a flip in the sound", flip(good.size() - 20), "damaged (the check sum does not match)"},
      {"junk after the end", good + "junk", "damaged or cut short at its page"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(AudioClip::Decode(c.bytes.data(), c.bytes.size(), "Audio/tone")) << c.what;
    // All entries are counted here, not just errors, so a warning next to the error would fail as
    // well.
    ASSERT_EQ(log.Entries().size(), 1u) << c.what;
    EXPECT_TRUE(log.Contains(c.says, LogLevel::Error)) << c.what << ": " << log.Entries()[0].text;
  }
  // The untouched bytes still decode, so the refusals above come from the damage and not from the
  // fixture.
  EXPECT_TRUE(AudioClip::Decode(good.data(), good.size(), "Audio/tone"));
}

}  // namespace
