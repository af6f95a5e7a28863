/*
 * Converts component field values between JSON and C++, and keeps the table of component types
 * with their fields and actions. The two meet in action lists: reading an entry resolves its
 * target through the context, then looks up that component's type to check the operation and its
 * arguments. The table is a single instance indexed by name, which owns the descriptions, and by
 * C++ type, which only points at them. Base types are linked by name and looked up during each
 * walk, so a base may register after the types built on it.
 */
#include "engine/scene/TypeRegistry.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Elements the array does not supply keep what the caller had in `out`: [1, 2] read into a Vector3
// whose z is 5 leaves z at 5. `count` must not exceed 4, the size of the local buffer.
bool ReadFloats(const nlohmann::json& j, float* out, int count, int minCount) {
  if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > count) return false;
  float read[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < j.size() && i < 4; ++i)
    if (!ReadNumber(j[i], read[i])) return false;
  // Copied only once every element has converted, so [1, "a", 3] changes nothing in `out`.
  for (size_t i = 0; i < j.size(); ++i) out[i] = read[i];
  return true;
}

bool FieldCodec<Color>::Read(const nlohmann::json& j, Color& v, const FieldContext&) {
  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The lengths include the '#': six digits, or eight with alpha.
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned long value = 0;
    try {
      value = std::stoul(s.substr(1), nullptr, 16);
    } catch (...) {
      return false;
    }
    // Six digits get an opaque alpha byte so both forms unpack alike: "#ff8000" becomes
    // 0xff8000ff, giving r 1, g 128/255, b 0 and a 1.
    if (s.size() == 7) value = (value << 8) | 0xff;
    v = Color{((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f,
              (value & 0xff) / 255.0f};
    return true;
  }
  // Alpha starts at 1, so a three-element array gives an opaque colour.
  float c[4] = {0, 0, 0, 1};
  if (!ReadFloats(j, c, 4, 3)) return false;
  v = Color{c[0], c[1], c[2], c[3]};
  return true;
}

bool FieldCodec<Quaternion>::Read(const nlohmann::json& j, Quaternion& v, const FieldContext&) {
  float e[3] = {0, 0, 0};
  // A lone number turns about z: 90 reads the same as [0, 0, 90].
  if (j.is_number()) {
    float z = 0;
    if (!ReadNumber(j, z)) return false;
    v = Quaternion::Euler(0, 0, z);
    return true;
  }
  if (!ReadFloats(j, e, 3, 3)) return false;
  v = Quaternion::Euler(e[0], e[1], e[2]);
  return true;
}
// Writes the three-angle form even for a value read from a single number. The angles are
// recomputed from the rotation, so they may differ from those in the template while meaning the
// same turn.
nlohmann::json FieldCodec<Quaternion>::Write(const Quaternion& v, const FieldContext&) {
  Vector3 e = v.EulerAngles();
  return {e.x, e.y, e.z};
}

bool FieldCodec<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& v, const FieldContext&) {
  if (!j.is_array()) return false;
  std::vector<Keyframe> keys;
  for (auto& k : j) {
    float f[4] = {0, 0, 0, 0};
    // A key needs time and value, and omitted tangents are 0: [0.5, 1] becomes {0.5, 1, 0, 0}. One
    // bad key rejects the whole curve.
    if (!ReadFloats(k, f, 4, 2)) return false;
    keys.push_back({f[0], f[1], f[2], f[3]});
  }
  v = AnimationCurve(std::move(keys));
  return true;
}
nlohmann::json FieldCodec<AnimationCurve>::Write(const AnimationCurve& v, const FieldContext&) {
  nlohmann::json out = nlohmann::json::array();
  for (auto& k : v.Keys()) out.push_back({k.time, k.value, k.inTangent, k.outTangent});
  return out;
}

namespace {
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The component on `object` that offers operation `call` (first in order).
Component* FindOfferingComponent(const GameObject& object, const std::string& call) {
  for (auto& c : object.Components()) {
    // A component being destroyed would leave the entry with a target about to vanish, so a later
    // one offering the call is preferred.
    if (c->IsDestroying()) continue;
    const ComponentType* type = TypeRegistry::Instance().FindFor(*c);
    if (type && type->FindAction(call)) return c.get();
  }
  return nullptr;
}
}  // namespace

