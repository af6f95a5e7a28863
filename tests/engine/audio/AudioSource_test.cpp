// Sources on the headless device: exact positions per frame, pause, resume,
// stop, loops, the mix of several sources, the listener, and sources that go
// away with their objects.
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "TestSupport.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioTestSupport.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"

using engine::AudioDevice;
using engine::AudioListener;
using engine::AudioSource;
using engine::LogCapture;
using engine::LogLevel;
using testsupport::Sample;

namespace {

// Drives sources through whole engine steps and checks both the position they report and the
// samples the headless device captured. A test makes a source with the fixture's NewSource, plays
// it, steps with Frames and collects the sound with TakeCaptured, which also empties the capture,
// so the next take begins at the following step. The clips hold known 16-bit values at the mix
// rate, which is why floats are compared for exact equality. The device, mixer, listener volume
// and pause, and time scale are global; the fixture's TearDown resets only the device and the
// listener's settings.
class AudioSourceTest : public testsupport::AudioSceneTest {
 protected:
  // Left channel of captured frames [from, to).
  static std::vector<float> Left(const std::vector<float>& mix, int from, int to) {
    std::vector<float> out;
    // The mix is interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 *
    // i + 1.
    for (int i = from; i < to; ++i) out.push_back(mix[static_cast<size_t>(2 * i)]);
    return out;
  }
  // The expected output of a default RampClip, whose sample i holds i + 1. Clip samples [0, 1600)
  // are therefore heard as Ramp(1, 1601), and since no value is 0, a dropped sample cannot pass
  // for silence.
  static std::vector<float> Ramp(int from, int to) {
    std::vector<float> out;
    for (int v = from; v < to; ++v) out.push_back(Sample(v));
    return out;
  }
};

TEST_F(AudioSourceTest, PositionAdvancesByExactlyEachFrameAndEndsAtTheLength) {
  auto* source = NewSource(testsupport::RampClip(4000));
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->timeSamples(), 0) << "nothing is mixed before the next frame";
  for (int frame = 1; frame <= 4; ++frame) {
    Frames(1);
    EXPECT_EQ(source->timeSamples(), frame * kFrameSamples);
    EXPECT_TRUE(source->isPlaying());
  }
  Frames(1);  // exactly the last 800 samples
  EXPECT_EQ(source->timeSamples(), 4000);
  EXPECT_FALSE(source->isPlaying()) << "stops together with its last sample";
  EXPECT_EQ(source->time(), source->clip()->length()) << "progress reads exactly 1 at the end";
  Frames(2);
  EXPECT_EQ(source->timeSamples(), 4000) << "stays at its end";

  auto mix = AudioDevice::TakeCaptured();
  // Seven steps so far (4 + 1 + 2) at 800 stereo frames each make 11200 floats. The device keeps
  // capturing silence after the source has ended.
  ASSERT_EQ(mix.size(), 7u * kFrameSamples * 2);
  EXPECT_EQ(Left(mix, 0, 4000), Ramp(1, 4001)) << "every sample once, in order";
  EXPECT_EQ(mix[2 * 100], mix[2 * 100 + 1]) << "a mono clip plays on both sides";
  EXPECT_EQ(Left(mix, 4000, 5600), std::vector<float>(1600, 0.0f));

  source->Play();
  EXPECT_EQ(source->timeSamples(), 0) << "playing a finished source starts it again";
  Frames(1);
  EXPECT_EQ(source->timeSamples(), 800);
}

// At 1/144 s a step is 48000 / 144 = 333.33 samples. Dropping the fraction every time would leave
// 144 steps at 47952 instead of 48000, so the remainder must carry over from step to step.
TEST_F(AudioSourceTest, FrameTimesThatAreNotWholeSamplesStillAddUpExactly) {
  struct {
    float dt;
    int frames, expected;
  } cases[] = {{1.0f / 100, 10, 4800}, {1.0f / 30, 3, 4800}, {1.0f / 60, 60, 48000}, {1.0f / 144, 144, 48000}};
  for (auto& c : cases) {
    // Two seconds of sound, twice the longest case, so no source reaches its end and has its
    // position held there.
    auto* source = NewSource(testsupport::ConstantClip(96000, 1, 1));
    source->Play();
    // Empties what the earlier cases captured, so the size checked below counts this case's steps
    // alone.
    AudioDevice::TakeCaptured();
    for (int i = 0; i < c.frames; ++i) engine.Step(c.dt);
    EXPECT_EQ(source->timeSamples(), c.expected) << "dt " << c.dt;
    EXPECT_EQ(AudioDevice::TakeCaptured().size(), static_cast<size_t>(c.expected) * 2) << "dt " << c.dt;
    source->Stop();
  }
}

