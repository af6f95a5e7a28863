#pragma once
// ThemePackMix: the last element of the pack grid ("Objects/ThemePackMix"),
// which plays every pack at once. Pressed, every pack picture trembles and
// the balloons stay shut; tapped, the pictures fly into the spots of the
// blender and shrink, the blender shakes with a sound 0.22 s after the tap,
// and the game starts with every pack once the blend is over: the load
// popup waits for it (the screen manager's loadPopupHold, which the load
// popup reads as pauseIfExists) until NextScene.
//
// What a caller may rely on:
// - One blend per mix: a tap or a press during the blend does nothing.
// - No balloon of the grid opens again after the tap.
// - A missing picture is skipped; an empty `blenderSpots` leaves the
//   pictures where they are (with a warning) and the game still starts.
// - A picture keeps its size on screen as it moves under its spot.
// - Every press shakes each picture around the place it rested at when the
//   mix was set up, so presses let go without a tap never carry a picture
//   further than `shakeRadius` (on each axis) from its cell.

#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Object.h"
#include "packs/PackBalloon.h"

namespace engine {
class Text;
}

namespace lw {

class DynamicUI;
class RectShake;
class ThemePackGrid;

class ThemePackMix : public PackBalloon {
 public:
  engine::Ref<DynamicUI> dynamicUI;
  engine::Ref<ThemePackGrid> grid;
  std::vector<engine::Ref<engine::GameObject>> packs;
  std::vector<engine::Vector2> packsStartPos;
  // Where each picture of `packs` rests, taken at Init: the centre of its
  // shaking.
  std::vector<engine::Vector2> packsRestPos;
  std::vector<engine::Ref<RectShake>> packsShake;

  float blendSpeed = 1;
  float blendFinalDelay = 0.5f;
  engine::AnimationCurve blendAnim;
  float shakeIntensity = 1;
  float shakeRadius = 20;
  engine::Ref<engine::GameObject> blender;
  std::vector<engine::Ref<engine::GameObject>> blenderSpots;
  engine::Ref<engine::Text> packName;

  float blendProgress = 0;
  bool blend = false;
  bool shake = false;  // pressed
  engine::Quaternion originalRotation;

  void Init(const std::vector<engine::Ref<engine::GameObject>>& packsRects, ThemePackGrid* gridRef);
  void onPress();
  void onRelease();
  void OnExecute();
  void PlayShakeSound();
  void NextScene();
  // Blend progress per second: blendSpeed, and never below 0.01 (a speed
  // of 0 or less would never end the blend).
  float BlendRate() const;
  // Seconds from the tap to NextScene: the blend at BlendRate, then
  // blendFinalDelay. The load popup waits that long.
  float BlendDuration() const;

 protected:
  void Awake() override;
  void Update() override;
  bool BaloonMayOpen() const override { return !shake; }

 private:
  void Blend();
  void FlyIntoTheBlender();
  bool hooked = false;
};

}  // namespace lw
