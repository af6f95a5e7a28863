// Building an object tree from a template.
// [SECTION] the builder's state and messages
// [SECTION] paths
// [SECTION] objects, transforms and components
// [SECTION] fields, once the tree exists
// [SECTION] entry points
#include <algorithm>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"

namespace engine {

namespace {

using nlohmann::json;

// From the limits table (engine/platform/Limits.h). The largest real screen
// has a few dozen objects a few levels deep; a tree far beyond these is
// damaged (or hostile) and would exhaust the stack, the memory or the log.
constexpr int kMaxNesting = limits::kTemplateNesting;
// Compared with Builder::depth, which keeps counting through nested templates, so a deep tree
// cannot get past this limit by being split over several templates.
constexpr int kMaxDepth = limits::kTemplateDepth;
constexpr int kMaxObjects = limits::kTemplateObjects;
// Warnings listed one by one in a build. The 51st is replaced by a single closing line and later
// ones are dropped.
constexpr int kMaxWarnings = 50;

// [SECTION] the builder's state and messages -------------------------------------------

// Where a part of the JSON comes from: the template and the place inside it.
struct Origin {
  std::string templateName;
  // Empty for the root of a template, which Describe prints as "root".
  std::string jsonPath;  // "children[1].components[0]"
};

// Adds a key or an index to a JSON place. Join("", "name") gives "name", Join("children[1]",
// "components") gives "children[1].components", and a part that starts with '[' is added without a
// dot.
std::string Join(const std::string& base, const std::string& part) {
  if (base.empty()) return part;
  if (!part.empty() && part[0] == '[') return base + part;
  return base + "." + part;
}

// Names the kind of a value for a message. Used where the value may be a whole object or list that
// would be too long to print; Short prints the value itself.
std::string Kind(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "a list";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "true/false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    default:
      return "something else";
  }
}

// The value as JSON text, held to 60 characters: a text of 61 becomes its first 57 plus "...",
// while one of exactly 60 stays whole.
std::string Short(const json& j) {
  std::string s = j.dump();
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

// One component entry or override whose fields wait until the tree is built. The references are
// held as Ref because objects can go away before SetFields reaches them. `entry` is not a copy, so
// the template that holds it must live until the build ends.
struct PendingFields {
  Ref<Component> component;
  const ComponentType* type;
  const json* entry;      // the component's JSON object
  Origin origin;          // of the entry
  Ref<GameObject> owner;  // paths are read from here...
  Ref<GameObject> scope;  // ...and never lead above this root
  // Chooses which keys of the entry are bookkeeping and not fields: "type" for a component entry,
  // "component" and "path" for an override.
  bool isOverride = false;
};

// Builds one tree in two passes: BuildObject and its helpers make the objects and components and
// queue their fields in `pending`, then SetFields works through that queue. The counters,
// `pending` and `builtRoot` are never reset, so a Builder serves one Build. It keeps a reference
// to the source template, which must outlive it.
class Builder {
 public:
  explicit Builder(const Template& source) : top(source) {}

  GameObject* Build(GameObject* parent);

 private:
  GameObject* BuildObject(const json& node, GameObject* parent, const Origin& origin, GameObject* scope,
                          std::vector<std::string>& nesting, bool isRoot);
  GameObject* BuildNested(const json& node, GameObject* parent, const Origin& origin, GameObject* scope,
                          std::vector<std::string>& nesting);
  void ApplyObjectKeys(GameObject* object, const json& node, const Origin& origin);
  void ApplyRect(RectTransform* rect, const json& j, const Origin& origin, GameObject* object);
  void ApplyTransform(Transform* transform, const json& j, const Origin& origin, GameObject* object);
  void AddComponents(GameObject* object, const json& list, const Origin& origin, GameObject* scope);
  void AddChildren(GameObject* object, const json& list, const Origin& origin, GameObject* scope,
                   std::vector<std::string>& nesting);
  void QueueOverrides(GameObject* nestedRoot, const json& list, const Origin& origin, GameObject* scope);
  void SetFields(const PendingFields& pending);

  Object* Resolve(GameObject* from, GameObject* scope, const std::string& path, const std::string& component);

  void Warn(const Origin& at, const GameObject* object, const std::string& message) {
    // Counts past the limit too, so that exactly one warning, number 51, prints the closing line.
    if (++warnings > kMaxWarnings) {
      if (warnings == kMaxWarnings + 1)
        Log::Warning("Template '" + top.name() + "' has more problems than the " + std::to_string(kMaxWarnings) +
                     " above; the rest are not listed");
      return;
    }
    Log::Warning(Describe(at, object, message));
  }
  // Makes for example "Template 'Screens/Main' children[1].layer (object 'Main/Title'): ...". The
  // template named is the one the JSON came from, which may be a nested one, while the object path
  // runs from the root of the whole build.
  std::string Describe(const Origin& at, const GameObject* object, const std::string& message) const {
    std::string where = at.jsonPath.empty() ? "root" : at.jsonPath;
    std::string text = "Template '" + at.templateName + "' " + where;
    if (object) text += " (object '" + ScopedPath(object) + "')";
    return text + ": " + message;
  }
  // The path of an object inside the tree being built, from its root.
  std::string ScopedPath(const GameObject* object) const {
    std::string path;
    // Stops at the built root, so that parents in the scene above it stay out of messages. Before
    // that root exists, as when the top JSON is not an object, the walk goes on to the top of the
    // scene.
    for (const GameObject* o = object; o; o = o->parent()) {
      path = path.empty() ? o->name : o->name + "/" + path;
      if (o == builtRoot) break;
    }
    return path;
  }

  const Template& top;
  // The first object made in this build, whichever template it comes from. Set once, and it ends
  // the paths ScopedPath writes.
  GameObject* builtRoot = nullptr;
  std::vector<PendingFields> pending;
  std::vector<std::shared_ptr<const Template>> nestedInUse;  // pending entries point into these
  // Cleared at the start of each Resolve. SetFields also reads it to tell a path that leads
  // nowhere from a value of the wrong kind.
  std::string resolveError;                                  // why the last Resolve found nothing
  int depth = 0;                                             // of the object whose children are being built
  int objects = 0;                                           // built so far
  // Once set it stays set: AddChildren ends its loops and BuildNested loads no further templates.
  bool full = false;                                         // kMaxObjects reached: nothing more is built
  int warnings = 0;

  // Counts one more object; false (saying so once) when the build is full.
  bool Room(const Origin& at, const GameObject* parent) {
    if (full) return false;
    // Called before the object is made, so exactly kMaxObjects can exist; the next request sets
    // `full`. The message goes straight to the log and not through Warn, so it appears even when
    // the warnings are used up.
    if (++objects <= kMaxObjects) return true;
    full = true;
    Log::Warning(Describe(
        at, parent, "the template builds more than " + std::to_string(kMaxObjects) + " objects; the rest is left out"));
    return false;
  }
};

// [SECTION] paths ------------------------------------------------------------------------

GameObject* ChildNamed(GameObject* o, const std::string& name) {
  // Of several children with the same name the first one wins. Those being destroyed are passed
  // over, so a path cannot end at an object that is about to go.
  for (auto& c : o->Children())
    if (c->name == name && !c->IsDestroying()) return c.get();
  return nullptr;
}

// Walks `path` one name at a time from `from`, then looks for `component` on the object reached;
// with no component name the object itself is the result. On failure it returns null and leaves
// the reason in resolveError for the caller to report. From "Panel/Close", the path "../Title"
// climbs to Panel and then finds its child Title.
Object* Builder::Resolve(GameObject* from, GameObject* scope, const std::string& path, const std::string& component) {
  resolveError.clear();
  if (!from) {
    resolveError = "its object is gone";
    return nullptr;
  }
  GameObject* at = from;
  std::string rest = path;
  // A leading '/' restarts at the scope and is cut off, so "/" alone leaves nothing to walk and
  // means the scope object itself.
  if (!rest.empty() && rest[0] == '/') {
    at = scope;
    rest = rest.substr(1);
  }
  size_t start = 0;
  while (at && start < rest.size()) {
    size_t slash = rest.find('/', start);
    std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? rest.size() : slash + 1;
    // Empty parts are skipped like ".", so "Panel//Close" and "Panel/Close/" both reach Close.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Checked before climbing, because the parent of the scope belongs to an enclosing template
      // or to the scene. For an override the scope is that of the outer template, so its paths may
      // climb out of the nested copy.
      if (at == scope) {
        resolveError = "'" + path + "' leads out of the template";
        return nullptr;
      }
      at = at->parent();
    } else {
      GameObject* next = ChildNamed(at, part);
      if (!next) {
        resolveError = "no object at '" + path + "' ('" + ScopedPath(at) + "' has no child '" + part + "')";
        return nullptr;
      }
      at = next;
    }
  }
  if (!at) {
    resolveError = "no object at '" + path + "'";
    return nullptr;
  }
  if (component.empty()) return at;
  // Asked before the components are searched, so that a misspelt type gets its own message and is
  // not reported as missing from the object.
  if (!TypeRegistry::Instance().Find(component)) {
    resolveError = "no component type '" + component + "'";
    return nullptr;
  }
  // The first match in the object's component order is taken, leaving out components being
  // destroyed.
  for (auto& c : at->Components())
    if (!c->IsDestroying() && TypeRegistry::Instance().IsA(*c, component)) return c.get();
  resolveError = "'" + path + "' has no " + component;
  return nullptr;
}

// [SECTION] objects, transforms and components ---------------------------------------------

std::string LastPart(const std::string& path) {
  // "Objects/Star" gives "Star"; a path without a slash is returned whole.
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs both passes between BeginBuild and EndBuild. A standard exception is caught here so that
// EndBuild still runs. If it came from the first pass the result is null; if it came while fields
// were being set, `root` is already known and the tree is returned with the remaining fields
// unset.
GameObject* Builder::Build(GameObject* parent) {
  std::vector<std::string> nesting{top.name()};
  Origin origin{top.name(), ""};
  Engine& engine = Engine::Current();
  engine.BeginBuild();
  GameObject* root = nullptr;
  try {
    root = BuildObject(top.root(), parent, origin, nullptr, nesting, true);
    // In queue order, which matters for overrides: they are queued after the copy's own entries,
    // so their values are written last and win.
    for (size_t i = 0; i < pending.size(); ++i) SetFields(pending[i]);
  } catch (const std::exception& e) {
    Log::Error("Template '" + top.name() + "' stopped building: " + e.what());
  }
  engine.EndBuild(root);
  return root;
}

// Makes the object for one JSON node and, through AddChildren, everything below it. A null `scope`
// means the node is the root of its template and becomes the scope for all paths below. `isRoot`
// only affects the default name. Returns null when nothing was built, and AddChildren then simply
// goes on to the next entry.
GameObject* Builder::BuildObject(const json& node, GameObject* parent, const Origin& origin, GameObject* scope,
                                 std::vector<std::string>& nesting, bool isRoot) {
  if (!node.is_object()) {
    Warn(origin, parent, "an object must be a JSON object, not " + Kind(node));
    return nullptr;
  }
  if (node.contains("template")) return BuildNested(node, parent, origin, scope, nesting);
  if (!Room(origin, parent)) return nullptr;

  // The kind is fixed when the object is created, so it must be decided before any keys are
  // applied. "rect" wins over "transform"; with neither, a parent without a rect makes the object
  // plain.
  TransformKind kind = TransformKind::Rect;
  if (node.contains("rect"))
    kind = TransformKind::Rect;
  else if (node.contains("transform") || (parent && !parent->rectTransform()))
    kind = TransformKind::Plain;
  std::string name = isRoot ? LastPart(origin.templateName) : "Object";
  GameObject* object = GameObject::Create(name, parent, kind);
  if (!builtRoot) builtRoot = object;
  if (!scope) scope = object;

  // Comes before components and children so that warnings about them already show the object's own
  // name.
  ApplyObjectKeys(object, node, origin);
  if (node.contains("rect") && node.contains("transform"))
    Warn(origin, object, "has both \"rect\" and \"transform\"; \"transform\" is ignored");
  // Own components are queued before the children's, which keeps `pending` in tree order with
  // parents first.
  if (node.contains("components"))
    AddComponents(object, node["components"], Origin{origin.templateName, Join(origin.jsonPath, "components")}, scope);
  if (node.contains("children"))
    AddChildren(object, node["children"], Origin{origin.templateName, Join(origin.jsonPath, "children")}, scope,
                nesting);
  // Reached only by a node without "template", so there is no copy whose fields could be
  // overridden.
  if (node.contains("overrides"))
    Warn(Origin{origin.templateName, Join(origin.jsonPath, "overrides")}, object,
         "\"overrides\" only apply to an object made from a \"template\"");
  return object;
}

// Builds the nested template's root as this node's object, then applies the node's own keys,
// components, children and overrides on top. When the copy cannot be made, an empty object takes
// its place, so the node's own children and components still have somewhere to go and sibling
// order is kept.
GameObject* Builder::BuildNested(const json& node, GameObject* parent, const Origin& origin, GameObject* scope,
                                 std::vector<std::string>& nesting) {
  const Origin at{origin.templateName, Join(origin.jsonPath, "template")};
  if (full) return nullptr;
  std::shared_ptr<const Template> nested;
  std::string problem;  // said once the stand-in has its name
  if (!node["template"].is_string()) {
    problem = "\"template\" must be a template path, not " + Kind(node["template"]);
  } else {
    std::string path = node["template"].get<std::string>();
    // `nesting` is the chain of templates now open, not a list of all those used. Two sibling
    // stars from "Objects/Star" are fine, while A holding B holding A is refused at the second A.
    if (std::find(nesting.begin(), nesting.end(), path) != nesting.end())
      problem = "'" + path + "' includes itself; it is left out";
    else if (static_cast<int>(nesting.size()) >= kMaxNesting)
      problem = "templates nest deeper than " + std::to_string(kMaxNesting) + "; '" + path + "' is left out";
    else if (!(nested = Template::Load(path)))
      problem = "template '" + path + "' cannot be loaded; an empty object stands in";
  }

  GameObject* object = nullptr;
  if (nested) {
    // `pending` will point into this template's JSON. The cache in Template::Load can replace its
    // parsed copy when the resource is loaded afresh, so the builder keeps its own share until it
    // is done.
    nestedInUse.push_back(nested);
    nesting.push_back(nested->name());
    // The copy is its own scope: its paths stay inside it.
    object = BuildObject(nested->root(), parent, Origin{nested->name(), ""}, nullptr, nesting, true);
    nesting.pop_back();
  }
  if (!object && (full || !Room(at, parent))) return nullptr;
  if (!object) {
    TransformKind kind =
        node.contains("transform") || (parent && !parent->rectTransform()) ? TransformKind::Plain : TransformKind::Rect;
    object = GameObject::Create(node["template"].is_string() ? LastPart(node["template"].get<std::string>()) : "Object",
                                parent, kind);
  }
  if (!builtRoot) builtRoot = object;
  // Still the caller's scope for an ordinary child, so components and children added here read
  // their paths from the outer template even though they sit on the copy.
  if (!scope) scope = object;

  // Runs after the copy has applied its own keys, so the values of this node replace them. Keys
  // that are absent here keep the copy's values.
  ApplyObjectKeys(object, node, origin);
  if (!problem.empty()) Warn(at, object, problem);
  if (node.contains("components"))
    AddComponents(object, node["components"], Origin{origin.templateName, Join(origin.jsonPath, "components")}, scope);
  if (node.contains("children"))
    AddChildren(object, node["children"], Origin{origin.templateName, Join(origin.jsonPath, "children")}, scope,
                nesting);
  // Last, so that all components of the copy, and those added by this node, exist when the
  // override paths are looked up.
  if (node.contains("overrides"))
    QueueOverrides(object, node["overrides"], Origin{origin.templateName, Join(origin.jsonPath, "overrides")}, scope);
  return object;
}

// Applies the keys that describe the object itself and warns about unknown ones. "components",
// "children", "template" and "overrides" are listed as known but left to the callers.
void Builder::ApplyObjectKeys(GameObject* object, const json& node, const Origin& origin) {
  static const char* known[] = {"name",       "active",   "layer",    "tag",       "rect",   "transform",
                                "components", "children", "template", "overrides", "comment"};
  // The name first, so that every message about this object names it.
  if (node.contains("name")) {
    if (node["name"].is_string())
      object->name = node["name"].get<std::string>();
    else
      Warn(Origin{origin.templateName, Join(origin.jsonPath, "name")}, object,
           "the name must be a string, not " + Kind(node["name"]));
  }
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    const Origin at{origin.templateName, Join(origin.jsonPath, key)};
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return key == k; }) == std::end(known)) {
      Warn(at, object,
           "unknown key '" + key +
               "' (an object has name, active, layer, tag, rect or transform, components, children)");
      continue;
    }
    const json& v = it.value();
    if (key == "active") {
      if (v.is_boolean())
        object->SetActive(v.get<bool>());
      else
        Warn(at, object, "active must be true or false, not " + Short(v));
    } else if (key == "layer") {
      // Must be written as an integer: 31 is accepted, while 32, -1 and 3.0 are refused and leave
      // the layer as it was.
      if (int layer = -1; v.is_number_integer() && ReadNumber(v, layer) && layer >= 0 && layer < 32)
        object->layer = layer;
      else
        Warn(at, object, "layer must be a whole number from 0 to 31, not " + Short(v));
    } else if (key == "tag") {
      if (v.is_string())
        object->tag = v.get<std::string>();
      else
        Warn(at, object, "the tag must be a string, not " + Kind(v));
    } else if (key == "rect") {
      // The transform kind cannot change any more at this point. For a nested copy it was chosen
      // by the inner template, so a "rect" here can meet a plain transform and is then only warned
      // about.
      if (RectTransform* rect = object->rectTransform())
        ApplyRect(rect, v, at, object);
      else
        Warn(at, object, "\"rect\" on an object with a plain transform (its template has \"transform\")");
    } else if (key == "transform") {
      // With both keys, building the object has already said "transform" is ignored.
      if (!object->rectTransform())
        ApplyTransform(object->transform(), v, at, object);
      else if (!node.contains("rect"))
        Warn(at, object, "\"transform\" on an object with a rect (its template has \"rect\"); use \"rect\"");
    }
  }
}

