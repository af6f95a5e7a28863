/*
 * Each frame this moves the paper through a queue of slides, lets two stains drift across the
 * screen and eases all colours towards the current theme. Changing the theme only sets target
 * colours (`blobsColor`, `paperColor`); the pictures follow in Update. The three
 * `targetPosition...` lists describe one slide per index, and `blobsRect`, `blobsImages` and
 * `blobsColor` one stain per index, so entries must be added and removed in all three together.
 */
#include "ui/UIBackground.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/platform/StaticState.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/SpriteRenderer.h"

namespace lw {

engine::Ref<UIBackground> UIBackground::instance;

namespace {

// A stain is dropped once its picture has drifted this far from its anchor.
constexpr float kStainReach = 3100;
// Where a new stain starts along its anchor's axis: the first at the
// anchor, the second this far behind it.
constexpr float kStainSpacing = 3000;
constexpr float kStainRowStep = 200;
constexpr float kStainScale = 2.2f;
constexpr int kStainCount = 2;
// A stain covers much of the screen and glides a fraction of a pixel a
// frame: it is drawn again each time it has drifted this many pixels, which
// the eye does not tell from a glide on so soft a shape, instead of
// redrawing everything it covers every other frame.
constexpr float kStainRedrawStep = 2;

// Looks at the direct children only and passes over one that is being destroyed, so a replacement
// of the same name can be found.
engine::GameObject* DirectChild(engine::GameObject* parent, const std::string& name) {
  for (const auto& child : parent->Children())
    if (child->name == name && !child->IsDestroying()) return child.get();
  return nullptr;
}

// The comparison is exact: easing goes on until the colours are equal to the last bit, and after
// that callers skip the write.
bool SameColor(const engine::Color& a, const engine::Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void UIBackground::ResetStaticsForTests() { instance.Reset(); }

engine::AnimationCurve UIBackground::DefaultMoveCurve() {
  return engine::AnimationCurve{{0, 0, 0.5f, 0.5f}, {1, 1, 0.5f, 0.5f}};
}

// An unknown number gives null. ChangeThemeColor then leaves the target colours as they are, and
// CreateBlob falls back to black.
const UIBackground::Theme* UIBackground::ThemeFor(int theme) const {
  switch (theme) {
    case 0:
      return &menuTheme;
    case 1:
      return &mode1Theme;
    case 2:
      return &mode2Theme;
    case 3:
      return &mode3Theme;
    default:
      return nullptr;
  }
}

float UIBackground::paperX() const {
  engine::GameObject* p = paper.Get();
  return p ? p->transform()->localPosition().x : 0.0f;
}

void UIBackground::Awake() {
  instance = this;
  paper = DirectChild(gameObject(), "PaperContainer");
  blobs = DirectChild(gameObject(), "Blobs");
  if (!paper)
    engine::Log::Warning("UIBackground " + engine::Engine::Describe(gameObject()) + " has no child \"PaperContainer\"");
  if (!blobs)
    engine::Log::Warning("UIBackground " + engine::Engine::Describe(gameObject()) + " has no child \"Blobs\"");
  currentTheme = 0;
  // On a fresh background there are no stains yet, so this sets just the paper's target; each
  // stain picks its colour in CreateBlob.
  ChangeThemeColor();
}

void UIBackground::OnDestroy() {
  // A newer background may have taken over `instance` already, and its entry must survive.
  if (instance == this) instance.Reset();
}

void UIBackground::ChangeTheme(int theme) {
  currentTheme = theme;
  ChangeThemeColor();
}

void UIBackground::ChangeThemeColor() {
  const Theme* theme = ThemeFor(currentTheme);
  if (!theme) return;
  if (!theme->stainColors.empty()) {
    const int count = static_cast<int>(theme->stainColors.size());
    // Each stain draws for itself, so both may get the same colour.
    for (auto& color : blobsColor) color = theme->stainColors[engine::Random::Range(0, count)];
  } else if (!blobsColor.empty()) {
    engine::Log::WarningOnce("UIBackground.stainColors", "UIBackground: a theme without stain colours");
  }
  paperColor = theme->paperColor;
}

// Slides queue up rather than replace one another: a second call made during a slide starts when
// the first has ended.
void UIBackground::Move(float direction, float time, const engine::AnimationCurve& curve) {
  targetPosition.push_back(direction);
  targetPositionTime.push_back(time);
  targetPositionCurve.push_back(curve);
}

void UIBackground::Move(float direction, float time) { Move(direction, time, DefaultMoveCurve()); }

void UIBackground::Update() {
  if (!targetPosition.empty()) UpdatePosition();
  UpdateBlobs();
}

void UIBackground::UpdatePosition() {
  const float now = engine::Time::time;
  // -1 means that no slide is under way. The start is read from the paper only now, so a queued
  // slide continues from where the one before it left the paper.
  if (currentPositionTime == -1) {
    currentPositionTime = now;
    initialPosition = paperX();
  }
  const float duration = targetPositionTime.front();
  // A duration of 0 counts as finished at once and so takes a single frame.
  const float t = duration > 0 ? engine::Mathf::Clamp01((now - currentPositionTime) / duration) : 1.0f;
  const float target =
      initialPosition + parallaxAmount * (targetPosition.front() * static_cast<float>(engine::Screen::width()));
  float x =
      engine::Mathf::Lerp(initialPosition, target, engine::Mathf::Clamp01(targetPositionCurve.front().Evaluate(t)));
  // Keeps x less than one paperWidth from 0, with its sign: for a paperWidth of 600, 700 becomes
  // 100 and -700 becomes -100. `initialPosition` is not wrapped during a slide, so the path stays
  // continuous underneath. paperWidth must not be 0, for which fmod gives NaN.
  x = engine::Mathf::Sign(x) * std::fmod(std::fabs(x), paperWidth);
  // The finished slide leaves all three lists, while its final x is still written below. The next
  // one starts in the following frame and reads that position.
  if (t == 1) {
    targetPosition.erase(targetPosition.begin());
    targetPositionTime.erase(targetPositionTime.begin());
    targetPositionCurve.erase(targetPositionCurve.begin());
    currentPositionTime = -1;
  }
  if (engine::GameObject* p = paper.Get()) {
    const engine::Vector3 position{x, 0, 10};
    const engine::Vector3 old = p->transform()->localPosition();
    if (old.x != position.x || old.y != position.y || old.z != position.z) p->transform()->SetLocalPosition(position);
  }
}

// The anchor sits at the world origin and the picture hangs from it on the negative x axis.
// Turning the anchor by a random angle therefore gives the stain a random line of travel, which
// UpdateBlobs follows along the anchor's own x axis.
void UIBackground::CreateBlob() {
  engine::GameObject* parent = blobs.Get();
  // The number of living stains sets the starting distance. The first starts at 0 and the second
  // at -3000; when the first is dropped one is left, so its replacement starts at -3000 again and
  // the two stay spread out.
  const int n = static_cast<int>(blobsRect.size());
  auto* anchor = engine::GameObject::Create("BlobAnchor", parent);
  anchor->transform()->SetLocalScale({1, 1, 1});
  anchor->transform()->SetPosition({0, 0, 0});
  auto* picture = engine::GameObject::Create("BlobImage", anchor);
  picture->transform()->SetLocalScale({kStainScale, kStainScale, kStainScale});
  auto* renderer = picture->AddComponent<engine::SpriteRenderer>();
  renderer->redrawStep = kStainRedrawStep;
  if (!possibleStains.empty())
    renderer->sprite = possibleStains[engine::Random::Range(0, static_cast<int>(possibleStains.size()))];
  // The upper bound is exclusive, so k runs from -4 to 4 and shifts the stain sideways by up to
  // 800 either way.
  const int k = engine::Random::Range(-4, 5);
  picture->transform()->SetLocalPosition({-kStainSpacing * n, kStainRowStep * k, 0});
  anchor->transform()->SetEulerAngles({0, 0, engine::Random::Range(0.0f, 360.0f)});
  picture->transform()->SetEulerAngles({0, 0, engine::Random::Range(0.0f, 360.0f)});
  engine::Color color = engine::Color::black();
  if (const Theme* theme = ThemeFor(currentTheme); theme && !theme->stainColors.empty())
    color = theme->stainColors[engine::Random::Range(0, static_cast<int>(theme->stainColors.size()))];
  // The renderer and `blobsColor` start with the same colour, so a new stain does not fade in from
  // another one.
  renderer->color = color;
  blobsRect.push_back(anchor);
  blobsImages.push_back(renderer);
  blobsColor.push_back(color);
}

void UIBackground::UpdateBlobs() {
  // Without the "Blobs" child no stains are made. Filling up comes before the loop, so a stain
  // dropped below is replaced in the next frame.
  if (blobs) {
    while (blobsRect.size() < static_cast<size_t>(kStainCount)) CreateBlob();
  }
  const float dt = engine::Time::deltaTime;
  // `i` advances only past a stain that is kept, because erasing moves the next one into its
  // place.
  for (size_t i = 0; i < blobsRect.size();) {
    engine::GameObject* anchor = blobsRect[i].Get();
    engine::SpriteRenderer* picture = blobsImages[i].Get();
    if (!anchor || anchor->IsDestroying() || !picture || picture->IsDestroying()) {
      // Taken away from outside: forget it, a new one comes next frame.
      blobsRect.erase(blobsRect.begin() + static_cast<long>(i));
      blobsImages.erase(blobsImages.begin() + static_cast<long>(i));
      blobsColor.erase(blobsColor.begin() + static_cast<long>(i));
      continue;
    }
    engine::Transform* pictureTransform = picture->transform();
    // The anchor's x axis in world space, so blobSpeed is the distance covered per second whatever
    // the angle.
    const engine::Vector3 right = anchor->transform()->TransformDirection({1, 0, 0});
    pictureTransform->SetPosition(pictureTransform->position() + right * (dt * blobSpeed));
    // Each frame covers the fraction dt of what is left: at 60 frames a second 1/60 of the
    // difference, or about 63 percent after one second. The change slows down as it nears its
    // target.
    if (!SameColor(picture->color, blobsColor[i]))
      picture->color = engine::Color::Lerp(picture->color, blobsColor[i], dt);
    const engine::Vector3 a = anchor->transform()->position();
    const engine::Vector3 p = pictureTransform->position();
    const float dx = a.x - p.x, dy = a.y - p.y;
    if (std::sqrt(dx * dx + dy * dy) > kStainReach) {
      // The picture is the anchor's child and goes with it.
      engine::Destroy(anchor);
      blobsRect.erase(blobsRect.begin() + static_cast<long>(i));
      blobsImages.erase(blobsImages.begin() + static_cast<long>(i));
      blobsColor.erase(blobsColor.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
  UpdatePaperColor();
}

void UIBackground::UpdatePaperColor() {
  engine::SpriteRenderer* material = paperImage.Get();
  if (!material) return;
  const engine::Color c = engine::Color::Lerp(material->color, paperColor, engine::Time::deltaTime);
  // Once a step no longer changes the colour, the walk over the tiles is spared. Tiles are thus
  // matched only in frames in which the paper's colour changes.
  if (SameColor(c, material->color)) return;
  material->color = c;
  // The tiles share the paper's material.
  if (engine::GameObject* p = paper.Get())
    for (engine::SpriteRenderer* tile : p->GetComponentsInChildren<engine::SpriteRenderer>(true))
      if (tile != material && !SameColor(tile->color, c)) tile->color = c;
}

}  // namespace lw

// Reads into a copy, so a bad value leaves `v` untouched, and a key that is absent keeps its
// present value: an object with just "paperColor" does not clear the stain colours.
bool engine::FieldCodec<lw::UIBackground::Theme>::Read(const nlohmann::json& j, lw::UIBackground::Theme& v,
                                                       const FieldContext& ctx) {
  if (!j.is_object()) return false;
  lw::UIBackground::Theme theme = v;
  if (j.contains("paperColor") && !FieldCodec<Color>::Read(j["paperColor"], theme.paperColor, ctx)) return false;
  if (j.contains("stainColors") && !FieldCodec<std::vector<Color>>::Read(j["stainColors"], theme.stainColors, ctx))
    return false;
  v = std::move(theme);
  return true;
}

nlohmann::json engine::FieldCodec<lw::UIBackground::Theme>::Write(const lw::UIBackground::Theme& v,
                                                                  const FieldContext& ctx) {
  return {{"paperColor", FieldCodec<Color>::Write(v.paperColor, ctx)},
          {"stainColors", FieldCodec<std::vector<Color>>::Write(v.stainColors, ctx)}};
}

namespace lw {

// Move has two overloads, and the cast picks the one without a curve for the action.
LW_REGISTER_COMPONENT(UIBackground) {
  type.Field("paperImage", &UIBackground::paperImage)
      .Field("possibleStains", &UIBackground::possibleStains)
      .Field("parallaxAmount", &UIBackground::parallaxAmount)
      .Field("blobSpeed", &UIBackground::blobSpeed)
      .Field("menuTheme", &UIBackground::menuTheme)
      .Field("mode1Theme", &UIBackground::mode1Theme)
      .Field("mode2Theme", &UIBackground::mode2Theme)
      .Field("mode3Theme", &UIBackground::mode3Theme)
      .Field("paperColor", &UIBackground::paperColor)
      .Field("paperWidth", &UIBackground::paperWidth)
      .Field("currentTheme", &UIBackground::currentTheme)
      .Field("initialPosition", &UIBackground::initialPosition)
      .Field("currentPositionTime", &UIBackground::currentPositionTime)
      .Field("targetPosition", &UIBackground::targetPosition)
      .Field("targetPositionTime", &UIBackground::targetPositionTime)
      .Action("ChangeTheme", &UIBackground::ChangeTheme)
      .Action("Move", static_cast<void (UIBackground::*)(float, float)>(&UIBackground::Move));
}

LW_STATIC_RESET("UIBackground", Game, [] { UIBackground::ResetStaticsForTests(); })

}  // namespace lw
