#pragma once
// LoadCoverLook: the look of the load popup's cover, a mesh effect on its
// image. The image's colour alpha is the cover's progress (0 open, 0.5
// closed, 1 open again; see LoadGamePopup), never its opacity: the cover is
// drawn opaque, its picture repeated in tiles of `tileSize`, and it slides
// in from the right while closing (0 -> 0.5) and on out to the left while
// opening (0.5 -> 1), easing in and out of each half, with a soft shadow
// along both of its side edges.
//
// `riders` are objects drawn on the cover (the selected pack's picture):
// after all per-frame work they are moved along with it, from the places
// the template gives them.
//
// What a caller may rely on: at progress 0 and 1 the cover lies wholly
// outside its rectangle and draws nothing, at 0.5 it covers it exactly. An image without a
// picture draws nothing, as it would anyway.

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/MeshEffect.h"

namespace lw {

class LoadCoverLook : public engine::Component, public engine::IMeshEffect {
 public:
  // The side of one tile of the picture, in the image's units.
  float tileSize = 512;
  // The width of the shadow along each side edge.
  float edgeWidth = 60;
  // The shadow's colour at the edge; it fades out away from the cover.
  engine::Color edgeColor{0.24f, 0.2f, 0.3f, 0.35f};
  // A point of the picture with its plain ground (texture coordinates), for
  // the shadow's colour.
  engine::Vector2 groundUv{0.5f, 0.02f};
  std::vector<engine::Ref<engine::GameObject>> riders;

  void ModifyMesh(std::vector<engine::UIVertex>& vertices, float rotation) override;

  // How far the cover is shifted along x for a progress, as a fraction of
  // its width: 1 (off to the right) at 0, 0 at 0.5, -1 (off to the left)
  // at 1.
  static float Shift(float progress);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  float Progress() const;
  std::vector<engine::Vector2> riderPlaces;
};

}  // namespace lw
