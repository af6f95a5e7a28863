#pragma once
// The component type registry: each component type registers once, by name,
// how to create and copy it, its fields (read from and written to JSON by
// name), its references to other objects, and its actions (operations that
// action lists in templates may call). Templates, Instantiate and the scene
// dump all work through it.
//
//   LW_REGISTER_COMPONENT(Spinner) {
//     type.Field("speed", &Spinner::speed)
//         .Field("target", &Spinner::target)          // a Ref: a reference
//         .Action("Spin", [](Spinner& s, const nlohmann::json& a) { s.Spin(a.at(0)); });
//   }
//
// Field kinds are handled by FieldCodec<T>; other parts of the engine add
// codecs for their own kinds (sprites, clips).

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/scene/ActionList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;

// What reading and writing fields needs from the outside: resolving a
// reference written in a template, and naming an object for the dump.
struct FieldContext {
  // Finds the object or component at `path` (templates read it relative to
  // the object that owns the field); with a type name, that component on
  // the object.
  std::function<Object*(const std::string& path, const std::string& componentType)> resolve;
  // The path of an object or component (for writing references).
  std::function<std::string(const Object*)> pathOf;
  // Problems found inside a value that was still read (an action entry whose
  // target or operation is missing), with the place inside the value, e.g.
  // "[1].args[0]". Unset, they go to the log as warnings.
  std::function<void(const std::string& where, const std::string& message)> report;
};

using RemapFn = std::function<Object*(Object*)>;

// --- Numbers ----------------------------------------------------------------------
// A JSON number as a T: false (leaving `out` alone) when it is not a number or
// lies outside what a T holds ("bestFitMaxSize": 1e20 for an int). Fractions
// going into whole numbers are cut towards zero.
template <class T>
bool ReadNumber(const nlohmann::json& j, T& out) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  using Limits = std::numeric_limits<T>;
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if constexpr (std::is_integral_v<T>)
      if (u > static_cast<std::uint64_t>(Limits::max())) return false;
    out = static_cast<T>(u);
    return true;
  }
  if (j.is_number_integer()) {
    const auto i = j.get<std::int64_t>();
    if constexpr (std::is_integral_v<T>) {
      if constexpr (std::is_unsigned_v<T>) {
        if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(Limits::max())) return false;
      } else {
        if (i < static_cast<std::int64_t>(Limits::min()) || i > static_cast<std::int64_t>(Limits::max())) return false;
      }
    }
    out = static_cast<T>(i);
    return true;
  }
  if (!j.is_number_float()) return false;
  const double d = j.get<double>();
  if (!std::isfinite(d)) return false;
  if constexpr (std::is_integral_v<T>) {
    // [-2^digits, 2^digits) for signed types, (-1, 2^digits) for unsigned:
    // exact in a double, so the test itself cannot round.
    const double top = std::ldexp(1.0, Limits::digits);
    if (std::is_signed_v<T> ? (d < -top || d >= top) : (d <= -1.0 || d >= top)) return false;
  } else {
    if (std::fabs(d) > static_cast<double>(Limits::max())) return false;
  }
  out = static_cast<T>(d);
  return true;
}

// An action argument as a T; throws std::invalid_argument (which ends the
// action with an error) when it is not a number that fits.
template <class T>
T NumberArg(const nlohmann::json& j) {
  T v{};
  if (!ReadNumber(j, v)) throw std::invalid_argument("wants a number that fits, got " + j.dump());
  return v;
}

