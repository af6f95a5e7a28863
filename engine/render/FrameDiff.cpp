/*
 * Finds which parts of the screen changed between two draw lists, so that only those need drawing
 * again. Lists are split into pieces of one or two triangles, and Update pairs each new piece with
 * an equal old one in drawing order; the boxes of unpaired pieces, old and new, are gathered into
 * a few rectangles. The recorded frame (`current`, `pieces`, `inks`) has to be replaced together,
 * because pieces index into the list and the inks. SameAsBuilt and RememberBuilt keep a second
 * record, of the list exactly as built, for a cheaper equality test.
 */
#include "engine/render/FrameDiff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/render/TextureSource.h"

namespace engine {

namespace {

constexpr float kUvStill = 1e-4f;    // texture coordinates likewise
constexpr double kMostOfScreen = 0.7;  // dirty rectangles covering more: redraw it all
constexpr int kLookAhead = 48;       // candidates tried per piece before calling it new

bool SameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool SamePoint(const SDL_FPoint& a, const SDL_FPoint& b, float tolerance) {
  // Strictly less, so a move of exactly the tolerance already counts as a change.
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}
bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.tex_coord.x == b.tex_coord.x &&
         a.tex_coord.y == b.tex_coord.y && SameColor(a.color, b.color);
}

// Folds a value into the hash; the result depends on the order of the calls.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

// Widened before multiplying, so large rectangles do not overflow an int.
long long Area(const ClipRect& r) { return static_cast<long long>(r.w) * r.h; }

// An empty rectangle would still stretch the result to its corner, which is why RectGatherer::Add
// drops empty boxes first.
ClipRect Union(const ClipRect& a, const ClipRect& b) {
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
    // Starts over after each join, because the grown box may now reach rectangles it passed
    // before. When it ends, no two stored rectangles overlap.
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t i = 0; i < rects.size(); ++i) {
        const ClipRect u = Union(rects[i], box);
        // Joins when the union is at most a quarter larger than both areas together, or when they
        // overlap. Two 10x10 boxes side by side: 200 <= 250, joined; with a gap of 10 between
        // them: 300 > 250, kept apart.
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
  // Joins pairs until at most `most` rectangles are left. `most` must be at least 1, as a join
  // needs two. The list is moved out, so the gatherer is used up afterwards.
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
      // bj is always greater than bi, so erasing it does not shift the union just stored.
      rects.erase(rects.begin() + static_cast<long>(bj));
    }
    return std::move(rects);
  }

 private:
  std::vector<ClipRect> rects;
};

// The sign tells on which side of the line from o to a the point b lies.
float Cross(SDL_FPoint o, SDL_FPoint a, SDL_FPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InsideTriangle(SDL_FPoint p, const SDL_Vertex* t) {
  const float d1 = Cross(t[0].position, t[1].position, p), d2 = Cross(t[1].position, t[2].position, p),
              d3 = Cross(t[2].position, t[0].position, p);
  const bool anyNegative = d1 < 0 || d2 < 0 || d3 < 0, anyPositive = d1 > 0 || d2 > 0 || d3 > 0;
  // Inside when no two sides disagree, whichever way the triangle winds; a point on an edge gives
  // 0 and counts as inside.
  return !(anyNegative && anyPositive);
}

}  // namespace

ClipRect DrawPiece::Box(const DrawList& list, int screenW, int screenH) const {
  // Rounds outwards and adds a pixel on each side: x from 10.3 to 20.6 gives 9 to 22, a width of
  // 13. `list` must be the one the piece was split from, as `command` indexes into it.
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
      // Takes two triangles while six vertices remain, else one: 15 vertices give 6, 6 and 3. A
      // piece never crosses into the next command, so one Ink describes it whole. The six may be
      // two unrelated triangles; IsFlatQuad tells.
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
  // The corner opposite v[1] if the shape is a parallelogram: (0,10) + (20,0) - (0,0) = (20,10).
  // Texture coordinates must follow the same rule. A rotated or slanted quad passes too.
  const SDL_FPoint p{v[0].position.x + v[2].position.x - v[1].position.x,
                     v[0].position.y + v[2].position.y - v[1].position.y};
  const SDL_FPoint uv{v[0].tex_coord.x + v[2].tex_coord.x - v[1].tex_coord.x,
                      v[0].tex_coord.y + v[2].tex_coord.y - v[1].tex_coord.y};
  return SamePoint(p, v[4].position, 0.01f) && SamePoint(uv, v[4].tex_coord, 1e-5f);
}

// Looks from the top piece down for one that is opaque and fills the screen, and drops everything
// drawn before it. Returns true if the list was shortened.
bool DropHiddenPieces(DrawList& list, int w, int h, const std::function<bool(const TextureSource*)>& opaque) {
  const std::vector<DrawPiece> pieces = SplitIntoPieces(list);
  const SDL_Vertex* all = list.Vertices().data();
  // Centres of the four corner pixels. A parallelogram is convex, so one that holds these four
  // holds every pixel centre of the screen.
  const SDL_FPoint corners[4] = {{0.5f, 0.5f},
                                 {static_cast<float>(w) - 0.5f, 0.5f},
                                 {0.5f, static_cast<float>(h) - 0.5f},
                                 {static_cast<float>(w) - 0.5f, static_cast<float>(h) - 0.5f}};
  // Stops before piece 0, which has nothing beneath it to drop.
  for (size_t k = pieces.size(); k-- > 1;) {
    const DrawPiece& p = pieces[k];
    // A cheap first test only: the box of a rotated quad can contain the screen while the quad
    // leaves corners bare, so the corners are tested below.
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
    // `pieces` and `all` describe the old contents, so nothing may use them after this; hence the
    // return at once.
    list = std::move(kept);
    return true;
  }
  return false;
}

