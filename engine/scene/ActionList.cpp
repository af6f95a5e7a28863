/*
 * Keeps actions in the order they were added and runs them through Engine::Guard. Code callbacks
 * run directly, while a named call holds a Ref to its target and is looked up by name in the
 * target's registered type at each Invoke. An unknown operation therefore shows up when the list
 * runs, not when it is added; such a call is logged and skipped.
 */
#include "engine/scene/ActionList.h"

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

void ActionList::Add(std::function<void()> callback) {
  ActionEntry e;
  e.callback = std::move(callback);
  entries.push_back(std::move(e));
}

void ActionList::AddCall(Component* target, std::string call, nlohmann::json args, std::string targetPath) {
  ActionEntry e;
  e.target = Ref<Component>(target);
  // The type name is stored now because the Ref may be empty by the time the entry is inspected.
  if (target) e.component = target->TypeName();
  e.call = std::move(call);
  e.args = std::move(args);
  e.targetPath = std::move(targetPath);
  entries.push_back(std::move(e));
}

void ActionList::Invoke() const {
  // A copy: an action may change this very list (or destroy its owner).
  const std::vector<ActionEntry> snapshot = entries;
  for (const auto& e : snapshot) {
    if (e.callback) {
      Engine::Guard(nullptr, "an action", e.callback);
      continue;
    }
    Component* target = e.target.Get();
    if (!target || target->IsDestroying()) {
      Log::Warning("Action '" + e.call + "' skipped: its target '" + e.targetPath + "' is missing or destroyed");
      continue;
    }
    const ComponentType* type = TypeRegistry::Instance().FindFor(*target);
    const ActionInfo* action = type ? type->FindAction(e.call) : nullptr;
    if (!action) {
      Log::Error("Action '" + e.call + "' is not an operation of " + target->TypeName() + " on '" +
                 Engine::Describe(target) + "'");
      continue;
    }
    std::string what = "action " + e.call;
    Engine::Guard(target, what.c_str(), [&] {
      // A typed call gets the whole entry, because its object arguments are in `objects` and not
      // in `args`.
      if (action->callEntry)
        action->callEntry(*target, e);
      else
        action->call(*target, e.args);
    });
  }
}

}  // namespace engine
