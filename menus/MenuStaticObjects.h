#pragma once
// MenuStaticObjects: the main menu's decorations, pictures drawn in the scene
// (the active objects under its own with a sprite renderer, directly or in
// groups) that rise into place when the menu shows and sink away when it
// hides, and that can follow a UI rectangle (the menu's scrolling strip) so
// they scroll with it.
//
// What a caller may rely on:
// - Show = TurnOn: every decoration is switched on 500 units below its place
//   and glides up over one second; a pending turn-off is cancelled first.
// - Hide glides them 500 units down over one second and switches them off
//   two seconds later (TurnOff), unless a Show comes first.
// - While `objectToFollow` is set, its object's world position each frame is
//   (the rectangle's anchored x, its anchored y, the object's own z); a
//   followed rectangle that goes (the menu's screen left) leaves the
//   decorations where they were.

#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace lw {

class MenuStaticObjects : public engine::Component {
 public:
  // The last one that woke.
  static engine::Ref<MenuStaticObjects> instance;

  std::vector<engine::Ref<engine::SpriteRenderer>> rends;
  std::vector<engine::Vector3> startingPos;
  bool doneInit = false;
  bool doneEnd = false;
  float lastAwake = 0;
  // The UI rectangle's object to follow, or none.
  engine::Ref<engine::GameObject> objectToFollow;

  void Show() { TurnOn(); }
  void Hide();
  void TurnOn();
  void TurnOff();
  void SetObjToFollow(engine::GameObject* obj);

  // No instance.
  static void ResetStaticsForTests();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void EnsureInit();
  bool initialised = false;
};

}  // namespace lw
