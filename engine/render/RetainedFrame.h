#pragma once
// RetainedFrame: what is on screen, kept between frames, so that a renderer
// draws again only what changed.
//
// What a caller may rely on:
// - Update(next) compares the next frame's draw list with the one on screen,
//   piece by piece (a piece is a quad, two triangles, or a lone triangle, of
//   one command): pieces that are the same, in the same order, are kept; the
//   rest, old and new, mark their screen boxes dirty. Drawing every kept and
//   new piece inside the dirty rectangles gives exactly the picture that
//   drawing `next` whole would give, up to the step below.
// - A piece whose corners moved by less than its command's step (`still`:
//   half a pixel, or a coarser step a slow, large drift asks for), with the
//   same texture (and pixel version), clip, colours and texture coordinates,
//   counts as the same and stays where it was drawn: slow drifts show when
//   they have moved a step from where they are seen, not every frame. At
//   the half-pixel step a corner must also stay in its pixel (the parts of
//   a sliced picture side by side then always meet).
//   `exact` turns this off for one update (screenshots).
// - Nothing changed: no dirty rectangle, and nothing needs presenting. A new
//   size, a new background colour or Invalidate(): the whole screen.
// - Pieces under an opaque full-screen quad (a popup's shade at full
//   strength) are left out before comparing: what moves underneath is
//   neither drawn nor makes anything dirty.
// - A piece that only slid (its texture, colours and texture coordinates
//   the same, every corner moved alike, between the same kept pieces in
//   the drawing order) marks only where it looks different: the parts of
//   its boxes where either place shows more than one texel, or each a
//   different one (see-through and outside it counting as one), with a
//   margin of two pixels. A soft stain with a plain middle redraws its
//   edges; a photo its boxes, as any other change.
// - At most kMaxRects rectangles, besides at most 96 of pieces that slid
//   (past those, a slid piece marks its boxes); when they would cover most
//   of the screen, the whole screen instead.
// - SameAsBuilt(list) says, at the cost of a comparison of memory, that a
//   frame's draw list as built (before anything hidden is left out) is the
//   one last given to RememberBuilt, on the same screen and background, with
//   the same pixels in every texture: nothing can have changed, and the
//   frame needs neither Update nor drawing. Invalidate() forgets it.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/DrawList.h"

namespace engine {

class TextureSource;

struct DirtyRegion {
  bool full = false;            // the whole screen
  std::vector<ClipRect> rects;  // when not full; empty: nothing changed
  // Every change is of a slow drift (pieces redrawn at a coarser step than
  // half a pixel): nothing a player is waiting for moved.
  bool slowOnly = false;
  bool Empty() const { return !full && rects.empty(); }
};

// One piece of a draw list: three or six vertices of one command, with the
// box (output pixels) they cover.
struct DrawPiece {
  int command = 0;
  int firstVertex = 0;
  int count = 0;  // 3 or 6
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The integer box the piece can touch, clipped to its command's clip and
  // the screen (empty when it cannot be seen).
  ClipRect Box(const DrawList& list, int screenW, int screenH) const;
};

// Splits every command into pieces: its triangles in pairs (quads, as
// meshes make them), a last odd triangle alone.
std::vector<DrawPiece> SplitIntoPieces(const DrawList& list);

// Whether the two triangles of a six-vertex piece form an upright or turned
// parallelogram with one colour, whose picture maps on without bending.
bool IsFlatQuad(const SDL_Vertex* v);

// Leaves out every piece drawn before the last one that covers the whole
// w x h screen with opaque pixels (a quad of an opaque colour, or of a
// texture that `opaque` says has no see-through pixel). Returns whether
// anything was left out.
bool DropHiddenPieces(DrawList& list, int w, int h, const std::function<bool(const TextureSource*)>& opaque);

class RetainedFrame {
 public:
  static constexpr int kMaxRects = 6;

  // Makes `next` the frame on screen (pieces that moved less than half a
  // pixel keep their old vertices) and returns what must be drawn again.
  DirtyRegion Update(const DrawList& next, int screenW, int screenH, Color32 background, bool exact = false);
  // The next Update redraws the whole screen.
  void Invalidate() {
    valid = false;
    builtValid = false;
  }

  // Whether `built` is exactly the list last remembered (see above).
  bool SameAsBuilt(const DrawList& built, int screenW, int screenH, Color32 background) const;
  void RememberBuilt(const DrawList& built, int screenW, int screenH, Color32 background);

  // What is on screen now, and its pieces.
  const DrawList& Current() const { return current; }
  const std::vector<DrawPiece>& Pieces() const { return pieces; }

 private:
  // What a command draws with, kept by value: a texture may be freed after
  // the frame, and the next frame's pieces are compared with these.
  struct Ink {
    std::uint64_t id = 0;
    std::uint32_t version = 0;
    float still = DrawCommand::kStillPixels;
    bool clipped = false;
    ClipRect clip;
    bool operator==(const Ink&) const = default;
  };
  // One Update's comparison of the next frame with the one on screen.
  struct Comparison {
    explicit Comparison(const DrawList& next_) : next(next_) {}
    const DrawList& next;
    std::vector<DrawPiece> nextPieces;
    std::vector<Ink> nextInks;           // per command of `next`
    std::vector<int> match;              // per next piece: the old piece it is, or -1
    std::vector<char> kept;              // per old piece: matched by a next one
    std::vector<char> slidOld, slidNew;  // pieces that only slid
    std::vector<ClipRect> slidRects;     // where slid pieces look different
  };
  void MatchPieces(Comparison& cmp) const;
  void FindSlid(Comparison& cmp) const;
  DirtyRegion Gather(const Comparison& cmp) const;
  // Makes the next frame current, the pieces that stayed put where they were drawn.
  void KeepStill(Comparison& cmp);
  static Ink InkOf(const DrawCommand& c);
  static std::uint64_t Signature(const Ink& ink, const SDL_Vertex* v, int count);
  static bool SamePiece(const Ink& inkA, const SDL_Vertex* a, const Ink& inkB, const SDL_Vertex* b, int count);

  DrawList current;
  std::vector<DrawPiece> pieces;
  std::vector<Ink> inks;  // per command of `current`
  bool valid = false;
  int width = 0, height = 0;
  Color32 clearColor{0, 0, 0, 0};

  // The last frame's list as built, and what its commands drew with.
  DrawList built;
  std::vector<Ink> builtInks;
  bool builtValid = false;
  int builtWidth = 0, builtHeight = 0;
  Color32 builtBackground{0, 0, 0, 0};
};

}  // namespace engine
