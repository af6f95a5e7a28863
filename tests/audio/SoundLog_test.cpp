// The sound log: one line per sound that starts, none for resumes, written
// through as it happens.
#include "audio/SoundLog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "audio/AudioServiceTestSupport.h"

using namespace lw;

namespace {

// Reads the log back from disk while it is still open, so a line held in a buffer would show up as
// missing. The tests start, refuse, pause and resume sounds through AudioManager and compare the
// whole file with the lines expected, in order. The log is static and outlives a test, so the
// fixture closes it after each one.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SoundLogTest : public testsupport::AudioServiceTest {
 protected:
  // The log is closed before the service goes down and before `scratch` is destroyed, so it never
  // holds a file open in a folder being removed.
  void TearDown() override {
    SoundLog::Close();
    AudioServiceTest::TearDown();
  }
  testsupport::ScratchDir scratch;
};

TEST_F(SoundLogTest, WritesOneLinePerSoundStarted) {
  PutClip("Audio/fx_tap", 2 * kFrameSamples);
  PutClip("ThemePacks/audio/de/animals/cat", 2 * kFrameSamples);
  BuildRoot({});
  const auto file = scratch.path() / "logs" / "sounds.txt";
  ASSERT_TRUE(SoundLog::Open(file));
  auto tap = AudioManager::NewSound("fx_tap", AssetsPath::Audio);
  EXPECT_EQ(Lines(file).size(), 1u) << "written through at once";
  AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, 3, 7701);
  // Id 7701 is still held by the sound above, so this request starts nothing and must add no line.
  EXPECT_EQ(AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, 3, 7701), nullptr);
  // Made paused, so its line is written only by SetPlaying(true) below and comes third, after the
  // cat's.
  auto held = AudioManager::NewSound("fx_tap", AssetsPath::Audio, false);
  tap->SetPlaying(false);
  tap->SetPlaying(true);  // a resume
  held->SetPlaying(true);
  EXPECT_EQ(Lines(file), (std::vector<std::string>{
                             "fx_tap\tAudio\t" + ResourcesManager::currentLanguageCode() + "\t-1",
                             "animals/cat\tThemePacksAudioLoc\tde\t7701",
                             "fx_tap\tAudio\t" + ResourcesManager::currentLanguageCode() + "\t-1",
                         }));
  SoundLog::Close();
  AudioManager::NewSound("fx_tap", AssetsPath::Audio);
  EXPECT_EQ(Lines(file).size(), 3u) << "nothing after Close";
}

TEST_F(SoundLogTest, AFileThatCannotBeWrittenIsAnError) {
  engine::LogCapture log;
  EXPECT_FALSE(SoundLog::Open(scratch.path()));  // a folder
  EXPECT_TRUE(log.Contains("Sound log: cannot write", engine::LogLevel::Error));
  EXPECT_FALSE(SoundLog::isOpen());
}

}  // namespace
