/*
 * Decides when a UI graphic's mesh must be rebuilt and whether a pointer hits it. GetMesh gathers
 * what the mesh depends on into a key, compares it with the last build's, and on a difference runs
 * BuildMesh and then the effects on the same object.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/RectMask.h"

namespace engine {

// The mesh, its key and the build count are not copied, so the copy builds its own mesh at the
// first GetMesh.
Graphic::Graphic(const Graphic& other) : Component(other), color(other.color), raycastTarget(other.raycastTarget) {}

Canvas* Graphic::canvas() const { return Canvas::RootCanvasOf(gameObject()); }

bool Graphic::RaycastHit(Vector2 canvasPoint) const {
  if (!raycastTarget || !isActiveAndEnabled()) return false;
  const RectTransform* rt = rectTransform();
  Canvas* c = canvas();
  if (!rt || !c) return false;
  Vector3 world = c->CanvasToWorld(canvasPoint);
  // A graphic scaled to nothing (a matched card that has shrunk away) covers
  // no point at all.
  const std::optional<Vector3> local = rt->InverseTransformPoint(world);
  if (!local || !rt->rect().Contains({local->x, local->y})) return false;
  if (RectMask::ClipsAway(gameObject(), world)) return false;
  return CanvasGroup::AllowsPointer(gameObject());
}

Mesh& Graphic::GetMesh() {
  scratchKey.Clear();
  const RectTransform* rt = rectTransform();
  scratchKey.Add(rt ? rt->rect() : Rect{});
  scratchKey.Add(color);
  WriteMeshKey(scratchKey);
  bool everyFrame = false, hasEffects = false;
  for (auto& c : gameObject()->Components()) {
    auto* effect = dynamic_cast<IMeshEffect*>(c.get());
    if (!effect || c->IsDestroying()) continue;
    if (!hasEffects) {
      // Rotation counts only with effects present, so turning a plain graphic does not rebuild it.
      scratchKey.Add(transform()->eulerAngles().z);
      hasEffects = true;
    }
    std::uint64_t k = effect->MeshEffectKey();
    // One effect with this key forces a rebuild at each call, even when the keys match.
    everyFrame = everyFrame || k == IMeshEffect::kRebuildEveryFrame;
    scratchKey.Add(k);
    scratchKey.Add(c->enabled());
  }
  if (!forceRebuild && !everyFrame && scratchKey == lastKey) return mesh;
  forceRebuild = false;
  // Swapping instead of copying keeps both buffers' memory for reuse.
  std::swap(lastKey, scratchKey);
  mesh.Clear();
  ++builds;
  Engine::Guard(this, "BuildMesh", [this] { BuildMesh(mesh); });
  if (hasEffects) {
    float rotation = transform()->eulerAngles().z;
    // Effects run in component order, each on the vertices the one before it left.
    for (auto& c : gameObject()->Components())
      if (auto* effect = dynamic_cast<IMeshEffect*>(c.get()); effect && !c->IsDestroying())
        Engine::Guard(c.get(), "ModifyMesh", [&] { effect->ModifyMesh(mesh.vertices, rotation); });
  }
  mesh.Touch();
  return mesh;
}

LW_REGISTER_COMPONENT(Graphic) { type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget); }

}  // namespace engine
