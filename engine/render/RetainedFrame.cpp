#include "engine/render/RetainedFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/render/TextureSource.h"

namespace engine {

namespace {

constexpr float kUvStill = 1e-4f;      // texture coordinates likewise
constexpr double kMostOfScreen = 0.7;  // dirty rectangles covering more: redraw it all
constexpr int kLookAhead = 48;         // candidates tried per piece before calling it new
constexpr size_t kMostSlidRects = 96;  // rectangles of pieces that slid, in all

bool SameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool SamePoint(const SDL_FPoint& a, const SDL_FPoint& b, float tolerance) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}
bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.tex_coord.x == b.tex_coord.x &&
         a.tex_coord.y == b.tex_coord.y && SameColor(a.color, b.color);
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

long long Area(const ClipRect& r) { return static_cast<long long>(r.w) * r.h; }

// The smallest rectangle holding both. An empty box adds nothing: a piece
// clipped away off the screen keeps its far-away corner, which must not
// stretch the union past the screen's edge.
ClipRect Union(const ClipRect& a, const ClipRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Gathers boxes into a few rectangles: a box joins a rectangle when the
// union wastes little; then the closest pairs join until few are left.
class RectGatherer {
 public:
  void Add(ClipRect box) {
    if (box.Empty()) return;
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t i = 0; i < rects.size(); ++i) {
        const ClipRect u = Union(rects[i], box);
        if (Area(u) <= (Area(rects[i]) + Area(box)) * 5 / 4 || !ClipRect::Intersect(rects[i], box).Empty()) {
          box = u;
          rects.erase(rects.begin() + static_cast<long>(i));
          merged = true;
          break;
        }
      }
    }
    rects.push_back(box);
  }
  std::vector<ClipRect> Take(int most) {
    while (static_cast<int>(rects.size()) > most) {
      size_t bi = 0, bj = 1;
      long long best = -1;
      for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
          const long long cost = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
          if (best < 0 || cost < best) {
            best = cost;
            bi = i;
            bj = j;
          }
        }
      rects[bi] = Union(rects[bi], rects[bj]);
      rects.erase(rects.begin() + static_cast<long>(bj));
    }
    return std::move(rects);
  }

 private:
  std::vector<ClipRect> rects;
};