TEST_F(AudioSourceTest, SoundsFollowRealTimeNotTheGameTimeScale) {
  auto* source = NewSource(testsupport::RampClip(4000));
  source->Play();
  engine::Time::timeScale = 0;
  Frames(2);
  // The fixture does not restore the time scale, so it is put back here, before later tests can
  // run with game time frozen.
  engine::Time::timeScale = 1;
  EXPECT_EQ(source->timeSamples(), 1600);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndResumeContinuesSeamlessly) {
  auto* source = NewSource(testsupport::RampClip(3000));
  source->Play();
  Frames(2);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  Frames(3);
  EXPECT_EQ(source->timeSamples(), 1600);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  Frames(2);
  EXPECT_EQ(source->timeSamples(), 3000);
  EXPECT_FALSE(source->isPlaying());

  auto mix = AudioDevice::TakeCaptured();
  EXPECT_EQ(Left(mix, 0, 1600), Ramp(1, 1601));
  EXPECT_EQ(Left(mix, 1600, 4000), std::vector<float>(2400, 0.0f)) << "silent while paused";
  // Two played and three paused steps put the resume at captured frame 5 * 800 = 4000. Of the 3000
  // samples 1400 were left, so the sound ends at 5400, and its first value, 1601, follows the last
  // one heard before the pause.
  EXPECT_EQ(Left(mix, 4000, 5400), Ramp(1601, 3001)) << "resumes with the next sample";
}

TEST_F(AudioSourceTest, PlayResumesAPausedSourceAndRestartsAPlayingOne) {
  auto* source = NewSource(testsupport::RampClip(4000));
  source->Play();
  Frames(1);
  source->Pause();
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  // 800 from before the pause plus 800 after it; a restart would read 800 here.
  EXPECT_EQ(source->timeSamples(), 1600) << "Play on a paused source resumes";
  source->Play();
  EXPECT_EQ(source->timeSamples(), 0) << "Play on a playing source starts again";
  Frames(1);
  EXPECT_EQ(source->timeSamples(), 800);
}

TEST_F(AudioSourceTest, StopGoesBackToTheStartAndUnPauseDoesNotStartIt) {
  auto* source = NewSource(testsupport::RampClip(4000));
  source->Play();
  Frames(2);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(source->isPaused());
  EXPECT_EQ(source->timeSamples(), 0);
  // A stopped source is not a paused one: UnPause has nothing to resume, and Pause must not leave
  // a state that a later Play would treat as a resume.
  source->UnPause();
  source->Pause();
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->timeSamples(), 0);
  source->Play();
  Frames(1);
  EXPECT_EQ(source->timeSamples(), 800);
}

TEST_F(AudioSourceTest, SetPositionWhileStoppedStartsThere) {
  auto* source = NewSource(testsupport::RampClip(4800));
  source->SetTime(0.05f);
  EXPECT_EQ(source->timeSamples(), 2400);
  source->Play();
  Frames(1);
  EXPECT_EQ(source->timeSamples(), 3200);
  // 0.05 s is 2400 samples at 48 kHz, so the first frame heard is the sample at index 2400, whose
  // ramp value is 2401.
  EXPECT_EQ(Left(AudioDevice::TakeCaptured(), 0, 1)[0], Sample(2401));
  source->SetTimeSamples(999999);
  EXPECT_EQ(source->timeSamples(), 4800) << "clamped to the length";
  source->SetTime(-3);
  EXPECT_EQ(source->timeSamples(), 0);
}