// --- Codecs -----------------------------------------------------------------------
// Read returns false (leaving the value alone) when the JSON does not fit.
template <class T, class Enable = void>
struct FieldCodec;

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static bool Read(const nlohmann::json& j, T& v, const FieldContext&) { return ReadNumber(j, v); }
  static nlohmann::json Write(const T& v, const FieldContext&) { return v; }
};
template <>
struct FieldCodec<bool> {
  static bool Read(const nlohmann::json& j, bool& v, const FieldContext&) {
    if (j.is_boolean())
      v = j.get<bool>();
    else if (j.is_number_unsigned())
      v = j.get<std::uint64_t>() != 0;
    else if (j.is_number_integer())
      v = j.get<std::int64_t>() != 0;
    else
      return false;
    return true;
  }
  static nlohmann::json Write(const bool& v, const FieldContext&) { return v; }
};
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static bool Read(const nlohmann::json& j, T& v, const FieldContext&) {
    std::underlying_type_t<T> n{};
    if (!j.is_number_integer() || !ReadNumber(j, n)) return false;
    v = static_cast<T>(n);
    return true;
  }
  static nlohmann::json Write(const T& v, const FieldContext&) { return static_cast<int>(v); }
};
template <>
struct FieldCodec<std::string> {
  static bool Read(const nlohmann::json& j, std::string& v, const FieldContext&) {
    if (!j.is_string()) return false;
    v = j.get<std::string>();
    return true;
  }
  static nlohmann::json Write(const std::string& v, const FieldContext&) { return v; }
};
// Vectors, colours and rotations are arrays of numbers ([x, y], [r, g, b, a],
// Euler degrees [x, y, z]); a rect is [x, y, width, height].
bool ReadFloats(const nlohmann::json& j, float* out, int count, int minCount);
template <>
struct FieldCodec<Vector2> {
  static bool Read(const nlohmann::json& j, Vector2& v, const FieldContext&) { return ReadFloats(j, &v.x, 2, 2); }
  static nlohmann::json Write(const Vector2& v, const FieldContext&) { return {v.x, v.y}; }
};
template <>
struct FieldCodec<Vector3> {
  static bool Read(const nlohmann::json& j, Vector3& v, const FieldContext&) { return ReadFloats(j, &v.x, 3, 2); }
  static nlohmann::json Write(const Vector3& v, const FieldContext&) { return {v.x, v.y, v.z}; }
};
template <>
struct FieldCodec<Color> {
  static bool Read(const nlohmann::json& j, Color& v, const FieldContext&);
  static nlohmann::json Write(const Color& v, const FieldContext&) { return {v.r, v.g, v.b, v.a}; }
};
template <>
struct FieldCodec<Quaternion> {
  static bool Read(const nlohmann::json& j, Quaternion& v, const FieldContext&);
  static nlohmann::json Write(const Quaternion& v, const FieldContext&);
};
template <>
struct FieldCodec<Rect> {
  static bool Read(const nlohmann::json& j, Rect& v, const FieldContext&) { return ReadFloats(j, &v.x, 4, 4); }
  static nlohmann::json Write(const Rect& v, const FieldContext&) { return {v.x, v.y, v.width, v.height}; }
};
// A curve is a list of keys [time, value, inTangent, outTangent].
template <>
struct FieldCodec<AnimationCurve> {
  static bool Read(const nlohmann::json& j, AnimationCurve& v, const FieldContext&);
  static nlohmann::json Write(const AnimationCurve& v, const FieldContext&);
};
// A reference is written as an object path, optionally with the component
// type: "Panel/Close" or { "path": "Panel/Close", "component": "Image" }.
template <class U>
struct FieldCodec<Ref<U>> {
  static constexpr bool isReference = true;
  static bool Read(const nlohmann::json& j, Ref<U>& v, const FieldContext& ctx);
  static nlohmann::json Write(const Ref<U>& v, const FieldContext& ctx) {
    if (!v) return nullptr;
    return ctx.pathOf ? nlohmann::json(ctx.pathOf(v.Get())) : nlohmann::json("?");
  }
  static void Remap(Ref<U>& v, const RemapFn& remap) {
    if (v) v = Ref<U>(dynamic_cast<U*>(remap(v.Get())));
  }
};
template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Read(const nlohmann::json& j, std::vector<T>& v, const FieldContext& ctx) {
    if (!j.is_array()) return false;
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      if (!FieldCodec<T>::Read(j[i], out[i], ctx)) return false;
    v = std::move(out);
    return true;
  }
  static nlohmann::json Write(const std::vector<T>& v, const FieldContext& ctx) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& e : v) out.push_back(FieldCodec<T>::Write(e, ctx));
    return out;
  }
  static void Remap(std::vector<T>& v, const RemapFn& remap);
};
// Action lists: entries { "target": path, "component": type, "call": op,
// "args": [...] } resolved against the template.
template <>
struct FieldCodec<ActionList> {
  static constexpr bool isReference = true;
  static bool Read(const nlohmann::json& j, ActionList& v, const FieldContext& ctx);
  static nlohmann::json Write(const ActionList& v, const FieldContext& ctx);
  static void Remap(ActionList& v, const RemapFn& remap);
};