float Cross(SDL_FPoint o, SDL_FPoint a, SDL_FPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InsideTriangle(SDL_FPoint p, const SDL_Vertex* t) {
  const float d1 = Cross(t[0].position, t[1].position, p), d2 = Cross(t[1].position, t[2].position, p),
              d3 = Cross(t[2].position, t[0].position, p);
  const bool anyNegative = d1 < 0 || d2 < 0 || d3<0, anyPositive = d1> 0 || d2 > 0 || d3 > 0;
  return !(anyNegative && anyPositive);
}

// A piece that slid: the same quad of the same texture (its colours and
// texture coordinates too), every corner moved by one offset.
bool Slid(const SDL_Vertex* a, const SDL_Vertex* b, int count) {
  if (count != 6) return false;
  const float dx = b[0].position.x - a[0].position.x, dy = b[0].position.y - a[0].position.y;
  for (int i = 0; i < count; ++i)
    if (!SameColor(a[i].color, b[i].color) || a[i].tex_coord.x != b[i].tex_coord.x ||
        a[i].tex_coord.y != b[i].tex_coord.y || std::fabs(b[i].position.x - a[i].position.x - dx) > 0.01f ||
        std::fabs(b[i].position.y - a[i].position.y - dy) > 0.01f)
      return false;
  return true;
}

// The least and most of a*x over lo <= x <= hi.
void Spread(float a, float lo, float hi, float& least, float& most) {
  least += std::min(a * lo, a * hi);
  most += std::max(a * lo, a * hi);
}

// How a flat quad lays its texture: screen point -> place on the quad
// (s along its top edge, t down its side, both 0..1, each a linear
// function of x and y) -> texel (linear in s and t).
class QuadTexels {
 public:
  // Looks of a part of the screen under the quad: the one texel it shows
  // (see-through counts as 0, and so does what lies outside the quad), or
  // kMixed.
  static constexpr std::uint64_t kMixed = ~0ULL;

  bool Make(const SDL_Vertex* v, const TextureSource* texture) {
    if (!IsFlatQuad(v) || !texture || !texture->surface()) return false;
    // Meshes make quads as (bl, tl, tr) (tr, br, bl).
    const SDL_FPoint o = v[1].position;
    const SDL_FPoint along{v[2].position.x - o.x, v[2].position.y - o.y};
    const SDL_FPoint down{v[0].position.x - o.x, v[0].position.y - o.y};
    const float det = along.x * down.y - along.y * down.x;
    if (std::fabs(det) < 1.0f) return false;
    for (int i = 0; i < 3; ++i)
      if (v[i].tex_coord.x < -kUvStill || v[i].tex_coord.x > 1 + kUvStill || v[i].tex_coord.y < -kUvStill ||
          v[i].tex_coord.y > 1 + kUvStill)
        return false;  // repeated or clamped: not a plain mapping
    sx = down.y / det;
    sy = -down.x / det;
    s0 = -(o.x * sx + o.y * sy);
    tx = -along.y / det;
    ty = along.x / det;
    t0 = -(o.x * tx + o.y * ty);
    source = texture;
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    u0 = v[1].tex_coord.x * w;
    v0 = v[1].tex_coord.y * h;
    us = v[2].tex_coord.x * w - u0;
    vs = v[2].tex_coord.y * h - v0;
    ut = v[0].tex_coord.x * w - u0;
    vt = v[0].tex_coord.y * h - v0;
    return true;
  }

  // What the quad shows on x0 <= x < x1, y0 <= y < y1 and a margin round
  // it: wide enough for a picture laid up to a pixel from where its
  // corners say, and for the texels a smooth scaling reads beside the one
  // it lands on.
  std::uint64_t Looks(int x0, int y0, int x1, int y1) const {
    constexpr float kMargin = 2;
    const float xa = static_cast<float>(x0) - kMargin, xb = static_cast<float>(x1) + kMargin;
    const float ya = static_cast<float>(y0) - kMargin, yb = static_cast<float>(y1) + kMargin;
    float sLo = s0, sHi = s0, tLo = t0, tHi = t0;
    Spread(sx, xa, xb, sLo, sHi);
    Spread(sy, ya, yb, sLo, sHi);
    Spread(tx, xa, xb, tLo, tHi);
    Spread(ty, ya, yb, tLo, tHi);
    if (sHi < 0 || sLo > 1 || tHi < 0 || tLo > 1) return 0;  // wholly outside the quad
    const bool partly = sLo < 0 || sHi > 1 || tLo < 0 || tHi > 1;
    sLo = std::max(sLo, 0.0f);
    sHi = std::min(sHi, 1.0f);
    tLo = std::max(tLo, 0.0f);
    tHi = std::min(tHi, 1.0f);
    float uLo = u0, uHi = u0, vLo = v0, vHi = v0;
    Spread(us, sLo, sHi, uLo, uHi);
    Spread(ut, tLo, tHi, uLo, uHi);
    Spread(vs, sLo, sHi, vLo, vHi);
    Spread(vt, tLo, tHi, vLo, vHi);
    std::uint32_t texel = 0;
    if (!source->plainIn(static_cast<int>(std::floor(uLo)) - 1, static_cast<int>(std::floor(vLo)) - 1,
                         static_cast<int>(std::floor(uHi)) + 2, static_cast<int>(std::floor(vHi)) + 2, texel))
      return kMixed;
    // Where the part reaches past the quad's edge it shows nothing there.
    if (partly && texel != 0) return kMixed;
    return texel;
  }

 private:
  const TextureSource* source = nullptr;
  float sx = 0, sy = 0, s0 = 0, tx = 0, ty = 0, t0 = 0;
  float u0 = 0, v0 = 0, us = 0, vs = 0, ut = 0, vt = 0;
};

// The parts of `box` (around both places of a piece that slid from `was` to
// `now`) that look different after the slide, in `out`: tiles where either
// place shows more than one texel, or each a different one, joined row by
// row into rectangles. False when it cannot be told, or would take too many
// rectangles to say.
bool SlidPieceChanges(const TextureSource* texture, const SDL_Vertex* was, const SDL_Vertex* now, ClipRect box,
                      std::vector<ClipRect>& out) {
  constexpr int kTile = 16;
  constexpr size_t kMostRects = 48;
  QuadTexels before, after;
  if (box.Empty() || !before.Make(was, texture) || !after.Make(now, texture)) return false;
  std::vector<ClipRect> found;
  std::vector<size_t> open, stillOpen;  // rectangles reaching the row above
  for (int y = box.y; y < box.y + box.h; y += kTile) {
    const int h = std::min(kTile, box.y + box.h - y);
    stillOpen.clear();
    for (int x = box.x; x < box.x + box.w;) {
      auto changed = [&](int at) {
        const int x1 = std::min(at + kTile, box.x + box.w);
        const std::uint64_t a = before.Looks(at, y, x1, y + h);
        return a == QuadTexels::kMixed || a != after.Looks(at, y, x1, y + h);
      };
      if (!changed(x)) {
        x += kTile;
        continue;
      }
      int end = x + kTile;
      while (end < box.x + box.w && changed(end)) end += kTile;
      ClipRect run{x, y, std::min(end, box.x + box.w) - x, h};
      x = end;
      // A run under a rectangle of the row above, its ends within a tile of
      // the rectangle's, lengthens it.
      bool joined = false;
      for (size_t k : open) {
        ClipRect& r = found[k];
        const int x0 = std::min(r.x, run.x), x1 = std::max(r.x + r.w, run.x + run.w);
        if (std::abs(r.x - run.x) <= kTile && std::abs(r.x + r.w - run.x - run.w) <= kTile &&
            std::find(stillOpen.begin(), stillOpen.end(), k) == stillOpen.end()) {
          r = {x0, r.y, x1 - x0, y + h - r.y};
          stillOpen.push_back(k);
          joined = true;
          break;
        }
      }
      if (!joined) {
        stillOpen.push_back(found.size());
        found.push_back(run);
        if (found.size() > kMostRects) return false;
      }
    }
    open.swap(stillOpen);
  }
  out = std::move(found);
  return true;
}

}  // namespace