TEST_F(AudioSourceTest, ALongTrackDecodedAsItPlaysSoundsAsIfDecodedWhole) {
  std::ifstream in(testsupport::Fixture("audio/tone_48k_mono_long.ogg"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = engine::AudioClip::Decode(bytes.data(), bytes.size(), "Audio/long");
  ASSERT_TRUE(clip);
  auto whole = std::make_shared<engine::AudioClip>(*clip);
  whole->DecodeTo(whole->samples());  // the copy shares the samples: decoded for both
  // A second decode of the same bytes gives a clip that shares nothing with the fully decoded one.
  // It starts with no frames decoded, so the source has to get them decoded while it plays.
  clip = engine::AudioClip::Decode(bytes.data(), bytes.size(), "Audio/long");
  ASSERT_EQ(clip->decodedFrames(), 0);

  auto* source = NewSource(clip);
  source->SetLoop(true);
  // From 100000 there are 68000 frames to the end of the 168000, then 28000 more after the wrap,
  // which makes the 96000 played below. Both the jump to the middle and the loop's seam are
  // covered.
  source->SetTimeSamples(100000);  // from the middle, past the end and round
  source->Play();
  Frames(120);  // 96,000 frames
  EXPECT_EQ(source->timeSamples(), (100000 + 96000) % 168000);
  const auto mix = AudioDevice::TakeCaptured();
  std::vector<float> expected;
  for (int i = 0; i < 96000; ++i) expected.push_back(Sample(whole->Sample((100000 + i) % 168000)));
  EXPECT_EQ(Left(mix, 0, 96000), expected) << "every sample in time, none silent";

  // Frames not decoded yet are silent; the voice keeps its time.
  auto fresh = engine::AudioClip::Decode(bytes.data(), bytes.size(), "Audio/long");
  engine::AudioVoice voice;
  voice.clip = fresh.get();
  voice.playing = true;
  // Asking for one frame decodes a whole chunk, so the real count is read back. The check after it
  // makes sure at least 512 undecoded frames follow.
  fresh->DecodeTo(1);  // one chunk of the decoder
  const int ready = fresh->decodedFrames();
  ASSERT_LT(ready + 512, fresh->samples());
  // A voice handed straight to the mixer has no source to get its clip decoded ahead. The mixer is
  // given its address and the voice holds a bare clip pointer, so it must be removed while both
  // still exist.
  engine::AudioMixer::Main().Add(&voice);
  std::vector<float> out(2 * 1024);
  // Half of the 1024 mixed frames lie before the decoded end and half after: output frame 511 is
  // clip frame ready - 1, the last one decoded, and 512 is the first silent one.
  voice.position = ready - 512;
  // Leaves the handmade voice alone in the mix, so the values below are its own.
  source->Stop();
  engine::AudioMixer::Main().Mix(out.data(), 1024);
  engine::AudioMixer::Main().Remove(&voice);
  EXPECT_EQ(voice.position, ready + 512);
  EXPECT_EQ(out[2 * 511], Sample(whole->Sample(ready - 1)));
  EXPECT_EQ(out[2 * 512], 0.0f);
  EXPECT_EQ(out[2 * 1023], 0.0f);
}

TEST_F(AudioSourceTest, LoopWrapsToTheStartAndNeverStops) {
  auto* source = NewSource(testsupport::RampClip(1000));
  source->SetLoop(true);
  source->Play();
  Frames(1);
  EXPECT_EQ(source->timeSamples(), 800);
  Frames(1);
  // 1600 samples into a clip of 1000 is 600 into the second lap.
  EXPECT_EQ(source->timeSamples(), 600);
  Frames(3);  // 4000 samples: exactly four laps
  EXPECT_EQ(source->timeSamples(), 0) << "a lap that ends with the frame reads as the start";
  EXPECT_TRUE(source->isPlaying());

  // The window straddles the seam at 1000: the last sample is followed directly by the first, with
  // no gap or repeat.
  auto mix = AudioDevice::TakeCaptured();
  EXPECT_EQ(Left(mix, 995, 1005), (std::vector<float>{Sample(996), Sample(997), Sample(998), Sample(999), Sample(1000),
                                                      Sample(1), Sample(2), Sample(3), Sample(4), Sample(5)}));
  source->SetLoop(false);
  // From the start of a lap two steps could cover 1600 samples, but the source stops at 1000.
  Frames(2);
  EXPECT_EQ(source->timeSamples(), 1000);
  EXPECT_FALSE(source->isPlaying()) << "without loop it ends at the end of the lap";
}

TEST_F(AudioSourceTest, SourcesAddUpWithTheirVolumesAndTheSumIsClamped) {
  auto* a = NewSource(testsupport::ConstantClip(2000, 8000, -8000), "A");
  auto* b = NewSource(testsupport::ConstantClip(1000, 4000, 4000), "B");
  auto* loud = NewSource(testsupport::ConstantClip(400, 30000, -30000), "Loud");
  b->SetVolume(0.5f);
  a->Play();
  b->Play();
  Frames(1);
  auto mix = AudioDevice::TakeCaptured();
  EXPECT_EQ(mix[0], Sample(8000 + 2000));
  EXPECT_EQ(mix[1], Sample(-8000 + 2000));

  loud->Play();
  Frames(1);  // samples 800..1599 of A and B, then 0..399 of Loud
  mix = AudioDevice::TakeCaptured();
  // The sums are 40000 and -36000, about 1.22 and -1.10 of full scale.
  EXPECT_EQ(mix[0], 1.0f) << "8000 + 2000 + 30000 is clamped";
  EXPECT_EQ(mix[1], -1.0f) << "-8000 + 2000 - 30000 is clamped";
  EXPECT_EQ(mix[2 * 300 + 1], -1.0f) << "B has ended (after its 1000th sample), A and Loud still clamp";
  EXPECT_EQ(mix[2 * 400], Sample(8000)) << "Loud has ended too";
  EXPECT_EQ(mix[2 * 400 + 1], Sample(-8000));
}

TEST_F(AudioSourceTest, VolumeChangesGlideOverOneBufferAndMuteKeepsTime) {
  auto* source = NewSource(testsupport::ConstantClip(48000, 16384, 16384));
  source->SetVolume(0.25f);
  source->Play();
  Frames(1);
  auto mix = AudioDevice::TakeCaptured();
  EXPECT_EQ(mix[0], Sample(4096)) << "a source starts at its volume, without a glide";
  source->SetVolume(1.0f);
  Frames(1);
  mix = AudioDevice::TakeCaptured();
  EXPECT_GT(mix[0], Sample(4096));
  // Going from 4096 to 16384 over 512 frames averages 24 a frame, so an even glide begins near
  // 4120; a jump to the new volume would exceed the bound at once.
  EXPECT_LT(mix[0], Sample(4200)) << "starts where it was";
  EXPECT_EQ(mix[2 * 511], Sample(16384)) << "reaches the new volume within one 512-sample buffer";
  // Both channels of the clip are equal, so the interleaved samples can be checked as one
  // sequence: the glide must never dip.
  EXPECT_TRUE(std::is_sorted(mix.begin(), mix.begin() + 2 * 512));
  EXPECT_EQ(mix[2 * 799], Sample(16384));

  source->SetMute(true);
  Frames(2);
  EXPECT_EQ(source->timeSamples(), 3200) << "muted, the position runs on";
  mix = AudioDevice::TakeCaptured();
  // Frame 900 is well past the one 512-sample buffer that the glide to silence takes.
  EXPECT_EQ(mix[2 * 900], 0.0f);
  EXPECT_EQ(source->volume(), 1.0f);
  source->SetVolume(7);
  EXPECT_EQ(source->volume(), 1.0f);
  source->SetVolume(-1);
  EXPECT_EQ(source->volume(), 0.0f);
}

TEST_F(AudioSourceTest, TheListenerScalesPausesAndIsNeededToHear) {
  auto* source = NewSource(testsupport::ConstantClip(48000, 16000, 16000));
  source->Play();
  AudioListener::SetVolume(0.5f);
  Frames(1);
  EXPECT_EQ(AudioDevice::TakeCaptured()[0], Sample(8000));

  AudioListener::SetPaused(true);
  Frames(2);
  EXPECT_EQ(source->timeSamples(), 800) << "the listener's pause holds every source";
  EXPECT_TRUE(source->isPlaying()) << "sources keep their own state";
  // The listener's pause silences the very first frame. Losing the listener fades out instead, so
  // the check further down looks at frame 600, beyond the 512-sample glide.
  EXPECT_EQ(AudioDevice::TakeCaptured()[0], 0.0f);
  AudioListener::SetPaused(false);

  listenerObject->SetActive(false);
  EXPECT_EQ(AudioListener::count(), 0);
  Frames(1);
  EXPECT_EQ(source->timeSamples(), 1600) << "without a listener sources still play on";
  EXPECT_EQ(AudioDevice::TakeCaptured()[2 * 600], 0.0f) << "but nothing is heard (after a short glide down)";
  listenerObject->SetActive(true);
  Frames(1);
  // The listener's volume of 0.5 is global and outlives the deactivated listener: 16000 is heard
  // as 8000 again.
  EXPECT_EQ(AudioDevice::TakeCaptured()[2 * 600], Sample(8000));
}

TEST_F(AudioSourceTest, WarnsOnceWhenSoundCannotBeHeardOrPlayed) {
  LogCapture log;
  auto* second = engine::GameObject::Create("Ears2")->AddComponent<AudioListener>();
  EXPECT_TRUE(log.Contains("More than one audio listener", LogLevel::Warning));
  second->SetEnabled(false);
  listenerObject->SetActive(false);

  auto* source = NewSource(testsupport::RampClip(100), "Quiet");
  source->Play();
  source->Play();
  // One warning for the second listener and one for having none, although Play was called twice.
  // The count depends on SetUp calling Log::ResetOnce, as a warning given once by an earlier test
  // would otherwise stay quiet here.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("No audio listener", LogLevel::Warning));

  log.Clear();
  auto* noClip = NewSource(nullptr, "NoClip");
  noClip->Play();
  EXPECT_FALSE(noClip->isPlaying());
  EXPECT_TRUE(log.Contains("'NoClip'", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("no clip", LogLevel::Warning));

  auto* hidden = NewSource(testsupport::RampClip(100), "Hidden");
  hidden->gameObject()->SetActive(false);
  hidden->Play();
  EXPECT_FALSE(hidden->isPlaying());
  EXPECT_TRUE(log.Contains("'Hidden'", LogLevel::Warning));
}

TEST_F(AudioSourceTest, ASourceStopsWithItsObjectAndLetsItsClipGo) {
  auto clip = testsupport::ConstantClip(48000, 100, 100);
  const int voicesBefore = engine::AudioMixer::Main().VoiceCount();
  auto* source = NewSource(clip, "Doomed");
  source->Play();
  // The Ref turns empty when the source is destroyed, whereas the raw pointer is left dangling and
  // must not be used after the next step.
  engine::Ref<AudioSource> ref(source);
  Frames(1);
  engine::Destroy(source->gameObject());
  Frames(1);  // the destroy happens at the end of this frame
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine::AudioMixer::Main().VoiceCount(), voicesBefore);
  EXPECT_EQ(clip.use_count(), 1) << "the source held its clip and let it go";
  // Discards the steps in which the source could still be heard, so the next take holds only sound
  // mixed after the destroy.
  AudioDevice::TakeCaptured();
  Frames(1);
  auto mix = AudioDevice::TakeCaptured();
  EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](float s) { return s == 0; }));
}