template <class T, class = void>
struct HasRemap : std::false_type {};
template <class T>
struct HasRemap<T, std::void_t<decltype(FieldCodec<T>::Remap(std::declval<T&>(), std::declval<const RemapFn&>()))>>
    : std::true_type {};

template <class T>
void FieldCodec<std::vector<T>>::Remap(std::vector<T>& v, const RemapFn& remap) {
  if constexpr (HasRemap<T>::value)
    for (auto& e : v) FieldCodec<T>::Remap(e, remap);
}

// What a field or argument of kind T looks like in a template, for messages.
// A codec of another part of the engine may name its kind with a
// `static constexpr const char* kKind`.
template <class T, class = void>
struct HasKindName : std::false_type {};
template <class T>
struct HasKindName<T, std::void_t<decltype(FieldCodec<T>::kKind)>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class U>
struct IsVector<std::vector<U>> : std::true_type {};

template <class T>
std::string FieldKindName() {
  if constexpr (HasKindName<T>::value)
    return FieldCodec<T>::kKind;
  else if constexpr (std::is_same_v<T, bool>)
    return "true or false";
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return "a whole number";
  else if constexpr (std::is_floating_point_v<T>)
    return "a number";
  else if constexpr (std::is_same_v<T, std::string>)
    return "a string";
  else if constexpr (std::is_same_v<T, Vector2>)
    return "[x, y]";
  else if constexpr (std::is_same_v<T, Vector3>)
    return "[x, y] or [x, y, z]";
  else if constexpr (std::is_same_v<T, Color>)
    return "[r, g, b], [r, g, b, a] or \"#rrggbb\"";
  else if constexpr (std::is_same_v<T, Quaternion>)
    return "degrees about z, or [x, y, z] degrees";
  else if constexpr (std::is_same_v<T, Rect>)
    return "[x, y, width, height]";
  else if constexpr (std::is_same_v<T, AnimationCurve>)
    return "a list of keys [time, value, inTangent, outTangent]";
  else if constexpr (std::is_same_v<T, ActionList>)
    return "a list of actions";
  else if constexpr (IsRef<T>::value)
    return "an object path";
  else if constexpr (IsVector<T>::value)
    return "a list of " + FieldKindName<typename T::value_type>();
  else
    return "a value of its own kind";
}

// --- Type descriptions --------------------------------------------------------------
struct FieldInfo {
  std::string name;
  std::string kind;  // what the value looks like in a template (FieldKindName)
  bool isReference = false;
  std::function<bool(Component&, const nlohmann::json&, const FieldContext&)> read;
  std::function<nlohmann::json(const Component&, const FieldContext&)> write;
  std::function<void(Component&, const RemapFn&)> remap;  // references only
};

// A declared parameter of a typed action.
struct ActionParam {
  std::string kind;       // for messages (FieldKindName)
  bool isObject = false;  // an object or component: a path in templates
  // Non-object parameters: whether a JSON value converts.
  std::function<bool(const nlohmann::json&)> accepts;
};

