#pragma once
// SlowDrift: marks a UI subtree whose movement is a slow, ambient drift (a
// balloon swaying in the wind). Its graphics, and those below it, count as
// in place until they have moved `step` window points from where they are
// seen: they are drawn again at that step instead of every frame, and a
// frame that draws only such drifts lets the loop rest (FramePacer). A step
// of DrawCommand::kStillPixels or less, or a disabled SlowDrift, draws them
// as everything else. World-space renderers have their own redrawStep.
//
// What a caller may rely on: the nearest enabled SlowDrift from a graphic up
// decides; screenshots draw everything exactly where it is.

#include "engine/render/DrawList.h"
#include "engine/scene/Component.h"

namespace engine {

class SlowDrift : public Component {
 public:
  float step = 2;  // window points
};

// The output pixels a coarse step of `points` window points is drawn at
// (times the screen's pixel scale: a high-density screen redraws at the same
// step the eye sees); a step of kStillPixels or less stays as it is.
float RedrawPixels(float points);

}  // namespace engine
