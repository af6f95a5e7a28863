#include "menus/MenuActions.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/settings/SettingsStore.h"
#include "menus/ChildLockPopup.h"
#include "menus/MenuFloatingObjects.h"
#include "menus/MenuStaticObjects.h"
#include "menus/MoreGamesRateController.h"
#include "ui/ScreenManager.h"
#include "ui/UIEventHelper.h"
#include "ui/UIScreenBase.h"

namespace MenuActions {

void MainMenuObjects(int state, engine::GameObject* screen) {
  MenuFloatingObjects* floating = MenuFloatingObjects::instance.Live();
  MenuStaticObjects* decorations = MenuStaticObjects::instance.Live();
  if (state != 0) {
    if (floating) floating->Show();
    if (decorations) decorations->Show();
  } else {
    // Sent away by a screen (the menu leaving), the toys leave with it; the
    // decorations sink, and the garden at the strip's far end stays beyond
    // the screen's edge.
    if (floating) floating->HideWith(screen);
    if (decorations) decorations->Hide();
  }
}

void MainMenuSetReference(engine::GameObject* obj) {
  if (MenuStaticObjects* decorations = MenuStaticObjects::instance.Live()) decorations->SetObjToFollow(obj);
}

void OpenGameStorePage() {
  ChildLockPopup::CallChildLock([] { MoreGamesRateController::GamePage(); });
}

void Chartboost() {
  ChildLockPopup::CallChildLock([] { MoreGamesRateController::MoreGames(); });
}

void OpenKelvaneStorePage() {
  ChildLockPopup::CallChildLock([] { MoreGamesRateController::MoreGames(); });
}

void SetRateReminderState(int state) { engine::SettingsStore::SetInt("ratereminder", state); }

void OpenOfflinePacks() {
  ChildLockPopup::CallChildLock([] {
    if (ScreenManager* manager = ScreenManager::instance.Live()) manager->CreatePopup("OfflinePacksPopup");
  });
}

}  // namespace MenuActions

namespace {
void MainMenuObjectsAction(UIEventHelper& helper, int state) {
  // A screen's helper is the screen itself.
  MenuActions::MainMenuObjects(state, dynamic_cast<UIScreenBase*>(&helper) ? helper.gameObject() : nullptr);
}
void MainMenuSetReferenceAction(UIEventHelper&, engine::GameObject* obj) { MenuActions::MainMenuSetReference(obj); }
void OpenGameStorePageAction(UIEventHelper&) { MenuActions::OpenGameStorePage(); }
void ChartboostAction(UIEventHelper&) { MenuActions::Chartboost(); }
void OpenKelvaneStorePageAction(UIEventHelper&) { MenuActions::OpenKelvaneStorePage(); }
void SetRateReminderStateAction(UIEventHelper&, int state) { MenuActions::SetRateReminderState(state); }
void OpenOfflinePacksAction(UIEventHelper&) { MenuActions::OpenOfflinePacks(); }
}  // namespace

LW_REGISTER_COMPONENT_NAMED(UIEventHelper, "UIEventHelper") {
  type.Action("MainMenuObjects", &MainMenuObjectsAction)
      .Action("MainMenuSetReference", &MainMenuSetReferenceAction)
      .Action("OpenGameStorePage", &OpenGameStorePageAction)
      .Action("Chartboost", &ChartboostAction)
      .Action("OpenKelvaneStorePage", &OpenKelvaneStorePageAction)
      .Action("SetRateReminderState", &SetRateReminderStateAction)
      .Action("OpenOfflinePacks", &OpenOfflinePacksAction);
}