struct ActionInfo {
  std::string name;
  std::function<void(Component&, const nlohmann::json& args)> call;
  // Actions registered from a member function declare their parameters;
  // templates check the arguments against them and resolve object
  // parameters, which reach the call through the entry (callEntry).
  bool typed = false;
  std::vector<ActionParam> params;
  std::function<void(Component&, const ActionEntry&)> callEntry;
};

struct ComponentType {
  std::string name;
  std::string baseName;  // a registered base type whose fields and actions apply too
  std::function<Component*(GameObject&)> add;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::vector<FieldInfo> fields;
  std::vector<ActionInfo> actions;
  // The pictures of the object it is on and of that object's children are
  // drawn smaller than they are and kept reduced: a template asking its
  // pictures ahead has their first halving made on the loading thread too.
  bool reducesPictures = false;
  // What a component of this type builds as soon as it starts (its first
  // screens, say), asked ahead from its entry in a template when that
  // template asks its pictures (Template::LoadPicturesAhead), before them.
  std::function<void(const nlohmann::json& entry)> asksAhead;

  // Own and inherited.
  const FieldInfo* FindField(const std::string& fieldName) const;
  const ActionInfo* FindAction(const std::string& actionName) const;
  std::vector<const FieldInfo*> AllFields() const;
  const ComponentType* Base() const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  ComponentType& Add(std::type_index type, std::string name);
  const ComponentType* Find(const std::string& name) const;
  const ComponentType* Find(std::type_index type) const;
  const ComponentType* FindFor(const Component& component) const { return Find(std::type_index(typeid(component))); }
  std::vector<std::string> Names() const;
  // True if `component`'s registered type, or one of its registered bases,
  // is named `typeName`.
  bool IsA(const Component& component, const std::string& typeName) const;

 private:
  std::map<std::string, std::unique_ptr<ComponentType>> byName;
  std::map<std::type_index, ComponentType*> byType;
};

namespace detail {
// Logs why a typed action call was refused.
void RefuseActionCall(const std::string& action, const std::string& problem);

template <class P>
struct IsObjectParam : std::false_type {};
template <class U>
struct IsObjectParam<U*> : std::is_base_of<Object, U> {};
template <class U>
struct IsObjectParam<Ref<U>> : std::true_type {};

template <class P>
ActionParam MakeActionParam() {
  ActionParam p;
  if constexpr (IsObjectParam<P>::value) {
    p.kind = "an object path";
    p.isObject = true;
  } else if constexpr (std::is_same_v<P, nlohmann::json>) {
    p.kind = "any value";
    p.accepts = [](const nlohmann::json&) { return true; };
  } else {
    p.kind = FieldKindName<P>();
    p.accepts = [](const nlohmann::json& j) {
      P v{};
      return FieldCodec<P>::Read(j, v, FieldContext{});
    };
  }
  return p;
}

// `o` as a U; an object stands for its first component of kind U.
template <class U>
U* ObjectAs(Object* o);

template <class P>
bool ConvertArg(const nlohmann::json& args, size_t i, const std::vector<Ref<Object>>* objects, P& out,
                const std::string& action) {
  const nlohmann::json& j = args[i];
  if constexpr (IsObjectParam<P>::value) {
    if (j.is_null()) return true;  // an explicit null stays null
    Object* o = objects && i < objects->size() ? (*objects)[i].Get() : nullptr;
    if constexpr (IsRef<P>::value) {
      using U = std::remove_reference_t<decltype(*out.Get())>;
      U* typed = ObjectAs<U>(o);
      out = P(typed);
      if (typed) return true;
    } else {
      using U = std::remove_pointer_t<P>;
      out = ObjectAs<U>(o);
      if (out) return true;
    }
    RefuseActionCall(action, "argument " + std::to_string(i) + ": its object is missing or of another kind");
    return false;
  } else if constexpr (std::is_same_v<P, nlohmann::json>) {
    out = j;
    return true;
  } else {
    if (FieldCodec<P>::Read(j, out, FieldContext{})) return true;
    RefuseActionCall(action, "argument " + std::to_string(i) + " wants " + FieldKindName<P>() + ", got " + j.dump());
    return false;
  }
}

template <class T, class... Args, class Fn, size_t... I>
void CallTyped(T& target, const std::string& action, const Fn& fn, const nlohmann::json& args,
               [[maybe_unused]] const std::vector<Ref<Object>>* objects, std::index_sequence<I...>) {
  constexpr size_t count = sizeof...(Args);
  if (!args.is_array() || args.size() != count) {
    RefuseActionCall(action, "it wants " + std::to_string(count) + " argument(s), got " +
                                 std::to_string(args.is_array() ? args.size() : 1));
    return;
  }
  std::tuple<std::decay_t<Args>...> values{};
  bool ok = true;
  ((ok = ok && ConvertArg(args, I, objects, std::get<I>(values), action)), ...);
  if (!ok) return;
  fn(target, std::get<I>(values)...);
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type_) : type(type_) {}

