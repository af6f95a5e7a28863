#pragma once
// Mesh: a triangle list in an element's own space (three vertices per
// triangle), the textures it samples, and the work of putting it on screen.
// Meshes are built rarely (when what they show changes); placing them on
// screen is redone only when the placement, alpha or clip changes, so an
// unchanged screen costs one copy per element into the frame's draw list.

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector.h"
#include "engine/render/DrawList.h"

namespace engine {

class TextureSource;

struct UIVertex {
  Vector3 position;  // the element's own space, y up
  Color32 color{255, 255, 255, 255};
  Vector2 uv;                 // texture coordinates 0..1, (0, 0) the picture's upper-left
  std::uint16_t texture = 0;  // index into the mesh's textures
};

// A 2D affine map: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine2 FromMatrix(const Matrix4x4& m) {
    return {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[0][3], m.m[1][3]};
  }
  Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  // this after `inner`.
  Affine2 operator*(const Affine2& inner) const {
    return {a * inner.a + b * inner.c, a * inner.b + b * inner.d,        c * inner.a + d * inner.c,
            c * inner.b + d * inner.d, a * inner.tx + b * inner.ty + tx, c * inner.tx + d * inner.ty + ty};
  }
  bool operator==(const Affine2&) const = default;
};

class Mesh {
 public:
  Mesh() = default;
  // A copy starts empty: copies of an element build their own mesh.
  Mesh(const Mesh&) {}
  Mesh& operator=(const Mesh&) {
    Clear();
    return *this;
  }

  std::vector<UIVertex> vertices;
  std::vector<const TextureSource*> textures;  // index 0 exists once anything was added

  void Clear();
  // The index of `texture` in `textures`, adding it if new (null: untextured).
  std::uint16_t TextureIndex(const TextureSource* texture);
  // Two triangles covering [min, max] with the picture region [uvMin, uvMax]
  // (uvMin is the region's upper-left).
  void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color32 color, std::uint16_t texture);
  // Vertices changed: the next Emit places them again.
  void Touch() { ++contentVersion; }

  // Appends the mesh to `out`, mapped by `toPixels`, alpha multiplied by
  // `alpha`, clipped to `clip` (if any). Skipped when it lies wholly outside
  // the clip or the screen (`screenW` x `screenH`), and when every vertex is
  // fully transparent (an invisible touch target costs no pixels and never
  // makes the screen redraw).
  void Emit(DrawList& out, const Affine2& toPixels, float alpha, const ClipRect* clip, int screenW, int screenH);
  // How often the on-screen vertices were recomputed (tests, benchmarks).
  int placeCount() const { return places; }

 private:
  struct Run {
    const TextureSource* texture;
    int first, count;
  };
  void Place(const Affine2& toPixels, float alpha);

  std::uint64_t contentVersion = 1, placedVersion = 0;
  Affine2 placedMatrix;
  float placedAlpha = -1;
  std::vector<SDL_Vertex> screen;
  std::vector<Run> runs;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool seen = false;  // some placed vertex is not fully transparent
  int places = 0;
};

}  // namespace engine