// An entry names its target object ("target", a path; the owner itself by
// default), optionally the component type on it ("component"; without one,
// the first component offering the operation), the operation ("call") and
// its arguments ("args", a list; a single value counts as a list of one).
// Problems are reported and the entry is kept with what could be found, so
// the dump shows it and invoking it warns instead of failing silently.
bool FieldCodec<ActionList>::Read(const nlohmann::json& j, ActionList& v, const FieldContext& ctx) {
  // Only a value that is not a list fails the read; problems inside entries are reported and
  // reading goes on.
  if (!j.is_array()) return false;
  auto report = [&ctx](const std::string& where, const std::string& message) {
    if (ctx.report)
      ctx.report(where, message);
    else
      Log::Warning("Action list " + where + ": " + message);
  };
  ActionList out;
  for (size_t i = 0; i < j.size(); ++i) {
    const nlohmann::json& e = j[i];
    std::string at(1, '[');
    at += std::to_string(i);
    at += ']';
    if (!e.is_object() || !e.contains("call") || !e["call"].is_string()) {
      report(at, "an action needs \"call\": the name of an operation");
      // The entry is dropped, so later entries sit at a lower index in the result than the "[i]"
      // shown in messages.
      continue;
    }
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "call" && it.key() != "args")
        report(at + "." + it.key(), "unknown key (an action has target, component, call and args)");
    const std::string call = e["call"].get<std::string>();
    std::string path = ".";
    if (e.contains("target")) {
      if (e["target"].is_string())
        path = e["target"].get<std::string>();
      else
        report(at + ".target", "the target must be an object path");
    }
    std::string component;
    if (e.contains("component")) {
      if (e["component"].is_string())
        component = e["component"].get<std::string>();
      else
        report(at + ".component", "the component must be a type name");
    }
    nlohmann::json args = e.contains("args") ? e["args"] : nlohmann::json::array();
    // "args": 5 becomes [5], and an explicit null becomes [null], which counts as one argument.
    if (!args.is_array()) args = nlohmann::json::array({args});

    Component* target = nullptr;
    // An empty type name asks for the object itself. With no resolver this is null, which also
    // keeps the later ctx.resolve call from being reached.
    auto* object = dynamic_cast<GameObject*>(ctx.resolve ? ctx.resolve(path, "") : nullptr);
    if (!object) {
      report(at + ".target", "no object at " + Quoted(path));
    } else if (!component.empty()) {
      // Tells a misspelt type name apart from a known type that the object lacks.
      if (!TypeRegistry::Instance().Find(component))
        report(at + ".component", "no component type " + Quoted(component));
      else if (!(target = dynamic_cast<Component*>(ctx.resolve(path, component))))
        report(at + ".component", Quoted(path) + " has no " + component);
    } else if (!(target = FindOfferingComponent(*object, call))) {
      report(at + ".call", "no component on " + Quoted(path) + " offers " + Quoted(call));
    }

    std::vector<Ref<Object>> objects;
    if (target) {
      const ComponentType* type = TypeRegistry::Instance().FindFor(*target);
      const ActionInfo* action = type ? type->FindAction(call) : nullptr;
      if (!action) {
        report(at + ".call", target->TypeName() + " has no operation " + Quoted(call));
      } else if (action->typed) {
        // A wrong count is only reported here; the arguments that do have a declared parameter are
        // still checked below. CallTyped refuses the call itself when it is invoked.
        if (args.size() != action->params.size()) {
          std::string kinds;
          for (auto& p : action->params) kinds += (kinds.empty() ? "" : ", ") + p.kind;
          report(at + ".args", call + " wants " + std::to_string(action->params.size()) + " argument(s)" +
                                   (kinds.empty() ? "" : " (" + kinds + ")") + ", got " + std::to_string(args.size()));
        }
        // One slot per JSON argument, so ConvertArg can use the same index for both. Slots of
        // plain values stay empty.
        objects.resize(args.size());
        for (size_t a = 0; a < args.size() && a < action->params.size(); ++a) {
          const ActionParam& p = action->params[a];
          const std::string argAt = at + ".args[" + std::to_string(a) + "]";
          if (!p.isObject) {
            if (p.accepts && !p.accepts(args[a])) report(argAt, call + " wants " + p.kind + ", got " + args[a].dump());
            continue;
          }
          // An explicit null is a deliberate empty reference, which ConvertArg passes on without
          // refusing the call.
          if (args[a].is_null()) continue;
          std::string argPath, argComponent;
          if (args[a].is_string()) {
            argPath = args[a].get<std::string>();
          } else if (args[a].is_object() && args[a].contains("path") && args[a]["path"].is_string()) {
            argPath = args[a]["path"].get<std::string>();
            if (args[a].contains("component") && args[a]["component"].is_string())
              argComponent = args[a]["component"].get<std::string>();
          } else {
            report(argAt, call + " wants an object path, got " + args[a].dump());
            continue;
          }
          Object* found = ctx.resolve ? ctx.resolve(argPath, argComponent) : nullptr;
          if (!found)
            report(argAt,
                   "no " + (argComponent.empty() ? std::string("object") : argComponent) + " at " + Quoted(argPath));
          objects[a] = Ref<Object>(found);
        }
      }
    }
    // Added even when `target` is null; the path is stored so that Write can still show where the
    // entry pointed.
    out.AddCall(target, call, args, path);
    if (!component.empty()) out.Entries().back().component = component;
    out.Entries().back().objects = std::move(objects);
  }
  v = std::move(out);
  return true;
}

