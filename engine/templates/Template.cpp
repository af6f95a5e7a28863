// Loading and parsing templates.
#include "engine/templates/Template.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/render/Sprite.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

namespace {

struct CacheEntry {
  std::weak_ptr<Asset> asset;
  std::shared_ptr<const Template> parsed;  // null: the file is not JSON
};

std::map<std::string, CacheEntry>& Cache() {
  static std::map<std::string, CacheEntry> cache;
  return cache;
}

constexpr int kMaxJsonDepth = limits::kJsonDepth;  // engine/platform/Limits.h

// Builds the JSON value like nlohmann's own parser and remembers where the
// first error was. Values nest at most kMaxJsonDepth deep: printing or
// copying a value follows its nesting on the stack.
class TemplateSax : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
  explicit TemplateSax(nlohmann::json& root) : Base(root, false) {}

  bool start_object(std::size_t n) { return Deeper() && Base::start_object(n); }
  bool end_object() {
    --depth;
    return Base::end_object();
  }
  bool start_array(std::size_t n) { return Deeper() && Base::start_array(n); }
  bool end_array() {
    --depth;
    return Base::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    Fail(position, e.what());
    return false;
  }
  void Fail(std::size_t position, std::string why) {
    if (failed) return;
    failed = true;
    at = position;
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    if (auto close = why.find("] "); why.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      why = why.substr(close + 2);
    if (auto colon = why.find(": "); why.rfind("parse error", 0) == 0 && colon != std::string::npos)
      why = why.substr(colon + 2);
    reason = std::move(why);
  }

  bool failed = false;
  std::size_t at = 0;  // bytes read when it failed
  std::string reason;

 private:
  bool Deeper() {
    if (++depth <= kMaxJsonDepth) return true;
    Fail(std::string::npos, "values nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    return false;
  }
  int depth = 0;
};

}  // namespace

std::shared_ptr<const Template> Template::Parse(const std::string& text, const std::string& name) {
  nlohmann::json root;
  TemplateSax sax(root);
  // Every JSON problem (bad syntax, a number too large for JSON, invalid
  // UTF-8, nesting too deep) is a template error; nothing escapes.
  try {
    if (nlohmann::json::sax_parse(text, &sax) && !sax.failed)
      return std::make_shared<const Template>(std::move(root), name);
  } catch (const std::exception& e) {
    sax.Fail(std::string::npos, e.what());
  }
  std::string where;
  if (sax.at != std::string::npos) {
    const size_t byte = std::min(sax.at > 0 ? sax.at - 1 : 0, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < byte; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    where = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  }
  Log::Warning("Template '" + name + "' is not JSON: " + where + (sax.reason.empty() ? "it is cut short" : sax.reason));
  return nullptr;
}

std::shared_ptr<const Template> Template::Load(const std::string& path) {
  std::shared_ptr<Asset> asset = ResourceStore::Load(AssetKind::Template, path);
  auto* text = dynamic_cast<TextAsset*>(asset.get());
  if (!text) {
    Log::Warning("Template '" + path + "' not found in the resources");
    return nullptr;
  }
  CacheEntry& entry = Cache()[path];
  if (entry.asset.lock() == asset) return entry.parsed;
  entry.asset = asset;
  entry.parsed = Parse(text->text, path);
  return entry.parsed;
}

GameObject* InstantiateTemplate(const std::string& path, GameObject* parent) {
  auto source = Template::Load(path);
  return source ? Instantiate(*source, parent) : nullptr;
}

void RegisterTemplateScene(Engine& engine, const std::string& sceneName, const std::string& templatePath) {
  engine.RegisterScene(sceneName, [templatePath] { InstantiateTemplate(templatePath); });
}

namespace {

std::shared_ptr<const Template> TemplateIfThere(const std::string& path) {
  return ResourceStore::Exists(AssetKind::Template, path) ? Template::Load(path) : nullptr;
}

// The component type an entry ("type") or override ("component") of a
// template names, if it is registered.
const ComponentType* EntryType(const nlohmann::json& entry, const char* typeKey) {
  const auto type = entry.find(typeKey);
  if (type == entry.end() || !type->is_string()) return nullptr;
  return TypeRegistry::Instance().Find(type->get<std::string>());
}

// The picture fields of one component entry or override of a template.
void AskComponentPictures(const nlohmann::json& entry, const ComponentType& described, bool prepare) {
  static const std::string picture = FieldCodec<std::shared_ptr<Sprite>>::kKind;
  static const std::string pictures = FieldKindName<std::vector<std::shared_ptr<Sprite>>>();
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const FieldInfo* field = described.FindField(it.key());
    if (!field || (field->kind != picture && field->kind != pictures)) continue;
    if (it->is_string() && !it->get_ref<const std::string&>().empty())
      ResourceStore::LoadAhead(AssetKind::Sprite, it->get<std::string>(), prepare);
    else if (it->is_array())
      for (const auto& one : *it)
        if (one.is_string() && !one.get_ref<const std::string&>().empty())
          ResourceStore::LoadAhead(AssetKind::Sprite, one.get<std::string>(), prepare);
  }
}

// Every component entry and override of a template, nested templates' first,
// then the object's own, then its children's, each with whether it lies
// under a component whose type reduces its pictures.
using EntryVisit = std::function<void(const nlohmann::json& entry, const ComponentType& type, bool reduced)>;
void VisitEntries(const nlohmann::json& object, int depth, bool reduced, const EntryVisit& visit) {
  if (!object.is_object() || depth > 16) return;  // a template that names itself stops here
  std::vector<std::pair<const nlohmann::json*, const ComponentType*>> entries;
  for (const char* list : {"components", "overrides"})
    if (const auto found = object.find(list); found != object.end() && found->is_array())
      for (const auto& entry : *found) {
        const ComponentType* type =
            entry.is_object() ? EntryType(entry, list[0] == 'c' ? "type" : "component") : nullptr;
        if (!type) continue;
        entries.emplace_back(&entry, type);
        for (const ComponentType* t = type; t && !reduced; t = t->Base()) reduced = t->reducesPictures;
      }
  // A nested template that is missing says so when it is built; one that is
  // there is parsed now, once, for the build too.
  if (const auto nested = object.find("template"); nested != object.end() && nested->is_string())
    if (const auto copy = TemplateIfThere(nested->get<std::string>()))
      VisitEntries(copy->root(), depth + 1, reduced, visit);
  for (const auto& [entry, type] : entries) visit(*entry, *type, reduced);
  if (const auto children = object.find("children"); children != object.end() && children->is_array())
    for (const auto& child : *children) VisitEntries(child, depth + 1, reduced, visit);
}

}  // namespace

void Template::LoadPicturesAhead() const {
  // What its components build as soon as they start, then its own pictures.
  VisitEntries(json, 0, false, [](const nlohmann::json& entry, const ComponentType& type, bool) {
    const ComponentType* asking = &type;
    while (asking && !asking->asksAhead) asking = asking->Base();
    if (asking) asking->asksAhead(entry);
  });
  VisitEntries(json, 0, false, AskComponentPictures);
}

void Template::LoadPicturesAhead(const std::string& path) {
  // A component that asks ahead for a template that holds it again stops here.
  static std::set<std::string> asking;
  if (!asking.insert(path).second) return;
  if (const auto source = TemplateIfThere(path)) source->LoadPicturesAhead();
  asking.erase(path);
}

}  // namespace engine
