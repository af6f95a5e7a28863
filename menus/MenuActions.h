#pragma once
// The actions of the UI action target (UIEventHelper) that belong to the
// menus: the main menu's toys, and the ways out of the game to the store.
// They are registered onto UIEventHelper's type from here, so every screen
// and popup offers them to its template's controls while the UI framework
// knows nothing of the menus; code calls them here.
//
// What a caller may rely on:
// - MainMenuObjects(state): state != 0 shows the floating pictures and the
//   decorations (each only if there is one), 0 hides them; hidden by a
//   screen's action (the menu leaving), the toys slide out with that screen.
// - MainMenuSetReference(obj): the decorations follow obj's UI rectangle.
// - Every way out of the game waits behind the child lock: the game's store
//   page (OpenGameStorePage) and the maker's page (Chartboost, and
//   OpenKelvaneStorePage too, so that no single tap of a child leaves the
//   game). While the lock cannot open (a screen change), nothing happens.
// - SetRateReminderState(state) stores state under "ratereminder".
// - OpenOfflinePacks opens the child lock, and behind it the popup
//   "OfflinePacksPopup" (keeping every pack for offline play).
// - OpenGrownUpsCorner opens the grown-ups' corner ("GrownUpsCorner": the
//   family's own packs, rating the game) behind the child lock;
//   OpenPackEditor, one of its entries, closes the corner and slides to the
//   pack editor's screen.

namespace engine {
class GameObject;
}

namespace lw {

namespace MenuActions {

void MainMenuObjects(int state, engine::GameObject* screen = nullptr);
void MainMenuSetReference(engine::GameObject* obj);
void OpenGameStorePage();
void Chartboost();
void OpenKelvaneStorePage();
void SetRateReminderState(int state);
void OpenOfflinePacks();
void OpenGrownUpsCorner();
void OpenPackEditor(engine::GameObject* corner = nullptr);

}  // namespace MenuActions

}  // namespace lw
