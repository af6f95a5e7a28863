#include "app/Browser.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/log/Log.h"
#include "engine/resources/RemoteStore.h"

namespace app {

bool TakeOfflineNews(const std::string& json) {
  const nlohmann::json news = nlohmann::json::parse(json, nullptr, false);
  auto files = [&](const char* key, std::vector<std::string>& out) {
    if (!news.contains(key)) return true;
    if (!news[key].is_array()) return false;
    for (const auto& file : news[key]) {
      if (!file.is_string()) return false;
      out.push_back(file.get<std::string>());
    }
    return true;
  };
  auto number = [&](const char* key, double& out) {
    if (!news.contains(key)) return true;
    if (!news[key].is_number() || news[key].get<double>() < 0) return false;
    out = news[key].get<double>();
    return true;
  };
  auto flag = [&](const char* key, bool& out) {
    if (!news.contains(key)) return true;
    if (!news[key].is_boolean()) return false;
    out = news[key].get<bool>();
    return true;
  };
  std::vector<std::string> kept, unkept;
  engine::RemoteStore::KeepProgress progress;
  bool online = engine::RemoteStore::online();
  const bool hasProgress = news.is_object() && news.contains("storeBytes");
  if (!news.is_object() || !files("kept", kept) || !files("unkept", unkept) || !flag("online", online) ||
      !number("storeBytes", progress.storeBytes) || !number("keptBytes", progress.keptBytes) ||
      !flag("running", progress.running) || !flag("failed", progress.failed)) {
    engine::Log::Warning("The page's news of offline play is malformed and is left aside: " + json.substr(0, 120));
    return false;
  }
  engine::RemoteStore::SetOnline(online);
  engine::RemoteStore::SetKept(unkept, false);
  engine::RemoteStore::SetKept(kept);
  if (hasProgress) engine::RemoteStore::SetKeepProgress(progress);
  return true;
}

}  // namespace app

#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/RemoteStore.h"
#include "engine/scene/Engine.h"
#include "engine/templates/SceneDump.h"
#include "engine/text/Unicode.h"

// The page's side (web/shell): hooks it may or may not have set.
EM_JS(void, lw_tell_first_frame, (), {
  if (Module.lwFirstFrame) Module.lwFirstFrame();
});
EM_JS(void, lw_tell_ended, (int status), {
  if (Module.lwEnded) Module.lwEnded(status);
});
EM_JS(void, lw_fetch, (const char* file), { Module.lwFetch(UTF8ToString(file)); });
EM_JS(void, lw_keep_all, (), {
  if (Module.lwKeepAll) Module.lwKeepAll();
});

namespace app {

namespace {
std::function<void()> pageFrame;
engine::Engine* pageEngine = nullptr;
bool firstFrameTold = false;
bool quitTold = false;

// The page's list of the store's files it brings on first need.
constexpr const char* kRemoteList = "/page/remote.json";

void OneFrame() {
  pageFrame();
  if (engine::Platform::quitRequested() && !quitTold) {
    quitTold = true;
    engine::Log::Message("A web page cannot close itself; the game goes on");
  }
  if (!firstFrameTold) {
    firstFrameTold = true;
    lw_tell_first_frame();
  }
}

void PushKey(SDL_Keycode key, SDL_Scancode code, Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = code;
  SDL_PushEvent(&e);
}
}  // namespace

void ConnectPage() {
  if (!engine::RemoteStore::LoadList(kRemoteList)) return;
  engine::RemoteStore::SetFetcher([](const std::string& file) { lw_fetch(file.c_str()); });
  engine::RemoteStore::SetKeeper([] { lw_keep_all(); });
  // The interface speaks the UI language, the packs and words the learning
  // language: both are fetched ahead, and again when either changes.
  ResourcesManager::onLanguageUpdate.Subscribe(
      [] { ResourcesManager::FetchLanguageAhead(ResourcesManager::currentLanguageCode()); });
  Settings::onLearningLanguageUpdate.Subscribe(
      [] { ResourcesManager::FetchLanguageAhead(Settings::learningLanguage()); });
}

void RunInBrowser(engine::Engine& engine, std::function<void()> frame) {
  pageEngine = &engine;
  pageFrame = std::move(frame);
  // 0 frames a second: one frame per animation frame of the page.
  emscripten_set_main_loop(OneFrame, 0, 1);
}

void TellPageEnded(int status) { lw_tell_ended(status); }

}  // namespace app

// Called by the page.
extern "C" {

// The scene as JSON (the page frees the string with _free).
EMSCRIPTEN_KEEPALIVE char* lw_dump() {
  std::string text = app::pageEngine ? engine::SceneDump::Write(*app::pageEngine).dump() : std::string("null");
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// The page brought a file the game asked for (ok 1), or gave up on it.
EMSCRIPTEN_KEEPALIVE void lw_file_arrived(const char* file, int ok, const char* reason) {
  if (ok)
    engine::RemoteStore::Arrived(file);
  else
    engine::RemoteStore::Failed(file, reason);
}

// The page wrote a file the game may not have asked for yet (a slice).
EMSCRIPTEN_KEEPALIVE void lw_file_landed(const char* file) { engine::RemoteStore::Landed(file); }
// What may be played offline (app::TakeOfflineNews).
EMSCRIPTEN_KEEPALIVE void lw_offline_news(const char* json) { app::TakeOfflineNews(json ? json : ""); }

// The browser's back gesture: the back key, pressed and released.
EMSCRIPTEN_KEEPALIVE void lw_back_key() {
  app::PushKey(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, SDL_KEYDOWN);
  app::PushKey(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, SDL_KEYUP);
}

// The page's hidden text input (web/shell/textinput.js): what was typed,
// an input method's composition, and Backspace (0) or Enter (1).
EMSCRIPTEN_KEEPALIVE void lw_text_typed(const char* text) { engine::Input::InjectText(text ? text : ""); }
EMSCRIPTEN_KEEPALIVE void lw_text_composing(const char* text) {
  const std::string composition = text ? text : "";
  engine::Input::InjectComposition(composition, engine::Unicode::Length(composition));
}
EMSCRIPTEN_KEEPALIVE void lw_text_key(int which) {
  const engine::Key key = which == 1 ? engine::Key::Return : engine::Key::Backspace;
  engine::Input::InjectKey(key, true);
  engine::Input::InjectKey(key, false);
}

}  // extern "C"

#else

namespace app {
void ConnectPage() {}
// The browser build's signature: there the frame is kept, moved in.
void RunInBrowser(engine::Engine&, std::function<void()>) {}  // NOLINT(performance-unnecessary-value-param)
void TellPageEnded(int) {}
}  // namespace app

#endif
