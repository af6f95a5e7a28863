// The audio service: its place in the start-up, the music tracks and their
// cross-fade on a fixed step (volumes and the mixed samples), the music mute
// and "mutePP" across launches, and its registration for templates.
#include "audio/AudioManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/AudioServiceTestSupport.h"
#include "engine/audio/AudioListener.h"
#include "engine/resources/RemoteStore.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/settings/SettingsStore.h"

using namespace lw;

using engine::AudioSource;
using engine::LogCapture;
using engine::LogLevel;

namespace {

class AudioManagerTest : public testsupport::AudioServiceTest {
 protected:
  // The index has to name an existing track, since nothing here checks it.
  AudioSource* Track(AudioManager* manager, int i) { return manager->bgm[static_cast<size_t>(i)].Get(); }
};

TEST(AudioManagerStartup, InitRunsAfterSettingsAndBeforeTheCatalogue) {
  const auto names = SingleVovar::StartupStepNames();
  const auto at = std::find(names.begin(), names.end(), "AudioManager.Init");
  ASSERT_NE(at, names.end());
  // These assertions guard the two neighbours read below: a step at either end of the list would
  // have none on one side.
  ASSERT_NE(at, names.begin());
  ASSERT_NE(at + 1, names.end());
  EXPECT_EQ(*(at - 1), "Settings.Init");
  EXPECT_EQ(*(at + 1), "ThemePackController.Init");
}

TEST_F(AudioManagerTest, InitPutsTheContainerUnderTheRootAndSelectsTrackZero) {
  AudioManager* manager = BuildRoot();
  EXPECT_EQ(AudioManager::instance.Get(), manager);
  engine::GameObject* container = AudioManager::instanceObject.Get();
  ASSERT_TRUE(container);
  EXPECT_EQ(container->name, "AudioContainer");
  EXPECT_EQ(container->parent(), root);
  EXPECT_TRUE(container->GetComponent<engine::AudioListener>());
  EXPECT_EQ(manager->currentBgm, 0);
  EXPECT_FALSE(AudioManager::mute);
}

TEST_F(AudioManagerTest, ASecondRootLeavesTheServiceAsItWas) {
  AudioManager* manager = BuildRoot();
  Frames(2);
  // This root has no tracks of its own. The container carries the listener, so finding one
  // listener afterwards shows that no second container was made.
  testsupport::BuildAppRoot(engine, {});
  Frames(1);
  EXPECT_EQ(AudioManager::instance.Get(), manager);
  int containers = 0;
  for (auto* listener : engine.FindObjectsOfType<engine::AudioListener>(true)) {
    ++containers;
    EXPECT_EQ(listener->gameObject(), AudioManager::instanceObject.Get());
  }
  EXPECT_EQ(containers, 1);
}

TEST_F(AudioManagerTest, TheCatalogueAsksForTrackZeroAgain) {
  AudioManager* manager = BuildRoot();
  AudioManager::ChangeBGM(1);
  // Running the catalogue's start-up step again moves the music from track 1 back to track 0.
  ThemePackController::Init();
  EXPECT_EQ(manager->currentBgm, 0);
}

TEST_F(AudioManagerTest, ChangeBGMWithoutTheServiceIsIgnored) {
  AudioManager::ChangeBGM(1);  // nothing to change, nothing breaks
  EXPECT_FALSE(AudioManager::instance);
}

TEST_F(AudioManagerTest, WithoutAnAppRootTheServiceMakesItsOwnPlaceAndSoundsStillEnd) {
  LogCapture log;
  // BuildRoot is not called here, so NewSound itself has to bring the service up. The clip lasts
  // exactly two frames, and the third frame stepped below leaves time for the ended sound to be
  // swept from the list.
  PutClip("Audio/fx_tap", 2 * kFrameSamples);
  auto sound = AudioManager::NewSound("fx_tap", AssetsPath::Audio);
  EXPECT_TRUE(log.Contains("before AudioManager.Init ran", LogLevel::Warning));
  ASSERT_TRUE(AudioManager::instance);
  ASSERT_TRUE(sound->playing());
  Frames(3);
  EXPECT_TRUE(sound->hasEnded());
  EXPECT_TRUE(AudioManager::sounds.empty()) << "the service's own object sweeps";
}

// --- Music -----------------------------------------------------------------------------

TEST_F(AudioManagerTest, TrackZeroFadesInAtTheStartAndTheOthersStaySilent) {
  AudioManager* manager = BuildRoot();
  // With a transition of 1 s, each 1/64 s frame adds 1/64 to the volume. Both numbers are exact in
  // binary, so frame 64 lands on 1 without rounding.
  for (int frame = 1; frame <= 64; ++frame) {
    Frames(1);
    EXPECT_TRUE(Track(manager, 0)->isPlaying()) << frame;
    EXPECT_FLOAT_EQ(Track(manager, 0)->volume(), static_cast<float>(frame) / 64) << frame;
    EXPECT_FALSE(Track(manager, 1)->isPlaying()) << frame;
    EXPECT_EQ(Track(manager, 1)->volume(), 0) << frame;
  }
  Frames(10);
  EXPECT_EQ(Track(manager, 0)->volume(), 1) << "held at bgmVolume";
}

TEST_F(AudioManagerTest, TwoTracksCrossFadeFrameByFrame) {
  // Half the transition time doubles the step to 1/32 a frame, so the fade-in is over after 32 of
  // the 40 frames below.
  AudioManager* manager = BuildRoot({"Audio/music_menu", "Audio/music_game"}, 0.5f);
  Frames(40);
  ASSERT_EQ(Track(manager, 0)->volume(), 1);
  // Capture begins only after the fade-in, so the samples taken later cover exactly the 32 frames
  // of the cross-fade.
  engine::AudioDevice::SetCapture(true);
  AudioManager::ChangeBGM(1);
  std::vector<float> expectedTail;  // the mix at the end of each frame's samples
  // The volumes left by the previous frame, which the current frame's mix still uses. BuildRoot
  // gives the tracks constant samples of 2000 and 4000. In frame 2 the volumes are 31/32 and 1/32,
  // so the mix is (1937.5 + 125) / 32768, about 0.063.
  float before0 = 1, before1 = 0;
  for (int frame = 1; frame <= 32; ++frame) {
    Frames(1);
    // The volumes set in a frame's update sound from the next frame's mix.
    expectedTail.push_back((before0 * 2000 + before1 * 4000) / 32768.0f);
    const float rising = static_cast<float>(frame) / 32;
    EXPECT_FLOAT_EQ(Track(manager, 1)->volume(), rising) << frame;
    EXPECT_FLOAT_EQ(Track(manager, 0)->volume(), 1 - rising) << frame;
    EXPECT_TRUE(Track(manager, 1)->isPlaying()) << frame;
    EXPECT_EQ(Track(manager, 0)->isPlaying(), frame < 32) << "paused exactly when it reaches 0, frame " << frame;
    before0 = Track(manager, 0)->volume();
    before1 = Track(manager, 1)->volume();
  }
  EXPECT_TRUE(Track(manager, 0)->isPaused());
  const auto mix = engine::AudioDevice::TakeCaptured();
  // Each mix frame holds two samples, one per channel, hence the factor 2.
  ASSERT_EQ(mix.size(), 32u * kFrameSamples * 2);
  // The index picks the first channel of the last pair in each frame: for frame 0 that is 1 * 750
  // * 2 - 2 = 1498 of 1500 samples. The tail is compared because the volume has settled there.
  for (int frame = 0; frame < 32; ++frame)
    EXPECT_NEAR(mix[static_cast<size_t>((frame + 1) * kFrameSamples * 2 - 2)], expectedTail[static_cast<size_t>(frame)],
                1e-5)
        << "what is heard at the end of frame " << frame + 1;

  // Track 0 was paused at 0, so it has to be started again as well as faded up. After one frame
  // the two volumes have moved 1/32 in opposite directions.
  AudioManager::ChangeBGM(0);
  Frames(1);
  EXPECT_TRUE(Track(manager, 0)->isPlaying()) << "a paused track starts again when it is current";
  EXPECT_FLOAT_EQ(Track(manager, 0)->volume(), 1.0f / 32);
  EXPECT_FLOAT_EQ(Track(manager, 1)->volume(), 31.0f / 32);
}

TEST_F(AudioManagerTest, TheFadeFollowsScaledTimeAndTheTransitionTime) {
  // The frame count is 64 * transitionTime / timeScale, so 0.25 s gives 16 frames and half speed
  // gives 128. A transition time of zero or less completes the fade in a single frame.
  struct Case {
    float timeScale, transitionTime;
    int framesToFull;  // frames of 1/64 s for track 0 to reach bgmVolume
  } cases[] = {{1, 1, 64}, {1, 0.25f, 16}, {0.5f, 1, 128}, {2, 1, 32}, {1, 0, 1}, {1, -3, 1}};
  for (const auto& c : cases) {
    // A service that already stands is kept when another root is built, so the statics have to be
    // reset and the old root destroyed before each case can have its own manager. On the first
    // pass there is no root yet.
    AudioManager::ResetStaticsForTests();
    SingleVovar::ResetStaticsForTests();
    if (root) engine::Destroy(root);
    Frames(1);
    AudioManager* manager = BuildRoot({"Audio/music_menu", "Audio/music_game"}, c.transitionTime);
    engine::Time::timeScale = c.timeScale;
    // Stops one frame short to show that the fade is not early. For a count of 1 no frame is
    // stepped, and the volume is still 0.
    Frames(c.framesToFull - 1);
    EXPECT_LT(Track(manager, 0)->volume(), 1) << c.timeScale << " " << c.transitionTime;
    Frames(1);
    EXPECT_EQ(Track(manager, 0)->volume(), 1) << c.timeScale << " " << c.transitionTime;
    engine::Time::timeScale = 1;
  }
}

TEST_F(AudioManagerTest, AStoppedClockHoldsTheFade) {
  AudioManager* manager = BuildRoot();
  Frames(8);
  // Frames still run, but scaled time does not advance, so the volume stays at the 8/64 it had
  // reached.
  engine::Time::timeScale = 0;
  Frames(20);
  EXPECT_FLOAT_EQ(Track(manager, 0)->volume(), 8.0f / 64);
}

TEST_F(AudioManagerTest, ATrackNumberOutsideTheTracksFadesEverythingOutAndPausesIt) {
  // One past the last track, far past it, and negative. None of them matches a track, so no track
  // counts as current.
  for (int outside : {2, 7, -1}) {
    AudioManager* manager = BuildRoot();
    Frames(64);
    AudioManager::ChangeBGM(1);
    Frames(32);  // track 0 halfway down, track 1 halfway up
    AudioManager::ChangeBGM(outside);
    // Both tracks start from 0.5, and 16 frames take off 16/64, which leaves 0.25. The next 16
    // frames bring both to 0, where they pause.
    Frames(16);
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(Track(manager, i)->volume(), 0.25f) << outside << " track " << i;
    Frames(16);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Track(manager, i)->volume(), 0) << outside << " track " << i;
      EXPECT_TRUE(Track(manager, i)->isPaused()) << outside << " track " << i;
    }
    // The next number needs a new manager with tracks at their starting volumes, and a standing
    // service would keep the old one.
    AudioManager::ResetStaticsForTests();
    SingleVovar::ResetStaticsForTests();
    engine::Destroy(root);
    Frames(1);
  }
}

