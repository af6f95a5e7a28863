// The built game with its packaged resources, run headless: the menu music
// fades in from the start, the game music waits, and the dump and the sound
// log show the audio service.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TestSupport.h"

namespace {

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

TEST(AudioScenario, TheMenuMusicFadesInAndTheDumpShowsTheService) {
  if (!std::filesystem::exists(std::filesystem::path(LW_RESOURCES_DIR) / "Audio")) GTEST_SKIP() << "no resources";
  testsupport::ScratchDir out;
  const std::string command = Quoted(LW_GAME_BINARY) + " --headless --resources " + Quoted(LW_RESOURCES_DIR) +
                              " --data-dir " + Quoted(out.path() / "data") + " --script " +
                              Quoted(testsupport::Fixture("audio/music.script")) + " --screenshot-dir " +
                              Quoted(out.path()) + " --sound-log " + Quoted(out.path() / "sounds.txt") + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int raw = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output;
  EXPECT_EQ(output.find("AudioManager:"), std::string::npos) << "the service starts without a warning\n" << output;
  EXPECT_EQ(output.find("Cannot play"), std::string::npos) << output;

  std::ifstream in(out.path() / "audio.json");
  const nlohmann::json audio = nlohmann::json::parse(in)["services"]["audio"];
  ASSERT_EQ(audio["tracks"].size(), 2u) << audio.dump(1);
  EXPECT_EQ(audio["currentBgm"], 0);
  EXPECT_EQ(audio["tracks"][0]["clip"], "Audio/music_menu");
  EXPECT_EQ(audio["tracks"][0]["state"], "playing");
  // The first frame builds the scene; the track starts in the next and
  // rises by 1/60 each frame.
  EXPECT_NEAR(audio["tracks"][0]["volume"].get<double>(), 30 / 60.0, 1e-4);
  EXPECT_EQ(audio["tracks"][1]["clip"], "Audio/music_game");
  EXPECT_EQ(audio["tracks"][1]["state"], "stopped");
  EXPECT_EQ(audio["tracks"][1]["volume"], 0);
  EXPECT_EQ(audio["mute"], false);
  EXPECT_TRUE(audio["sounds"].empty());

  EXPECT_TRUE(std::filesystem::exists(out.path() / "sounds.txt")) << "made at the start, with no sound yet";
  EXPECT_EQ(std::filesystem::file_size(out.path() / "sounds.txt"), 0u);
}

}  // namespace