TEST_F(AudioSourceTest, DisablingStopsAndEnablingPlaysOnAwakeSources) {
  auto* source = NewSource(testsupport::ConstantClip(48000, 100, 100));
  source->Play();
  Frames(1);
  source->gameObject()->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->timeSamples(), 0);
  source->gameObject()->SetActive(true);
  EXPECT_FALSE(source->isPlaying()) << "only playOnAwake sources start by themselves";

  source->playOnAwake = true;
  // Setting playOnAwake does not start a source that is already enabled; it takes a fresh enable.
  source->SetEnabled(false);
  source->SetEnabled(true);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  EXPECT_EQ(source->timeSamples(), 800);
}

TEST_F(AudioSourceTest, ChangingTheClipStops) {
  auto* source = NewSource(testsupport::RampClip(4000));
  source->Play();
  Frames(1);
  // The old position of 800 lies beyond the new clip's 100 samples, so it cannot be kept.
  source->SetClip(testsupport::RampClip(100));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->timeSamples(), 0);
  EXPECT_EQ(source->clip()->samples(), 100);
}

TEST_F(AudioSourceTest, InstantiateCopiesSettingsButNotPlayback) {
  auto* source = NewSource(testsupport::RampClip(4000), "Original");
  source->SetVolume(0.3f);
  source->SetLoop(true);
  source->SetMute(true);
  // With playOnAwake on, the copy could start merely by being enabled, and the check that playback
  // is not copied would mean nothing.
  source->playOnAwake = false;
  source->Play();
  Frames(1);
  auto* copy = engine::Instantiate(source->gameObject())->GetComponent<AudioSource>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->clip(), source->clip());
  EXPECT_EQ(copy->volume(), 0.3f);
  EXPECT_TRUE(copy->loop());
  EXPECT_TRUE(copy->mute());
  EXPECT_FALSE(copy->isPlaying());
  EXPECT_EQ(copy->timeSamples(), 0);
  Frames(1);
  EXPECT_EQ(source->timeSamples(), 1600) << "the original plays on, unaffected";
  EXPECT_EQ(copy->timeSamples(), 0);
}

