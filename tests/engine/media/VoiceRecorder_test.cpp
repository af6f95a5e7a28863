// The voice recorder as the pack editor drives it: a take from the fake
// microphone in real-time steps, its live level, the 5 s limit, the
// failures (no microphone, a bad file, nothing heard, a second take), the
// browser's bridge, and SDL's capture device (its "disk" driver reads a
// file in real time as if it were a microphone).
#include "engine/media/VoiceRecorder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/media/MediaDump.h"
#include "engine/scene/Engine.h"

namespace {

using engine::media::MediaError;
using engine::media::MediaErrorCode;
using engine::media::RecorderState;
using engine::media::VoiceRecorder;
namespace voice = engine::media::voice;

constexpr double kPi = 3.14159265358979323846;
constexpr double kStep = 1.0 / 60;

// Stereo 16-bit samples at `rate`: `before` s of silence, a tone at
// `amplitude` for `tone` s, `after` s of silence.
std::vector<int16_t> Stereo(int rate, double before, double tone, double after, double amplitude) {
  std::vector<int16_t> s;
  const auto frames = [&](double seconds) { return int(std::lround(seconds * rate)); };
  for (int i = 0; i < frames(before) * 2; ++i) s.push_back(0);
  for (int i = 0; i < frames(tone); ++i) {
    const auto v = int16_t(std::lround(amplitude * 32767 * std::sin(2 * kPi * 330.0 * i / rate)));
    s.push_back(v), s.push_back(v);
  }
  for (int i = 0; i < frames(after) * 2; ++i) s.push_back(0);
  return s;
}

void WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& stereo, int rate) {
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(stereo.size() * 2);
  out << "RIFF";
  u32(36 + bytes);
  out << "WAVEfmt ";
  u32(16), u16(1), u16(2), u32(uint32_t(rate)), u32(uint32_t(rate) * 4), u16(4), u16(16);
  out << "data";
  u32(bytes);
  out.write(reinterpret_cast<const char*>(stereo.data()), std::streamsize(bytes));
}

class VoiceRecorderTest : public ::testing::Test {
 protected:
  std::filesystem::path Microphone(double before, double tone, double after, int rate = 44100) {
    const auto file = dir.path() / ("mic" + std::to_string(++files) + ".wav");
    WriteWav(file, Stereo(rate, before, tone, after, 0.5), rate);
    VoiceRecorder::UseFakeMicrophone(file);
    return file;
  }
  testsupport::ScratchDir dir;
  int files = 0;
};

TEST_F(VoiceRecorderTest, TheFakeMicrophoneIsHeardInRealTimeWithALiveLevel) {
  Microphone(0.5, 1.0, 0.5);
  VoiceRecorder recorder;
  int finished = 0;
  recorder.onFinished.Subscribe([&] { ++finished; });
  MediaError error;
  ASSERT_TRUE(recorder.Start(error)) << error.reason;
  EXPECT_EQ(recorder.state(), RecorderState::Recording);
  float loudest = 0;
  for (int frame = 1; frame <= 132; ++frame) {  // 2.2 s
    recorder.Advance(kStep);
    EXPECT_NEAR(recorder.seconds(), frame * kStep, 1.0 / voice::kRate) << "frame " << frame;
    const double t = frame * kStep;
    if (t < 0.45) {
      EXPECT_EQ(recorder.level(), 0.0f) << "silence at " << t;
    } else if (t > 0.6 && t < 1.45) {
      EXPECT_GT(recorder.level(), 0.8f) << "the tone (-6 dB) at " << t;
    } else if (t > 1.7) {
      EXPECT_LT(recorder.level(), 0.05f) << "quiet again at " << t;
    }
    loudest = std::max(loudest, recorder.level());
  }
  EXPECT_LE(loudest, 1.0f);
  EXPECT_EQ(finished, 0);
  recorder.Stop();
  ASSERT_EQ(recorder.state(), RecorderState::Done) << recorder.error().reason;
  EXPECT_EQ(finished, 1);
  ASSERT_TRUE(recorder.clip());
  EXPECT_NEAR(recorder.clip()->length(), 1.0 + voice::kLeadPad + voice::kTailPad, 0.02);
  EXPECT_FALSE(recorder.ogg().empty());
  EXPECT_EQ(recorder.level(), 0.0f);
  // Stopping again, or moving on, changes nothing.
  recorder.Stop();
  recorder.Advance(1.0);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(recorder.state(), RecorderState::Done);
}

