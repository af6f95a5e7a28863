#pragma once
// ScreenDimmer: the layer between the screen and the popups. Its level runs
// from 0 (clear) to 1 (full). Two sets of images show it: the first set
// fades in over the first part of the level (up to splitSetTime), the second
// over the rest. When the first set is full the current screen is
// deactivated (a fully dimmed screen neither draws nor runs) and it comes
// back as soon as the level falls below the split.
//
// Dim(t) rises to 1 over 3 t seconds (the dimmer and a popup opening over t
// reach their full state together); a dim that starts from clear turns the
// `toRotate` rectangles to a fresh random angle. Undim(t) falls to 0 over t.
// A time of 0 applies the level at once.
//
// The second set's pictures (the rays: the largest picture of the menus)
// are let go once a dim has fallen back to clear, and come back for the
// next: decoded ahead on the loading thread when it starts, taken when the
// second set shows.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace lw {

class ScreenDimmer : public engine::Component {
 public:
  // Its first child's object, taken at creation.
  engine::Ref<engine::GameObject> childObject;
  float splitSetTime = 0.5f;
  std::vector<engine::Ref<engine::Image>> firstSet;
  std::vector<engine::Ref<engine::Image>> secondSet;
  // Objects whose rectangles turn to a random angle on a fresh dim.
  std::vector<engine::Ref<engine::GameObject>> toRotate;
  float initial = 0, current = 0, target = 0;
  float duration = 1;
  float startingTime = 0;

  engine::RectTransform* rect() const;
  bool dim() const { return target > 0; }

  void Dim(float time);
  void Undim(float time);
  void ApplyDim(float amount);
  // The levels of the two sets for a dim level (the split applied).
  static void SplitLevels(float amount, float split, float& a1, float& a2);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void RestPictures();
  void WakePictures(bool now);
  // Second-set images whose picture was let go, with its resource path.
  struct Resting {
    engine::Ref<engine::Image> image;
    std::string path;
  };
  std::vector<Resting> resting;
};

}  // namespace lw