// --- Mute ---------------------------------------------------------------------------------

TEST_F(AudioManagerTest, StoredMuteSilencesTheMusicFromTheFirstFrameWhileSoundsPlay) {
  // Stored before BuildRoot, because the start-up steps read the setting while the root wakes.
  engine::SettingsStore::SetInt("mutePP", 1);
  // Four frames long, so the tap is still playing after the two frames stepped below.
  PutClip("Audio/fx_tap", 4 * kFrameSamples);
  AudioManager* manager = BuildRoot();
  EXPECT_TRUE(AudioManager::mute);
  auto tap = AudioManager::NewSound("fx_tap", AssetsPath::Audio);
  engine::AudioDevice::SetCapture(true);
  Frames(2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Track(manager, i)->volume(), 0);
  EXPECT_TRUE(tap->playing()) << "sounds are not muted";
  const auto mix = engine::AudioDevice::TakeCaptured();
  // PutClip's default sample is 1000. Music at any volume above 0 would add to it and change this
  // value.
  EXPECT_FLOAT_EQ(mix.back(), 1000 / 32768.0f) << "only the tap is heard";

  // setMute is a switch: it turns the flag over and stores the new state at once, as 0 or 1.
  manager->setMute();
  EXPECT_FALSE(AudioManager::mute);
  EXPECT_EQ(engine::SettingsStore::GetInt("mutePP", -1), 0);
  for (int frame = 1; frame <= 64; ++frame) {
    Frames(1);
    EXPECT_FLOAT_EQ(Track(manager, 0)->volume(), static_cast<float>(frame) / 64) << "fades up from 0, frame " << frame;
  }

  manager->setMute();
  EXPECT_TRUE(AudioManager::mute);
  EXPECT_EQ(engine::SettingsStore::GetInt("mutePP", -1), 1);
  // One frame is enough: muting drops the volume from 1 straight to 0 and does not follow the
  // transition time.
  Frames(1);
  EXPECT_EQ(Track(manager, 0)->volume(), 0);
  EXPECT_TRUE(Track(manager, 0)->isPlaying()) << "muted, the track runs on silently";
}