TEST_F(AudioSourceTest, TemplateFieldsReadClipsByResourcePath) {
  testsupport::ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "Audio");
  std::filesystem::copy_file(testsupport::Fixture("audio/tone_48k_stereo.ogg"), dir.path() / "Audio" / "tone.ogg");
  engine::ResourceStore::SetRoot(dir.path());

  const auto* type = engine::TypeRegistry::Instance().Find("AudioSource");
  ASSERT_TRUE(type);
  auto* source = NewSource(nullptr);
  engine::FieldContext ctx;
  struct {
    const char* field;
    nlohmann::json value;
  } fields[] = {{"clip", "Audio/tone"}, {"volume", 0.5}, {"loop", true}, {"playOnAwake", true}, {"time", 0.03125}};
  // The order of the fields matters: setting a clip puts the position back to 0, so "time" has to
  // come after "clip". 0.03125 s * 48000 = 1500, within the tone's 2400 samples, and both 0.03125
  // and 0.5 are exact as floats, so the values written back compare equal.
  for (auto& f : fields) {
    const auto* info = type->FindField(f.field);
    ASSERT_TRUE(info) << f.field;
    EXPECT_TRUE(info->read(*source, f.value, ctx)) << f.field;
    EXPECT_EQ(info->write(*source, ctx), f.value) << f.field;
  }
  ASSERT_TRUE(source->clip());
  EXPECT_EQ(source->clip()->samples(), 2400);
  EXPECT_EQ(source->timeSamples(), 1500);

  {
    // A clip that does not load reads as no clip, named once in the log.
    engine::LogCapture log;
    // The read still reports success: a missing clip costs a warning and leaves the source without
    // one, but does not fail the field.
    EXPECT_TRUE(type->FindField("clip")->read(*source, "Audio/missing", ctx));
    EXPECT_FALSE(source->clip());
    EXPECT_TRUE(log.Contains("'Audio/missing' is not in the resource store", engine::LogLevel::Warning));
  }
  // Loads a clip again so that the null read after it has something to clear.
  EXPECT_TRUE(type->FindField("clip")->read(*source, "Audio/tone", ctx));
  EXPECT_TRUE(type->FindField("clip")->read(*source, nullptr, ctx));
  EXPECT_FALSE(source->clip());
  EXPECT_TRUE(type->FindAction("Play") && type->FindAction("Pause") && type->FindAction("UnPause") &&
              type->FindAction("Stop"));
  EXPECT_TRUE(engine::TypeRegistry::Instance().Find("AudioListener"));
  // The store is global, so the clip loaded from the scratch directory is released before that
  // directory goes out of scope.
  engine::ResourceStore::ReleaseAll();
}

TEST_F(AudioSourceTest, ASourcePlayedWithNoDeviceOpenGetsTheHeadlessOne) {
  // SetUp has already opened the headless device, so it must be closed for Play to find none.
  AudioDevice::Close();
  auto* source = NewSource(testsupport::RampClip(4000));
  source->Play();
  EXPECT_EQ(AudioDevice::kind(), engine::AudioDeviceKind::Headless);
  Frames(1);
  EXPECT_EQ(source->timeSamples(), 800);
}

}  // namespace
