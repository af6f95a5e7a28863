/*
 * Reads the two store addresses from a JSON resource at the first question and keeps them, so
 * later questions cost no reading and give no second warning. Read fetches and parses the file,
 * Checked judges each address, and the two getters return references into the kept Links, which
 * end when the statics are reset.
 */
#include "menus/StoreLinks.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "core/ResourcesManager.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StaticState.h"
#include "engine/resources/ResourceStore.h"

namespace lw {

namespace {

constexpr const char* kResource = "StoreLinks";

struct Links {
  std::string gamePage;
  std::string makerPage;
};

std::optional<Links> links;

// The fallback stands in for a missing key or a value that is no text. A refused address gives ""
// instead, so a mistyped gamePage hides its button and does not lead to the default page. An empty
// text in the file passes without a warning.
std::string Checked(const nlohmann::json& file, const char* key, const std::string& fallback) {
  if (!file.is_object() || !file.contains(key)) {
    engine::Log::Warning(std::string("StoreLinks: ") + kResource + ".json has no \"" + key + "\"");
    return fallback;
  }
  const nlohmann::json& value = file[key];
  if (!value.is_string()) {
    engine::Log::Warning(std::string("StoreLinks: \"") + key + "\" in " + kResource + ".json is not a text");
    return fallback;
  }
  const std::string address = value.get<std::string>();
  if (!address.empty() && !engine::Platform::IsOpenableUrl(address)) {
    engine::Log::Warning(std::string("StoreLinks: \"") + key + "\" in " + kResource +
                         ".json is no https, http or appstream address; its button is left out: '" + address + "'");
    return "";
  }
  return address;
}

const Links& Read() {
  if (links) return *links;
  const std::string defaultGamePage = "appstream://" + engine::Platform::appId();
  nlohmann::json file;
  auto text = ResourcesManager::Load<engine::TextAsset>(AssetsPath::Root, kResource);
  if (!text) {
    engine::Log::Warning(std::string("StoreLinks: no ") + kResource +
                         ".json in the resources; the game's page is its software-centre page");
  } else {
    // With exceptions off, broken JSON gives a discarded value, which is no object and so ends in
    // the defaults below.
    file = nlohmann::json::parse(text->text, nullptr, false);
    if (file.is_discarded() || !file.is_object())
      engine::Log::Warning(std::string("StoreLinks: ") + kResource + ".json is not a JSON object; using the defaults");
  }
  Links read;
  if (file.is_object()) {
    read.gamePage = Checked(file, "gamePage", defaultGamePage);
    read.makerPage = Checked(file, "makerPage", "");
  } else {
    read.gamePage = defaultGamePage;
  }
  links = read;
  return *links;
}

}  // namespace

const std::string& StoreLinks::gamePage() { return Read().gamePage; }
const std::string& StoreLinks::makerPage() { return Read().makerPage; }
void StoreLinks::ResetStaticsForTests() { links.reset(); }

LW_STATIC_RESET("StoreLinks", Game, [] { StoreLinks::ResetStaticsForTests(); })

}  // namespace lw