TEST_F(AudioManagerTest, ATrackFadingOutWhenMuteBeganIsNeverPausedAfterwards) {
  AudioManager* manager = BuildRoot();
  Frames(64);
  AudioManager::ChangeBGM(1);
  // Track 0 is now at 0.75 on its way down and track 1 at 0.25 on its way up. Muting then sets
  // both to 0 without a fade. When mute ends, track 0 has nothing left to fade, so the step that
  // would pause it does not come, while track 1 climbs to 1 well within the 100 frames.
  Frames(16);
  manager->setMute();
  Frames(5);
  manager->setMute();
  Frames(100);
  EXPECT_EQ(Track(manager, 1)->volume(), 1);
  EXPECT_EQ(Track(manager, 0)->volume(), 0);
  EXPECT_TRUE(Track(manager, 0)->isPlaying()) << "only a fade that reaches 0 pauses a track";
}

TEST_F(AudioManagerTest, AStoredValueOtherThanZeroOrOneWarnsAndTheSwitchStillWorks) {
  // Neither 0 nor 1, so the service warns and starts unmuted. The first use of the switch then
  // replaces the 7 with a regular value.
  engine::SettingsStore::SetInt("mutePP", 7);
  LogCapture log;
  AudioManager* manager = BuildRoot();
  EXPECT_TRUE(log.Contains("\"mutePP\" is 7", LogLevel::Warning));
  EXPECT_FALSE(AudioManager::mute);
  manager->setMute();
  EXPECT_TRUE(AudioManager::mute);
  EXPECT_EQ(engine::SettingsStore::GetInt("mutePP", -1), 1);
  manager->setMute();
  EXPECT_FALSE(AudioManager::mute);
  EXPECT_EQ(engine::SettingsStore::GetInt("mutePP", -1), 0);
}

