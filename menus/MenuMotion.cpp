#include "menus/MenuMotion.h"

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/SpriteRenderer.h"

namespace MenuMotion {

void CollectPictures(engine::GameObject& holder, std::vector<engine::Ref<engine::SpriteRenderer>>& rends,
                     std::vector<engine::Vector3>& rest) {
  for (engine::SpriteRenderer* renderer : holder.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
    if (!renderer->gameObject()->activeSelf()) continue;
    rends.emplace_back(renderer);
    rest.push_back(renderer->transform()->localPosition());
  }
}

float Glide(const std::vector<engine::Ref<engine::SpriteRenderer>>& rends, const std::vector<engine::Vector3>& rest,
            float offsetY, float since) {
  const float t = engine::Mathf::Clamp01(engine::Time::time - since);
  const float a = t * t * t;
  for (size_t i = 0; i < rends.size() && i < rest.size(); ++i) {
    engine::SpriteRenderer* renderer = rends[i].Get();
    if (!renderer || renderer->IsDestroying()) continue;
    engine::Transform* transform = renderer->transform();
    const engine::Vector3 p = transform->localPosition();
    const engine::Vector3 s{rest[i].x, rest[i].y + offsetY, 0};
    const engine::Vector3 next{p.x + (s.x - p.x) * a, p.y + (s.y - p.y) * a, 0};
    if (!(next == p)) transform->SetLocalPosition(next);
  }
  return a;
}

}  // namespace MenuMotion