// Reads a value with an empty FieldContext. Meant for plain values such as vectors and rotations,
// since there is no way here to resolve a path or report a place inside the value.
template <class T>
bool ReadAs(const json& j, T& out) {
  return FieldCodec<T>::Read(j, out, FieldContext{});
}

// A single number scales all three axes: 1.2 gives {1.2, 1.2, 1.2}. Otherwise the vector starts at
// 1, so an axis the reader leaves untouched is not scaled to nothing. `out` is written only on
// success.
bool ReadScale(const json& j, Vector3& out) {
  if (j.is_number()) {
    float s = 1;
    if (!ReadNumber(j, s)) return false;
    out = {s, s, s};
    return true;
  }
  Vector3 v{1, 1, 1};
  if (!ReadAs(j, v)) return false;
  out = v;
  return true;
}

// Applies the keys in a fixed order and not in that of the JSON object, which nlohmann keeps
// sorted by name. Sorted, "offsetMin" would come before "sizeDelta" and "stretch" after both, and
// later setters would undo earlier ones.
void Builder::ApplyRect(RectTransform* rect, const json& j, const Origin& origin, GameObject* object) {
  if (!j.is_object()) {
    Warn(origin, object, "\"rect\" must be an object, not " + Kind(j));
    return;
  }
  // Reads j[key] from a const object, so it may only be called for a key that is known to be
  // present.
  auto bad = [&](const std::string& key, const std::string& kind) {
    Warn(Origin{origin.templateName, Join(origin.jsonPath, key)}, object,
         key + " wants " + kind + ", got " + Short(j[key]));
  };
  // First, so that explicit anchors and offsets can adjust the stretched rect. A value of false is
  // accepted and does nothing.
  if (j.contains("stretch")) {
    if (!j["stretch"].is_boolean())
      bad("stretch", "true or false");
    else if (j["stretch"].get<bool>())
      rect->Stretch();
  }
  struct VectorKey {
    const char* key;
    void (RectTransform::*set)(Vector2);
  };
  // The order of this table is the order of application, with the offsets last. It also feeds the
  // check for unknown keys below, so a key added here is accepted there too.
  static const VectorKey keys[] = {{"anchorMin", &RectTransform::SetAnchorMin},
                                   {"anchorMax", &RectTransform::SetAnchorMax},
                                   {"pivot", &RectTransform::SetPivot},
                                   {"sizeDelta", &RectTransform::SetSizeDelta},
                                   {"anchoredPosition", &RectTransform::SetAnchoredPosition},
                                   {"offsetMin", &RectTransform::SetOffsetMin},
                                   {"offsetMax", &RectTransform::SetOffsetMax}};
  for (const auto& k : keys) {
    if (!j.contains(k.key)) continue;
    Vector2 v;
    if (ReadAs(j[k.key], v))
      (rect->*k.set)(v);
    else
      bad(k.key, FieldKindName<Vector2>());
  }
  if (j.contains("rotation")) {
    Quaternion q;
    if (ReadAs(j["rotation"], q))
      rect->SetLocalRotation(q);
    else
      bad("rotation", FieldKindName<Quaternion>());
  }
  if (j.contains("scale")) {
    Vector3 s;
    if (ReadScale(j["scale"], s))
      rect->SetLocalScale(s);
    else
      bad("scale", "a number, [x, y] or [x, y, z]");
  }
  // A separate pass, because the code above looks up the keys it knows and would pass over a
  // misspelt one in silence.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    bool known = key == "stretch" || key == "rotation" || key == "scale" ||
                 std::any_of(std::begin(keys), std::end(keys), [&](const VectorKey& k) { return key == k.key; });
    if (!known)
      Warn(Origin{origin.templateName, Join(origin.jsonPath, key)}, object,
           "unknown rect key '" + key +
               "' (a rect has anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, "
               "offsetMin, offsetMax, stretch, rotation, scale)");
  }
}

