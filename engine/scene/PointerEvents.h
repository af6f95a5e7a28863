#pragma once
// Pointer events and the handler interfaces a component implements to receive
// them. The event system sends each event to the first object, from the one
// under the pointer up through its parents, whose components handle it.

#include "engine/math/Vector.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;

struct PointerEvent {
  int pointerId = -1;  // -1 the mouse, otherwise a finger id
  Vector2 position;    // canvas units, origin lower-left
  // Movement in canvas units: during a press, since the last drag event (the
  // first drag event carries everything since the press, so the deltas of a
  // drag add up to its whole travel); for a hovering mouse, since its last move.
  Vector2 delta;
  Vector2 screenDelta;     // the same movement in window pixels
  Vector2 pressPosition;   // where the press began
  Vector2 screenPosition;  // window pixels, origin upper-left
  float pressTime = 0;     // unscaled time of the press
  bool dragging = false;
  bool used = false;             // a handler may mark the event as handled
  Ref<GameObject> pointerEnter;  // the object under the pointer
  Ref<GameObject> pointerPress;  // the object that received the press
  Ref<GameObject> pointerDrag;   // the object being dragged
};

// Implemented by whatever can be hit by a pointer (UI graphics with their
// raycast target on). The event system asks every active, enabled target in
// hierarchy order and sends the events to the last one hit: later siblings
// are drawn, and so hit, on top. A target answers false when it is clipped
// away at that point or its group does not take pointers.
struct IRaycastTarget {
  virtual ~IRaycastTarget() = default;
  virtual bool RaycastHit(Vector2 canvasPoint) const = 0;
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEvent& event) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEvent& event) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEvent& event) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEvent& event) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEvent& event) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEvent& event) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEvent& event) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEvent& event) = 0;
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEvent& event) = 0;
};

}  // namespace engine
