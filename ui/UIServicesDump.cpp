/*
 * Takes a read-only snapshot of the screen manager, dimmer and background as one JSON object. An
 * object that is being destroyed counts as missing, and its fields become null instead of being
 * left out, so the set of keys stays the same.
 */
#include "ui/UIServicesDump.h"

#include "engine/scene/GameObject.h"
#include "ui/ScreenDimmer.h"
#include "ui/ScreenManager.h"
#include "ui/UIBackground.h"
#include "ui/UIPopup.h"
#include "ui/UIScreen.h"

namespace lw {

namespace {

nlohmann::json NameOf(const engine::Component* c) {
  if (!c || c->IsDestroying() || !c->gameObject()) return nullptr;
  return c->gameObject()->name;
}

}  // namespace

nlohmann::json UIServicesDump() {
  nlohmann::json out;
  const ScreenManager* manager = ScreenManager::instance.Get();
  if (manager && manager->IsDestroying()) manager = nullptr;
  out["currentScreen"] = manager ? NameOf(manager->currentScreen.Get()) : nullptr;
  // The explicit json wrapper gives both branches of the conditional a common type; a plain number
  // and nullptr have none.
  out["selectedGameMode"] = manager ? nlohmann::json(manager->selectedGameMode) : nullptr;
  out["transitioning"] = manager ? nlohmann::json(manager->transitioning) : nullptr;
  out["popupsCount"] = manager ? nlohmann::json(manager->popupsCount) : nullptr;
  nlohmann::json popups = nlohmann::json::array();
  // Without a manager this stays an empty array, not null. A popup being destroyed still adds a
  // null entry, so positions match the manager's list.
  if (manager)
    for (const auto& popup : manager->popups) popups.push_back(NameOf(popup.Get()));
  out["popups"] = popups;
  out["popupInUse"] = NameOf(UIPopup::inUse.Get());
  out["loadGamePopup"] = manager ? nlohmann::json(manager->loadGamePopupExists()) : nullptr;

  // The dimmer is reached through the manager, so losing the manager nulls both dim fields too.
  const ScreenDimmer* dimmer = manager ? manager->dimmer.Get() : nullptr;
  if (dimmer && dimmer->IsDestroying()) dimmer = nullptr;
  out["dimLevel"] = dimmer ? nlohmann::json(dimmer->current) : nullptr;
  out["dimTarget"] = dimmer ? nlohmann::json(dimmer->target) : nullptr;

  const UIBackground* background = UIBackground::instance.Get();
  if (background && background->IsDestroying()) background = nullptr;
  out["backgroundTheme"] = background ? nlohmann::json(background->currentTheme) : nullptr;
  out["paperX"] = background ? nlohmann::json(background->paperX()) : nullptr;
  out["pendingMoves"] = background ? nlohmann::json(background->targetPosition.size()) : nullptr;
  return out;
}

}  // namespace lw
