/*
 * Pointer clicks and the registered "Click" action both end in Click, which invokes onClick only
 * if the button and its canvas groups allow it.
 */
#include "engine/ui/Button.h"

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Button::OnPointerClick(PointerEvent& event) {
  (void)event;
  Click();
}

void Button::Click() {
  if (interactable && isActiveAndEnabled() && CanvasGroup::IsInteractable(gameObject())) onClick.Invoke();
}

LW_REGISTER_COMPONENT(Button) {
  type.Field("onClick", &Button::onClick).Field("interactable", &Button::interactable).Action("Click", &Button::Click);
}

}  // namespace engine
