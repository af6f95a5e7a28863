// The sound card path: SDL's own callback thread drives the mixer. SDL's
// "disk" driver plays in real time into a file, so the test reads back exactly
// what the callback mixed. The tests wait for sounds to end (with a generous
// limit) but assert nothing about timing.
#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "TestSupport.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioTestSupport.h"

using engine::AudioDevice;
using engine::AudioDeviceKind;
using engine::AudioListener;
using engine::AudioSource;
using engine::LogCapture;
using engine::LogLevel;
using testsupport::Sample;

namespace {

// Runs the mixer on SDL's disk driver. A test opens the device, lets the card's thread play,
// closes it and then reads the file back with Played. The sources are driven by the card here, so
// waiting needs no engine steps.
class SoundCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ResetOnce();
    output = dir.path() / "mix.raw";
    // SDL looks at these variables when audio is opened, so they must be set before a test calls
    // OpenReal.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    engine::GameObject::Create("Ears")->AddComponent<AudioListener>();
  }
  void TearDown() override {
    // Closing comes first: it ends the callback thread before the engine and its sources are
    // destroyed along with the fixture.
    AudioDevice::Close();
    AudioListener::SetPaused(false);
    // Later tests in this process get the dummy driver and write no file.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }

  AudioSource* NewSource(std::shared_ptr<engine::AudioClip> clip) {
    auto* source = engine::GameObject::Create("Source")->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }
  // Polls every 2 ms, up to 5000 times, so it gives up after about ten seconds. The last call
  // after the loop catches a condition that came true during the final sleep.
  static bool WaitUntil(const std::function<bool()>& done) {
    for (int waited = 0; waited < 10000; waited += 2) {
      if (done()) return true;
      SDL_Delay(2);
    }
    return done();
  }
  // The whole stream the card played, as stereo frames.
  std::vector<float> Played() const {
    // The file holds 32-bit floats, left and right in turn. Tests call this after Close, when the
    // device has finished writing.
    std::ifstream in(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
  }
  // The index of the first frame with sound on either channel. i counts single floats, so a hit at
  // float 7 is frame 3. A mix that is silent throughout gives its length in frames.
  static size_t FirstSound(const std::vector<float>& mix) {
    size_t i = 0;
    while (i < mix.size() && mix[i] == 0) ++i;
    return i / 2;
  }

  testsupport::ScratchDir dir;
  std::filesystem::path output;
  engine::Engine engine;
};

TEST_F(SoundCardTest, TwoClipsPlayAsTheirClampedSum) {
  ASSERT_TRUE(AudioDevice::OpenReal());
  EXPECT_EQ(AudioDevice::kind(), AudioDeviceKind::Real);
  EXPECT_EQ(AudioDevice::driverName(), "disk");
  EXPECT_LE(AudioDevice::bufferFrames(), 512) << "a tap is heard within about 10 ms";

  // On the left 20000 + 20000 goes over the 16-bit range and is clamped to 1.0; on the right
  // -20000 + 5000 = -15000 fits. After 2400 frames b has ended and a plays on alone.
  auto* a = NewSource(testsupport::ConstantClip(4800, 20000, -20000));
  auto* b = NewSource(testsupport::ConstantClip(2400, 20000, 5000));
  // Both start in the same buffer: held by the listener's pause meanwhile.
  AudioListener::SetPaused(true);
  a->Play();
  b->Play();
  AudioListener::SetPaused(false);
  ASSERT_TRUE(WaitUntil([&] { return !a->isPlaying() && !b->isPlaying(); }));
  EXPECT_EQ(a->timeSamples(), 4800);
  EXPECT_EQ(b->timeSamples(), 2400);
  // A silent clip played to its end proves the card went on past the sounds.
  auto* after = NewSource(testsupport::ConstantClip(1024, 0, 0));
  after->Play();
  ASSERT_TRUE(WaitUntil([&] { return !after->isPlaying(); }));
  AudioDevice::Close();

  auto mix = Played();
  const size_t start = FirstSound(mix);
  // Without this length check the loops below could read past the end of the mix.
  ASSERT_GE(mix.size() / 2, start + 4800 + 1024);
  for (size_t i = 0; i < 2400; ++i) {
    ASSERT_EQ(mix[2 * (start + i)], 1.0f) << "20000 + 20000 is clamped, frame " << i;
    ASSERT_EQ(mix[2 * (start + i) + 1], Sample(-15000)) << "frame " << i;
  }
  for (size_t i = 2400; i < 4800; ++i) {
    ASSERT_EQ(mix[2 * (start + i)], Sample(20000)) << "frame " << i;
    ASSERT_EQ(mix[2 * (start + i) + 1], Sample(-20000)) << "frame " << i;
  }
  for (size_t i = 4800; i < 4800 + 1024; ++i) ASSERT_EQ(mix[2 * (start + i)], 0.0f) << "ended, frame " << i;
}

TEST_F(SoundCardTest, PauseAndResumeKeepThePositionAndLoseNoSample) {
  ASSERT_TRUE(AudioDevice::OpenReal());
  const int frames = 30000;
  auto* source = NewSource(testsupport::RampClip(frames));  // never silent: samples 1..30000
  source->Play();
  // 2048 of 30000 frames puts the pause well inside the clip.
  ASSERT_TRUE(WaitUntil([&] { return source->timeSamples() >= 2048; }));
  source->Pause();
  const int held = source->timeSamples();
  EXPECT_EQ(held % AudioDevice::bufferFrames(), 0) << "positions are those of whole buffers already mixed";
  auto& mixer = engine::AudioMixer::Main();
  const long long mixed = mixer.FramesMixed();
  // The mixer's own counter shows that the card kept running during the pause, so an unchanged
  // position means the source was held and not that the callback had stalled.
  ASSERT_TRUE(WaitUntil([&] { return mixer.FramesMixed() >= mixed + 4 * AudioDevice::bufferFrames(); }));
  EXPECT_EQ(source->timeSamples(), held) << "paused, the position holds while the card plays on";
  EXPECT_TRUE(source->isPaused());
  source->UnPause();
  ASSERT_TRUE(WaitUntil([&] { return !source->isPlaying(); }));
  EXPECT_EQ(source->timeSamples(), frames);
  EXPECT_EQ(source->time(), source->clip()->length()) << "progress reads exactly 1 after exactly N samples";
  AudioDevice::Close();

  auto mix = Played();
  std::vector<float> heard;
  size_t silentBetween = 0;
  // The ramp has no zero sample, so a zero on the left channel is silence and not part of the
  // clip. Zeros after the last of the 30000 samples are the tail of the recording and are not
  // counted.
  for (size_t i = FirstSound(mix); i < mix.size() / 2; ++i) {
    if (mix[2 * i] != 0)
      heard.push_back(mix[2 * i]);
    else if (static_cast<int>(heard.size()) < frames)
      ++silentBetween;
  }
  std::vector<float> clip;
  for (int v = 1; v <= frames; ++v) clip.push_back(Sample(v));
  EXPECT_EQ(heard, clip) << "every sample once, in order, across the pause";
  // Four buffers were waited for during the pause; asking for three leaves one buffer of slack at
  // its edges.
  EXPECT_GE(silentBetween, 3u * AudioDevice::bufferFrames()) << "the pause was heard as silence";
}

TEST_F(SoundCardTest, WithoutASoundCardTheGameGoesOnHeadlessWithOneWarning) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  EXPECT_FALSE(AudioDevice::OpenReal());
  EXPECT_EQ(AudioDevice::kind(), AudioDeviceKind::Headless);
  // Trying again fails again but must not warn a second time.
  EXPECT_FALSE(AudioDevice::OpenReal());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("No sound card", LogLevel::Warning));

  auto* source = NewSource(testsupport::RampClip(4000));
  source->Play();
  engine.Step(1.0f / 60);
  // A sixtieth of a second at 48000 Hz is 800 frames; with no card, the engine step moves the
  // sound on.
  EXPECT_EQ(source->timeSamples(), 800) << "sounds still run their course";
}