ClipRect DrawPiece::Box(const DrawList& list, int screenW, int screenH) const {
  ClipRect box{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1, 0, 0};
  box.w = static_cast<int>(std::ceil(x1)) + 1 - box.x;
  box.h = static_cast<int>(std::ceil(y1)) + 1 - box.y;
  box = ClipRect::Intersect(box, ClipRect{0, 0, screenW, screenH});
  const DrawCommand& c = list.Commands()[static_cast<size_t>(command)];
  if (c.clipped) box = ClipRect::Intersect(box, c.clip);
  return box;
}

std::vector<DrawPiece> SplitIntoPieces(const DrawList& list) {
  std::vector<DrawPiece> out;
  out.reserve(list.Vertices().size() / 6 + list.Commands().size());
  const SDL_Vertex* all = list.Vertices().data();
  for (size_t ci = 0; ci < list.Commands().size(); ++ci) {
    const DrawCommand& c = list.Commands()[ci];
    for (int at = 0; at + 2 < c.vertexCount;) {
      DrawPiece p;
      p.command = static_cast<int>(ci);
      p.firstVertex = c.firstVertex + at;
      p.count = at + 5 < c.vertexCount ? 6 : 3;
      const SDL_Vertex* v = all + p.firstVertex;
      p.x0 = p.x1 = v[0].position.x;
      p.y0 = p.y1 = v[0].position.y;
      for (int i = 1; i < p.count; ++i) {
        p.x0 = std::min(p.x0, v[i].position.x);
        p.x1 = std::max(p.x1, v[i].position.x);
        p.y0 = std::min(p.y0, v[i].position.y);
        p.y1 = std::max(p.y1, v[i].position.y);
      }
      out.push_back(p);
      at += p.count;
    }
  }
  return out;
}

