#include "menus/MenuActions.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/settings/SettingsStore.h"
#include "menus/ChildLockPopup.h"
#include "menus/MenuFloatingObjects.h"
#include "menus/MenuStaticObjects.h"
#include "menus/MoreGamesRateController.h"
#include "ui/ScreenManager.h"
#include "ui/UIEventHelper.h"
#include "ui/UIPopup.h"
#include "ui/UIScreenBase.h"

namespace lw {

namespace MenuActions {

namespace {
// The change waits until the corner has closed and no popup is left: asked
// again every tenth of a second, on the manager (the corner's own delayed
// calls end with it), for a few seconds at most.
constexpr float kRetry = 0.1f;
constexpr int kRetries = 50;

void SlideToEditorWhenClosed(int triesLeft) {
  ScreenManager* m = ScreenManager::instance.Live();
  if (!m) return;
  if (m->popupsCount == 0 && !m->transitioning) {
    m->ChangeScreen("PackEditor", 1);
  } else if (triesLeft > 0) {
    m->Invoke("OpenPackEditor", kRetry, [triesLeft] { SlideToEditorWhenClosed(triesLeft - 1); });
  } else {
    engine::Log::Warning("OpenPackEditor: a popup stayed open; the pack editor does not open");
  }
}
}  // namespace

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

void OpenGrownUpsCorner() {
  ChildLockPopup::CallChildLock([] {
    if (ScreenManager* manager = ScreenManager::instance.Live()) manager->CreatePopup("GrownUpsCorner");
  });
}

void OpenPackEditor(engine::GameObject* corner) {
  ScreenManager* manager = ScreenManager::instance.Live();
  if (!manager) return;
  // The corner closes first: no screen changes while a popup is open.
  if (corner)
    if (auto* popup = corner->GetComponent<UIPopup>()) {
      popup->End();
      SlideToEditorWhenClosed(kRetries);
      return;
    }
  manager->ChangeScreen("PackEditor", 1);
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
void OpenGrownUpsCornerAction(UIEventHelper&) { MenuActions::OpenGrownUpsCorner(); }
void OpenPackEditorAction(UIEventHelper& helper) {
  MenuActions::OpenPackEditor(dynamic_cast<UIPopup*>(&helper) ? helper.gameObject() : nullptr);
}
}  // namespace

LW_REGISTER_COMPONENT_NAMED(UIEventHelper, "UIEventHelper") {
  type.Action("MainMenuObjects", &MainMenuObjectsAction)
      .Action("MainMenuSetReference", &MainMenuSetReferenceAction)
      .Action("OpenGameStorePage", &OpenGameStorePageAction)
      .Action("Chartboost", &ChartboostAction)
      .Action("OpenKelvaneStorePage", &OpenKelvaneStorePageAction)
      .Action("SetRateReminderState", &SetRateReminderStateAction)
      .Action("OpenOfflinePacks", &OpenOfflinePacksAction)
      .Action("OpenGrownUpsCorner", &OpenGrownUpsCornerAction)
      .Action("OpenPackEditor", &OpenPackEditorAction);
}

}  // namespace lw
