// The audio service in the scene dump: the music tracks with their volume
// and state, and every live sound with its place, language, id and progress.
#include "audio/AudioServicesDump.h"

#include <gtest/gtest.h>

#include "audio/AudioServiceTestSupport.h"

using namespace lw;

namespace {

// Runs the audio service for a set number of frames and reads its state back as JSON. A plain
// sound starts first and an interrupting one a frame later, so a single dump holds a held entry, a
// playing entry and both tracks. The volume and progress expected there follow from the frames run
// before the dump, so a changed frame count changes them too.
class AudioServicesDumpTest : public testsupport::AudioServiceTest {};

TEST_F(AudioServicesDumpTest, ShowsTheTracksAndTheLiveSounds) {
  PutClip("Audio/fx_tap", 4 * kFrameSamples);
  PutClip("ThemePacks/audio/es/animals/cat", 4 * kFrameSamples);
  BuildRoot();
  Frames(32);
  auto word = AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, std::string("es"), 771);
  Frames(1);
  auto praise = AudioManager::NewSound("fx_tap", AssetsPath::Audio, true, -1, false, true);
  const nlohmann::json dump = AudioServicesDump();

  EXPECT_EQ(dump["mute"], false);
  EXPECT_EQ(dump["currentBgm"], 0);
  ASSERT_EQ(dump["tracks"].size(), 2u);
  EXPECT_EQ(dump["tracks"][0]["clip"], "Audio/music_menu");
  // The menu track fades in by 1/64 a frame, and 32 + 1 frames have run by now.
  EXPECT_FLOAT_EQ(dump["tracks"][0]["volume"].get<float>(), 33.0f / 64);
  EXPECT_EQ(dump["tracks"][0]["state"], "playing");
  EXPECT_EQ(dump["tracks"][1]["state"], "stopped");
  EXPECT_EQ(dump["tracks"][1]["volume"], 0);

  ASSERT_EQ(dump["sounds"].size(), 2u);
  const auto& cat = dump["sounds"][0];
  EXPECT_EQ(cat["name"], "animals/cat");
  EXPECT_EQ(cat["folder"], "ThemePacksAudioLoc");
  EXPECT_EQ(cat["language"], "es");
  EXPECT_EQ(cat["clip"], "ThemePacks/audio/es/animals/cat");
  EXPECT_EQ(cat["unique"], 771);
  EXPECT_FLOAT_EQ(cat["progress"].get<float>(), 0.25f);
  EXPECT_EQ(cat["playing"], false);
  EXPECT_EQ(cat["interrupted"], true);
  const auto& tap = dump["sounds"][1];
  EXPECT_EQ(tap["folder"], "Audio");
  EXPECT_EQ(tap["language"], ResourcesManager::currentLanguageCode()) << "asked without a language";
  EXPECT_EQ(tap["playing"], true);
  EXPECT_EQ(tap["interrupts"], true);
  EXPECT_EQ(dump["uniques"], nlohmann::json::array({771}));

  // The tap plays its four frames and lets the cat go at 0.25; the cat needs three more, and the
  // sweep removes it in the eighth.
  Frames(4 + 4);
  EXPECT_TRUE(AudioServicesDump()["sounds"].empty()) << "only live sounds";
}

TEST_F(AudioServicesDumpTest, WithoutTheServiceThereAreNoTracks) {
  // BuildRoot is not called here. Index 0 is a real track, so -1 has to stand for none.
  const nlohmann::json dump = AudioServicesDump();
  EXPECT_TRUE(dump["tracks"].empty());
  EXPECT_EQ(dump["currentBgm"], -1);
  EXPECT_TRUE(dump["sounds"].empty());
}

}  // namespace
