#pragma once
// UIBackground: the one animated background behind every screen. A sheet of
// paper (the child "PaperContainer", tiles of `paperWidth` units) slides
// sideways whenever the screen manager changes screens, two large stains
// (under the child "Blobs") drift slowly across it, and a colour theme tints
// both: 0 the menus, 1..3 the game modes. Everything is drawn in world space,
// behind the canvas.
//
// What a caller may rely on:
// - Moves queue: each runs from where the previous one left the paper, by
//   parallaxAmount x direction x the screen's width in pixels, along its
//   curve; the paper's x wraps into (-paperWidth, paperWidth), keeping its
//   sign (so 0 + 1080 ends at 56).
// - Theme changes fade: each frame the paper and every stain close the
//   fraction (scaled frame time) of the way to their theme's colours. A theme
//   outside 0..3 changes nothing, and stains made while it holds are black.
// - There are always two stains once a frame has run; a stain that has
//   drifted 3100 units from its anchor is replaced in the next frame.
// - The paper tiles share the colour of `paperImage` (the paper's material).

#include <memory>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {
class SpriteRenderer;
}

namespace lw {

class UIBackground : public engine::Component {
 public:
  // A colour theme: the paper's colour and the stains' colours (each stain
  // takes one at random; at least one entry).
  struct Theme {
    engine::Color paperColor = engine::Color::white();
    std::vector<engine::Color> stainColors;
    bool operator==(const Theme&) const = default;
  };

  static engine::Ref<UIBackground> instance;

  // --- Set in the scene ------------------------------------------------------------
  // The paper's material: its colour is the one that fades; every tile under
  // the paper is drawn in it.
  engine::Ref<engine::SpriteRenderer> paperImage;
  std::vector<std::shared_ptr<engine::Sprite>> possibleStains{nullptr};
  float parallaxAmount = 1;
  float blobSpeed = 1;  // world units a second
  Theme menuTheme, mode1Theme, mode2Theme, mode3Theme;

  // --- Internal -------------------------------------------------------------------
  engine::Color paperColor = engine::Color::white();  // the paper's target colour
  engine::Ref<engine::GameObject> paper;
  float paperWidth = 512;
  engine::Ref<engine::GameObject> blobs;
  std::vector<engine::Ref<engine::GameObject>> blobsRect;        // the stains' anchors
  std::vector<engine::Ref<engine::SpriteRenderer>> blobsImages;  // their pictures
  std::vector<engine::Color> blobsColor;                         // their target colours
  int currentTheme = 0;
  float initialPosition = 0;
  float currentPositionTime = -1;  // -1: no move runs
  std::vector<float> targetPosition;
  std::vector<float> targetPositionTime;
  std::vector<engine::AnimationCurve> targetPositionCurve;

  void ChangeTheme(int theme);
  // Queues a move of `direction` screen widths over `time` seconds.
  void Move(float direction, float time, const engine::AnimationCurve& curve);
  void Move(float direction, float time);
  // The default move curve: value(t) = -t^3 + 1.5 t^2 + 0.5 t.
  static engine::AnimationCurve DefaultMoveCurve();
  // The theme record for 0..3, or null.
  const Theme* ThemeFor(int theme) const;
  // The paper's local x (0 without a paper).
  float paperX() const;

  // No live background.
  static void ResetStaticsForTests();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ChangeThemeColor();
  void UpdatePosition();
  void UpdateBlobs();
  void CreateBlob();
  void UpdatePaperColor();
};

// A theme in a template: { "paperColor": [r, g, b, a], "stainColors": [[r, g, b, a], ...] }.
}  // namespace lw

namespace engine {
template <>
struct FieldCodec<lw::UIBackground::Theme> {
  static constexpr const char* kKind = "{ \"paperColor\": colour, \"stainColors\": [colours] }";
  static bool Read(const nlohmann::json& j, lw::UIBackground::Theme& v, const FieldContext& ctx);
  static nlohmann::json Write(const lw::UIBackground::Theme& v, const FieldContext& ctx);
};
}  // namespace engine
