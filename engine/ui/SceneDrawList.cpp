/*
 * Turns the scene into draw commands in two steps. Collector walks the active objects once and
 * notes world renderers and outermost canvases; BuildSceneDrawList then sorts each list and emits
 * the renderers through the camera, then the canvases over them. CanvasDrawer walks a canvas's
 * subtree and hands transform, alpha, clip and still step down by value, so one branch never
 * affects its siblings. The still step is state on the shared draw list, so it is set just before
 * an Emit and put back after it.
 */
#include "engine/ui/SceneDrawList.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/scene/CanvasSpace.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/SlowDrift.h"
#include "engine/ui/WorldRenderer.h"

namespace engine {

namespace {

struct WorldItem {
  int order;
  int sequence;
  WorldRenderer* renderer;
};
struct CanvasItem {
  int order;
  int sequence;
  Canvas* canvas;
};

struct Collector {
  std::vector<WorldItem> world;
  std::vector<CanvasItem> canvases;
  int sequence = 0;

  void Visit(GameObject* o, bool insideCanvas) {
    if (!o->activeInHierarchy() || o->IsDestroying()) return;
    for (auto& c : o->Components()) {
      if (c->IsDestroying()) continue;
      if (auto* w = dynamic_cast<WorldRenderer*>(c.get())) {
        if (w->isActiveAndEnabled()) world.push_back({w->sortingOrder, sequence++, w});
      } else if (!insideCanvas) {
        // Only the outermost enabled canvas is collected, since a nested one is drawn as part of
        // its subtree. A disabled canvas leaves insideCanvas false, so an enabled one further down
        // still counts.
        if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled()) {
          canvases.push_back({cv->sortingOrder, sequence++, cv});
          insideCanvas = true;
        }
      }
    }
    for (auto& child : o->Children()) Visit(child.get(), insideCanvas);
  }
};

struct CanvasDrawer {
  DrawList& out;
  int w, h;

  // The screen box around `rect` mapped by `m`.
  ClipRect BoxOf(const Rect& r, const Affine2& m) const {
    // All four corners are mapped because the matrix may rotate the rect or flip y, so no single
    // pair is sure to hold the extremes.
    Vector2 p[4] = {m.Apply(r.min()), m.Apply({r.x, r.y + r.height}), m.Apply(r.max()), m.Apply({r.x + r.width, r.y})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
      x0 = std::min(x0, q.x);
      x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y);
      y1 = std::max(y1, q.y);
    }
    // Edges are rounded to the nearest pixel and the size is taken from the rounded edges: 10.4 to
    // 20.6 becomes 10 to 21, 11 wide. Boxes that share an edge therefore still meet.
    int ix0 = static_cast<int>(std::floor(x0 + 0.5f)), iy0 = static_cast<int>(std::floor(y0 + 0.5f));
    int ix1 = static_cast<int>(std::floor(x1 + 0.5f)), iy1 = static_cast<int>(std::floor(y1 + 0.5f));
    return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
  }

  void Draw(GameObject* o, const Affine2& m, float alpha, bool clipped, ClipRect clip, float still) {
    if (!o->activeInHierarchy() || o->IsDestroying()) return;
    // Alpha and still step are settled before any graphic is emitted, so a group affects the
    // graphics on its own object wherever it stands among the components. With a parent alpha of
    // 0.5, a group of 0.5 gives 0.25, or 0.5 if it ignores its parents.
    for (auto& c : o->Components()) {
      if (c->IsDestroying() || !c->enabled()) continue;
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()))
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
      else if (auto* d = dynamic_cast<SlowDrift*>(c.get()))
        still = RedrawPixels(d->step);
    }
    bool masks = false;
    for (auto& c : o->Components()) {
      if (c->IsDestroying()) continue;
      if (auto* g = dynamic_cast<Graphic*>(c.get())) {
        if (!g->isActiveAndEnabled()) continue;
        out.SetStill(still);
        g->GetMesh().Emit(out, m, alpha, clipped ? &clip : nullptr, w, h);
        out.SetStill(DrawCommand::kStillPixels);
      } else if (auto* mask = dynamic_cast<RectMask*>(c.get()); mask && mask->enabled()) {
        masks = true;
      }
    }
    // The clip narrows only after the object's own graphics are out, so a mask clips what is below
    // it and not its own object. Without a rect the box is the whole screen.
    if (masks) {
      ClipRect box = o->rectTransform() ? BoxOf(o->rectTransform()->rect(), m) : ClipRect{0, 0, w, h};
      clip = clipped ? ClipRect::Intersect(clip, box) : box;
      clipped = true;
    }
    for (auto& child : o->Children()) {
      if (!child->activeSelf()) continue;
      Draw(child.get(), m * Affine2::FromMatrix(child->transform()->localMatrix()), alpha, clipped, clip, still);
    }
  }
};

}  // namespace

SceneFrame BuildSceneDrawList(DrawList& out, int w, int h) {
  SceneFrame frame;
  // Comes before the early return, so the atlas begins its frame even when there is nothing to
  // draw.
  GlyphAtlas::Instance().BeginFrame();
  if (!Engine::HasCurrent() || w <= 0 || h <= 0) return frame;
  Engine& engine = Engine::Current();

  Collector collect;
  for (auto& root : engine.Roots()) collect.Visit(root.get(), false);

  // The world, through the main camera.
  Camera* camera = Camera::main();
  if (camera && camera->clearBackground) {
    frame.hasBackground = true;
    frame.background = camera->backgroundColor;
  }
  CameraView view = camera ? camera->View(w, h) : CameraView::Make({0, 0, 0}, 0, w, h);
  const Affine2 worldToPixels = view.WorldToPixels(w, h);
  // The view spans twice halfHeight from top to bottom: a halfHeight of 5 on 1080 pixels gives 108
  // pixels per unit.
  const float pixelsPerUnit = static_cast<float>(h) / (2 * view.halfHeight);
  // The sort must be stable: equal orders keep the hierarchy order in which Collector found them.
  std::stable_sort(collect.world.begin(), collect.world.end(),
                   [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
  for (const WorldItem& item : collect.world) {
    WorldRenderer* r = item.renderer;
    Engine::Guard(r, "drawing", [&] {
      Mesh& mesh = r->GetWorldMesh(pixelsPerUnit);
      out.SetStill(RedrawPixels(r->redrawStep));
      mesh.Emit(out, worldToPixels * Affine2::FromMatrix(r->transform()->localToWorldMatrix()), 1, nullptr, w, h);
      out.SetStill(DrawCommand::kStillPixels);
    });
  }

  // The canvases, on top.
  std::stable_sort(collect.canvases.begin(), collect.canvases.end(),
                   [](const CanvasItem& a, const CanvasItem& b) { return a.order < b.order; });
  // The scale's negative y turns the canvas's upward y into the pixels' downward y. The offsets
  // put the root's origin half a scaled canvas from the left and from the bottom of the screen, so
  // the canvas's lower edge lands exactly on h.
  const float scale = CanvasSpace::Scale(w), canvasH = CanvasSpace::Height(w, h);
  // Root space (origin in the canvas's middle) to output pixels.
  const Affine2 rootToPixels{
      scale, 0, 0, -scale, CanvasSpace::kWidth * 0.5f * scale, static_cast<float>(h) - canvasH * 0.5f * scale};
  CanvasDrawer drawer{out, w, h};
  for (const CanvasItem& item : collect.canvases)
    drawer.Draw(item.canvas->gameObject(), rootToPixels, 1, false, ClipRect{}, DrawCommand::kStillPixels);
  return frame;
}

}  // namespace engine