bool IsFlatQuad(const SDL_Vertex* v) {
  // Meshes make quads as (bl, tl, tr) (tr, br, bl).
  if (!SameVertex(v[3], v[2]) || !SameVertex(v[5], v[0])) return false;
  for (int i = 1; i < 6; ++i)
    if (!SameColor(v[i].color, v[0].color)) return false;
  const SDL_FPoint p{v[0].position.x + v[2].position.x - v[1].position.x,
                     v[0].position.y + v[2].position.y - v[1].position.y};
  const SDL_FPoint uv{v[0].tex_coord.x + v[2].tex_coord.x - v[1].tex_coord.x,
                      v[0].tex_coord.y + v[2].tex_coord.y - v[1].tex_coord.y};
  return SamePoint(p, v[4].position, 0.01f) && SamePoint(uv, v[4].tex_coord, 1e-5f);
}

bool DropHiddenPieces(DrawList& list, int w, int h, const std::function<bool(const TextureSource*)>& opaque) {
  const std::vector<DrawPiece> pieces = SplitIntoPieces(list);
  const SDL_Vertex* all = list.Vertices().data();
  const SDL_FPoint corners[4] = {{0.5f, 0.5f},
                                 {static_cast<float>(w) - 0.5f, 0.5f},
                                 {0.5f, static_cast<float>(h) - 0.5f},
                                 {static_cast<float>(w) - 0.5f, static_cast<float>(h) - 0.5f}};
  for (size_t k = pieces.size(); k-- > 1;) {
    const DrawPiece& p = pieces[k];
    if (p.count != 6 || p.x0 > 0 || p.y0 > 0 || p.x1 < static_cast<float>(w) || p.y1 < static_cast<float>(h)) continue;
    const DrawCommand& c = list.Commands()[static_cast<size_t>(p.command)];
    const SDL_Vertex* v = all + p.firstVertex;
    if (c.clipped && (c.clip.x > 0 || c.clip.y > 0 || c.clip.x + c.clip.w < w || c.clip.y + c.clip.h < h)) continue;
    if (!IsFlatQuad(v) || v[0].color.a != 255) continue;
    if (c.texture && !opaque(c.texture)) continue;
    bool covers = true;
    for (const SDL_FPoint& corner : corners)
      covers = covers && (InsideTriangle(corner, v) || InsideTriangle(corner, v + 3));
    if (!covers) continue;
    DrawList kept;
    for (size_t i = k; i < pieces.size(); ++i) {
      const DrawCommand& ci = list.Commands()[static_cast<size_t>(pieces[i].command)];
      kept.SetStill(ci.still);
      kept.Add(ci.texture, ci.clipped ? &ci.clip : nullptr, all + pieces[i].firstVertex, pieces[i].count);
    }
    list = std::move(kept);
    return true;
  }
  return false;
}

RetainedFrame::Ink RetainedFrame::InkOf(const DrawCommand& c) {
  Ink ink;
  if (c.texture) {
    ink.id = c.texture->id();
    ink.version = c.texture->version();
  }
  ink.still = c.still;
  ink.clipped = c.clipped;
  if (c.clipped) ink.clip = c.clip;
  return ink;
}

// Everything about a piece but where it is: equal pieces that moved a little
// share it.
std::uint64_t RetainedFrame::Signature(const Ink& ink, const SDL_Vertex* v, int count) {
  std::uint64_t h = Mix(ink.id, ink.version);
  h = Mix(h, static_cast<std::uint64_t>(count));
  if (ink.clipped)
    h = Mix(h, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ink.clip.x)) << 32) ^
                   static_cast<std::uint32_t>(ink.clip.y) ^ (static_cast<std::uint64_t>(ink.clip.w) << 16) ^
                   (static_cast<std::uint64_t>(ink.clip.h) << 48));
  for (int i = 0; i < count; ++i) {
    const SDL_Color& c = v[i].color;
    h = Mix(h, (static_cast<std::uint64_t>(c.r) << 24) | (c.g << 16) | (c.b << 8) | c.a);
    h = Mix(h, static_cast<std::uint64_t>(std::lround(v[i].tex_coord.x * 1024)) * 65599u +
                   static_cast<std::uint64_t>(std::lround(v[i].tex_coord.y * 1024)));
  }
  return h;
}