// Copies the texture's id and version at the time of recording. Later comparisons use the copy, so
// a texture redrawn since shows as changed and the old frame's texture pointers need not be
// followed.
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
  // Equal signatures only nominate candidates; SamePiece decides. Texture coordinates are rounded
  // to 1/1024 (0.5 becomes 512), so two nearly equal ones may land on different values; the cost
  // of such a miss is a needless redraw.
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
  // With a step of 0.5, a corner going from 10.2 to 10.6 stays in place (0.4, still pixel 10),
  // while 10.8 to 11.1 does not: only 0.3, but it enters pixel 11.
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
  // Compares with the inks saved by RememberBuilt, so a texture whose version went up counts as a
  // change even when the vertices are identical.
  for (size_t i = 0; i < commands.size(); ++i) {
    const DrawCommand& a = commands[i];
    const DrawCommand& b = built.Commands()[i];
    if (a.firstVertex != b.firstVertex || a.vertexCount != b.vertexCount || !(InkOf(a) == builtInks[i])) return false;
  }
  // A bitwise comparison: 0.0 against -0.0 counts as different, which only costs a full comparison
  // in Update.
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
  std::vector<DrawPiece> nextPieces = SplitIntoPieces(next);
  std::vector<Ink> nextInks;
  nextInks.reserve(next.Commands().size());
  for (const DrawCommand& c : next.Commands()) nextInks.push_back(InkOf(c));

  DirtyRegion region;
  // No usable old frame, or an exact one asked for: takes `next` over with its own positions and
  // asks for the whole screen.
  if (!valid || exact || screenW != width || screenH != height || !(background == clearColor)) {
    current = next;
    pieces = std::move(nextPieces);
    inks = std::move(nextInks);
    valid = true;
    width = screenW;
    height = screenH;
    clearColor = background;
    region.full = true;
    return region;
  }

  // Old pieces by signature, in order.
  const SDL_Vertex* oldV = current.Vertices().data();
  const SDL_Vertex* newV = next.Vertices().data();
  std::unordered_map<std::uint64_t, std::vector<int>> buckets;
  buckets.reserve(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    const DrawPiece& p = pieces[i];
    buckets[Signature(inks[static_cast<size_t>(p.command)], oldV + p.firstVertex, p.count)].push_back(
        static_cast<int>(i));
  }
  std::unordered_map<std::uint64_t, size_t> cursors;

  std::vector<int> match(nextPieces.size(), -1);
  std::vector<char> kept(pieces.size(), 0);
  // Index of the old piece matched last. Matches may only go forward, because order decides what
  // covers what. Old A B C against new A C B: A and C match, then B lies behind C's index and
  // stays unmatched, so its place is redrawn.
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
    // Tries the old piece right after the last match first, which spares an unchanged run the
    // hashing and lookup.
    if (last + 1 < oldCount && same(last + 1)) {
      found = last + 1;
    } else {
      const std::uint64_t sig = Signature(nInk, newV + n.firstVertex, n.count);
      auto bucket = buckets.find(sig);
      if (bucket != buckets.end()) {
        // Kept per signature between pieces. `last` never goes back, so candidates passed once
        // need not be looked at again.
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

  RectGatherer gather;
  bool slowOnly = true;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!kept[i]) {
      gather.Add(pieces[i].Box(current, width, height));
      slowOnly = slowOnly && inks[static_cast<size_t>(pieces[i].command)].still > DrawCommand::kStillPixels;
    }
  for (size_t j = 0; j < nextPieces.size(); ++j)
    if (match[j] < 0) {
      gather.Add(nextPieces[j].Box(next, width, height));
      slowOnly = slowOnly && nextInks[static_cast<size_t>(nextPieces[j].command)].still > DrawCommand::kStillPixels;
    }
  region.rects = gather.Take(kMaxRects);
  // True only if every unmatched piece has a step coarser than the default and there is something
  // to redraw.
  region.slowOnly = slowOnly && !region.rects.empty();
  long long area = 0;
  for (const ClipRect& r : region.rects) area += Area(r);
  // On a 1000x800 screen, more than 560,000 dirty pixels turn into a full redraw. Rectangles
  // joined in Take may overlap, and the shared part is then counted twice.
  if (static_cast<double>(area) > kMostOfScreen * static_cast<double>(width) * height) {
    region.full = true;
    region.rects.clear();
  }
  // With nothing to redraw, the recorded frame is left as it was drawn.
  if (region.Empty()) return region;

  // The new frame, with the pieces that stayed put where they were drawn.
  DrawList now;
  for (size_t j = 0; j < nextPieces.size(); ++j) {
    const DrawPiece& n = nextPieces[j];
    const DrawCommand& c = next.Commands()[static_cast<size_t>(n.command)];
    // A matched piece keeps its drawn position, so slow drift adds up against it: from 10.1, steps
    // to 10.3 and 10.5 stay within 0.5, and 10.7 is redrawn. With the new position stored each
    // time, every step of 0.2 would pass and the piece would never be redrawn.
    const SDL_Vertex* v =
        match[j] >= 0 ? oldV + pieces[static_cast<size_t>(match[j])].firstVertex : newV + n.firstVertex;
    now.SetStill(c.still);
    now.Add(c.texture, c.clipped ? &c.clip : nullptr, v, n.count);
  }
  // Only now may `current` go, as oldV pointed into it during the loop.
  current = std::move(now);
  pieces = SplitIntoPieces(current);
  // Still fits by index: `now` was given the same textures, clips and steps in the same order as
  // `next`, so Reserve grouped them into the same commands.
  inks = std::move(nextInks);
  return region;
}

}  // namespace engine
