/*
 * Works out what the enabled groups from an object up to its root amount to: a product of alphas,
 * and whether pointers or clicks get through.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

float CanvasGroup::AlphaAt(const GameObject* object) {
  float a = 1;
  for (const GameObject* o = object; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
      a *= g->alpha;
      // This group's own alpha is already in: 0.5 here under a parent group of 0.2 gives 0.5, not
      // 0.1.
      if (g->ignoreParentGroups) break;
    }
  return a;
}

bool CanvasGroup::AllowsPointer(const GameObject* object) {
  for (const GameObject* o = object; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
      // Tested before ignoreParentGroups, so that flag shuts out the groups above but not this
      // group's own refusal.
      if (!g->interactable || !g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) break;
    }
  return true;
}

// Unlike AllowsPointer, this leaves blocksRaycasts out of account.
bool CanvasGroup::IsInteractable(const GameObject* object) {
  for (const GameObject* o = object; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  return true;
}

LW_REGISTER_COMPONENT(CanvasGroup) {
  type.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
      .Action("SetAlpha", [](CanvasGroup& g, const nlohmann::json& args) {
        if (args.is_array() && !args.empty()) engine::ReadNumber(args[0], g.alpha);
      });
}

}  // namespace engine
