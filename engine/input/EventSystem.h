#pragma once
// EventSystem: turns pointer input into pointer events on scene objects. It
// hooks into the engine's Input phase: each frame it first lets Input apply
// the platform events queued since the last frame, then routes every pointer
// sample of the frame in arrival order (so a press and a release within one
// frame still make a click). Each pointer (the mouse, every finger) is
// routed on its own, so two fingers can drag two objects at once.
//
// What a pointer hits: every active, enabled IRaycastTarget component is
// asked in hierarchy order and the last one hit wins (later siblings are
// drawn on top). An event goes to the first object, from the one hit up
// through its parents, with an active and enabled component implementing the
// handler interface; every such component on that object receives it.
//
// The sequence for one pointer:
// - enter/exit: when the pointer moves onto an object, it and its ancestors
//   not already under the pointer get OnPointerEnter (innermost first);
//   those it leaves get OnPointerExit. A finger enters at its press and
//   exits at its release; the mouse hovers.
// - press: OnPointerDown to the handler above the hit object (that object
//   becomes the selected object; with no press handler the click handler
//   takes its place). The drag handler above the hit object is noted.
// - drag: once the pointer has moved `dragThreshold` pixels from the press,
//   OnBeginDrag, then OnDrag for each move, to the noted drag handler. If
//   that is not the pressed object, the pressed object gets OnPointerUp at
//   once and can no longer be clicked.
// - release: OnPointerUp to the pressed object; OnPointerClick if the
//   pointer is released over the same click handler it pressed; otherwise,
//   after a drag, OnDrop to the drop handler above the object under the
//   pointer; then OnEndDrag to the dragged object.
// - cancel (the app went to the background): OnPointerUp, OnEndDrag and
//   exits, without click or drop.
// An object destroyed or deactivated in the middle receives nothing more.

#include <map>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/scene/PointerEvents.h"

namespace engine {

class Engine;
class GameObject;

class EventSystem {
 public:
  // Hooks into `engine`'s Input phase and becomes current; resets Input.
  explicit EventSystem(Engine& engine);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The live event system, or null.
  static EventSystem* current();

  // Pointers move this many window pixels from the press before a drag begins.
  float dragThreshold = 10;
  // While false, pointers send no events (Input still updates).
  bool enabled = true;

  GameObject* selectedGameObject() const { return selected.Get(); }
  void SetSelectedGameObject(GameObject* object) { selected = object; }

  // The object whose raycast target is topmost at a canvas point, or null.
  GameObject* RaycastTop(Vector2 canvasPoint) const;
  // Every object hit at a canvas point, topmost first.
  std::vector<GameObject*> RaycastAll(Vector2 canvasPoint) const;

  // What each pointer currently does (for the dump and tests).
  struct PointerInfo {
    int pointerId;
    Vector2 position;  // canvas units
    bool pressed;
    bool dragging;
    GameObject* enter;
    GameObject* press;
    GameObject* drag;
  };
  std::vector<PointerInfo> Pointers() const;
  bool IsPointerOverGameObject(int pointerId = -1) const;

 private:
  struct PointerState {
    PointerEvent event;
    bool pressed = false;
    bool eligibleForClick = false;
    Vector2 pressScreenPosition;     // window pixels
    Vector2 lastDragPosition;        // canvas units
    Vector2 lastDragScreenPosition;  // window pixels
    Ref<GameObject> rawPress;
    std::vector<Ref<GameObject>> hovered;  // innermost first
  };

  void Update();
  void Process(const PointerSample& sample);
  void MoveTo(PointerState& p, Vector2 screenPosition);
  void UpdateHover(PointerState& p, GameObject* target);
  void ExitAll(PointerState& p);
  void Press(PointerState& p, GameObject* target);
  void Drag(PointerState& p);
  void Release(PointerState& p, GameObject* target, bool cancelled);

  Engine& engine;
  int handlerId = 0;
  std::map<int, PointerState> pointers;
  Ref<GameObject> selected;
};

}  // namespace engine