TEST_F(VoiceRecorderTest, TheFinishedTakePlaysAtOnceThroughTheMixer) {
  Microphone(0.3, 0.6, 0.3);
  engine::Engine engine;
  engine::AudioDevice::OpenHeadless();
  engine::AudioDevice::SetCapture(true);
  engine::GameObject::Create("Ears")->AddComponent<engine::AudioListener>();
  auto* source = engine::GameObject::Create("Playback")->AddComponent<engine::AudioSource>();
  VoiceRecorder recorder;
  recorder.onFinished.Subscribe([&] {
    source->SetClip(recorder.clip());
    source->Play();
  });
  MediaError error;
  ASSERT_TRUE(recorder.Start(error));
  for (int i = 0; i < 72; ++i) engine.Step(float(kStep));
  EXPECT_EQ(engine::AudioDevice::TakeCaptured().size(), 72u * 800 * 2);
  recorder.Stop();
  for (int i = 0; i < 60; ++i) engine.Step(float(kStep));
  const std::vector<float> mix = engine::AudioDevice::TakeCaptured();
  engine::AudioDevice::Close();
  float peak = 0;
  for (float v : mix) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.89f, 0.08f) << "the normalised take, heard";
  EXPECT_FALSE(source->isPlaying()) << "played to its end within a second";
}

TEST_F(VoiceRecorderTest, ATakeStopsByItselfAtFiveSeconds) {
  Microphone(0.2, 7.0, 0.0, 48000);
  VoiceRecorder recorder;
  int finished = 0;
  recorder.onFinished.Subscribe([&] { ++finished; });
  MediaError error;
  ASSERT_TRUE(recorder.Start(error));
  int frames = 0;
  while (recorder.isRecording() && frames < 600) {
    recorder.Advance(kStep);
    ++frames;
  }
  EXPECT_EQ(frames, 300) << "stopped on the frame that reached 5 s";
  ASSERT_EQ(recorder.state(), RecorderState::Done) << recorder.error().reason;
  EXPECT_EQ(finished, 1);
  EXPECT_DOUBLE_EQ(recorder.seconds(), voice::kMaxSeconds);
  EXPECT_NEAR(recorder.clip()->length(), voice::kMaxSeconds - 0.2 + voice::kLeadPad + voice::kTailPad, 0.02);
}

TEST_F(VoiceRecorderTest, ATakeOfSilenceSaysNothingWasHeard) {
  Microphone(1.0, 0.0, 0.0);
  VoiceRecorder recorder;
  int finished = 0;
  recorder.onFinished.Subscribe([&] { ++finished; });
  MediaError error;
  ASSERT_TRUE(recorder.Start(error));
  for (int i = 0; i < 90; ++i) recorder.Advance(kStep);  // past the file's end: a quiet room
  recorder.Stop();
  EXPECT_EQ(recorder.state(), RecorderState::Failed);
  EXPECT_EQ(recorder.error().code, MediaErrorCode::NothingHeard);
  EXPECT_FALSE(recorder.clip());
  EXPECT_TRUE(recorder.ogg().empty());
  EXPECT_EQ(finished, 1);
}