bool RetainedFrame::SamePiece(const Ink& inkA, const SDL_Vertex* a, const Ink& inkB, const SDL_Vertex* b, int count) {
  if (!(inkA == inkB)) return false;
  // At the finest step a corner must also stay on its pixel: the software
  // renderer fills from the pixel each edge starts in, and a part left where
  // it was while its neighbour, moved on, starts a pixel further would leave
  // a line between them.
  const bool onItsPixel = inkA.still <= DrawCommand::kStillPixels;
  for (int i = 0; i < count; ++i)
    if (!SameColor(a[i].color, b[i].color) || !SamePoint(a[i].tex_coord, b[i].tex_coord, kUvStill) ||
        !SamePoint(a[i].position, b[i].position, inkA.still) ||
        (onItsPixel && (std::floor(a[i].position.x) != std::floor(b[i].position.x) ||
                        std::floor(a[i].position.y) != std::floor(b[i].position.y))))
      return false;
  return true;
}

bool RetainedFrame::SameAsBuilt(const DrawList& list, int screenW, int screenH, Color32 background) const {
  if (!builtValid || !valid || screenW != builtWidth || screenH != builtHeight || !(background == builtBackground))
    return false;
  const auto& commands = list.Commands();
  const auto& vertices = list.Vertices();
  if (commands.size() != built.Commands().size() || vertices.size() != built.Vertices().size()) return false;
  for (size_t i = 0; i < commands.size(); ++i) {
    const DrawCommand& a = commands[i];
    const DrawCommand& b = built.Commands()[i];
    if (a.firstVertex != b.firstVertex || a.vertexCount != b.vertexCount || !(InkOf(a) == builtInks[i])) return false;
  }
  return vertices.empty() ||
         std::memcmp(vertices.data(), built.Vertices().data(), vertices.size() * sizeof(SDL_Vertex)) == 0;
}

void RetainedFrame::RememberBuilt(const DrawList& list, int screenW, int screenH, Color32 background) {
  built = list;
  builtInks.clear();
  builtInks.reserve(list.Commands().size());
  for (const DrawCommand& c : list.Commands()) builtInks.push_back(InkOf(c));
  builtValid = true;
  builtWidth = screenW;
  builtHeight = screenH;
  builtBackground = background;
}

DirtyRegion RetainedFrame::Update(const DrawList& next, int screenW, int screenH, Color32 background, bool exact) {
  Comparison cmp(next);
  cmp.nextPieces = SplitIntoPieces(next);
  cmp.nextInks.reserve(next.Commands().size());
  for (const DrawCommand& c : next.Commands()) cmp.nextInks.push_back(InkOf(c));

  DirtyRegion region;
  if (!valid || exact || screenW != width || screenH != height || !(background == clearColor)) {
    current = next;
    pieces = std::move(cmp.nextPieces);
    inks = std::move(cmp.nextInks);
    valid = true;
    width = screenW;
    height = screenH;
    clearColor = background;
    region.full = true;
    return region;
  }

  MatchPieces(cmp);
  FindSlid(cmp);
  region = Gather(cmp);
  if (region.Empty()) return region;
  KeepStill(cmp);
  return region;
}

