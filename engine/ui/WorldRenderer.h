#pragma once
// WorldRenderer: the base of what is drawn in world space through the main
// camera, behind every canvas (SpriteRenderer, TextMesh). Lower sorting
// orders are drawn first; equal ones in hierarchy order.

#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class WorldRenderer : public Component {
 public:
  int sortingOrder = 0;
  // How far its drawing may lag behind where it is before it is drawn
  // again: a large, slow drift redrawn at a coarser step costs fewer redraws
  // of everything it covers. Up to DrawCommand::kStillPixels it is output
  // pixels; a coarser step is window points (RedrawPixels: so many pixels
  // times a high-density screen's scale). Screenshots draw it exactly.
  float redrawStep = DrawCommand::kStillPixels;

  // The mesh in the object's own space, built for `pixelsPerUnit` output
  // pixels per world unit (texts rasterise at that scale).
  virtual Mesh& GetWorldMesh(float pixelsPerUnit) = 0;
};

}  // namespace engine
