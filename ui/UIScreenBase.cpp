/*
 * Keeps the input flag, back action and manager reference that screens and popups share, and
 * registers them by name.
 */
#include "ui/UIScreenBase.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "ui/ScreenManager.h"

namespace lw {

engine::RectTransform* UIScreenBase::rect() const { return rectTransform(); }

bool UIScreenBase::allowInput() const { return allowInputFlag; }

void UIScreenBase::SetAllowInput(bool allow) { allowInputFlag = allow; }

void UIScreenBase::ExecuteBack() { onBack.Invoke(); }

void UIScreenBase::Awake() {
  UIEventHelper::Awake();
  // Read once here: with no manager at this moment, the reference stays empty unless something
  // else sets it.
  screenManager = ScreenManager::instance;
  allowInputFlag = true;
}

LW_REGISTER_COMPONENT(UIScreenBase) {
  // Both accessors are virtual, so reading gives an override's answer: UIScreen reports false
  // under an open popup even with the flag true.
  type.Base("UIEventHelper")
      .Field("screenManager", &UIScreenBase::screenManager)
      .Field("onLoaded", &UIScreenBase::onLoaded)
      .Field("onBack", &UIScreenBase::onBack)
      .Property<bool>(
          "allowInput", [](const UIScreenBase& s) { return s.allowInput(); },
          [](UIScreenBase& s, const bool& v) { s.SetAllowInput(v); })
      .Action("ExecuteBack", &UIScreenBase::ExecuteBack);
}

}  // namespace lw