  // The member may be declared in a base of T that is not registered itself
  // (a shared base of two types).
  template <class M, class B>
  TypeBuilder& Field(const std::string& name, M B::*member) {
    static_assert(std::is_base_of_v<B, T>, "a field must be a member of the type or of one of its bases");
    FieldInfo f;
    f.name = name;
    f.kind = FieldKindName<M>();
    f.read = [member](Component& c, const nlohmann::json& j, const FieldContext& ctx) {
      return FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx);
    };
    f.write = [member](const Component& c, const FieldContext& ctx) {
      return FieldCodec<M>::Write(static_cast<const T&>(c).*member, ctx);
    };
    if constexpr (HasRemap<M>::value) {
      f.isReference = true;
      f.remap = [member](Component& c, const RemapFn& remap) {
        FieldCodec<M>::Remap(static_cast<T&>(c).*member, remap);
      };
    }
    type.fields.push_back(std::move(f));
    return *this;
  }
  // A field read and written through accessors (enabled, properties).
  template <class V>
  TypeBuilder& Property(const std::string& name, std::function<V(const T&)> get,
                        std::function<void(T&, const V&)> set) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldKindName<V>();
    f.read = [set](Component& c, const nlohmann::json& j, const FieldContext& ctx) {
      V v{};
      if (!FieldCodec<V>::Read(j, v, ctx)) return false;
      set(static_cast<T&>(c), v);
      return true;
    };
    f.write = [get](const Component& c, const FieldContext& ctx) {
      return FieldCodec<V>::Write(get(static_cast<const T&>(c)), ctx);
    };
    type.fields.push_back(std::move(f));
    return *this;
  }
  TypeBuilder& Action(const std::string& name, std::function<void(T&, const nlohmann::json& args)> fn) {
    ActionInfo info;
    info.name = name;
    info.call = [fn](Component& c, const nlohmann::json& args) { fn(static_cast<T&>(c), args); };
    type.actions.push_back(std::move(info));
    return *this;
  }
  // A typed action calling a member function: its parameters (numbers,
  // bools, strings, enums, vectors, colours, a raw nlohmann::json, and
  // GameObject* / component pointers / Refs for objects) are converted from
  // the entry's arguments. A call whose arguments do not fit is refused with
  // an error naming the action; the result of the function is ignored.
  template <class R, class... Args>
  TypeBuilder& Action(const std::string& name, R (T::*fn)(Args...)) {
    return Typed<Args...>(name, [fn](T& t, Args... args) { (t.*fn)(std::forward<Args>(args)...); });
  }
  template <class R, class... Args>
  TypeBuilder& Action(const std::string& name, R (T::*fn)(Args...) const) {
    return Typed<Args...>(name, [fn](T& t, Args... args) { (t.*fn)(std::forward<Args>(args)...); });
  }
  // A typed action from a free function taking the component first: how a
  // folder above a type's own adds actions to it without the type reaching
  // up (registrations of one type name from several files add up).
  template <class R, class... Args>
  TypeBuilder& Action(const std::string& name, R (*fn)(T&, Args...)) {
    return Typed<Args...>(name, [fn](T& t, Args... args) { fn(t, std::forward<Args>(args)...); });
  }
  TypeBuilder& Base(const std::string& baseName) {
    type.baseName = baseName;
    return *this;
  }
  TypeBuilder& ReducesPictures() {
    type.reducesPictures = true;
    return *this;
  }
  TypeBuilder& AsksAhead(std::function<void(const nlohmann::json& entry)> ask) {
    type.asksAhead = std::move(ask);
    return *this;
  }

 private:
  template <class... Args, class Fn>
  TypeBuilder& Typed(const std::string& name, Fn fn) {
    ActionInfo info;
    info.name = name;
    info.typed = true;
    (info.params.push_back(detail::MakeActionParam<std::decay_t<Args>>()), ...);
    auto invoke = [fn, name](Component& c, const nlohmann::json& args, const std::vector<Ref<Object>>* objects) {
      detail::CallTyped<T, Args...>(static_cast<T&>(c), name, fn, args, objects, std::index_sequence_for<Args...>{});
    };
    info.call = [invoke](Component& c, const nlohmann::json& args) { invoke(c, args, nullptr); };
    info.callEntry = [invoke](Component& c, const ActionEntry& e) { invoke(c, e.args, &e.objects); };
    type.actions.push_back(std::move(info));
    return *this;
  }

  ComponentType& type;
};

