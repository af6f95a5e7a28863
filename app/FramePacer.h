#pragma once
// FramePacer: how long the window's loop sleeps after a frame, so that the
// game runs at the display's refresh rate and no faster.
//
// What a caller may rely on:
// - A frame that ends before its period is over sleeps the rest of it; one
//   that ran late does not sleep, and the late time is not made up by
//   rushing the frames after it.
// - A frame whose present waited for the display (vsync that works) is
//   already paced: it sleeps only when it still ended early by more than a
//   quarter period (vsync asked for but not honoured).
// - The refresh rate is the display's; 60 Hz when it is unknown (0) or
//   implausible.
// - A still screen rests: after kStillFramesBeforeRest frames in a row that
//   drew nothing, the loop steps at kRestHz instead, waiting for events in
//   between (an event wakes it at once), until a frame draws again. Frames
//   that drew only slow drifts (the background's stains, redrawn at their
//   own coarse step) count as still, and while such a drift goes on the loop
//   steps at kDriftHz: the drift keeps its pace, and the frames between its
//   steps, which would draw nothing, are not run.
// - An event that wakes a resting loop is handled by a frame that steps the
//   game one period: the rest before it is stepped first, without the event
//   (CatchUpBefore), so what a tap starts begins with a frame's step, not
//   with a jump of the whole rest.
// - The desktop's loop and the web page's share the counting of still
//   frames (Stillness), so both rest alike.
// Times are seconds on any steady clock; the pacer never reads a clock.

namespace app {

class FramePacer {
 public:
  explicit FramePacer(int refreshHz = 60);

  // The frame that started at `frameStart` ended at `now`; `paced` when its
  // present waited for the display. Returns the seconds to sleep.
  double SleepAfter(double frameStart, double now, bool paced) const;
  double period() const { return framePeriod; }

  static constexpr int kStillFramesBeforeRest = 30;
  static constexpr int kRestHz = 10;
  static constexpr int kDriftHz = 20;
  // Whether the loop rests after `stillFrames` frames in a row that drew nothing.
  static bool Rests(int stillFrames) { return stillFrames >= kStillFramesBeforeRest; }
  // The seconds a resting loop waits for an event after the frame that
  // started at `frameStart` ended at `now`; `drifting` while a slow drift
  // is being drawn.
  double RestAfter(double frameStart, double now, bool drifting = false) const;
  // The seconds to step before the events of a frame that comes
  // `sinceLastStep` seconds after the last step, so that the frame handling
  // them steps one period.
  double CatchUpBefore(double sinceLastStep) const;

  // Frames in a row that drew nothing or only slow drifts, and how lately
  // one drew a drift: whether the loop rests, and at which rate.
  class Stillness {
   public:
    // After each frame: whether it drew, and whether all it drew were slow drifts.
    void After(bool drew, bool onlyDrifts);
    bool resting() const { return Rests(stillFrames); }
    // A drift goes on: one was drawn fewer than kStillFramesBeforeRest frames ago.
    bool drifting() const { return sinceDrift < kStillFramesBeforeRest; }

   private:
    int stillFrames = 0;
    int sinceDrift = kStillFramesBeforeRest;
  };

 private:
  double framePeriod;
};

}  // namespace app
