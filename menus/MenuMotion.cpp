/*
 * Gathers pictures with their resting places, moves them towards a target and measures how far a
 * leaving screen has slid. CollectPictures appends to both lists together, so one index means the
 * same picture in each. Glide keeps no state: its caller holds the lists and the start time and
 * calls it each frame until it returns 1.
 */
#include "menus/MenuMotion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/ResourcesManager.h"
#include "engine/math/Mathf.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/SpriteRenderer.h"

namespace lw {

namespace MenuMotion {

void CollectPictures(engine::GameObject& holder, std::vector<engine::Ref<engine::SpriteRenderer>>& rends,
                     std::vector<engine::Vector3>& rest) {
  // Each picture with the renderers that draw it and the most pixels any of them needs.
  struct Users {
    std::vector<engine::SpriteRenderer*> renderers;
    float side = 0;
  };
  // Grouped by sprite, so a picture shared by several renderers is reduced once, to the size its
  // largest user needs.
  std::map<std::shared_ptr<engine::Sprite>, Users> pictures;
  for (engine::SpriteRenderer* renderer : holder.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
    // Tests the object's own switch and not its parents', so a picture inside a group that is
    // switched off is still collected.
    if (!renderer->gameObject()->activeSelf()) continue;
    rends.emplace_back(renderer);
    rest.push_back(renderer->transform()->localPosition());
    if (const std::shared_ptr<engine::Sprite>& sprite = renderer->sprite; sprite && sprite->pixelsPerUnit > 0) {
      const engine::Vector3 scale = renderer->transform()->lossyScale();
      const float side = static_cast<float>(std::max(sprite->width(), sprite->height())) / sprite->pixelsPerUnit *
                         std::max(std::abs(scale.x), std::abs(scale.y)) * engine::Sprite::kSharpPixelsPerUnit;
      Users& users = pictures[sprite];
      users.renderers.push_back(renderer);
      users.side = std::max(users.side, side);
    }
  }
  while (!pictures.empty()) {
    // Extracting the entry makes its key writable and leaves the map without a reference, so the
    // full picture can really be released below.
    auto entry = pictures.extract(pictures.begin());
    std::shared_ptr<engine::Sprite>& full = entry.key();
    const Users& users = entry.mapped();
    // While it is swapped, only this list and the caches hold the full picture.
    for (engine::SpriteRenderer* renderer : users.renderers) renderer->sprite.reset();
    const auto kept = ResourcesManager::KeepReduced(full, users.side);
    for (engine::SpriteRenderer* renderer : users.renderers) renderer->sprite = kept;
    // A big full picture replaced by a smaller copy goes on the loading thread.
    if (kept != full) engine::Sprite::LetGo(full);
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
    // The fraction applies to the way still left, not to the whole path: half a second in, a is
    // 0.125, and a picture at y -700 bound for 100 moves to -600.
    const engine::Vector3 next{p.x + (s.x - p.x) * a, p.y + (s.y - p.y) * a, 0};
    if (!(next == p)) transform->SetLocalPosition(next);
  }
  return a;
}

void LeaveWith::Begin(engine::GameObject* screen_) {
  screen = screen_;
  last = 0;
  const engine::RectTransform* rect = screen_ ? screen_->rectTransform() : nullptr;
  from = rect ? rect->anchoredPosition().x : 0;
  // Without a rectangle there is nothing to follow, and Offset() stays at 0.
  if (!rect) screen = nullptr;
}

void LeaveWith::End() {
  screen = nullptr;
  last = 0;
}

float LeaveWith::Offset() {
  const engine::GameObject* s = screen.Get();
  if (s && !s->IsDestroying())
    if (const engine::RectTransform* rect = s->rectTransform()) last = rect->anchoredPosition().x - from;
  return last;
}

}  // namespace MenuMotion

}  // namespace lw