nlohmann::json FieldCodec<ActionList>::Write(const ActionList& v, const FieldContext& ctx) {
  nlohmann::json out = nlohmann::json::array();
  for (auto& e : v.Entries()) {
    // A callback without an operation name has nothing to write as a call, so the dump only marks
    // its place.
    if (e.callback && e.call.empty()) {
      out.push_back({{"code", true}});
      continue;
    }
    // A live target is written with its present path, which may differ from the one it was read
    // with; otherwise the stored path is used.
    std::string path = e.target && ctx.pathOf ? ctx.pathOf(e.target.Get()) : e.targetPath;
    out.push_back(
        {{"target", path}, {"component", e.component}, {"call", e.call}, {"args", e.args}, {"missing", !e.target}});
  }
  return out;
}

// Points targets and object arguments at their counterparts as given by `remap`. A target whose
// counterpart is not a Component becomes empty, and empty references are not passed to `remap`.
void FieldCodec<ActionList>::Remap(ActionList& v, const RemapFn& remap) {
  for (auto& e : v.Entries()) {
    if (e.target) e.target = Ref<Component>(dynamic_cast<Component*>(remap(e.target.Get())));
    for (auto& o : e.objects)
      if (o) o = Ref<Object>(remap(o.Get()));
  }
}

void detail::RefuseActionCall(const std::string& action, const std::string& problem) {
  Log::Error("Action '" + action + "' not called: " + problem);
}

// --- Registry --------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Instance() {
  // Built on first use, so registrations that run during static initialisation work whichever
  // source file starts first.
  static TypeRegistry registry;
  return registry;
}

// Registering a name again returns the existing description, so fields and actions from several
// files add up. The reference stays valid as more types are added, because each description has
// its own heap allocation.
ComponentType& TypeRegistry::Add(std::type_index type, std::string name) {
  auto& slot = byName[name];
  if (!slot) slot = std::make_unique<ComponentType>();
  // `name` may be moved from only now, after it has served as the key.
  slot->name = std::move(name);
  byType[type] = slot.get();
  return *slot;
}

const ComponentType* TypeRegistry::Find(const std::string& name) const {
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::Find(std::type_index type) const {
  auto it = byType.find(type);
  return it == byType.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [name, type] : byName) out.push_back(name);
  return out;
}

bool TypeRegistry::IsA(const Component& component, const std::string& typeName) const {
  int depth = 0;
  // The depth limit ends the walk if base names form a loop. An unregistered component has no
  // description and matches no name.
  for (const ComponentType* t = FindFor(component); t && depth < 16; t = t->Base(), ++depth)
    if (t->name == typeName) return true;
  return false;
}

// Null both for a type without a base and for a base name that is not registered, so walks up the
// chain simply end there.
const ComponentType* ComponentType::Base() const {
  return baseName.empty() ? nullptr : TypeRegistry::Instance().Find(baseName);
}

// Searches from the type itself upwards, so its own field hides an inherited one of the same name.
// The result points into the `fields` vector and can dangle once another field is added to that
// type.
const FieldInfo* ComponentType::FindField(const std::string& fieldName) const {
  for (const ComponentType* t = this; t; t = t->Base())
    for (auto& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const ActionInfo* ComponentType::FindAction(const std::string& actionName) const {
  for (const ComponentType* t = this; t; t = t->Base())
    for (auto& a : t->actions)
      if (a.name == actionName) return &a;
  return nullptr;
}

// Lists the furthest base's fields first and the type's own last. A name declared at two levels
// appears twice, unlike in FindField. The pointers last only until a type in the chain gains a
// field.
std::vector<const FieldInfo*> ComponentType::AllFields() const {
  std::vector<const ComponentType*> chain;
  for (const ComponentType* t = this; t && chain.size() < 16; t = t->Base()) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

}  // namespace engine