// Does without the fixture because its parts need different lifetimes: the data folder and the
// resources outlast the loop, while the statics, the settings, the engine and the audio device are
// set up anew for each launch.
TEST(AudioManagerLaunches, MuteIsKeptFromOneLaunchToTheNext) {
  testsupport::ScratchDir data;
  testsupport::ResourceRoot resources;
  testsupport::UseFixtureContent(resources);
  resources.Put("Audio/music_menu.wav", testsupport::ConstantWav(4800));
  for (int launch = 1; launch <= 3; ++launch) {
    testsupport::CoreStatics core;
    engine::SettingsStore::Open(data.path());
    engine::Engine engine;
    engine::AudioDevice::OpenHeadless();
    auto* manager = testsupport::BuildAppRoot(engine, {"Audio/music_menu"})->GetComponent<AudioManager>();
    // The first launch stores 1 at its end and the second stores 0, so only the second starts
    // muted. The third shows that unmuting is kept too.
    EXPECT_EQ(AudioManager::mute, launch == 2) << "launch " << launch;
    engine.Step(1.0f / 64);
    EXPECT_EQ(manager->bgm[0]->volume(), launch == 2 ? 0.0f : 1.0f / 64) << "launch " << launch;
    if (launch <= 2) manager->setMute();  // muted in the first, unmuted in the second
    engine::AudioDevice::Close();
  }
}

// --- Templates --------------------------------------------------------------------------------