// Applies the local position, rotation and scale of a plain transform. A value that cannot be read
// leaves that part as it was, and the other keys still apply.
void Builder::ApplyTransform(Transform* transform, const json& j, const Origin& origin, GameObject* object) {
  if (!j.is_object()) {
    Warn(origin, object, "\"transform\" must be an object, not " + Kind(j));
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const Origin at{origin.templateName, Join(origin.jsonPath, key)};
    const json& v = it.value();
    if (key == "position") {
      Vector3 p{0, 0, 0};
      if (ReadAs(v, p))
        transform->SetLocalPosition(p);
      else
        Warn(at, object, "position wants " + FieldKindName<Vector3>() + ", got " + Short(v));
    } else if (key == "rotation") {
      Quaternion q;
      if (ReadAs(v, q))
        transform->SetLocalRotation(q);
      else
        Warn(at, object, "rotation wants " + FieldKindName<Quaternion>() + ", got " + Short(v));
    } else if (key == "scale") {
      Vector3 s;
      if (ReadScale(v, s))
        transform->SetLocalScale(s);
      else
        Warn(at, object, "scale wants a number, [x, y] or [x, y, z], got " + Short(v));
    } else {
      Warn(at, object, "unknown transform key '" + key + "' (a transform has position, rotation, scale)");
    }
  }
}

