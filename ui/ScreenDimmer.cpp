/*
 * Dim and Undim only note where a fade starts, where it goes and how long it takes. Update turns
 * the elapsed time into a level and hands it to ApplyDim, which shows it on the two image sets and
 * on the current screen. ApplyDim also stores the level in `current`, from which the next Dim or
 * Undim starts, and triggers the exchange of the second set's pictures with `resting`.
 */
#include "ui/ScreenDimmer.h"

#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Sprite.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "ui/ScreenManager.h"
#include "ui/UIScreen.h"

namespace lw {

engine::RectTransform* ScreenDimmer::rect() const { return rectTransform(); }

void ScreenDimmer::Awake() {
  engine::GameObject* self = gameObject();
  childObject = self->childCount() > 0 ? self->GetChild(0) : nullptr;
  Undim(0);
}

// Starting from `current` lets a dim cut into a running undim without a jump: Dim(0.5) at level
// 0.4 climbs from 0.4 to 1 in 1.5 seconds.
void ScreenDimmer::Dim(float time) {
  target = 1;
  initial = current;
  duration = 3 * time;
  startingTime = engine::Time::time;
  if (current == 0) {
    WakePictures(false);
    // A fresh dim turns the rays to a new angle.
    const float r = engine::Random::value();
    for (auto& object : toRotate)
      if (object) object->transform()->SetLocalEulerAngles({0, 0, 360 * r});
  }
  // Update skips a duration of 0, so the level has to be applied here.
  if (duration == 0) ApplyDim(1);
}

void ScreenDimmer::Undim(float time) {
  target = 0;
  duration = time;
  initial = current;
  startingTime = engine::Time::time;
  if (duration == 0) ApplyDim(0);
}

void ScreenDimmer::Update() {
  if (target == current || !(duration > 0)) return;
  // Once the time is up f stays 1, and an undim gives initial + (0 - initial), exactly 0, the
  // value ApplyDim and Dim test for.
  const float f = engine::Mathf::Clamp01((engine::Time::time - startingTime) / duration);
  ApplyDim(initial + (target - initial) * f);
}

// With split 0.5, amount 0.75 gives a1 = 1 and a2 = 0.25 / 0.5 = 0.5, while amount 0.25 gives a1 =
// 0.5 and a2 = 0.
void ScreenDimmer::SplitLevels(float amount, float split, float& a1, float& a2) {
  // The first set fills over [0, split] of the level, the second over
  // [split, 1].
  if (split <= 0)
    a1 = amount > 0 ? 1.0f : 0.0f;
  else
    a1 = engine::Mathf::Clamp01(amount / split);
  // A split of 1 would divide by zero below.
  if (a1 == 0 || split >= 1)
    a2 = 0;
  else
    a2 = engine::Mathf::Clamp01((amount - split) / (1 - split));
}

namespace {

void ApplySet(const std::vector<engine::Ref<engine::Image>>& set, float alpha) {
  for (const auto& image : set) {
    if (!image) continue;
    engine::GameObject* object = image->gameObject();
    if (alpha != 0) {
      if (!object->activeSelf()) object->SetActive(true);
      image->color.a = alpha;
    } else if (object->activeSelf()) {
      object->SetActive(false);
    }
  }
}

}  // namespace

void ScreenDimmer::RestPictures() {
  for (const auto& image : secondSet) {
    // Without a path a picture could not be loaded again, so it stays on its image.
    if (!image || !image->sprite || image->sprite->missing() || image->sprite->path.empty()) continue;
    resting.push_back({image, image->sprite->path});
    // The store's share goes too: a picture drawn elsewhere as well stays
    // with whoever draws it.
    if (engine::ResourceStore::Holds(image->sprite)) engine::ResourceStore::Release(image->sprite);
    engine::Sprite::LetGo(image->sprite);
  }
}

void ScreenDimmer::WakePictures(bool now) {
  for (auto it = resting.begin(); it != resting.end();) {
    engine::Image* image = it->image.Get();
    // An image that is gone, or has been given a picture meanwhile, is dropped from the list.
    if (!image || image->sprite) {
      it = resting.erase(it);
      continue;
    }
    // Entries stay listed after this request, since the later call with `now` set assigns the
    // pictures.
    if (!now) {
      engine::ResourceStore::LoadAhead(engine::AssetKind::Sprite, it->path);
      ++it;
      continue;
    }
    // One that cannot be loaded again draws nothing, as it would have at first.
    image->sprite = engine::ResourceStore::Load<engine::Sprite>(it->path);
    if (!image->sprite) image->sprite = engine::Sprite::Missing(it->path);
    it = resting.erase(it);
  }
}

void ScreenDimmer::ApplyDim(float amount) {
  float a1 = 0, a2 = 0;
  SplitLevels(amount, splitSetTime, a1, a2);
  // The pictures must be back before ApplySet activates their images.
  if (a2 > 0) WakePictures(true);
  ApplySet(firstSet, a1);
  ApplySet(secondSet, a2);
  // This runs after ApplySet has hidden the images and before `current` is overwritten, as it
  // needs the old level to recognise a fall to clear.
  if (amount == 0 && current > 0) RestPictures();
  ScreenManager* manager = ScreenManager::instance.Get();
  if (manager && !manager->IsDestroying())
    if (UIScreen* screen = manager->currentScreen.Get(); screen && !screen->IsDestroying()) {
      const bool visible = a1 < 1;
      if (screen->gameObject()->activeSelf() != visible) screen->gameObject()->SetActive(visible);
    }
  current = amount;
}

LW_REGISTER_COMPONENT(ScreenDimmer) {
  type.Field("childObject", &ScreenDimmer::childObject)
      .Field("splitSetTime", &ScreenDimmer::splitSetTime)
      .Field("firstSet", &ScreenDimmer::firstSet)
      .Field("secondSet", &ScreenDimmer::secondSet)
      .Field("toRotate", &ScreenDimmer::toRotate)
      .Field("initial", &ScreenDimmer::initial)
      .Field("current", &ScreenDimmer::current)
      .Field("target", &ScreenDimmer::target)
      .Field("duration", &ScreenDimmer::duration)
      .Field("startingTime", &ScreenDimmer::startingTime)
      .Action("Dim", &ScreenDimmer::Dim)
      .Action("Undim", &ScreenDimmer::Undim)
      .Action("ApplyDim", &ScreenDimmer::ApplyDim);
}

}  // namespace lw
