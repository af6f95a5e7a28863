/*
 * Copies the load cover's present state into the given JSON object and changes nothing in the
 * popup.
 */
#include "menus/LoadGamePopupDump.h"

#include "engine/scene/GameObject.h"
#include "menus/LoadGamePopup.h"

namespace lw {

void AddLoadGamePopupDump(nlohmann::json& ui) {
  const LoadGamePopup* popup = LoadGamePopup::instance();
  // A popup already being destroyed is reported as null.
  ui["loadGamePopupStage"] = popup && !popup->IsDestroying() ? nlohmann::json(popup->stage) : nullptr;
  ui["invert"] = LoadGamePopup::invert;
  const engine::GameObject* holder = LoadGamePopup::pauseIfExists.Get();
  ui["pauseIfExists"] = holder && !holder->IsDestroying();
}

}  // namespace lw
