/*
 * Maps a mesh's triangles to screen pixels and hands them to a draw list in runs that share a
 * texture. Emit reuses the vertices, runs and bounds left by the last Place until the content
 * version, matrix or alpha differs. Code that edits the vertices directly must therefore call
 * Touch, or the old placement is drawn.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace engine {

void Mesh::Clear() {
  vertices.clear();
  textures.clear();
  Touch();
}

// Does not bump the content version itself; adding the vertices that use the index must do that,
// as AddQuad does.
std::uint16_t Mesh::TextureIndex(const TextureSource* texture) {
  for (size_t i = 0; i < textures.size(); ++i)
    if (textures[i] == texture) return static_cast<std::uint16_t>(i);
  textures.push_back(texture);
  return static_cast<std::uint16_t>(textures.size() - 1);
}

void Mesh::AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color32 color, std::uint16_t texture) {
  UIVertex bl{{min.x, min.y, 0}, color, {uvMin.x, uvMax.y}, texture};
  UIVertex tl{{min.x, max.y, 0}, color, {uvMin.x, uvMin.y}, texture};
  UIVertex tr{{max.x, max.y, 0}, color, {uvMax.x, uvMin.y}, texture};
  UIVertex br{{max.x, min.y, 0}, color, {uvMax.x, uvMax.y}, texture};
  // PictureCache reads corners by position in this order: bl at 0, tl at 1, tr at 2.
  vertices.insert(vertices.end(), {bl, tl, tr, tr, br, bl});
  Touch();
}

void Mesh::Place(const Affine2& m, float alpha) {
  ++places;
  screen.resize(vertices.size());
  runs.clear();
  minX = minY = 1e30f;
  maxX = maxY = -1e30f;
  seen = false;
  // Leftover vertices that form no whole triangle are dropped: 8 vertices place 6.
  const size_t usable = vertices.size() - vertices.size() % 3;
  for (size_t i = 0; i < usable; ++i) {
    const UIVertex& v = vertices[i];
    SDL_Vertex& s = screen[i];
    s.position.x = m.a * v.position.x + m.b * v.position.y + m.tx;
    s.position.y = m.c * v.position.x + m.d * v.position.y + m.ty;
    // Never negative: half up and truncation round to nearest, without a call per vertex.
    const float a = static_cast<float>(v.color.a) * alpha + 0.5f;
    s.color = SDL_Color{v.color.r, v.color.g, v.color.b, static_cast<Uint8>(a)};
    s.tex_coord = SDL_FPoint{v.uv.x, v.uv.y};
    // Tests the rounded alpha, so 1 * 0.4 + 0.5 truncates to 0 and counts as invisible.
    seen = seen || s.color.a != 0;
    minX = std::min(minX, s.position.x);
    maxX = std::max(maxX, s.position.x);
    minY = std::min(minY, s.position.y);
    maxY = std::max(maxY, s.position.y);
    const TextureSource* tex = v.texture < textures.size() ? textures[v.texture] : nullptr;
    // A triangle takes the texture of its first vertex.
    if (i % 3 == 0) {
      // Only neighbouring triangles merge, which keeps the draw order: textures A, A, B, A give
      // three runs.
      if (runs.empty() || runs.back().texture != tex)
        runs.push_back({tex, static_cast<int>(i), 3});
      else
        runs.back().count += 3;
    }
  }
  screen.resize(usable);
  placedMatrix = m;
  placedAlpha = alpha;
  placedVersion = contentVersion;
}

void Mesh::Emit(DrawList& out, const Affine2& toPixels, float alpha, const ClipRect* clip, int screenW, int screenH) {
  if (vertices.size() < 3 || alpha <= 0) return;
  // The clip is not compared, so moving it alone recomputes no vertices.
  if (placedVersion != contentVersion || !(placedMatrix == toPixels) || placedAlpha != alpha) Place(toPixels, alpha);
  if (screen.empty() || !seen) return;
  float cx0 = 0, cy0 = 0, cx1 = static_cast<float>(screenW), cy1 = static_cast<float>(screenH);
  if (clip) {
    if (clip->Empty()) return;
    cx0 = std::max(cx0, static_cast<float>(clip->x));
    cy0 = std::max(cy0, static_cast<float>(clip->y));
    cx1 = std::min(cx1, static_cast<float>(clip->x + clip->w));
    cy1 = std::min(cy1, static_cast<float>(clip->y + clip->h));
  }
  // Bounds that merely touch an edge count as outside.
  if (maxX <= cx0 || minX >= cx1 || maxY <= cy0 || minY >= cy1) return;
  for (const Run& r : runs) out.Add(r.texture, clip, screen.data() + r.first, r.count);
}

}  // namespace engine
