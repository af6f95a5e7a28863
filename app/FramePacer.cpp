/*
 * Works out from frame times how long the loop waits: the rest of one display period normally, a
 * longer one at rest, with Stillness counting the frames that decide which.
 */
#include "app/FramePacer.h"

#include <algorithm>

namespace app {

FramePacer::FramePacer(int refreshHz) {
  if (refreshHz < 24 || refreshHz > 500) refreshHz = 60;
  framePeriod = 1.0 / refreshHz;
}

double FramePacer::SleepAfter(double frameStart, double now, bool paced) const {
  const double left = frameStart + framePeriod - now;
  if (left <= 0) return 0;
  // At 60 Hz the quarter is about 4.2 ms: with 3 ms left a paced frame goes straight on.
  if (paced && left < framePeriod * 0.25) return 0;
  return left;
}

double FramePacer::RestAfter(double frameStart, double now, bool drifting) const {
  const double left = frameStart + std::max(framePeriod, 1.0 / (drifting ? kDriftHz : kRestHz)) - now;
  return left > 0 ? left : 0;
}

double FramePacer::CatchUpBefore(double sinceLastStep) const { return std::max(sinceLastStep - framePeriod, 0.0); }

void FramePacer::Stillness::After(bool drew, bool onlyDrifts) {
  const bool drift = drew && onlyDrifts;
  stillFrames = drew && !drift ? 0 : stillFrames + 1;
  sinceDrift = drift ? 0 : std::min(sinceDrift + 1, kStillFramesBeforeRest);
}

}  // namespace app
