/*
 * Builds a JSON snapshot of the menu's toys, its strip and the child lock. Each part is looked up
 * anew on every call and has a defined value when its object is not live, so the same keys are
 * present on any screen.
 */
#include "menus/MenuServicesDump.h"

#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "menus/ChildLockPopup.h"
#include "menus/HolderMenu.h"
#include "menus/MenuFloatingObjects.h"
#include "ui/ScreenManager.h"

namespace lw {

nlohmann::json MenuServicesDump() {
  nlohmann::json out;
  nlohmann::json toys = nlohmann::json::array();
  const MenuFloatingObjects* floating = MenuFloatingObjects::instance.Get();
  // A component being destroyed is treated as none, so the tests below need only the pointer. The
  // result is then an empty toys list, a null toysShown and 0 drags.
  if (!engine::IsLive(floating)) floating = nullptr;
  if (floating)
    for (const auto& ref : floating->rends) {
      const engine::SpriteRenderer* renderer = ref.Get();
      if (!engine::IsLive(renderer)) continue;
      const engine::GameObject& picture = *renderer->gameObject();
      const engine::Vector2 at = MenuFloatingObjects::CanvasPosition(picture);
      const engine::Rigidbody2D* body = picture.GetComponent<engine::Rigidbody2D>();
      // A picture at rest has no body, so awake is true only while the physics is moving or
      // holding it.
      toys.push_back({{"position", {at.x, at.y}},
                      {"visible", picture.activeInHierarchy() && renderer->sprite != nullptr},
                      {"awake", body && body->IsAwake()}});
    }
  out["toys"] = toys;
  out["toysShown"] = floating ? nlohmann::json(floating->state) : nullptr;
  out["drags"] = floating ? static_cast<int>(floating->drags().size()) : 0;

  // The engine is asked for only once it is known to exist; without one, the three strip values
  // are null.
  const HolderMenu* strip =
      engine::Engine::HasCurrent() ? engine::Engine::Current().FindObjectOfType<HolderMenu>() : nullptr;
  out["offset"] = engine::IsLive(strip) ? nlohmann::json(strip->offset()) : nullptr;
  out["xMin"] = engine::IsLive(strip) ? nlohmann::json(strip->_xMin) : nullptr;
  out["xMax"] = engine::IsLive(strip) ? nlohmann::json(strip->_xMax) : nullptr;

  // Stays null unless a live lock is among the popups; the first one found is reported.
  out["childLock"] = nullptr;
  if (const ScreenManager* manager = ScreenManager::instance.Get(); engine::IsLive(manager))
    for (const auto& popup : manager->popups)
      if (const auto* gate = dynamic_cast<const ChildLockPopup*>(popup.Get()); engine::IsLive(gate)) {
        const engine::Text* input = gate->inputText.Get();
        out["childLock"] = {{"input", engine::IsLive(input) ? input->text : std::string()},
                            {"solved", gate->solved()},
                            {"toClear", gate->toClear},
                            {"closing", gate->closing}};
        break;
      }
  return out;
}

}  // namespace lw
