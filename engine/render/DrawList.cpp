/*
 * Builds a frame's vertex array and the commands that index into it. Add and Append both go
 * through Reserve, the one place where commands are started or extended.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cstring>

namespace engine {

ClipRect ClipRect::Intersect(const ClipRect& a, const ClipRect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Disjoint spans give a negative size, raised to 0: 0..10 and 20..30 give 10 - 20 = -10, so
  // width 0.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::vector<ClipRect> WithinSurface(const std::vector<ClipRect>& rects, int width, int height) {
  std::vector<ClipRect> out;
  out.reserve(rects.size());
  for (const ClipRect& r : rects) {
    const ClipRect inside = ClipRect::Intersect(r, {0, 0, width, height});
    if (!inside.Empty()) out.push_back(inside);
  }
  return out;
}

SDL_Vertex* DrawList::Reserve(const TextureSource* texture, const ClipRect* clip, int count) {
  if (count <= 0) return nullptr;
  bool merge = false;
  if (!commands.empty()) {
    const DrawCommand& last = commands.back();
    // Only the last command may grow: its vertices end the array, so its range stays contiguous
    // and the drawing order is kept.
    merge = last.texture == texture && last.clipped == (clip != nullptr) && (!clip || last.clip == *clip) &&
            last.still == still;
  }
  if (!merge) {
    DrawCommand c;
    c.texture = texture;
    c.clipped = clip != nullptr;
    if (clip) c.clip = *clip;
    c.still = still;
    c.firstVertex = static_cast<int>(vertices.size());
    commands.push_back(c);
  }
  commands.back().vertexCount += count;
  size_t start = vertices.size();
  vertices.resize(start + static_cast<size_t>(count));
  // Valid only until the next call that adds vertices, since growing the array may move it.
  return vertices.data() + start;
}

void DrawList::Add(const TextureSource* texture, const ClipRect* clip, const SDL_Vertex* first, int count) {
  if (SDL_Vertex* out = Reserve(texture, clip, count))
    std::memcpy(out, first, sizeof(SDL_Vertex) * static_cast<size_t>(count));
}

void DrawList::Append(const DrawList& other) {
  // Each copied command brings its own step, so this list's setting is put back afterwards.
  const float own = still;
  for (const DrawCommand& c : other.commands) {
    still = c.still;
    Add(c.texture, c.clipped ? &c.clip : nullptr, other.vertices.data() + c.firstVertex, c.vertexCount);
  }
  still = own;
}

}  // namespace engine