TEST_F(VoiceRecorderTest, ABadFakeMicrophoneFailsTheStartAndNamesTheFile) {
  const auto notWav = dir.path() / "notes.wav";
  std::ofstream(notWav) << "not a sound";
  for (const auto& file : {dir.path() / "missing.wav", notWav}) {
    SCOPED_TRACE(file.filename().string());
    VoiceRecorder::UseFakeMicrophone(file);
    engine::LogCapture log;
    VoiceRecorder recorder;
    MediaError error;
    EXPECT_FALSE(recorder.Start(error));
    EXPECT_EQ(error.code, MediaErrorCode::NoMicrophone);
    EXPECT_NE(error.reason.find(file.filename().string()), std::string::npos) << error.reason;
    EXPECT_EQ(recorder.state(), RecorderState::Failed);
    EXPECT_EQ(recorder.error().code, MediaErrorCode::NoMicrophone);
    EXPECT_TRUE(log.Contains(file.filename().string(), engine::LogLevel::Warning));
  }
}

TEST_F(VoiceRecorderTest, AHeadlessRunHearsOnlyItsFakeMicrophone) {
  VoiceRecorder::UseHeadless(true);
  VoiceRecorder recorder;
  MediaError error;
  EXPECT_FALSE(recorder.Start(error));
  EXPECT_EQ(error.code, MediaErrorCode::NoMicrophone);
  EXPECT_NE(error.reason.find("--fake-microphone"), std::string::npos) << error.reason;
  Microphone(0.0, 1.0, 0.0);
  EXPECT_TRUE(recorder.Start(error)) << error.reason;
}

TEST_F(VoiceRecorderTest, OneTakeAtATimeAndAnEndedRecorderFreesTheMicrophone) {
  Microphone(0.1, 1.0, 0.1);
  MediaError error;
  VoiceRecorder second;
  {
    VoiceRecorder first;
    ASSERT_TRUE(first.Start(error));
    first.Advance(0.5);
    EXPECT_FALSE(second.Start(error));
    EXPECT_EQ(error.code, MediaErrorCode::BusyRecording);
    EXPECT_FALSE(first.Start(error)) << "a running take is not started over";
    EXPECT_EQ(first.state(), RecorderState::Recording);
    EXPECT_EQ(second.state(), RecorderState::Idle);
    first.Advance(0.5);
    EXPECT_NEAR(first.seconds(), 1.0, 1e-3);
  }
  // The first recorder is gone with its take: the microphone is free.
  ASSERT_TRUE(second.Start(error)) << error.reason;
  second.Cancel();
  EXPECT_EQ(second.state(), RecorderState::Idle);
  EXPECT_FALSE(second.clip());
  ASSERT_TRUE(second.Start(error)) << "a cancelled take frees the microphone too";
  for (int i = 0; i < 80; ++i) second.Advance(kStep);
  second.Stop();
  EXPECT_EQ(second.state(), RecorderState::Done) << second.error().reason;
}

TEST_F(VoiceRecorderTest, TheEnginesFramesMoveTheTakeOn) {
  Microphone(0.0, 6.0, 0.0);
  engine::Engine engine;
  MediaError error;
  {
    VoiceRecorder recorder;
    ASSERT_TRUE(recorder.Start(error));
    for (int i = 0; i < 60; ++i) engine.Step(float(kStep));
    EXPECT_NEAR(recorder.seconds(), 1.0, 0.01);
    EXPECT_GT(recorder.level(), 0.8f);
    recorder.Stop();
    for (int i = 0; i < 10; ++i) engine.Step(float(kStep));  // no hook left behind
    EXPECT_EQ(recorder.state(), RecorderState::Done);
  }
  // The limit reached inside a frame ends the take there, once.
  VoiceRecorder recorder;
  int finished = 0;
  recorder.onFinished.Subscribe([&] { ++finished; });
  ASSERT_TRUE(recorder.Start(error));
  for (int i = 0; i < 330; ++i) engine.Step(float(kStep));
  EXPECT_EQ(recorder.state(), RecorderState::Done) << recorder.error().reason;
  EXPECT_DOUBLE_EQ(recorder.seconds(), voice::kMaxSeconds);
  EXPECT_EQ(finished, 1);
}