// Which old piece each new one is (drawn the same, where it was): mostly the
// next in order, else one of the same signature a little further on.
void RetainedFrame::MatchPieces(Comparison& cmp) const {
  const std::vector<DrawPiece>& nextPieces = cmp.nextPieces;
  const std::vector<Ink>& nextInks = cmp.nextInks;
  const DrawList& next = cmp.next;
  // Old pieces by signature, in order.
  const SDL_Vertex* oldV = current.Vertices().data();
  const SDL_Vertex* newV = next.Vertices().data();
  // Made when a piece is first not found next in order: most frames keep
  // every piece in order and never need them.
  std::unordered_map<std::uint64_t, std::vector<int>> buckets;
  bool bucketsMade = false;
  auto makeBuckets = [&] {
    buckets.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      const DrawPiece& p = pieces[i];
      buckets[Signature(inks[static_cast<size_t>(p.command)], oldV + p.firstVertex, p.count)].push_back(
          static_cast<int>(i));
    }
    bucketsMade = true;
  };
  std::unordered_map<std::uint64_t, size_t> cursors;

  std::vector<int>& match = cmp.match;
  std::vector<char>& kept = cmp.kept;
  match.assign(nextPieces.size(), -1);
  kept.assign(pieces.size(), 0);
  int last = -1;
  const int oldCount = static_cast<int>(pieces.size());
  for (size_t j = 0; j < nextPieces.size(); ++j) {
    const DrawPiece& n = nextPieces[j];
    const Ink& nInk = nextInks[static_cast<size_t>(n.command)];
    auto same = [&](int i) {
      const DrawPiece& o = pieces[static_cast<size_t>(i)];
      return o.count == n.count &&
             SamePiece(inks[static_cast<size_t>(o.command)], oldV + o.firstVertex, nInk, newV + n.firstVertex, n.count);
    };
    int found = -1;
    if (last + 1 < oldCount && same(last + 1)) {
      found = last + 1;
    } else {
      if (!bucketsMade) makeBuckets();
      const std::uint64_t sig = Signature(nInk, newV + n.firstVertex, n.count);
      auto bucket = buckets.find(sig);
      if (bucket != buckets.end()) {
        size_t& cursor = cursors[sig];
        const std::vector<int>& candidates = bucket->second;
        while (cursor < candidates.size() && candidates[cursor] <= last) ++cursor;
        for (size_t c = cursor; c < candidates.size() && c < cursor + kLookAhead; ++c)
          if (same(candidates[c])) {
            found = candidates[c];
            break;
          }
      }
    }
    if (found >= 0) {
      match[j] = found;
      kept[static_cast<size_t>(found)] = 1;
      last = found;
    }
  }
}

void RetainedFrame::FindSlid(Comparison& cmp) const {
  const std::vector<DrawPiece>& nextPieces = cmp.nextPieces;
  const std::vector<Ink>& nextInks = cmp.nextInks;
  const DrawList& next = cmp.next;
  const std::vector<int>& match = cmp.match;
  const std::vector<char>& kept = cmp.kept;
  const SDL_Vertex* oldV = current.Vertices().data();
  const SDL_Vertex* newV = next.Vertices().data();
  // A piece that only slid, in the same place in the drawing order (between
  // the same kept pieces, as many changed on either side), changes the
  // screen only where its picture is not plain: a large soft stain drifting
  // a step redraws its edges, not everything it covers.
  std::vector<char>& slidOld = cmp.slidOld;
  std::vector<char>& slidNew = cmp.slidNew;
  std::vector<ClipRect>& slidRects = cmp.slidRects;
  slidOld.assign(pieces.size(), 0);
  slidNew.assign(nextPieces.size(), 0);
  std::vector<ClipRect> parts;
  std::vector<int> gapOld, gapNew;
  for (size_t i = 0, j = 0;; ++i, ++j) {
    gapOld.clear();
    gapNew.clear();
    for (; i < pieces.size() && !kept[i]; ++i) gapOld.push_back(static_cast<int>(i));
    for (; j < nextPieces.size() && match[j] < 0; ++j) gapNew.push_back(static_cast<int>(j));
    if (gapOld.size() == gapNew.size())
      for (size_t k = 0; k < gapOld.size(); ++k) {
        const DrawPiece& o = pieces[static_cast<size_t>(gapOld[k])];
        const DrawPiece& n = nextPieces[static_cast<size_t>(gapNew[k])];
        const DrawCommand& c = next.Commands()[static_cast<size_t>(n.command)];
        if (o.count != n.count || !(inks[static_cast<size_t>(o.command)] == nextInks[static_cast<size_t>(n.command)]) ||
            !Slid(oldV + o.firstVertex, newV + n.firstVertex, n.count))
          continue;
        const ClipRect box = Union(o.Box(current, width, height), n.Box(next, width, height));
        parts.clear();
        // Many pieces sliding at once (cards dealt) are drawn again in their
        // boxes: each rectangle costs a pass over the frame's pieces.
        if (SlidPieceChanges(c.texture, oldV + o.firstVertex, newV + n.firstVertex, box, parts) &&
            slidRects.size() + parts.size() <= kMostSlidRects) {
          slidRects.insert(slidRects.end(), parts.begin(), parts.end());
          slidOld[static_cast<size_t>(gapOld[k])] = 1;
          slidNew[static_cast<size_t>(gapNew[k])] = 1;
        }
      }
    if (i >= pieces.size() || j >= nextPieces.size()) break;
  }
}

