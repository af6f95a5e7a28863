/*
 * Jitters a canvas object around a home point. Create attaches the component and Init notes the
 * home and closes the balloon of the grid element two levels up; Update then now and then picks a
 * random target near home and eases towards it.
 */
#include "packs/RectShake.h"

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "packs/ThemePackGridElement.h"

namespace lw {

namespace {

// Of each frame's draw, this share of the intensity picks a new point.
constexpr float kPickChance = 0.1f;

}  // namespace

// Returns null, with a warning, when the target is missing, being destroyed or has no rectangle,
// so callers must check the result. Init follows AddComponent because it reads the object's
// rectangle and parents.
RectShake* RectShake::Create(engine::GameObject* target, float intensity, float distance) {
  if (!target || target->IsDestroying()) {
    engine::Log::Warning("RectShake: there is no object to shake");
    return nullptr;
  }
  if (!target->rectTransform()) {
    engine::Log::Warning("RectShake: '" + target->Path() + "' is not on the canvas; it does not shake");
    return nullptr;
  }
  auto* shaker = target->AddComponent<RectShake>();
  shaker->Init(intensity, distance);
  return shaker;
}

RectShake* RectShake::Create(engine::RectTransform* target, float intensity, float distance) {
  return Create(target ? target->gameObject() : nullptr, intensity, distance);
}

void RectShake::Init(float intensity, float distance) {
  intens = intensity;
  dist = distance;
  // Home is noted before the grid element is looked up, so the object still shakes when there is
  // none.
  initialPosition = rect()->anchoredPosition();
  targetPosition = initialPosition;
  engine::GameObject* parent = gameObject()->parent();
  engine::GameObject* owner = parent ? parent->parent() : nullptr;
  ThemePackGridElement* element = owner ? owner->GetComponent<ThemePackGridElement>() : nullptr;
  if (!element) {
    engine::Log::WarningOnce("rect-shake " + gameObject()->Path(),
                             "RectShake: no grid element two levels above '" + gameObject()->Path() + "'");
    return;
  }
  gridElement = element;
  element->ToggleBaloon(false);
  element->shake = this;
}

// Drops the pending target as well; the rectangle doesn't jump but eases to the new home in
// Update.
void RectShake::ShakeAround(engine::Vector2 home) {
  initialPosition = home;
  targetPosition = home;
}

void RectShake::Update() {
  engine::RectTransform* rt = rect();
  if (!rt) return;
  // The draw is per frame, not per second: an intensity of 2 picks a new point in about one frame
  // of five.
  if (engine::Random::value() < intens * kPickChance)
    targetPosition =
        initialPosition + engine::Vector2{engine::Random::Range(-dist, dist), engine::Random::Range(-dist, dist)};
  const engine::Vector2 p = rt->anchoredPosition();
  // With intensity 5 and a frame of 0.02 s, a tenth of the remaining way is covered. The clamp
  // keeps a long frame from overshooting the target.
  const float f = engine::Mathf::Clamp01(intens * engine::Time::deltaTime);
  rt->SetAnchoredPosition(p + (targetPosition - p) * f);
}

LW_REGISTER_COMPONENT(RectShake) {
  type.Field("initialPosition", &RectShake::initialPosition)
      .Field("targetPosition", &RectShake::targetPosition)
      .Field("intens", &RectShake::intens)
      .Field("dist", &RectShake::dist)
      .Field("gridElement", &RectShake::gridElement);
}

}  // namespace lw