// Creates the components at once but only queues their fields, because a field may refer to an
// object that is built later. An entry that cannot be used is skipped and the rest of the list
// goes on.
void Builder::AddComponents(GameObject* object, const json& list, const Origin& origin, GameObject* scope) {
  if (!list.is_array()) {
    Warn(origin, object, "\"components\" must be a list, not " + Kind(list));
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    const Origin at{origin.templateName, origin.jsonPath + "[" + std::to_string(i) + "]"};
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      Warn(at, object, "a component needs \"type\": the name of a component type");
      continue;
    }
    const std::string typeName = entry["type"].get<std::string>();
    const ComponentType* type = TypeRegistry::Instance().Find(typeName);
    if (!type) {
      Warn(Origin{at.templateName, Join(at.jsonPath, "type")}, object,
           "unknown component type '" + typeName + "'; left out");
      continue;
    }
    // A type can be registered without a way to add it; other fields may still refer to such a
    // type.
    if (!type->add) {
      Warn(Origin{at.templateName, Join(at.jsonPath, "type")}, object,
           "component type '" + typeName + "' cannot be made from a template; left out");
      continue;
    }
    Component* component = nullptr;
    Engine::Guard(object, ("creating " + typeName).c_str(), [&] { component = type->add(*object); });
    // Still null when creation failed inside the guard. Nothing is queued then, so the entry's
    // fields are not touched.
    if (!component) continue;
    // `&entry` points at the element inside the template's JSON, not at a local copy, so it stays
    // valid after this loop and while `pending` grows.
    pending.push_back(
        {Ref<Component>(component), type, &entry, at, Ref<GameObject>(object), Ref<GameObject>(scope), false});
  }
}

