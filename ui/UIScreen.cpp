#include "ui/UIScreen.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "tween/ObjectPopper.h"
#include "ui/ScreenManager.h"

namespace lw {

engine::Event<>& UIScreen::PackMenuAhead() {
  // Made on first use: the units that subscribe do so while the program
  // starts, whatever the order their files are initialised in.
  static engine::Event<> event;
  return event;
}

bool UIScreen::allowInput() const {
  if (ScreenManager* manager = screenManager.Get(); manager && manager->popupsCount != 0) return false;
  return allowInputFlag;
}

void UIScreen::MainMenuSelectMode(int mode) {
  if (!allowInput()) return;
  SetAllowInput(false);
  ChangeGameMode(mode);
  PackMenuAhead().Raise();
  // A missing clip must not strand the child on the menu: the slide is
  // scheduled whatever the sound does.
  engine::Engine::Guard(this, "MainMenuSelectMode's sound",
                        [&] { PlaySoundLocalized("gamemode" + std::to_string(mode)); });
  Invoke("GoToPackMenu", 0.3f, [this] {
    GoToPackMenu();
    // A refused slide (a popup opened in the meantime) must not leave the
    // menu deaf to taps: it takes input again, unless the slide only waits
    // for the change under way to end.
    ScreenManager* manager = screenManager.Get();
    if (!manager || (manager->currentScreen == this && !IsInvoking("GoToPackMenu"))) SetAllowInput(true);
  });
}

void UIScreen::GoToPackMenu() {
  ChangeScreenLeft("PackMenu");
  ScreenManager* manager = screenManager.Get();
  if (!manager || manager->IsDestroying() || manager->currentScreen.Get() != this) return;
  if (manager->transitioning)
    Invoke("GoToPackMenu", 0.1f, [this] { GoToPackMenu(); });
  else
    SetAllowInput(true);
}

void UIScreen::BeginExit() {
  onExit.Invoke();
  gameObject()->AddComponent<ObjectPopper>()->StartUIFadeAlpha(false, 0.2f, nullptr);
}

void UIScreen::EndExit() { engine::Destroy(gameObject()); }

LW_REGISTER_COMPONENT(UIScreen) {
  type.Base("UIScreenBase")
      .Field("onExit", &UIScreen::onExit)
      .Action("MainMenuSelectMode", &UIScreen::MainMenuSelectMode)
      .Action("GoToPackMenu", &UIScreen::GoToPackMenu)
      .Action("BeginExit", &UIScreen::BeginExit)
      .Action("EndExit", &UIScreen::EndExit);
}

}  // namespace lw
