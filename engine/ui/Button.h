#pragma once
// Button: runs onClick when it is clicked (pressed and released on it), while
// it is interactable, active and enabled. Whether it can be hit at all is up
// to the graphics on and under it (raycast targets) and their canvas groups.

#include "engine/scene/ActionList.h"
#include "engine/scene/Component.h"
#include "engine/scene/PointerEvents.h"

namespace engine {

class Button : public Component, public IPointerClickHandler {
 public:
  ActionList onClick;
  bool interactable = true;

  void OnPointerClick(PointerEvent& event) override;
  // Runs onClick as a click would.
  void Click();
};

}  // namespace engine
