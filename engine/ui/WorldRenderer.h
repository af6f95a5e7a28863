#pragma once
// WorldRenderer: the base of what is drawn in world space through the main
// camera, behind every canvas (SpriteRenderer, TextMesh). Lower sorting
// orders are drawn first; equal ones in hierarchy order.

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class WorldRenderer : public Component {
 public:
  int sortingOrder = 0;

  // The mesh in the object's own space, built for `pixelsPerUnit` output
  // pixels per world unit (texts rasterise at that scale).
  virtual Mesh& GetWorldMesh(float pixelsPerUnit) = 0;
};

}  // namespace engine
