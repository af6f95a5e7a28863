#pragma once
// IMeshEffect: implemented by a component that rewrites the triangle list of
// the graphic on the same object before it is drawn (a drop shadow adds a
// shifted dark copy underneath, for example). The graphic calls every effect
// on its object, in component order, each time it rebuilds its mesh; a
// disabled effect component is still called and should leave the list alone.
//
// The list holds three vertices per triangle in the element's own space;
// triangles earlier in the list are drawn first (beneath later ones).
// `rotation` is the element's world rotation about the screen axis, degrees.
//
// The graphic rebuilds when its own look changes and when an effect's key
// changes. The default key asks for a rebuild every frame, which is always
// right; an effect that returns a key derived from its settings (and that
// changes with them) saves that work.

#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

struct IMeshEffect {
  static constexpr std::uint64_t kRebuildEveryFrame = ~std::uint64_t{0};

  virtual ~IMeshEffect() = default;
  virtual void ModifyMesh(std::vector<UIVertex>& vertices, float rotation) = 0;
  virtual std::uint64_t MeshEffectKey() const { return kRebuildEveryFrame; }
};

}  // namespace engine
