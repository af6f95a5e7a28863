#include "engine/scene/TypeRegistry.h"

#include "engine/log/Log.h"

namespace engine {

bool ReadFloats(const nlohmann::json& j, float* out, int count, int minCount) {
  if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > count) return false;
  for (auto& e : j)
    if (!e.is_number()) return false;
  for (int i = 0; i < static_cast<int>(j.size()); ++i) out[i] = j[static_cast<size_t>(i)].get<float>();
  return true;
}

bool FieldCodec<Color>::Read(const nlohmann::json& j, Color& v, const FieldContext&) {
  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned long value = 0;
    try {
      value = std::stoul(s.substr(1), nullptr, 16);
    } catch (...) {
      return false;
    }
    if (s.size() == 7) value = (value << 8) | 0xff;
    v = Color{((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f,
              (value & 0xff) / 255.0f};
    return true;
  }
  float c[4] = {0, 0, 0, 1};
  if (!ReadFloats(j, c, 4, 3)) return false;
  v = Color{c[0], c[1], c[2], c[3]};
  return true;
}

bool FieldCodec<Quaternion>::Read(const nlohmann::json& j, Quaternion& v, const FieldContext&) {
  float e[3] = {0, 0, 0};
  if (j.is_number()) {
    v = Quaternion::Euler(0, 0, j.get<float>());
    return true;
  }
  if (!ReadFloats(j, e, 3, 3)) return false;
  v = Quaternion::Euler(e[0], e[1], e[2]);
  return true;
}
nlohmann::json FieldCodec<Quaternion>::Write(const Quaternion& v, const FieldContext&) {
  Vector3 e = v.EulerAngles();
  return {e.x, e.y, e.z};
}

bool FieldCodec<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& v, const FieldContext&) {
  if (!j.is_array()) return false;
  std::vector<Keyframe> keys;
  for (auto& k : j) {
    float f[4] = {0, 0, 0, 0};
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

bool FieldCodec<ActionList>::Read(const nlohmann::json& j, ActionList& v, const FieldContext& ctx) {
  if (!j.is_array()) return false;
  ActionList out;
  for (auto& e : j) {
    if (!e.is_object() || !e.contains("call") || !e["call"].is_string()) return false;
    std::string path = e.value("target", std::string("."));
    std::string component = e.value("component", std::string());
    nlohmann::json args = e.contains("args") ? e["args"] : nlohmann::json::array();
    if (!args.is_array()) args = nlohmann::json::array({args});
    Object* found = ctx.resolve ? ctx.resolve(path, component) : nullptr;
    auto* target = dynamic_cast<Component*>(found);
    if (!target) {
      Log::Warning("Action '" + e["call"].get<std::string>() + "': no component '" + component + "' at '" + path + "'");
    }
    out.AddCall(target, e["call"].get<std::string>(), args, path);
    out.Entries().back().component = component;
  }
  v = std::move(out);
  return true;
}

nlohmann::json FieldCodec<ActionList>::Write(const ActionList& v, const FieldContext& ctx) {
  nlohmann::json out = nlohmann::json::array();
  for (auto& e : v.Entries()) {
    if (e.callback && e.call.empty()) {
      out.push_back({{"code", true}});
      continue;
    }
    std::string path = e.target && ctx.pathOf ? ctx.pathOf(e.target.Get()) : e.targetPath;
    out.push_back({{"target", path}, {"component", e.component}, {"call", e.call}, {"args", e.args},
                   {"missing", !e.target}});
  }
  return out;
}

void FieldCodec<ActionList>::Remap(ActionList& v, const RemapFn& remap) {
  for (auto& e : v.Entries())
    if (e.target) e.target = Ref<Component>(dynamic_cast<Component*>(remap(e.target.Get())));
}

// --- Registry --------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

ComponentType& TypeRegistry::Add(std::type_index type, std::string name) {
  auto& slot = byName[name];
  if (!slot) slot = std::make_unique<ComponentType>();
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

const ComponentType* ComponentType::Base() const {
  return baseName.empty() ? nullptr : TypeRegistry::Instance().Find(baseName);
}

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

std::vector<const FieldInfo*> ComponentType::AllFields() const {
  std::vector<const ComponentType*> chain;
  for (const ComponentType* t = this; t && chain.size() < 16; t = t->Base()) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

}  // namespace engine