// What the process writes to its standard error while `run` runs.
std::string StandardErrorOf(const std::function<void()>& run) {
  // The redirection is done on the file descriptor, so it also catches text that a library writes
  // itself. Flushing first keeps earlier output out of the capture. If the descriptor or the
  // temporary file cannot be had, run is still called and the result is empty.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  FILE* caught = std::tmpfile();
  if (saved < 0 || !caught) {
    run();
    return "";
  }
  dup2(fileno(caught), STDERR_FILENO);
  run();
  // Flushed before the old descriptor returns; otherwise buffered text would go to the terminal
  // and be absent from the capture.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::rewind(caught);
  std::string text;
  // c is an int so that EOF stays distinct from a byte of value 0xFF.
  for (int c; (c = std::fgetc(caught)) != EOF;) text += static_cast<char>(c);
  std::fclose(caught);
  return text;
}

// A card the sound library cannot open (here one that does not exist): the
// library's own lines stay out of the terminal, and the game's one warning
// says what happened.
TEST_F(SoundCardTest, ACardThatCannotBeOpenedIsOneLineOfOursAndNoneOfTheLibrarys) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  // SDL takes the name of the ALSA device from AUDIODEV. TearDown does not reset it, so the test
  // unsets it itself.
  setenv("AUDIODEV", "lw_no_such_card", 1);
  LogCapture log;
  const std::string printed = StandardErrorOf([] { EXPECT_FALSE(AudioDevice::OpenReal()); });
  unsetenv("AUDIODEV");
  // The failed open leaves the subsystem up on that driver; the next test
  // starts it afresh on its own.
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("No sound card", LogLevel::Warning));
}

