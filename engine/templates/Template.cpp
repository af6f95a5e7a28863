// Loading and parsing templates.
#include "engine/templates/Template.h"

#include <map>

#include "engine/log/Log.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"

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

}  // namespace

std::shared_ptr<const Template> Template::Parse(const std::string& text, const std::string& name) {
  try {
    return std::make_shared<const Template>(nlohmann::json::parse(text), name);
  } catch (const nlohmann::json::parse_error& e) {
    size_t byte = e.byte > 0 ? e.byte - 1 : 0;
    if (byte > text.size()) byte = text.size();
    int line = 1, column = 1;
    for (size_t i = 0; i < byte; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string reason = e.what();
    if (auto colon = reason.find(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
    Log::Warning("Template '" + name + "' is not JSON: line " + std::to_string(line) + ", column " +
                 std::to_string(column) + ": " + reason);
  }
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
  if (!entry.parsed) Log::Warning("Template '" + path + "' (" + path + ".json) yields nothing");
  return entry.parsed;
}

GameObject* InstantiateTemplate(const std::string& path, GameObject* parent) {
  auto source = Template::Load(path);
  return source ? Instantiate(*source, parent) : nullptr;
}

void RegisterTemplateScene(Engine& engine, const std::string& sceneName, const std::string& templatePath) {
  engine.RegisterScene(sceneName, [templatePath] { InstantiateTemplate(templatePath); });
}

}  // namespace engine
