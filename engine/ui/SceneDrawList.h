#pragma once
// Builds one frame's draw list from the current engine's scene, for a screen
// of w x h output pixels: world-space renderers through the main camera (by
// sorting order, then hierarchy order), then every root canvas on top (by
// sorting order, then scene order), each in hierarchy order with its
// groups' alpha and its masks' clipping. Inactive objects, disabled
// components and graphics outside a canvas are not drawn. No renderer is
// needed: benchmarks and tests build lists on their own.

#include "engine/math/Color.h"
#include "engine/render/DrawList.h"

namespace engine {

struct SceneFrame {
  bool hasBackground = false;  // the main camera clears to `background`
  Color background;
};

SceneFrame BuildSceneDrawList(DrawList& out, int screenW, int screenH);

}  // namespace engine
