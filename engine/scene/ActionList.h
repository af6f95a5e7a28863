#pragma once
// An ordered list of parameterless actions: callbacks added by code, and
// calls named in templates (a target component, an operation registered for
// its type, and arguments). Invoke runs every entry in order; each one is
// guarded, so one failing action does not stop the others.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class Component;

struct ActionEntry {
  std::function<void()> callback;  // set for actions added by code
  Ref<Component> target;           // set for named calls
  std::string targetPath;          // as written in the template (for the dump)
  std::string component;           // type name of the target component
  std::string call;                // operation name
  nlohmann::json args = nlohmann::json::array();
  // Object arguments of a typed call, by argument position (templates
  // resolve the paths written in `args`); empty Refs elsewhere.
  std::vector<Ref<Object>> objects;
};

class ActionList {
 public:
  void Add(std::function<void()> callback);
  void AddCall(Component* target, std::string call, nlohmann::json args = nlohmann::json::array(),
               std::string targetPath = {});
  void Invoke() const;
  void Clear() { entries.clear(); }
  bool Empty() const { return entries.empty(); }
  int Count() const { return static_cast<int>(entries.size()); }
  const std::vector<ActionEntry>& Entries() const { return entries; }
  std::vector<ActionEntry>& Entries() { return entries; }

 private:
  std::vector<ActionEntry> entries;
};

}  // namespace engine
