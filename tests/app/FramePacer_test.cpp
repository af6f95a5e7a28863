// The window's loop sleeps out the rest of each frame at the refresh rate,
// never makes up for a late frame, and leaves frames paced by a working
// vsync alone; a still screen rests at a lower rate.
#include "app/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FramePacerTest, SleepsTheRestOfTheFrame) {
  struct Case {
    const char* what;
    int hz;
    double start, end;
    bool paced;
    double sleep;
  };
  const Case cases[] = {
      {"a quick frame at 60 Hz", 60, 10.0, 10.004, false, 1.0 / 60 - 0.004},
      {"a quick frame at 120 Hz", 120, 10.0, 10.002, false, 1.0 / 120 - 0.002},
      {"an unknown rate is 60 Hz", 0, 10.0, 10.0, false, 1.0 / 60},
      {"an implausible rate is 60 Hz", 5000, 10.0, 10.0, false, 1.0 / 60},
      {"a late frame", 60, 10.0, 10.03, false, 0},
      {"a frame that waited for the display", 60, 10.0, 10.0160, true, 0},
      {"vsync asked for but not honoured", 60, 10.0, 10.001, true, 1.0 / 60 - 0.001},
  };
  for (const Case& c : cases) {
    const app::FramePacer pacer(c.hz);
    EXPECT_NEAR(pacer.SleepAfter(c.start, c.end, c.paced), c.sleep, 1e-9) << c.what;
  }
}

TEST(FramePacerTest, ALateFrameIsNotMadeUpByRushing) {
  const app::FramePacer pacer(60);
  // A frame took 50 ms; the next starts when it ended and gets a whole period.
  EXPECT_EQ(pacer.SleepAfter(0.0, 0.05, false), 0.0);
  EXPECT_NEAR(pacer.SleepAfter(0.05, 0.051, false), 1.0 / 60 - 0.001, 1e-9);
}

TEST(FramePacerTest, AStillScreenRestsUntilAFrameDrawsAgain) {
  EXPECT_FALSE(app::FramePacer::Rests(0));
  EXPECT_FALSE(app::FramePacer::Rests(app::FramePacer::kStillFramesBeforeRest - 1));
  EXPECT_TRUE(app::FramePacer::Rests(app::FramePacer::kStillFramesBeforeRest));
  const app::FramePacer pacer(60);
  const double rest = 1.0 / app::FramePacer::kRestHz;
  EXPECT_NEAR(pacer.RestAfter(10.0, 10.002), rest - 0.002, 1e-9);
  EXPECT_EQ(pacer.RestAfter(10.0, 10.0 + rest + 0.01), 0.0);
  // While a slow drift goes on it steps faster, so the drift keeps its pace.
  EXPECT_NEAR(pacer.RestAfter(10.0, 10.002, true), 1.0 / app::FramePacer::kDriftHz - 0.002, 1e-9);
  EXPECT_LT(1.0 / app::FramePacer::kDriftHz, rest);
}

TEST(FramePacerTest, AnEventAfterARestIsHandledByAFrameOfOnePeriod) {
  const app::FramePacer pacer(60);
  const double rest = 1.0 / app::FramePacer::kRestHz;
  // A tap 80 ms into a rest: the 80 ms less one period are stepped before it,
  // so the animation it starts moves by one period in its first frame.
  EXPECT_NEAR(pacer.CatchUpBefore(0.08), 0.08 - 1.0 / 60, 1e-9);
  EXPECT_NEAR(pacer.CatchUpBefore(rest), rest - 1.0 / 60, 1e-9);
  // An event within a period of the last step needs no catching up.
  EXPECT_EQ(pacer.CatchUpBefore(0.01), 0.0);
  EXPECT_EQ(pacer.CatchUpBefore(0.0), 0.0);
}

// The desktop's loop and the page's count still frames alike: frames that
// drew nothing or only slow drifts add up to a rest, any other drawing ends
// it, and a drift keeps the faster resting rate for a while after it.
TEST(FramePacerTest, StillFramesAndDriftsDecideTheRest) {
  struct Frame {
    bool drew, onlyDrifts;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    bool resting, drifting;
  };
  const int rest = app::FramePacer::kStillFramesBeforeRest;
  auto times = [](int n, Frame f) { return std::vector<Frame>(static_cast<size_t>(n), f); };
  auto then = [](std::vector<Frame> a, const std::vector<Frame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Frame nothing{false, false}, moving{true, false}, drift{true, true};
  const Case cases[] = {
      {"a screen that just stopped", times(rest - 1, nothing), false, false},
      {"a still screen", times(rest, nothing), true, false},
      {"only a drift moves", times(rest, drift), true, true},
      {"a drift between still frames", then(times(rest - 5, nothing), then({drift}, times(4, nothing))), true, true},
      {"a drift long gone", then({drift}, times(rest, nothing)), true, false},
      {"a tap's animation after a rest", then(times(rest + 10, nothing), {moving}), false, false},
      {"still again after the animation", then(then(times(rest, nothing), {moving}), times(rest - 1, nothing)), false,
       false},
  };
  for (const Case& c : cases) {
    app::FramePacer::Stillness still;
    for (const Frame& f : c.frames) still.After(f.drew, f.onlyDrifts);
    EXPECT_EQ(still.resting(), c.resting) << c.what;
    EXPECT_EQ(still.drifting(), c.drifting) << c.what;
  }
}

}  // namespace
