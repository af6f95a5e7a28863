#pragma once
// Graphic: the base of everything drawn on a UI canvas (Image, Text,
// ParticleBurst). A graphic has a colour and builds a triangle list for its
// rectangle; mesh effects on the same object may rewrite that list (see
// MeshEffect.h). The mesh is rebuilt only when something it shows changes
// (its rect, colour, content, an effect's key, or its rotation while it has
// effects); moving, fading or clipping it only re-places the finished mesh.
//
// A graphic is a raycast target: RaycastHit answers true for a canvas point
// inside its rectangle when raycastTarget is on, it is active and enabled,
// no RectMask above it clips the point away and its canvas groups take
// pointers. Graphics outside a canvas are neither drawn nor hit.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/PointerEvents.h"

namespace engine {

class Canvas;

// Collects everything a mesh depends on; a graphic rebuilds when it differs
// from the last build's.
class MeshKey {
 public:
  void Add(const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); }
  template <class T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Add(&value, sizeof(T));
  }
  void Add(const std::string& text) {
    Add(text.size());
    bytes.append(text);
  }
  void Clear() { bytes.clear(); }
  bool operator==(const MeshKey&) const = default;

 private:
  std::string bytes;
};

class Graphic : public Component, public IRaycastTarget {
 public:
  Graphic() = default;
  Graphic(const Graphic& other);

  Color color = Color::white();
  bool raycastTarget = true;

  bool RaycastHit(Vector2 canvasPoint) const override;

  // The mesh as drawn (after the effects), built if needed.
  Mesh& GetMesh();
  // Forces a rebuild at the next draw.
  void SetVerticesDirty() { forceRebuild = true; }
  // Times the mesh was built (tests, benchmarks).
  int meshBuildCount() const { return builds; }
  Canvas* canvas() const;

 protected:
  // Fills `mesh` (cleared) for the current state, in the rect's own space.
  virtual void BuildMesh(Mesh& mesh) = 0;
  // Adds what BuildMesh depends on beyond the rect and the colour.
  virtual void WriteMeshKey(MeshKey& key) const { (void)key; }

 private:
  Mesh mesh;
  MeshKey lastKey, scratchKey;
  bool forceRebuild = true;
  int builds = 0;
};

}  // namespace engine
