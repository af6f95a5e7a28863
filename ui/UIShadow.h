#pragma once
// UIShadow: a mesh effect for UI images and texts. Each time the element's
// mesh is rebuilt it adds a flat dark copy underneath, `range` local units
// away in the on-screen direction `angle` (degrees, counter-clockwise from
// +x), whatever the element's own rotation. The copy's alpha is `intensity`
// times the element's vertex alpha (x 1/256). A disabled shadow leaves the
// mesh alone; the element rebuilds whenever the fields or the enabled flag
// change.

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/MeshEffect.h"

namespace lw {

class UIShadow : public engine::Component, public engine::IMeshEffect {
 public:
  float intensity = 0.5f;
  float range = 6.0f;
  float angle = 300.0f;

  void ModifyMesh(std::vector<engine::UIVertex>& vertices, float rotation) override;
  std::uint64_t MeshEffectKey() const override;

  // The shadow's alpha (0..1) for a source vertex alpha byte, before it
  // becomes a byte itself.
  static float ShadowAlpha(float intensity, std::uint8_t sourceAlpha);
};

}  // namespace lw