TEST_F(AudioManagerTest, IsRegisteredWithItsFieldsAndActions) {
  const engine::ComponentType* type = engine::TypeRegistry::Instance().Find("AudioManager");
  ASSERT_TRUE(type);
  for (const char* field : {"bgm", "bgmClips", "bgmVolume", "bgmTransitionTime", "currentBgm"})
    EXPECT_TRUE(type->FindField(field)) << field;
  AudioManager* manager = BuildRoot();
  // Actions take their arguments as a JSON array. An argument of the wrong type throws, as the
  // call with "one" shows.
  type->FindAction("ChangeBGM")->call(*manager, nlohmann::json::array({1}));
  EXPECT_EQ(manager->currentBgm, 1);
  EXPECT_THROW(type->FindAction("ChangeBGM")->call(*manager, nlohmann::json::array({"one"})), std::invalid_argument);
  type->FindAction("setMute")->call(*manager, nlohmann::json::array());
  EXPECT_TRUE(AudioManager::mute);
}

TEST_F(AudioManagerTest, MusicClipsAreReadAndWrittenAsResourcePaths) {
  PutClip("Audio/music_menu", 4800);
  PutClip("Audio/music_game", 4800);
  PutClip("Audio/music_quiet", 4800);
  auto* holder = engine::GameObject::Create("Holder");
  auto* manager = holder->AddComponent<AudioManager>();
  const engine::FieldInfo* clips = engine::TypeRegistry::Instance().Find("AudioManager")->FindField("bgmClips");
  // Reading the field creates a track for each path that has none yet, each on a child object of
  // the holder.
  ASSERT_TRUE(clips->read(*manager, nlohmann::json::array({"Audio/music_menu", "Audio/music_game"}), {}));
  ASSERT_EQ(manager->bgm.size(), 2u);
  EXPECT_EQ(manager->bgm[1]->gameObject()->parent(), holder);
  EXPECT_TRUE(manager->bgm[1]->loop()) << "music loops";
  EXPECT_EQ(manager->bgm[1]->volume(), 0) << "and fades in once current";
  EXPECT_EQ(clips->write(*manager, {}), nlohmann::json::array({"Audio/music_menu", "Audio/music_game"}));

  // A shorter list changes only the tracks it covers. The second track is not removed, so writing
  // the field gives the new first path followed by the old second one.
  ASSERT_TRUE(clips->read(*manager, nlohmann::json::array({"Audio/music_quiet"}), {}));
  EXPECT_EQ(manager->bgm.size(), 2u) << "an existing track takes the new clip";
  EXPECT_EQ(clips->write(*manager, {}), nlohmann::json::array({"Audio/music_quiet", "Audio/music_game"}));
}

TEST_F(AudioManagerTest, MusicWhoseFileIsOnItsWayStartsOnceItIsHere) {
  // An empty list keeps BuildRoot from writing the music file, which has to be absent when the
  // field is read.
  AudioManager* manager = BuildRoot({});
  std::vector<std::string> asked;
  engine::RemoteStore::List("Audio/music_menu.wav");
  // The fetcher only notes what is asked for and delivers nothing, so the test decides when the
  // file arrives.
  engine::RemoteStore::SetFetcher([&](const std::string& file) { asked.push_back(file); });
  const engine::FieldInfo* clips = engine::TypeRegistry::Instance().Find("AudioManager")->FindField("bgmClips");
  ASSERT_TRUE(clips->read(*manager, nlohmann::json::array({"Audio/music_menu"}), {}));
  EXPECT_EQ(clips->write(*manager, {}), nlohmann::json::array({"Audio/music_menu"})) << "the track keeps its path";
  EXPECT_EQ(asked, std::vector<std::string>{"Audio/music_menu.wav"});
  Frames(8);
  EXPECT_FALSE(Track(manager, 0)->isPlaying()) << "silent while the file is on its way";

  // The file has to be in the resource folder before Arrived announces it. The track then starts
  // without the field being read again.
  PutClip("Audio/music_menu", 48000, 3000);
  engine::RemoteStore::Arrived("Audio/music_menu.wav");
  engine::AudioDevice::SetCapture(true);
  Frames(4);
  EXPECT_TRUE(Track(manager, 0)->isPlaying());
  EXPECT_EQ(Track(manager, 0)->clip()->samples(), 48000) << "the real clip";
  const auto mix = engine::AudioDevice::TakeCaptured();
  EXPECT_GT(*std::max_element(mix.begin(), mix.end()), 0) << "and heard";
  // The fetcher holds a reference to the local list of names, so it must be taken away before this
  // test returns. Clear drops the listing for the tests that follow.
  engine::RemoteStore::SetFetcher(nullptr);
  engine::RemoteStore::Clear();
}

}  // namespace