TEST_F(VoiceRecorderTest, ARecorderDestroyedInAFrameIsNotCalledLaterInIt) {
  Microphone(0.0, 2.0, 0.0);
  engine::Engine engine;
  auto recorder = std::make_unique<VoiceRecorder>();
  // A handler ahead of the recorder's in the same frame ends it.
  engine.AddPhaseHandler(
      engine::Phase::Input, [&] { recorder.reset(); }, -1);
  MediaError error;
  ASSERT_TRUE(recorder->Start(error));
  engine.Step(float(kStep));  // the sanitizers would catch a call on the freed recorder
  EXPECT_FALSE(recorder);
  VoiceRecorder next;
  EXPECT_TRUE(next.Start(error)) << "the microphone is free again";
}

TEST_F(VoiceRecorderTest, TheBrowsersBridgeFeedsTheSameRecorder) {
  VoiceRecorder::UseBridge(true);
  VoiceRecorder recorder;
  MediaError error;
  ASSERT_TRUE(recorder.Start(error));
  EXPECT_EQ(recorder.state(), RecorderState::Waiting) << "waiting for the grown-up's answer";
  recorder.Advance(1.0);
  EXPECT_EQ(recorder.seconds(), 0.0);
  VoiceRecorder::BridgeOpened(48000);
  ASSERT_EQ(recorder.state(), RecorderState::Recording);
  // The page sends blocks of 4096 samples at its own rate.
  std::vector<float> block(4096);
  int sent = 0;
  for (int b = 0; b < 18; ++b) {  // about 1.5 s
    for (int i = 0; i < 4096; ++i, ++sent)
      block[size_t(i)] = (sent > 12000 && sent < 60000) ? 0.4f * float(std::sin(2 * kPi * 300.0 * sent / 48000)) : 0;
    VoiceRecorder::BridgeSamples(block.data(), 4096);
    recorder.Advance(4096.0 / 48000);
  }
  EXPECT_NEAR(recorder.seconds(), 18 * 4096.0 / 48000, 0.05);
  recorder.Stop();
  ASSERT_EQ(recorder.state(), RecorderState::Done) << recorder.error().reason;
  EXPECT_NEAR(recorder.clip()->length(), 48000.0 / 48000 + voice::kLeadPad + voice::kTailPad, 0.03);
  // Samples with no take running go nowhere.
  VoiceRecorder::BridgeSamples(block.data(), 4096);
  EXPECT_EQ(recorder.state(), RecorderState::Done);
}

TEST_F(VoiceRecorderTest, ARefusedOrMissingBrowserMicrophoneGivesItsReason) {
  VoiceRecorder::UseBridge(true);
  const struct {
    MediaErrorCode code;
    bool opened;
  } cases[] = {{MediaErrorCode::PermissionDenied, false},
               {MediaErrorCode::NoMicrophone, false},
               {MediaErrorCode::MicrophoneFailed, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::media::CodeName(c.code));
    VoiceRecorder recorder;
    int finished = 0;
    recorder.onFinished.Subscribe([&] { ++finished; });
    MediaError error;
    ASSERT_TRUE(recorder.Start(error));
    if (c.opened) VoiceRecorder::BridgeOpened(44100);
    VoiceRecorder::BridgeFailed(c.code, "the microphone said no");
    EXPECT_EQ(recorder.state(), RecorderState::Failed);
    EXPECT_EQ(recorder.error().code, c.code);
    EXPECT_EQ(recorder.error().reason, "the microphone said no");
    EXPECT_EQ(finished, 1);
  }
  // Stopping before the grown-up answered leaves nothing behind.
  VoiceRecorder recorder;
  MediaError error;
  ASSERT_TRUE(recorder.Start(error));
  recorder.Stop();
  EXPECT_EQ(recorder.state(), RecorderState::Idle);
  VoiceRecorder::BridgeOpened(48000);
  EXPECT_EQ(recorder.state(), RecorderState::Idle);
}