void Builder::AddChildren(GameObject* object, const json& list, const Origin& origin, GameObject* scope,
                          std::vector<std::string>& nesting) {
  if (!list.is_array()) {
    Warn(origin, object, "\"children\" must be a list, not " + Kind(list));
    return;
  }
  // Before the depth check, so that an object at the limit with an empty list causes no warning
  // about children left out.
  if (list.empty()) return;
  // The root's children are built with depth 1, so objects can lie at most kMaxDepth levels below
  // the root of the build.
  if (depth >= kMaxDepth) {
    Warn(origin, object,
         "objects nest deeper than " + std::to_string(kMaxDepth) + " levels; the children below are left out");
    return;
  }
  ++depth;
  // `full` is tested on each round because a child's subtree may have used up the last room. The
  // index in the origin is the place in the JSON list, even when earlier entries built nothing.
  for (size_t i = 0; i < list.size() && !full; ++i)
    BuildObject(list[i], object, Origin{origin.templateName, origin.jsonPath + "[" + std::to_string(i) + "]"}, scope,
                nesting, false);
  --depth;
}

// Finds the overridden components now, while resolveError still tells why a path failed, and
// queues their fields for the second pass like those of ordinary entries.
void Builder::QueueOverrides(GameObject* nestedRoot, const json& list, const Origin& origin, GameObject* scope) {
  if (!list.is_array()) {
    Warn(origin, nestedRoot, "\"overrides\" must be a list, not " + Kind(list));
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    const Origin at{origin.templateName, origin.jsonPath + "[" + std::to_string(i) + "]"};
    if (!entry.is_object() || !entry.contains("component") || !entry["component"].is_string()) {
      Warn(at, nestedRoot, "an override needs \"component\": the type whose fields it sets");
      continue;
    }
    // Without a string here the override applies to a component on the copy's root itself.
    std::string path = entry.contains("path") && entry["path"].is_string() ? entry["path"].get<std::string>() : ".";
    std::string typeName = entry["component"].get<std::string>();
    // Inside the copy: its root is the scope for finding the overridden object.
    Object* found = Resolve(nestedRoot, nestedRoot, path, typeName);
    auto* component = dynamic_cast<Component*>(found);
    if (!component) {
      Warn(Origin{at.templateName, Join(at.jsonPath, "path")}, nestedRoot, resolveError);
      continue;
    }
    // Taken from the component that was found and not from the name in the override, so the fields
    // of its actual type are the ones that can be set.
    const ComponentType* type = TypeRegistry::Instance().FindFor(*component);
    pending.push_back({Ref<Component>(component), type, &entry, at, Ref<GameObject>(component->gameObject()),
                       Ref<GameObject>(scope), true});
  }
}

