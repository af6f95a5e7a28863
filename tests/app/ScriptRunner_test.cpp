// The automation runner against a live engine: where its finger lands, what
// a drag and the back key do, and how a failing line stops the run.
#include "app/ScriptRunner.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/PointerTestSupport.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"

namespace {

using engine::GameObject;
using testsupport::Box;
using testsupport::HitRect;
using testsupport::Journal;
using testsupport::PointerLog;

// Counts the frames in which the back key went down, which is how the tests see a key press from
// the game's side. With quitOnBack set, it also asks the platform to quit from inside a frame,
// while a script is still running.
class BackWatcher : public engine::Component {
 public:
  int backs = 0;
  bool quitOnBack = false;

 protected:
  void Update() override {
    if (engine::Input::GetKeyDown(engine::Key::Back)) {
      ++backs;
      if (quitOnBack) engine::Platform::Quit();
    }
  }
};

// A live engine with two touchable boxes. Play covers x 900 to 1100 and y 500 to 600, centre
// 1000,550; Slot covers x 1500 to 1700 and y 100 to 300, centre 1600,200. The expected positions
// in the tests come from these numbers. The order of the members matters: they are built from the
// top down, so the engine exists before the objects, and destroyed from the bottom up, so the
// journal outlives the logs that point to it.
struct Stage {
  Journal journal;
  engine::Engine engine;
  engine::EventSystem events{engine};
  GameObject* canvas = testsupport::CanvasRoot();
  GameObject* menu = Box("Menu", canvas, 0, 0, 2048, 1152);
  GameObject* play = Box("Play Button", menu, 900, 500, 200, 100);
  GameObject* slot = Box("Slot", menu, 1500, 100, 200, 200);
  PointerLog* playLog;
  PointerLog* slotLog;
  BackWatcher* watcher;
  Stage() {
    play->AddComponent<HitRect>();
    playLog = play->AddComponent<PointerLog>(&journal, "play");
    slot->AddComponent<HitRect>();
    slotLog = slot->AddComponent<PointerLog>(&journal, "slot");
    watcher = canvas->AddComponent<BackWatcher>();
    // The request to quit is static state. One left over from another test would end this stage's
    // script early, so it is reset here and again in the destructor.
    engine::Platform::ResetQuitForTests();
  }
  ~Stage() { engine::Platform::ResetQuitForTests(); }
  // Parses and runs `text`, returning the runner's status, or -1 if the text does not parse, which
  // is neither the 0 nor the 1 the tests expect from a run. Each call makes its own runner; a test
  // that holds a press from one script to the next has to keep one runner itself.
  int Run(const std::string& text, app::RunnerOptions options = {}) {
    std::string error;
    auto script = app::Script::Parse(text, "test.script", error);
    EXPECT_TRUE(script) << error;
    if (!script) return -1;
    return app::ScriptRunner(engine, std::move(options)).Run(*script);
  }
};

TEST(ScriptRunner, TapLandsOnTheCentreOfTheNamedObject) {
  Stage s;
  EXPECT_EQ(s.Run("tap \"Menu/Play Button\"\n"), 0);
  EXPECT_EQ(s.journal.Joined(), "play.Enter play.Down play.Up play.Click play.Exit");
  // Entry 1 is the Down, the second event in the journal above.
  EXPECT_NEAR(s.playLog->events[1].position.x, 1000, 0.05);
  EXPECT_NEAR(s.playLog->events[1].position.y, 550, 0.05);
  s.journal.Clear();
  // The point 1550,150 is inside Slot but not its centre, so this also covers a tap given by
  // coordinates.
  EXPECT_EQ(s.Run("tap \"Play Button\"\ntap 1550,150\n"), 0) << "a path may leave out the roots above it";
  EXPECT_EQ(s.journal.Joined(),
            "play.Enter play.Down play.Up play.Click play.Exit slot.Enter slot.Down slot.Up slot.Click slot.Exit");
}

TEST(ScriptRunner, PressHoldsUntilReleaseAndDragMovesOverItsTime) {
  Stage s;
  std::string error;
  // One runner serves both scripts, because the press made by the first is let go by the second.
  app::ScriptRunner runner(s.engine, {});
  EXPECT_EQ(runner.Run(*app::Script::Parse("press Slot\nframes 3\n", "a.script", error)), 0);
  EXPECT_EQ(s.journal.Joined(), "slot.Enter slot.Down");
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(runner.Run(*app::Script::Parse("release\n", "b.script", error)), 0);
  EXPECT_EQ(s.journal.Joined(), "slot.Enter slot.Down slot.Up slot.Click slot.Exit");

  s.journal.Clear();
  const long long before = engine::Time::frameCount;
  EXPECT_EQ(s.Run("drag Slot to 1000,550 0.1\n"), 0);
  // At 60 frames a second, 0.1 s is six frames, so the whole drag takes eight.
  EXPECT_EQ(engine::Time::frameCount - before, 1 + 6 + 1) << "press, six frames of movement, release";
  int drags = 0;
  float travel = 0;
  for (size_t i = 0; i < s.slotLog->events.size(); ++i)
    if (s.slotLog->kinds[i] == "Drag") {
      ++drags;
      travel += s.slotLog->events[i].delta.x;
    }
  EXPECT_EQ(drags, 6);
  // The deltas of all the moves add up to the way from Slot's centre at x 1600 to x 1000, so no
  // part of the movement is lost or counted twice.
  EXPECT_NEAR(travel, 1000 - 1600, 0.1);
  EXPECT_NE(s.journal.Joined().find("slot.EndDrag"), std::string::npos);
  EXPECT_NE(s.journal.Joined().find("play.Enter"), std::string::npos) << "it ends over the play button";
}

TEST(ScriptRunner, KeyBackIsSeenByTheGameAndWaitRunsWholeFrames) {
  Stage s;
  const long long before = engine::Time::frameCount;
  EXPECT_EQ(s.Run("key back\nwait 0.25\nframes 2\nwait 0\n"), 0);
  EXPECT_EQ(s.watcher->backs, 1);
  // The back key takes two frames, one down and one up; 0.25 s is 15 frames; then come the 2 asked
  // for, and a wait of 0 adds none: 19 in all.
  EXPECT_EQ(engine::Time::frameCount - before, 2 + 15 + 2);
}

// poke taps a control chosen by the seed among those a tap would reach: a
// control under something that takes the tap first is never chosen.
TEST(ScriptRunner, PokeTapsControlsATapWouldReachChosenByTheSeed) {
  auto clicks = [](const std::string& journal, const std::string& who) {
    int n = 0;
    for (size_t at = journal.find(who + ".Click"); at != std::string::npos; at = journal.find(who + ".Click", at + 1))
      ++n;
    return n;
  };
  std::string first;
  // Two fresh stages with the same seed must give the same journal, event for event. That holds
  // only while the choice depends on nothing but the seed and the scene.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Stage s;
    app::RunnerOptions options;
    options.seed = 5;
    std::string script;
    for (int i = 0; i < 20; ++i) script += "poke\n";
    EXPECT_EQ(s.Run(script, options), 0);
    EXPECT_GT(clicks(s.journal.Joined(), "play"), 0);
    EXPECT_GT(clicks(s.journal.Joined(), "slot"), 0);
    // Twenty pokes and twenty clicks on the two controls: no poke was wasted or landed elsewhere.
    EXPECT_EQ(clicks(s.journal.Joined(), "play") + clicks(s.journal.Joined(), "slot"), 20);
    if (attempt == 0)
      first = s.journal.Joined();
    else
      EXPECT_EQ(s.journal.Joined(), first) << "the same seed pokes the same controls";
  }
  Stage s;
  // The cover spans x 1400 to 2000 and y 0 to 600. That hides all of Slot and leaves Play, which
  // ends at x 1100, in reach, so all six pokes must go to Play.
  GameObject* cover = Box("Cover", s.canvas, 1400, 0, 600, 600);
  cover->AddComponent<HitRect>();
  EXPECT_EQ(s.Run("poke\npoke\npoke\npoke\npoke\npoke\n"), 0);
  EXPECT_EQ(clicks(s.journal.Joined(), "slot"), 0) << "the slot lies under a cover that takes the tap";
  EXPECT_EQ(clicks(s.journal.Joined(), "play"), 6);
  // Turning off the menu takes both controls with it. The poke then has no target but still uses
  // up its one frame.
  s.menu->SetActive(false);
  const long long before = engine::Time::frameCount;
  EXPECT_EQ(s.Run("poke\n"), 0) << "nothing to poke is no failure";
  EXPECT_EQ(engine::Time::frameCount - before, 1);
}