// What must be drawn again: the boxes of what changed, gathered into a few
// rectangles, with the parts of slid pieces that look different; the whole
// screen when that is most of it.
DirtyRegion RetainedFrame::Gather(const Comparison& cmp) const {
  const std::vector<DrawPiece>& nextPieces = cmp.nextPieces;
  const std::vector<Ink>& nextInks = cmp.nextInks;
  const DrawList& next = cmp.next;
  const std::vector<int>& match = cmp.match;
  const std::vector<char>& kept = cmp.kept;
  const std::vector<char>& slidOld = cmp.slidOld;
  const std::vector<char>& slidNew = cmp.slidNew;
  const std::vector<ClipRect>& slidRects = cmp.slidRects;
  DirtyRegion region;
  RectGatherer gather;
  bool slowOnly = true;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!kept[i]) {
      if (!slidOld[i]) gather.Add(pieces[i].Box(current, width, height));
      slowOnly = slowOnly && inks[static_cast<size_t>(pieces[i].command)].still > DrawCommand::kStillPixels;
    }
  for (size_t j = 0; j < nextPieces.size(); ++j)
    if (match[j] < 0) {
      if (!slidNew[j]) gather.Add(nextPieces[j].Box(next, width, height));
      slowOnly = slowOnly && nextInks[static_cast<size_t>(nextPieces[j].command)].still > DrawCommand::kStillPixels;
    }
  region.rects = gather.Take(kMaxRects);
  for (const ClipRect& r : slidRects) {
    bool within = false;
    for (size_t k = 0; k < region.rects.size() && !within; ++k) within = ClipRect::Intersect(region.rects[k], r) == r;
    if (!within) region.rects.push_back(r);
  }
  region.slowOnly = slowOnly && !region.rects.empty();
  long long area = 0;
  for (const ClipRect& r : region.rects) area += Area(r);
  if (static_cast<double>(area) > kMostOfScreen * static_cast<double>(width) * height) {
    region.full = true;
    region.rects.clear();
  }
  return region;
}

void RetainedFrame::KeepStill(Comparison& cmp) {
  const std::vector<DrawPiece>& nextPieces = cmp.nextPieces;
  const DrawList& next = cmp.next;
  const std::vector<int>& match = cmp.match;
  const SDL_Vertex* oldV = current.Vertices().data();
  const SDL_Vertex* newV = next.Vertices().data();
  // The new frame, with the pieces that stayed put where they were drawn.
  DrawList now;
  for (size_t j = 0; j < nextPieces.size(); ++j) {
    const DrawPiece& n = nextPieces[j];
    const DrawCommand& c = next.Commands()[static_cast<size_t>(n.command)];
    const SDL_Vertex* v =
        match[j] >= 0 ? oldV + pieces[static_cast<size_t>(match[j])].firstVertex : newV + n.firstVertex;
    now.SetStill(c.still);
    now.Add(c.texture, c.clipped ? &c.clip : nullptr, v, n.count);
  }
  current = std::move(now);
  pieces = SplitIntoPieces(current);
  inks = std::move(cmp.nextInks);
}

}  // namespace engine
