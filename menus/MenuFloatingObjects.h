#pragma once
// MenuFloatingObjects: the main menu's toys, word pictures drawn in the
// scene (the active objects under its own with a sprite renderer, directly or
// in groups) that a child grabs with a finger and flings about under 2D
// physics. They rise into
// place from below when the menu shows and sink away when it hides.
//
// What a caller may rely on:
// - The pictures live in the scene, not in the menu's template: a Hide
//   outlives the screen. Show = TurnOn; Hide sinks them over one second and
//   runs TurnOff two seconds later; a Show before then cancels it, so the
//   pictures stay.
// - Each picture shows the numbered thumbnail ("<pack>/<n>_thumb") of a
//   random pack of the catalogue (in reverse catalogue order), n random in
//   1..the pack's word count (1 for a pack without words). A picture whose
//   thumbnail is missing, or any with an empty catalogue, shows nothing and
//   gets no collider. The sprites are chosen once the catalogue is ready.
// - Only colliders on `layerMask`'s layers (layer 8) are grabbed, only while
//   shown (`state`), not while a popup is open over the menu, and not
//   through the interface (a finger on a button presses the button). Each
//   finger drags its own picture through a kinematic dragger and a hinge
//   joint; letting go flings it with 200 x the dragger's decaying speed. A
//   flung picture keeps its body until it sleeps, then rests where it
//   stopped.
// - Walls just outside the camera's view keep every picture on the screen
//   (`keepInside`); they follow the view when the window changes.
// - Hide stops every drag at once: draggers go, bodies go, colliders are
//   switched off until the next rise has ended.

#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/time/Routine.h"
#include "menus/MenuMotion.h"

namespace engine {
class GameObject;
class Rigidbody2D;
class HingeJoint2D;
class SpriteRenderer;
}  // namespace engine

namespace lw {

class MenuFloatingObjects : public engine::Component {
 public:
  // The last one that woke.
  static engine::Ref<MenuFloatingObjects> instance;

  // --- Settings ---------------------------------------------------------------------
  int layerMask = 256;       // layer 8
  bool keepInside = true;    // walls at the edges of the view
  float toyAngularDrag = 1;  // of a body given to a grabbed picture

  // --- State --------------------------------------------------------------------------
  std::vector<engine::Ref<engine::SpriteRenderer>> rends;
  std::vector<engine::Vector3> startingPos;
  bool state = false;
  bool doneInit = false;
  bool doneEnd = false;
  float lastAwake = 0;

  // A drag in progress, one per grabbing finger.
  struct Drag {
    engine::Ref<engine::Rigidbody2D> body;
    engine::Ref<engine::GameObject> dragger;
    engine::Ref<engine::HingeJoint2D> joint;
    int fingerId = 0;
    float distance = 0;
    float oldDrag = 2;
    float oldAngularDrag = 0;
    float deltaTravel = 1;
    engine::Vector3 storedSpeed;
    engine::Vector3 oldPos;
    bool holding = true;  // the finger is still down
  };
  const std::vector<std::shared_ptr<Drag>>& drags() const { return activeDrags; }

  void Show() { TurnOn(); }
  void Hide();
  // Hide, and slide out sideways with `screen` (the menu leaving) as well as
  // sinking: nothing of the menu stays over the next screen. The pictures
  // are back in their own places at the next TurnOn.
  void HideWith(engine::GameObject* screen);
  void TurnOn();
  void TurnOff();
  // The static decorations follow an object; the pictures do not.
  void SetObjToFollow(engine::GameObject*) {}
  // Grabs the picture under a screen point (window pixels) with that finger.
  void CreateDrag(engine::Vector2 screenPosition, int fingerId);

  // The picture's place in canvas units (origin lower-left), as the
  // automation runner's pointer commands take it.
  static engine::Vector2 CanvasPosition(const engine::GameObject& object);
  // No instance.
  static void ResetStaticsForTests();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The holder's own place, and what it follows as the menu leaves.
  MenuMotion::LeaveWith leaving;
  engine::Vector3 holderRest;
  float leftBy = 0;
  void FollowLeaving();
  void EnsureInit();
  void ChooseSprites();
  void Tilt(engine::GameObject& picture);
  void SetColliders(bool enabled);
  void RemoveBodies();
  void EndDrags();
  void UpdateWalls();
  bool HeldByADrag(const engine::Rigidbody2D* body) const;
  engine::Routine DragObject(std::shared_ptr<Drag> drag);

  bool initialised = false;
  bool spritesChosen = false;
  engine::EventHandle catalogueHandle = 0;
  std::vector<std::shared_ptr<Drag>> activeDrags;
  std::vector<engine::Ref<engine::GameObject>> walls;
  float wallsHalfWidth = 0, wallsHalfHeight = 0;
  engine::Vector2 wallsCentre;
};

}  // namespace lw