TEST_F(SoundCardTest, ACardThatStopsIsOpenedAgainAndGivenUpIfItKeepsFailing) {
  ASSERT_TRUE(AudioDevice::OpenReal());
  auto* source = NewSource(testsupport::RampClip(30000));
  source->Play();
  ASSERT_TRUE(WaitUntil([&] { return source->timeSamples() >= 2048; }));
  LogCapture log;
  // The device is closed behind AudioDevice's back; the loss is noticed, and the card reopened, in
  // the next engine step.
  SDL_CloseAudioDevice(AudioDevice::deviceId());  // as when the card is unplugged
  engine.Step(1.0f / 60);
  EXPECT_TRUE(log.Contains("The sound card stopped", LogLevel::Warning));
  EXPECT_EQ(AudioDevice::kind(), AudioDeviceKind::Real);
  ASSERT_TRUE(WaitUntil([&] { return !source->isPlaying(); })) << "the sound carries on to its end";
  EXPECT_EQ(source->timeSamples(), 30000);

  // The first run has reached its end, so Play starts the clip anew. This second loss follows
  // closely on the first, and the device turns headless instead of reopening.
  source->Play();
  SDL_CloseAudioDevice(AudioDevice::deviceId());  // again, soon after
  engine.Step(1.0f / 60);
  EXPECT_EQ(AudioDevice::kind(), AudioDeviceKind::Headless);
  EXPECT_TRUE(log.Contains("without sound", LogLevel::Warning));
  const int at = source->timeSamples();
  engine.Step(1.0f / 60);
  // Only the difference is checked, since the card may have played some frames before it was
  // closed.
  EXPECT_EQ(source->timeSamples(), at + 800) << "the headless device plays it on";
}

TEST_F(SoundCardTest, ClosingAndReopeningKeepsSourcesWhereTheyWere) {
  auto* source = NewSource(testsupport::RampClip(4000));
  AudioDevice::OpenHeadless();
  source->Play();
  engine.Step(1.0f / 60);
  ASSERT_TRUE(AudioDevice::OpenReal());
  EXPECT_TRUE(source->isPlaying());
  // Not an equality: the headless step gave 800 frames, and the card's thread may already have
  // added more.
  EXPECT_GE(source->timeSamples(), 800);
  ASSERT_TRUE(WaitUntil([&] { return !source->isPlaying(); }));
  AudioDevice::Close();
  EXPECT_EQ(source->timeSamples(), 4000);
  // After Close a step must not bring any device back, neither the card nor the headless one.
  engine.Step(1.0f / 60);
  EXPECT_EQ(AudioDevice::kind(), AudioDeviceKind::None);
}

}  // namespace
