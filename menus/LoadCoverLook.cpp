#include "menus/LoadCoverLook.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace lw {

namespace {

float SmoothStep(float t) {
  t = engine::Mathf::Clamp01(t);
  return t * t * (3 - 2 * t);
}

void AddQuad(std::vector<engine::UIVertex>& out, engine::Vector2 min, engine::Vector2 max, engine::Vector2 uvMin,
             engine::Vector2 uvMax, engine::Color32 left, engine::Color32 right, std::uint16_t texture) {
  // uvMin is the region's upper-left: v grows downwards.
  const engine::UIVertex ll{{min.x, min.y, 0}, left, {uvMin.x, uvMax.y}, texture};
  const engine::UIVertex ul{{min.x, max.y, 0}, left, {uvMin.x, uvMin.y}, texture};
  const engine::UIVertex ur{{max.x, max.y, 0}, right, {uvMax.x, uvMin.y}, texture};
  const engine::UIVertex lr{{max.x, min.y, 0}, right, {uvMax.x, uvMax.y}, texture};
  // The order every mesh makes its quads in, (bl, tl, tr) (tr, br, bl): the
  // software renderer then knows a tile for a flat quad and copies it from a
  // kept picture instead of rasterising two triangles every frame it moves.
  out.insert(out.end(), {ll, ul, ur, ur, lr, ll});
}

}  // namespace

float LoadCoverLook::Shift(float progress) {
  progress = engine::Mathf::Clamp01(progress);
  if (progress <= 0.5f) return 1 - SmoothStep(progress * 2);
  return -SmoothStep(progress * 2 - 1);
}

float LoadCoverLook::Progress() const {
  const engine::Graphic* graphic = GetComponent<engine::Graphic>();
  return graphic ? graphic->color.a : 0;
}

void LoadCoverLook::Awake() {
  riderPlaces.clear();
  for (const auto& rider : riders) {
    engine::GameObject* o = rider.Get();
    riderPlaces.push_back(o && o->rectTransform() ? o->rectTransform()->anchoredPosition() : engine::Vector2{});
  }
  LateUpdate();
}

void LoadCoverLook::LateUpdate() {
  const engine::RectTransform* rt = rectTransform();
  if (!rt) return;
  const float shift = Shift(Progress()) * rt->rect().width;
  for (size_t i = 0; i < riders.size() && i < riderPlaces.size(); ++i)
    if (engine::GameObject* o = riders[i].Get(); o && !o->IsDestroying() && o->rectTransform())
      o->rectTransform()->SetAnchoredPosition({riderPlaces[i].x + shift, riderPlaces[i].y});
}

void LoadCoverLook::ModifyMesh(std::vector<engine::UIVertex>& vertices, float rotation) {
  (void)rotation;
  if (!enabled() || vertices.empty()) return;
  const engine::Graphic* graphic = GetComponent<engine::Graphic>();
  const engine::RectTransform* rt = rectTransform();
  if (!graphic || !rt) return;
  const std::uint16_t texture = vertices.front().texture;
  const engine::Rect r = rt->rect();
  const float shift = Shift(graphic->color.a) * r.width;
  engine::Color face = graphic->color;
  face.a = 1;
  const engine::Color32 opaque = engine::Color32::From(face);
  engine::Color clearEdge = edgeColor;
  clearEdge.a = 0;
  const engine::Color32 clear = engine::Color32::From(clearEdge);

  std::vector<engine::UIVertex> out;
  const float left = r.x + shift, right = r.x + r.width + shift;
  if (right > r.x && left < r.x + r.width && tileSize > 1) {
    // Tiles from the upper-left corner; the last column and row are cut to
    // the cover's edge so the picture never stretches.
    for (float y = r.y + r.height; y > r.y; y -= tileSize) {
      const float bottom = std::max(r.y, y - tileSize);
      const float v = (y - bottom) / tileSize;
      for (float x = left; x < right; x += tileSize) {
        const float end = std::min(right, x + tileSize);
        AddQuad(out, {x, bottom}, {end, y}, {0, 0}, {(end - x) / tileSize, v}, opaque, opaque, texture);
      }
    }
  }
  // The shadows come in with the cover: none while it is wholly outside.
  const float visible = std::min(right, r.x + r.width) - std::max(left, r.x);
  if (edgeWidth > 0 && visible > 0) {
    engine::Color edge = edgeColor;
    edge.a *= engine::Mathf::Clamp01(visible / edgeWidth);
    const engine::Color32 shadow = engine::Color32::From(edge);
    const engine::Vector2 ground = groundUv;
    AddQuad(out, {left - edgeWidth, r.y}, {left, r.y + r.height}, ground, ground, clear, shadow, texture);
    AddQuad(out, {right, r.y}, {right + edgeWidth, r.y + r.height}, ground, ground, shadow, clear, texture);
  }
  vertices.swap(out);
}

LW_REGISTER_COMPONENT(LoadCoverLook) {
  type.Field("tileSize", &LoadCoverLook::tileSize)
      .Field("edgeWidth", &LoadCoverLook::edgeWidth)
      .Field("edgeColor", &LoadCoverLook::edgeColor)
      .Field("groundUv", &LoadCoverLook::groundUv)
      .Field("riders", &LoadCoverLook::riders);
}

}  // namespace lw
