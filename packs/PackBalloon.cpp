/*
 * Opens, closes and sways a balloon by writing the scale and position of its anchor. The show and
 * hide methods move nothing themselves: they set a target and a cooldown, and UpdateBaloon carries
 * the state there over the following frames. InitBaloon has to run first, since it notes the
 * resting place that the wind offset is added to.
 */
#include "packs/PackBalloon.h"

#include <algorithm>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Noise.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/SlowDrift.h"

namespace lw {

namespace {

constexpr float kFirstOpening = 0.5f;
constexpr float kFirstOpeningSpread = 0.2f;
constexpr float kWindThreshold = 0.6f;
constexpr float kWindGain = 2.5000002f;  // 1 / (1 - 0.6), rounded up so a noise of 1 gives 1
// The wind's sway is slow and small: an open or closed balloon is drawn
// again each time it has swayed this many window points, and while only
// that moves the screen rests; opening and closing are drawn frame by frame.
constexpr float kSwayRedrawStep = 1;

}  // namespace

engine::RectTransform* PackBalloon::Anchor() const {
  engine::GameObject* anchor = baloonAnchor.Get();
  if (anchor && !anchor->IsDestroying() && anchor->rectTransform()) return anchor->rectTransform();
  engine::Log::WarningOnce("pack-balloon " + gameObject()->Path(),
                           "PackBalloon: '" + gameObject()->Path() + "' has no balloon anchor");
  return nullptr;
}

// Clears any running cooldown, so a caller that wants a timed close must set baloonCooldown after
// this call, as ShowBaloon does.
void PackBalloon::ToggleBaloon(bool state) {
  baloonStatetarget = state ? 1.0f : 0.0f;
  baloonCooldown = -1;
}

void PackBalloon::ShowBaloon(float time) {
  ToggleBaloon(true);
  baloonCooldown = time;
}

// The cooldown does count down, but a frame time is far too small to change the largest float, so
// the subtraction rounds back to kForever.
void PackBalloon::ShowBaloonForever() {
  ToggleBaloon(true);
  baloonCooldown = kForever;
}

// Leaves baloonRandomCooldown alone: if that is already 0, the balloon opens again once it is
// fully closed and BaloonMayOpen agrees.
void PackBalloon::HideBaloon() { ToggleBaloon(false); }

void PackBalloon::CloseBaloonForGood() {
  baloonRandomCooldown = kForever;
  ToggleBaloon(false);
}

// Squaring keeps weak gusts small: a noise of 0.8 gives 0.2 * 2.5 = 0.5, then 0.25, which lifts
// the anchor 11.25 of its 45 units. Noise of 0.6 or less gives 0.
float PackBalloon::WindFromNoise(float noise) {
  const float lift = engine::Mathf::Clamp01(noise - kWindThreshold) * kWindGain;
  return lift * lift;
}

float PackBalloon::CalcWind(float pos) const { return WindFromNoise(engine::PerlinNoise(2 * engine::Time::time, pos)); }

void PackBalloon::InitBaloon() {
  baloonState = 0;
  baloonStatetarget = 0;
  baloonCooldown = -1;
  baloonRandomCooldown = kFirstOpening + kFirstOpeningSpread * engine::Random::value();
  if (engine::RectTransform* anchor = Anchor()) {
    anchor->SetLocalScale({0, 0, 0});
    // Call this while the anchor is at rest: a wind offset still on it would become part of the
    // start position.
    baloonAnchStartPos = anchor->anchoredPosition();
    engine::GameObject* o = anchor->gameObject();
    engine::SlowDrift* sway = o->GetComponent<engine::SlowDrift>();
    if (!sway) sway = o->AddComponent<engine::SlowDrift>();
    sway->step = kSwayRedrawStep;
  }
}

void PackBalloon::UpdateBaloon() {
  engine::RectTransform* anchor = Anchor();
  if (!anchor) return;
  const float dt = engine::Time::deltaTime;
  // Comes before the state step, so a balloon whose time runs out starts closing in the same
  // frame.
  if (baloonCooldown >= 0) {
    baloonCooldown -= dt;
    if (baloonCooldown <= 0) ToggleBaloon(false);
  }
  if (baloonState != baloonStatetarget) {
    // The last factor turns a target of 1 or 0 into a direction of +1 or -1. The clamp lands the
    // state on exactly 0 or 1, which the equality tests here rely on.
    baloonState = engine::Mathf::Clamp01(baloonState + dt * baloonAnimSpeed * (2 * baloonStatetarget - 1));
    const float s = baloonAnim.Evaluate(baloonState);
    if (anchor->localScale().y != s) anchor->SetLocalScale({s, s, s});
  }
  if (baloonState == 0 && BaloonMayOpen()) {
    // Tested before the subtraction, so a countdown that reaches 0 in this frame opens the balloon
    // at the next update at the earliest.
    if (baloonRandomCooldown == 0) ShowBaloonForever();
    baloonRandomCooldown = std::max(0.0f, baloonRandomCooldown - dt);
  }
  // Only the wind's own sway is a slow drift: while the pack under the
  // balloon moves or grows (pressed), the balloon is drawn with it, frame by
  // frame.
  const engine::GameObject* holder = anchor->gameObject()->parent();
  // Without a parent the matrix is the same at each update, so the balloon counts as carried by
  // something still.
  const engine::Matrix4x4 carried = holder ? holder->transform()->localToWorldMatrix() : engine::Matrix4x4{};
  bool carriedStill = true;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) carriedStill = carriedStill && carried.m[r][c] == lastCarrier.m[r][c];
  lastCarrier = carried;
  if (engine::SlowDrift* sway = anchor->gameObject()->GetComponent<engine::SlowDrift>())
    sway->SetEnabled(baloonState == baloonStatetarget && carriedStill);
  const engine::Vector3 world = anchor->position();
  // Place feeds the noise so that balloons sway out of step: 150 units further right shifts the
  // noise position by 150 * 0.8 / 600 = 0.2.
  const float w = CalcWind((world.x * 0.8f + world.y * 0.4f) / 600.0f);
  // Measured from the stored start, not the current position, so lifts never add up from frame to
  // frame.
  anchor->SetAnchoredPosition({baloonAnchStartPos.x, baloonAnchStartPos.y + kWindLift * w});
}

LW_REGISTER_COMPONENT(PackBalloon) {
  type.Field("baloonAnchor", &PackBalloon::baloonAnchor)
      .Field("baloonAnimSpeed", &PackBalloon::baloonAnimSpeed)
      .Field("baloonAnim", &PackBalloon::baloonAnim)
      .Field("baloonState", &PackBalloon::baloonState)
      .Field("baloonStatetarget", &PackBalloon::baloonStatetarget)
      .Field("baloonCooldown", &PackBalloon::baloonCooldown)
      .Field("baloonRandomCooldown", &PackBalloon::baloonRandomCooldown)
      .Field("baloonAnchStartPos", &PackBalloon::baloonAnchStartPos)
      .Action("ToggleBaloon", &PackBalloon::ToggleBaloon)
      .Action("ShowBaloon", &PackBalloon::ShowBaloon)
      .Action("ShowBaloonForever", &PackBalloon::ShowBaloonForever)
      .Action("HideBaloon", &PackBalloon::HideBaloon);
}

}  // namespace lw
