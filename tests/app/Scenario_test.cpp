// The built game, run headless with a script, seen from outside: its exit
// status, its log and the scene dumps it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TestSupport.h"

namespace {

using testsupport::CommandRun;
using testsupport::ObjectAt;
using testsupport::Quoted;
using testsupport::ReadJson;

// Runs a fixture script with `out` as the screenshot folder and `out`/data as the data folder, so
// what a run writes stays in the test's scratch folder and can be read back from there. The small
// fixture resources are the default; a test of the real store passes its own.
CommandRun Game(const std::string& script, const std::filesystem::path& out,
                const std::filesystem::path& resources = testsupport::Fixture("app/resources")) {
  return testsupport::RunGame("--headless --resources " + Quoted(resources) + " --data-dir " + Quoted(out / "data") +
                              " --script " + Quoted(testsupport::Fixture(script)) + " --screenshot-dir " + Quoted(out));
}

TEST(Scenario, AScriptDrivesTheHeadlessGameAndDumpsTheScene) {
  testsupport::ScratchDir out;
  CommandRun run = Game("app/walk.script", out.path());
  ASSERT_EQ(run.status, 0) << run.output;

  nlohmann::json held = ReadJson(out.path() / "held.json");
  const nlohmann::json* play = ObjectAt(held, "Canvas/Menu/Play");
  ASSERT_TRUE(play) << held.dump(1);
  // The rect is x, y, width, height. Its centre is 474 + 150 = 624 and 576 + 100 = 676, which is
  // where the touch below is expected.
  EXPECT_EQ((*play)["rect"], nlohmann::json::parse("[474, 576, 300, 200]"))
      << "laid out from the template's anchors on the 2048 x 1152 canvas";
  EXPECT_EQ(held["frame"], 1 + 2 + 1) << "the first frame builds the scene; then frames 2 and the press";
  ASSERT_EQ(held["input"]["touches"].size(), 1u);
  EXPECT_EQ(held["input"]["touches"][0]["position"], nlohmann::json::parse("[624, 676]")) << "the centre of Play";
  EXPECT_EQ(held["scene"], "Main");
  ASSERT_TRUE(ObjectAt(held, "Canvas/Menu/Hidden"));
  EXPECT_EQ((*ObjectAt(held, "Canvas/Menu/Hidden"))["activeSelf"], false);

  nlohmann::json after = ReadJson(out.path() / "after.json");
  // The sum goes on from the 4 frames of the first dump: 4 + 1 + 30 + 2 + 8 + 2 = 47, where the 8
  // is a press, six frames and a release. At a fixed 60 frames a second that is about 0.783 s of
  // game time, checked on the next line.
  EXPECT_EQ(after["frame"], 4 + 1 + 30 + 2 + (1 + 6 + 1) + 2) << "quit ends the script: frames 1000 never runs";
  EXPECT_NEAR(after["time"].get<double>(), 47 / 60.0, 1e-3);
  EXPECT_TRUE(after["input"]["touches"].empty());
  EXPECT_TRUE(after["services"].is_object());
  EXPECT_TRUE(std::filesystem::exists(out.path() / "shots" / "menu.png")) << "screenshots go under --screenshot-dir";
}

TEST(Scenario, TheFakeMicrophoneOnTheCommandLineReachesTheRecorder) {
  testsupport::ScratchDir out;
  // Both runs use the same script and folder, so the second start.json replaces the first. Were it
  // not written again, the old "none" would fail the check for "fake".
  CommandRun plain = Game("app/dump-start.script", out.path());
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(ReadJson(out.path() / "start.json")["services"]["media"]["microphone"], "none")
      << "a headless run hears no real microphone";

  const auto wav = out.path() / "hello.wav";
  // The content is plain text, not sound: the checks look only at the kind of microphone and the
  // file's name in the dump, so nothing here shows that a recording can be played.
  std::ofstream(wav) << "stands in for a voice";
  CommandRun faked = testsupport::RunGame("--headless --resources " + Quoted(testsupport::Fixture("app/resources")) +
                                          " --data-dir " + Quoted(out.path() / "data") + " --script " +
                                          Quoted(testsupport::Fixture("app/dump-start.script")) + " --screenshot-dir " +
                                          Quoted(out.path()) + " --fake-microphone " + Quoted(wav));
  ASSERT_EQ(faked.status, 0) << faked.output;
  const nlohmann::json media = ReadJson(out.path() / "start.json")["services"]["media"];
  EXPECT_EQ(media["microphone"], "fake");
  EXPECT_EQ(media["fakeMicrophone"], "hello.wav");
}

TEST(Scenario, AFailingLineEndsTheGameWithAnErrorNamingIt) {
  testsupport::ScratchDir out;
  CommandRun run = Game("app/broken-line.script", out.path());
  // Status 1 means that the script was read and a line failed while it ran. A script that cannot
  // be read ends with 2, as the next test expects, so a caller can tell the two apart.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("broken-line.script:3: 'Canvas/Menu/Hidden' is not active"), std::string::npos)
      << run.output;
  EXPECT_FALSE(std::filesystem::exists(out.path() / "never.json"));
}

TEST(Scenario, AScriptWithAMistakeDoesNotStart) {
  testsupport::ScratchDir out;
  CommandRun run = Game("app/broken-syntax.script", out.path());
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("broken-syntax.script:3: unknown command 'wiat'"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(out.path() / "early.json")) << "nothing ran";
}

// The smoke script on the real packaged resources: the game starts, draws and
// describes itself.
TEST(Scenario, TheSmokeScriptRunsOnThePackagedResources) {
  testsupport::ScratchDir out;
  CommandRun run = Game("smoke.script", out.path(), LW_RESOURCES_DIR);
  ASSERT_EQ(run.status, 0) << run.output;
  // A lower bound on size rules out an empty or barely begun picture without tying the test to
  // exact pixels. The pack count below is a minimum too, so adding packs does not break the test.
  EXPECT_GT(std::filesystem::file_size(out.path() / "smoke.png"), 1000u);
  nlohmann::json dump = ReadJson(out.path() / "smoke.json");
  EXPECT_GE(dump["services"]["core"]["packIds"].size(), 10u);
  EXPECT_EQ(dump["services"]["core"]["hasInit"], true);
}

}  // namespace
