#pragma once
// UIScreenBase: what screens (UIScreen) and popups (UIPopup) share. Each is
// a UIEventHelper, so the controls of its template reach every UI action
// through it. `onLoaded` runs once the screen or popup has finished
// appearing, `onBack` when the back key reaches it.

#include "engine/scene/ActionList.h"
#include "engine/scene/Object.h"
#include "ui/UIEventHelper.h"

namespace engine {
class RectTransform;
}

namespace lw {

class ScreenManager;

class UIScreenBase : public UIEventHelper {
 public:
  // The manager, taken at creation.
  engine::Ref<ScreenManager> screenManager;
  engine::ActionList onLoaded;
  engine::ActionList onBack;

  // Its own rectangle.
  engine::RectTransform* rect() const;

  // Whether the screen takes input; true from creation.
  virtual bool allowInput() const;
  virtual void SetAllowInput(bool allow);
  // Runs onBack.
  virtual void ExecuteBack();

 protected:
  // The helper's creation step, then the manager and allowInput = true.
  void Awake() override;

  bool allowInputFlag = true;
};

}  // namespace lw
