#include "ui/UIShadow.h"

#include <cmath>
#include <cstring>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/scene/TypeRegistry.h"

namespace lw {

float UIShadow::ShadowAlpha(float intensity, std::uint8_t sourceAlpha) {
  return intensity * static_cast<float>(sourceAlpha) * (1.0f / 256.0f);
}

void UIShadow::ModifyMesh(std::vector<engine::UIVertex>& vertices, float rotation) {
  if (!enabled() || vertices.empty()) return;
  // The mesh is in the element's own space, which the element's rotation
  // turns on screen: turning the shift back by that rotation keeps the
  // shadow pointing the same way on screen.
  const float radians = (angle - rotation) * engine::Mathf::Deg2Rad;
  const engine::Vector2 shift(std::cos(radians) * range, std::sin(radians) * range);

  std::vector<engine::UIVertex> combined;
  combined.reserve(vertices.size() * 2);
  for (const engine::UIVertex& v : vertices) {
    engine::UIVertex s = v;
    s.position.x += shift.x;
    s.position.y += shift.y;
    s.color = engine::Color32::From(engine::Color(0, 0, 0, ShadowAlpha(intensity, v.color.a)));
    combined.push_back(s);
  }
  combined.insert(combined.end(), vertices.begin(), vertices.end());
  vertices.swap(combined);
}

std::uint64_t UIShadow::MeshEffectKey() const {
  // The settings that change the mesh, packed; never the every-frame value.
  std::uint32_t bits[3];
  std::memcpy(&bits[0], &intensity, 4);
  std::memcpy(&bits[1], &range, 4);
  std::memcpy(&bits[2], &angle, 4);
  std::uint64_t key = enabled() ? 1469598103934665603ull : 1099511628211ull;
  for (std::uint32_t b : bits) key = (key ^ b) * 1099511628211ull;
  return key == kRebuildEveryFrame ? key - 1 : key;
}

LW_REGISTER_COMPONENT(UIShadow) {
  type.Field("intensity", &UIShadow::intensity).Field("range", &UIShadow::range).Field("angle", &UIShadow::angle);
}

}  // namespace lw