// [SECTION] fields, once the tree exists ---------------------------------------------------------

void Builder::SetFields(const PendingFields& p) {
  Component* component = p.component.Get();
  GameObject* owner = p.owner.Get();
  // Quietly drops the entry when its component or object has gone since it was queued, or when no
  // type was found for an overridden component.
  if (!component || !owner || !p.type) return;
  const json& entry = *p.entry;
  const std::string typeName = p.type->name;

  FieldContext ctx;
  GameObject* scope = p.scope.Get();
  // Paths start at the object that owns the component, and '/' means the scope stored with the
  // entry. If that scope is gone, a path starting with '/' finds nothing.
  ctx.resolve = [this, owner, scope](const std::string& path, const std::string& type) {
    return Resolve(owner, scope, path, type);
  };
  ctx.pathOf = [this](const Object* o) -> std::string {
    if (auto* go = dynamic_cast<const GameObject*>(o)) return ScopedPath(go);
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject() ? ScopedPath(c->gameObject()) : "?";
    return "?";
  };

  // Keys that are accounted for. Whatever is in the entry but not in this list by the end is
  // reported as an unknown field.
  std::vector<std::string> used{"type", "enabled", "comment"};
  if (p.isOverride) {
    used = {"component", "path", "enabled", "comment"};
  }
  // Goes through the type's fields and not the entry's keys, since the JSON object holds its keys
  // sorted by name and would lose the declared order.
  for (const FieldInfo* field : p.type->AllFields()) {
    if (!entry.contains(field->name)) continue;
    // Marked before reading, so that a field with a bad value gets one warning about the value and
    // not a second one calling it unknown.
    used.push_back(field->name);
    const Origin at{p.origin.templateName, Join(p.origin.jsonPath, field->name)};
    // Lets a reader report a place inside the value, such as one action in a list. `where` is
    // appended as it comes, so it must bring its own '[' or '.'. The lambda refers to this round's
    // `at` and must not be called after the round ends.
    ctx.report = [this, &at, owner](const std::string& where, const std::string& message) {
      Warn(Origin{at.templateName, at.jsonPath + where}, owner, message);
    };
    // A reader may fail without looking up a path. Without this reset, the reason left by an
    // earlier field would be printed for this one.
    resolveError.clear();
    bool ok = false;
    Engine::Guard(component, ("setting field " + field->name).c_str(),
                  [&] { ok = field->read(*component, entry[field->name], ctx); });
    if (ok) continue;
    if (!resolveError.empty())
      Warn(at, owner, typeName + "." + field->name + ": " + resolveError);
    else
      Warn(at, owner,
           typeName + "." + field->name + " wants " + (field->kind.empty() ? "another kind of value" : field->kind) +
               ", got " + Short(entry[field->name]));
  }
  // Done after the fields, so the component is switched on or off with its values already in
  // place. A type that declares a field named "enabled" is left to the loop above.
  if (entry.contains("enabled") && !p.type->FindField("enabled")) {
    if (entry["enabled"].is_boolean())
      component->SetEnabled(entry["enabled"].get<bool>());
    else
      Warn(Origin{p.origin.templateName, Join(p.origin.jsonPath, "enabled")}, owner,
           "enabled must be true or false, not " + Short(entry["enabled"]));
  }
  for (auto it = entry.begin(); it != entry.end(); ++it)
    if (std::find(used.begin(), used.end(), it.key()) == used.end())
      Warn(Origin{p.origin.templateName, Join(p.origin.jsonPath, it.key())}, owner,
           typeName + " has no field '" + it.key() + "'");
}

}  // namespace

// [SECTION] entry points -----------------------------------------------------------------------

GameObject* Instantiate(const Template& source, GameObject* parent) {
  // A fresh Builder for each call, so limits and warning counts start again with every instance.
  // `source` must stay alive during the call, and nothing built refers to the Builder afterwards
  // through its queue.
  Builder builder(source);
  GameObject* root = builder.Build(parent);
  // Follows the more specific message already logged, and names the template the caller asked for
  // even when the cause lay in a nested one.
  if (!root) Log::Warning("Template '" + source.name() + "' built nothing");
  return root;
}

}  // namespace engine
