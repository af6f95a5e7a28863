// The built game run headless: with its packaged resources the menu music
// fades in from the start, the game music waits, and the dump and the sound
// log show the audio service; with a start template carrying a mute switch,
// a tap silences the music and the next launch starts silent.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TestSupport.h"

namespace {

using testsupport::ObjectAt;
using testsupport::Quoted;
using testsupport::ReadJson;

// Runs the game; returns its output, or fails the test.
std::string RunGame(const std::string& arguments) {
  testsupport::CommandRun run = testsupport::RunGame("--headless " + arguments);
  EXPECT_EQ(run.status, 0) << run.output;
  return run.output;
}

TEST(AudioScenario, TheMenuMusicFadesInAndTheDumpShowsTheService) {
  if (!std::filesystem::exists(std::filesystem::path(LW_RESOURCES_DIR) / "Audio")) GTEST_SKIP() << "no resources";
  testsupport::ScratchDir out;
  const std::string output =
      RunGame("--resources " + Quoted(LW_RESOURCES_DIR) + " --data-dir " + Quoted(out.path() / "data") + " --script " +
              Quoted(testsupport::Fixture("audio/music.script")) + " --screenshot-dir " + Quoted(out.path()) +
              " --sound-log " + Quoted(out.path() / "sounds.txt"));
  EXPECT_EQ(output.find("AudioManager:"), std::string::npos) << "the service starts without a warning\n" << output;
  EXPECT_EQ(output.find("Cannot play"), std::string::npos) << output;

  const nlohmann::json audio = ReadJson(out.path() / "audio.json")["services"]["audio"];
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

TEST(AudioScenario, ATapOnTheMuteSwitchSilencesTheMusicForThisAndTheNextLaunch) {
  testsupport::ScratchDir out;
  const std::string arguments = "--resources " + Quoted(testsupport::Fixture("audio/resources")) + " --data-dir " +
                                Quoted(out.path() / "data") + " --script " +
                                Quoted(testsupport::Fixture("audio/mute.script")) + " --screenshot-dir ";
  RunGame(arguments + Quoted(out.path() / "first"));
  const nlohmann::json before = ReadJson(out.path() / "first" / "before.json");
  const nlohmann::json after = ReadJson(out.path() / "first" / "after.json");
  ASSERT_TRUE(before.is_object() && after.is_object());
  EXPECT_EQ(before["services"]["audio"]["mute"], false);
  EXPECT_EQ(before["services"]["audio"]["tracks"][0]["volume"], 1) << "the template's 0.5 s fade is over";
  const nlohmann::json* mark = ObjectAt(before, "Main/Canvas/Mute/Muted");
  ASSERT_TRUE(mark);
  EXPECT_EQ((*mark)["components"][0]["enabled"], false);

  EXPECT_EQ(after["services"]["audio"]["mute"], true);
  EXPECT_EQ(after["services"]["audio"]["tracks"][0]["volume"], 0);
  EXPECT_EQ(after["services"]["audio"]["tracks"][0]["state"], "playing") << "muted music runs on silently";
  EXPECT_EQ((*ObjectAt(after, "Main/Canvas/Mute/Muted"))["components"][0]["enabled"], true);
  EXPECT_EQ(ReadJson(out.path() / "data" / "settings.json")["mutePP"], 1);

  RunGame(arguments + Quoted(out.path() / "second"));
  const nlohmann::json next = ReadJson(out.path() / "second" / "before.json");
  EXPECT_EQ(next["services"]["audio"]["mute"], true) << "the next launch starts muted";
  EXPECT_EQ(next["services"]["audio"]["tracks"][0]["volume"], 0);
  EXPECT_EQ((*ObjectAt(next, "Main/Canvas/Mute/Muted"))["components"][0]["enabled"], true);
}

}  // namespace
