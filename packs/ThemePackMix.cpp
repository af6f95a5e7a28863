/*
 * Drives the mix element from setup through press to blend. Init must run before any press: it
 * hooks the pointer handlers and records the rest positions that onPress shakes around. A tap goes
 * through OnExecute, which sets `blend`, has FlyIntoTheBlender record start positions, and starts
 * the timers; from then on Update runs Blend each frame. `packs`, `packsRestPos` and
 * `packsStartPos` are matched by index, so a missing picture still takes up an entry.
 */
#include "packs/ThemePackMix.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/LanguageManager.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "packs/RectShake.h"
#include "packs/ThemePackGrid.h"
#include "packs/ThemePackGridElement.h"
#include "ui/DynamicUI.h"
#include "ui/ScreenManager.h"
#include "ui/UIEventHelper.h"

namespace lw {

namespace {

constexpr float kShakeSoundDelay = 0.22f;
constexpr float kBlenderShakesFrom = 0.9f;
constexpr float kBlenderTilt = 10;  // degrees each way
constexpr float kFinalScale = 0.17f;
constexpr float kSlowestBlend = 0.01f;  // blendSpeed below this counts as this

// Null both for an object that is gone and for one without a rect transform, so callers need one
// check.
engine::RectTransform* RectOf(const engine::Ref<engine::GameObject>& ref) {
  engine::GameObject* o = ref.Live();
  return o ? o->rectTransform() : nullptr;
}

}  // namespace

void ThemePackMix::Awake() {
  if (!dynamicUI) dynamicUI = GetComponent<DynamicUI>();
  hooked = false;
}

void ThemePackMix::Init(const std::vector<engine::Ref<engine::GameObject>>& packsRects, ThemePackGrid* gridRef) {
  grid = gridRef;
  if (DynamicUI* pressable = dynamicUI.Live()) {
    // A second Init refreshes the pictures and positions but must not add the handlers again, or
    // one tap would run them twice.
    if (!hooked) {
      pressable->onExecute.Add([this] { OnExecute(); });
      pressable->onPointerDown.Add([this] { onPress(); });
      pressable->onPointerUp.Add([this] { onRelease(); });
    }
    hooked = true;
  } else {
    engine::Log::Warning("ThemePackMix: '" + gameObject()->Path() + "' has no DynamicUI; it cannot be tapped");
  }
  packs = packsRects;
  packsRestPos.clear();
  for (const auto& picture : packs) {
    const engine::RectTransform* rt = RectOf(picture);
    // The zero entry for a missing picture keeps later indices in step with `packs`.
    packsRestPos.push_back(rt ? rt->anchoredPosition() : engine::Vector2{});
  }
  if (engine::Text* name = packName.Live()) name->text = LanguageManager::GetWord("themepackmix");
  InitBaloon();
  if (engine::GameObject* jar = blender.Live()) originalRotation = jar->transform()->localRotation();
}

float ThemePackMix::BlendRate() const { return std::max(blendSpeed, kSlowestBlend); }

// With blendSpeed 2 and blendFinalDelay 0.5 this is 1 / 2 + 0.5 = 1 second; with blendSpeed 0 the
// floor gives 100.5.
float ThemePackMix::BlendDuration() const { return 1 / BlendRate() + blendFinalDelay; }

void ThemePackMix::onPress() {
  if (blend) return;
  // Set before the balloon is shut, because BaloonMayOpen refuses only while `shake` is true.
  shake = true;
  ToggleBaloon(false);
  // Shakers left from a press that saw no release go first, so a picture never has two from this
  // list.
  for (auto& shaker : packsShake)
    if (RectShake* s = shaker.Live()) engine::Destroy(s);
  packsShake.clear();
  for (size_t i = 0; i < packs.size(); ++i)
    if (engine::GameObject* p = packs[i].Live())
      if (RectShake* s = RectShake::Create(p, shakeIntensity, shakeRadius)) {
        if (i < packsRestPos.size()) s->ShakeAround(packsRestPos[i]);
        packsShake.emplace_back(s);
      }
}

void ThemePackMix::onRelease() {
  shake = false;
  for (auto& shaker : packsShake)
    if (RectShake* s = shaker.Live()) engine::Destroy(s);
  packsShake.clear();
}

void ThemePackMix::OnExecute() {
  if (blend) return;  // one blend per mix
  // Nothing here sets this back to false, which is what turns away later taps and presses.
  blend = true;
  // If the press is still on, its shakers must go before the start positions are measured, since
  // Blend is about to move the same pictures.
  if (shake) onRelease();
  FlyIntoTheBlender();
  for (ThemePackGridElement* element : engine::Engine::Current().FindObjectsOfType<ThemePackGridElement>(true))
    element->CloseBaloonForGood();
  CloseBaloonForGood();
  // The hold is placed before PlayTheme is called and given the same duration as the NextScene
  // timer below.
  ScreenManager::HoldLoadPopup(gameObject(), BlendDuration());
  if (ThemePackGrid* owner = grid.Live()) owner->PlayTheme(ThemePackGrid::kMixId);
  Invoke("NextScene", BlendDuration(), [this] { NextScene(); });
  Invoke("PlayShakeSound", kShakeSoundDelay, [this] { PlayShakeSound(); });
}

void ThemePackMix::FlyIntoTheBlender() {
  // Left empty when there are no spots, which makes Blend's loop move and shrink nothing.
  packsStartPos.clear();
  std::vector<engine::Ref<engine::GameObject>> spots;
  for (const auto& spot : blenderSpots)
    if (RectOf(spot)) spots.push_back(spot);
  if (spots.empty()) {
    engine::Log::Warning("ThemePackMix: '" + gameObject()->Path() + "' has no blender spots; the pictures stay");
    return;
  }
  // Each position swapped with one drawn from the whole list.
  const int count = static_cast<int>(spots.size());
  // The draw is used as an index, so it has to stay below `count`.
  for (int i = 0; i < count; ++i)
    std::swap(spots[static_cast<size_t>(i)], spots[static_cast<size_t>(engine::Random::Range(0, count))]);
  blenderSpots = spots;
  packsStartPos.assign(packs.size(), engine::Vector2{});
  for (size_t i = 0; i < packs.size(); ++i) {
    engine::GameObject* picture = packs[i].Live();
    if (!picture || !picture->rectTransform()) continue;
    engine::RectTransform* rt = picture->rectTransform();
    // A picture hidden only by an inactive parent is switched off itself here; otherwise it would
    // appear once it hangs under an active spot.
    picture->SetActive(picture->activeInHierarchy());
    // Fixed anchors at its centre first, so the picture keeps its size
    // under a spot of another size.
    const engine::Vector2 size = rt->rect().size();
    engine::Vector3 corners[4];
    rt->GetWorldCorners(corners);
    const engine::Vector3 where = (corners[0] + corners[2]) * 0.5f;
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    // With both anchors at one point the size delta is the size itself, which is why `size` was
    // read before the anchors changed.
    rt->SetSizeDelta(size);
    rt->SetPosition(where);
    // Spots are reused when pictures outnumber them: with 5 spots, picture 6 goes to spot 1.
    picture->SetParent(spots[i % spots.size()].Get(), true);
    // Read after the move, so it is the offset from the spot's centre, and Blend only has to
    // shrink it to zero.
    packsStartPos[i] = rt->anchoredPosition();
  }
}

void ThemePackMix::PlayShakeSound() {
  if (UIEventHelper* helper = UIEventHelper::instance()) helper->TryPlaySound("fx_shake", "", AssetsPath::Audio);
}

void ThemePackMix::NextScene() {
  // A hold that by now belongs to another object is left alone.
  if (ScreenManager::loadPopupHold.Get() == gameObject()) ScreenManager::loadPopupHold.Reset();
}

void ThemePackMix::Blend() {
  const float t = engine::Time::time;
  // Clamped at 1, so after the blend the pictures stay put while the blender goes on shaking.
  blendProgress = engine::Mathf::Clamp01(blendProgress + engine::Time::deltaTime * BlendRate());
  if (blendProgress >= kBlenderShakesFrom)
    if (engine::GameObject* jar = blender.Live()) {
      // A triangle wave, ten swings a second: frac 0 gives +10 degrees, 0.25 gives 0, 0.5 gives
      // -10 and 0.75 gives 0 again.
      const float frac = 10 * t - std::floor(10 * t);
      const float tilt = (std::fabs(frac * 4 - 2) - 1) * kBlenderTilt;
      // Built from the rotation saved at Init, not the current one, so tilts do not add up from
      // frame to frame.
      jar->transform()->SetLocalRotation(originalRotation * engine::Quaternion::Euler({0, 0, tilt}));
    }
  // The clamp keeps a curve that overshoots from carrying a picture past its spot or below the
  // final scale.
  const float k = engine::Mathf::Clamp01(blendAnim.Evaluate(blendProgress));
  const float s = engine::Mathf::Lerp(1, kFinalScale, k);
  for (size_t i = 0; i < packs.size() && i < packsStartPos.size(); ++i) {
    engine::GameObject* picture = packs[i].Live();
    if (!picture || !picture->rectTransform()) continue;
    engine::RectTransform* rt = picture->rectTransform();
    // A start of (80, -40) at k = 0.75 gives (20, -10), with a scale of 1 - 0.83 * 0.75 = 0.3775.
    const engine::Vector2 p = packsStartPos[i] * (1 - k);
    if (!(rt->anchoredPosition() == p)) rt->SetAnchoredPosition(p);
    if (!(rt->localScale() == engine::Vector3{s, s, s})) rt->SetLocalScale({s, s, s});
  }
}

void ThemePackMix::Update() {
  if (blend) Blend();
  UpdateBaloon();
}

LW_REGISTER_COMPONENT(ThemePackMix) {
  type.Base("PackBalloon")
      .Field("dynamicUI", &ThemePackMix::dynamicUI)
      .Field("grid", &ThemePackMix::grid)
      .Field("packs", &ThemePackMix::packs)
      .Field("packsStartPos", &ThemePackMix::packsStartPos)
      .Field("packsRestPos", &ThemePackMix::packsRestPos)
      .Field("packsShake", &ThemePackMix::packsShake)
      .Field("blendSpeed", &ThemePackMix::blendSpeed)
      .Field("blendFinalDelay", &ThemePackMix::blendFinalDelay)
      .Field("blendAnim", &ThemePackMix::blendAnim)
      .Field("shakeIntensity", &ThemePackMix::shakeIntensity)
      .Field("shakeRadius", &ThemePackMix::shakeRadius)
      .Field("blender", &ThemePackMix::blender)
      .Field("blenderSpots", &ThemePackMix::blenderSpots)
      .Field("packName", &ThemePackMix::packName)
      .Field("blendProgress", &ThemePackMix::blendProgress)
      .Field("blend", &ThemePackMix::blend)
      .Field("shake", &ThemePackMix::shake)
      .Field("originalRotation", &ThemePackMix::originalRotation)
      .Action("onPress", &ThemePackMix::onPress)
      .Action("onRelease", &ThemePackMix::onRelease)
      .Action("OnExecute", &ThemePackMix::OnExecute)
      .Action("PlayShakeSound", &ThemePackMix::PlayShakeSound)
      .Action("NextScene", &ThemePackMix::NextScene);
}

}  // namespace lw
