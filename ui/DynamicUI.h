#pragma once
// DynamicUI: the pressable element most touchable things carry. It grows
// while pressed, runs its action lists on press, release, drag, enter and
// exit, runs onExecute on a real tap, can follow the pointer when dragged,
// and can be held by a spring to an invisible anchor so that it swings back
// after a drag and wobbles when the device is shaken.
//
// What a caller may rely on:
// - A release runs onExecute when the pointer is still over the element and
//   has travelled less than 30 window pixels since the press.
// - Without allowDrag its drags go on to the nearest parent that handles
//   drags (a scrolling strip moves when a finger drags across its buttons).
// - With springStrength > 0 the element gets an anchor object ("<name>
//   (anchor)", an empty UI rectangle under the same parent) at creation,
//   destroyed with it; each frame it is not held it moves towards the anchor
//   by springStrength x the physics step x min(distance, 150) x 15. With 0 it
//   is its own anchor: no spring, no shaking, ResetAnchor and
//   SetAnchorPosition do nothing.
// - Press scale moves half the way to clickScaleMod (pressed and over) or
//   to 1 each frame, when respondClick is on.
// - Values are written to the rectangles only when they change.

#include "engine/math/Vector.h"
#include "engine/scene/ActionList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/PointerEvents.h"

namespace engine {
class RectTransform;
}

namespace lw {

class DynamicUI : public engine::Component,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IDragHandler,
                  public engine::IPointerEnterHandler,
                  public engine::IPointerExitHandler {
 public:
  // A movement of this many window pixels or more since the press is a
  // drag, not a tap.
  static constexpr float kTapTravel = 30.0f;

  // --- Settings -----------------------------------------------------------------------
  bool allowDrag = false;
  bool dragAnchor = false;
  float springStrength = 0;
  bool useAccelerometer = false;
  bool respondClick = true;
  bool bringToFront = true;
  engine::Vector2 clickScaleMod{1.25f, 1.25f};
  engine::ActionList onExecute, onPointerDown, onPointerUp, onDrag, onPointerOver, onPointerExit;

  // --- State --------------------------------------------------------------------------
  int over = 0;     // enters minus exits
  int holding = 0;  // presses minus releases
  engine::Vector2 initialClickOffset;
  engine::Vector2 lastAccelerometerValue;
  float dragAmount = 0;  // window pixels since the press
  engine::Ref<engine::GameObject> springObject;
  engine::RectTransform* myRect = nullptr;
  engine::RectTransform* springRect = nullptr;
  // Mirrors of both rectangles, refreshed each frame: anchored positions, z
  // rotations in degrees (-180..180), scales.
  engine::Vector2 localPosition;
  float rotation = 0;
  engine::Vector2 scale{1, 1};
  engine::Vector2 springLocalPosition;
  float springRotation = 0;
  float springScale = 1;

  // Makes the anchor when springStrength > 0 (at creation; again later only
  // if there is none yet).
  void CreateAnchor();
  // Puts the anchor back under the element's current parent with the
  // element's anchors, anchored position and world rotation.
  void ResetAnchor();
  // Puts the anchor at a world position.
  void SetAnchorPosition(engine::Vector3 pos);

  void OnPointerDown(engine::PointerEvent& event) override;
  void OnPointerUp(engine::PointerEvent& event) override;
  void OnDrag(engine::PointerEvent& event) override;
  void OnPointerEnter(engine::PointerEvent& event) override;
  void OnPointerExit(engine::PointerEvent& event) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PassDragOn(engine::PointerEvent& event);
  bool HasSeparateAnchor() const;
  bool AnchorHeldByAnother(const engine::GameObject& anchor) const;
  void Refresh();
  void Spring();
  void PressScale();
  void Apply();
};

}  // namespace lw
