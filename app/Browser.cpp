#include "app/Browser.h"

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
void RunInBrowser(engine::Engine&, std::function<void()> frame) { (void)frame; }
void TellPageEnded(int) {}
}  // namespace app

#endif