TEST_F(VoiceRecorderTest, TheDumpShowsTheMicrophoneAndTheTake) {
  using engine::media::MediaServicesDump;
  EXPECT_EQ(MediaServicesDump()["microphone"], "device");
  EXPECT_TRUE(MediaServicesDump()["take"].is_null()) << "no take yet";
  VoiceRecorder::UseHeadless(true);
  EXPECT_EQ(MediaServicesDump()["microphone"], "none");
  const auto file = Microphone(0.2, 0.5, 0.2);
  nlohmann::json dump = MediaServicesDump();
  EXPECT_EQ(dump["microphone"], "fake");
  EXPECT_EQ(dump["fakeMicrophone"], file.filename().string());
  {
    VoiceRecorder recorder;
    MediaError error;
    ASSERT_TRUE(recorder.Start(error));
    for (int i = 0; i < 30; ++i) recorder.Advance(kStep);
    dump = MediaServicesDump()["take"];
    EXPECT_EQ(dump["state"], "recording");
    EXPECT_NEAR(dump["seconds"].get<double>(), 0.5, 1e-3);
    EXPECT_GT(dump["level"].get<double>(), 0.8);
    for (int i = 0; i < 30; ++i) recorder.Advance(kStep);
    recorder.Stop();
  }
  // The take outlives its recorder in the dump.
  dump = MediaServicesDump()["take"];
  EXPECT_EQ(dump["state"], "done");
  EXPECT_EQ(dump["error"], "none");
  EXPECT_NEAR(dump["clipSeconds"].get<double>(), 0.5 + voice::kLeadPad + voice::kTailPad, 0.02);
}

// SDL's disk driver captures from a raw file (mono float at the rate asked
// for) in real time, like a microphone; the test waits for it in real time.
class CaptureDeviceTest : public VoiceRecorderTest {
 protected:
  void SetUp() override {
    input = dir.path() / "in.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (dir.path() / "out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }
  std::filesystem::path input;
};

TEST_F(CaptureDeviceTest, TheDefaultCaptureDeviceRecordsATake) {
  std::vector<float> mono(size_t(voice::kRate) * 2, 0.0f);
  for (int i = voice::kRate / 4; i < voice::kRate * 5 / 4; ++i)
    mono[size_t(i)] = 0.3f * float(std::sin(2 * kPi * 250.0 * i / voice::kRate));
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(mono.data()), std::streamsize(mono.size() * sizeof(float)));
  VoiceRecorder recorder;
  MediaError error;
  ASSERT_TRUE(recorder.Start(error)) << error.reason;
  for (int waited = 0; recorder.seconds() < 1.6 && waited < 8000; waited += 10) {
    SDL_Delay(10);
    recorder.Advance(0.01);
    ASSERT_TRUE(recorder.isRecording()) << recorder.error().reason;
  }
  recorder.Stop();
  ASSERT_EQ(recorder.state(), RecorderState::Done) << recorder.error().reason;
  EXPECT_NEAR(recorder.clip()->length(), 1.0 + voice::kLeadPad + voice::kTailPad, 0.03);
}

TEST_F(CaptureDeviceTest, AMicrophoneThatSendsNothingFailsTheTake) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // opens, but SDL's dummy capture never calls back
  VoiceRecorder recorder;
  MediaError error;
  if (!recorder.Start(error)) {
    EXPECT_EQ(error.code, MediaErrorCode::NoMicrophone) << error.reason;
    return;
  }
  int finished = 0;
  recorder.onFinished.Subscribe([&] { ++finished; });
  for (int i = 0; i < 200 && recorder.isRecording(); ++i) recorder.Advance(kStep);
  EXPECT_NE(recorder.state(), RecorderState::Recording) << "never left recording";
  EXPECT_EQ(finished, 1);
}

}  // namespace