TEST(ScriptRunner, AFailingLineStopsTheRunAndNamesTheLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"frames 1\ntap Menu/Nothing\nframes 100\n", "test.script:2: no object at 'Menu/Nothing' (\"tap Menu/Nothing\")"},
      {"release\n", "test.script:1: nothing is pressed"},
      {"press Slot\ntap Slot\n", "test.script:2: a press is still held"},
      {"\n\ndrag Slot to Hidden 1\n", "test.script:3: 'Canvas/Menu/Hidden' is not active"},
      {"tap Loose\n", "test.script:1: 'Loose' is not on the canvas"},
  };
  for (const Case& c : cases) {
    // Each case gets its own stage, since the third one fails with a press still held and that
    // must not reach the next.
    Stage s;
    Box("Hidden", s.menu, 0, 0, 10, 10)->SetActive(false);
    // Created without a parent, so it is in the scene but has no place on the canvas to tap.
    GameObject::Create("Loose");
    engine::LogCapture log;
    const long long before = engine::Time::frameCount;
    EXPECT_EQ(s.Run(c.script), 1) << c.script;
    EXPECT_TRUE(log.Contains(c.error, engine::LogLevel::Error))
        << c.script << (log.Entries().empty() ? "" : " said: " + log.Entries().back().text);
    EXPECT_LT(engine::Time::frameCount - before, 10) << "nothing after the failing line runs";
  }
}