template <class T>
TypeBuilder<T> RegisterComponent(const std::string& name) {
  ComponentType& type = TypeRegistry::Instance().Add(std::type_index(typeid(T)), name);
  if constexpr (std::is_default_constructible_v<T>)
    type.add = [](GameObject& o) -> Component* { return o.AddComponent<T>(); };
  if constexpr (std::is_copy_constructible_v<T>)
    type.clone = [](const Component& c) -> std::unique_ptr<Component> {
      return std::make_unique<T>(static_cast<const T&>(c));
    };
  return TypeBuilder<T>(type);
}

// Registers a component type when the program starts:
//   LW_REGISTER_COMPONENT(Spinner) { type.Field(...); }
// The executables link every layer whole, so registrations in any source
// file are kept.
#define LW_REGISTER_COMPONENT_NAMED(Type, Name)                     \
  static void lwRegister_##Type(::engine::TypeBuilder<Type>& type); \
  static const bool lwRegistered_##Type = [] {                      \
    auto builder = ::engine::RegisterComponent<Type>(Name);         \
    lwRegister_##Type(builder);                                     \
    return true;                                                    \
  }();                                                              \
  static void lwRegister_##Type([[maybe_unused]] ::engine::TypeBuilder<Type>& type)
#define LW_REGISTER_COMPONENT(Type) LW_REGISTER_COMPONENT_NAMED(Type, #Type)

}  // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {
template <class U>
U* detail::ObjectAs(Object* o) {
  if (auto* u = dynamic_cast<U*>(o)) return u;
  if constexpr (std::is_base_of_v<Component, U> && !std::is_same_v<Component, U>) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->template GetComponent<U>();
  }
  return nullptr;
}

template <class U>
bool FieldCodec<Ref<U>>::Read(const nlohmann::json& j, Ref<U>& v, const FieldContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return true;
  }
  std::string path, component;
  if (j.is_string()) {
    path = j.get<std::string>();
  } else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
    path = j["path"].get<std::string>();
    if (j.contains("component") && j["component"].is_string()) component = j["component"].get<std::string>();
  } else {
    return false;
  }
  if (!ctx.resolve) return false;
  Object* found = ctx.resolve(path, component);
  if constexpr (std::is_base_of_v<Component, U>) {
    if (!dynamic_cast<U*>(found))
      if (auto* go = dynamic_cast<GameObject*>(found)) found = go->template GetComponent<U>();
  }
  U* typed = dynamic_cast<U*>(found);
  if (!typed) return false;
  v = Ref<U>(typed);
  return true;
}
}  // namespace engine
