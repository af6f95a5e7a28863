#pragma once
// How the main menu's toys and decorations glide into place and away: each
// frame every object moves the fraction a = clamp01(now - since)^3 of the way
// from where it is to its resting place (shifted down by `depth`), in x and
// y, with z 0. The factor reaches 1 exactly one second after `since`, so the
// objects land on their places then, however the frames fell.

#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace lw {

namespace MenuMotion {

// Where hiding objects sink to, below their resting places.
constexpr float kSinkDepth = 500;

// Appends every active picture under `holder` to `rends` and its local
// position, its resting place, to `rest`. Pictures may sit in groups (placed
// at the view's top or bottom, some shown on tall screens only); each keeps
// its place within its group. Each picture is kept at the pixels it needs to
// be sharp on screens up to 1440 lines high (Sprite::kSharpPixelsPerUnit),
// halved from its full size where that is far more: the full picture is then
// released unless something else holds it.
void CollectPictures(engine::GameObject& holder, std::vector<engine::Ref<engine::SpriteRenderer>>& rends,
                     std::vector<engine::Vector3>& rest);

// Moves the objects of `rends` toward `rest` + (0, offsetY); returns a.
float Glide(const std::vector<engine::Ref<engine::SpriteRenderer>>& rends, const std::vector<engine::Vector3>& rest,
            float offsetY, float since);

// How far a screen has slid sideways since Begin, for pictures that leave
// with it: the menu's toys and decorations live in the scene, not in the
// menu's screen, and slide out beside it. World units are canvas units under
// the menus' camera. The last offset holds once the screen is gone.
class LeaveWith {
 public:
  void Begin(engine::GameObject* screen);
  void End();
  float Offset();

 private:
  engine::Ref<engine::GameObject> screen;
  float from = 0;
  float last = 0;
};

}  // namespace MenuMotion

}  // namespace lw