TEST(ScriptRunner, ScreenshotsAndDumpsGoToTheOutputFolder) {
  Stage s;
  testsupport::ScratchDir dir;
  std::vector<std::filesystem::path> shots;
  app::RunnerOptions options;
  options.outputDir = dir.path();
  // Stands in for the renderer: it notes the path it is given and reports success without writing
  // a picture.
  options.screenshot = [&](const std::filesystem::path& file, std::string&) {
    shots.push_back(file);
    return true;
  };
  EXPECT_EQ(s.Run("screenshot a/menu.png\ndump scene.json\n", options), 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0], dir.path() / "a/menu.png");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a")) << "the folder is made for the renderer";
  std::ifstream in(dir.path() / "scene.json");
  nlohmann::json dump = nlohmann::json::parse(in);
  // Parents come before their children in the dump: Canvas is 0, Menu 1 and the play button 2.
  EXPECT_EQ(dump["objects"][2]["path"], "Canvas/Menu/Play Button");

  options.screenshot = [](const std::filesystem::path&, std::string& error) {
    error = "the renderer is asleep";
    return false;
  };
  engine::LogCapture log;
  EXPECT_EQ(s.Run("frames 1\nscreenshot b.png\n", options), 1);
  EXPECT_TRUE(log.Contains("test.script:2: screenshot", engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("the renderer is asleep", engine::LogLevel::Error));

  log.Clear();
  // No options are passed here, so there is no screenshot hook. That gives a warning and status 0,
  // while a hook that fails, as above, ends the run with 1.
  EXPECT_EQ(s.Run("screenshot c.png\nframes 1\n"), 0) << "without a renderer, screenshots are skipped";
  EXPECT_TRUE(log.Contains("no renderer", engine::LogLevel::Warning));
}

// A windowed run hands the finger, the back key, each frame and a new size
// to its own hooks: nothing is injected past them, and every frame the
// script asks for is one the hook runs.
TEST(ScriptRunner, AWindowsHooksCarryThePointerTheKeyTheFramesAndTheSize) {
  Stage s;
  std::vector<std::string> calls;
  app::RunnerOptions options;
  options.pointer = [&](app::PointerAction action, engine::Vector2 p) {
    const char* name = action == app::PointerAction::Down ? "down" : action == app::PointerAction::Move ? "move" : "up";
    // The cast drops the fraction. The drag from x 100 to 300 takes three steps of 66.67, so the
    // moves read 166, 233 and 300.
    calls.push_back(std::string(name) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                    std::to_string(static_cast<int>(p.y)));
  };
  options.backKey = [&](bool down) { calls.push_back(down ? "back down" : "back up"); };
  int frames = 0;
  // Counts the frame without stepping the engine. If the runner stepped the engine itself as well,
  // Time::frameCount would move and the check below would fail.
  options.frame = [&] {
    ++frames;
    return true;
  };
  options.resize = [&](int w, int h, std::string&) {
    calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    return true;
  };
  const long long before = engine::Time::frameCount;
  EXPECT_EQ(s.Run("tap \"Play Button\"\ndrag 100,200 to 300,200 0.05\nkey back\nresize 1024x768\nwait 0.1\n", options),
            0);
  EXPECT_EQ(engine::Time::frameCount, before) << "the hooks ran every frame";
  // Two frames for the tap, five for the drag (0.05 s is three frames of movement), two for the
  // key, one for the resize and six for the wait: 16.
  EXPECT_EQ(frames, 2 + (1 + 3 + 1) + 2 + 1 + 6);
  const std::vector<std::string> expected = {"down 1000,550", "up 1000,550",    "down 100,200", "move 166,200",
                                             "move 233,200",  "move 300,200",   "up 300,200",   "back down",
                                             "back up",       "resize 1024x768"};
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(s.journal.Joined().empty()) << "nothing reached the game past the hooks: " << s.journal.Joined();
  EXPECT_EQ(s.watcher->backs, 0);
}

TEST(ScriptRunner, AResizeTheRunCannotMakeStopsTheScript) {
  struct Case {
    bool hook;
    const char* error;
  };
  const Case cases[] = {
      {false, "test.script:2: this run cannot change the screen's size"},
      {true, "test.script:2: the window stayed small"},
  };
  for (const Case& c : cases) {
    Stage s;
    app::RunnerOptions options;
    if (c.hook)
      options.resize = [](int, int, std::string& error) {
        error = "the window stayed small";
        return false;
      };
    engine::LogCapture log;
    EXPECT_EQ(s.Run("frames 1\nresize 1024x768\ndump never.json\n", options), 1);
    EXPECT_TRUE(log.Contains(c.error, engine::LogLevel::Error)) << c.error;
  }
}

TEST(ScriptRunner, TheGameQuittingEndsTheScriptCleanly) {
  Stage s;
  s.watcher->quitOnBack = true;
  const long long before = engine::Time::frameCount;
  // The quit comes during the first line, and the run still counts as a success. The last line
  // would fail if it were reached, since nothing is pressed, so a status of 0 also shows that the
  // script ended before it.
  EXPECT_EQ(s.Run("key back\nframes 500\nrelease\n"), 0);
  EXPECT_LT(engine::Time::frameCount - before, 5);
}

}  // namespace
