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

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/FramePacer.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/RemoteStore.h"
#include "engine/scene/Engine.h"
#include "engine/templates/SceneDump.h"
#include "engine/text/Unicode.h"

using namespace lw;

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

// The loop: lw_tick at each animation frame, or on a timer while the screen
// rests; what the page does with its fingers, keys and size wakes a resting
// loop at the next animation frame. A hidden page gets no frames at all.
// clang-format off
EM_JS(void, lw_loop_start, (), {
  var loop = { steps: 0, drawn: 0, lastDrawAt: 0, lastMoveAt: 0, wakes: 0, wokenAt: 0, resting: false, timer: 0 };
  Module['lwLoop'] = loop;
  var tick = function(woken) {
    loop.timer = 0;
    Module['_lw_tick'](woken ? 1 : 0);
  };
  var onFrame = function() { tick(false); };
  loop.next = function(ms) {
    loop.resting = ms > 0;
    if (ms > 0 && !document.hidden) loop.timer = setTimeout(onFrame, ms);
    else requestAnimationFrame(onFrame);
  };
  loop.wake = function() {
    if (!loop.timer) return;
    clearTimeout(loop.timer);
    loop.timer = 0;
    loop.wakes++;
    requestAnimationFrame(function() {
      loop.wokenAt = performance.now();
      tick(true);
    });
  };
  ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'touchstart', 'touchmove', 'touchend',
   'touchcancel', 'mousedown', 'mousemove', 'mouseup', 'wheel', 'keydown', 'keyup', 'resize', 'focus', 'blur']
    .forEach(function(type) { window.addEventListener(type, loop.wake, { capture: true, passive: true }); });
  document.addEventListener('visibilitychange', loop.wake);
  requestAnimationFrame(onFrame);
});
EM_JS(void, lw_loop_next, (double waitMs, int drew, int moved), {
  var loop = Module['lwLoop'];
  loop.steps++;
  if (drew) {
    loop.drawn++;
    loop.lastDrawAt = performance.now();
  }
  if (moved) loop.lastMoveAt = loop.lastDrawAt;
  loop.next(waitMs);
});
// clang-format on
EM_JS(void, lw_loop_wake, (), {
  if (Module['lwLoop']) Module['lwLoop'].wake();
});
// Asked before the renderer makes its WebGL context.
EM_JS(void, lw_keep_drawing_buffer, (), { EGL.contextAttributes.preserveDrawingBuffer = true; });

namespace app {

namespace {
PageFrame pageFrame;
engine::Engine* pageEngine = nullptr;
// The browser's animation frames come at the display's rate, 60 Hz when
// nobody says otherwise.
const FramePacer pagePacer(60);
FramePacer::Stillness pageStillness;
bool firstFrameTold = false;
bool quitTold = false;

// The page's list of the store's files it brings on first need.
constexpr const char* kRemoteList = "/page/remote.json";

void OneFrame(bool woken) {
  const double start = emscripten_get_now() / 1000.0;
  if (woken) {
    pageFrame.catchUp(pagePacer.CatchUpBefore(pageFrame.sinceLastStep()));
    // What a touch starts may take a few frames to move a pixel (a button
    // growing from rest): the loop stays awake at the full rate meanwhile.
    pageStillness = FramePacer::Stillness();
  }
  pageFrame.frame();
  const bool drew = pageFrame.drew();
  const bool onlyDrifts = pageFrame.drewOnlyDrifts();
  pageStillness.After(drew, onlyDrifts);
  const double wait = pageStillness.resting()
                          ? pagePacer.RestAfter(start, emscripten_get_now() / 1000.0, pageStillness.drifting())
                          : 0.0;
  // A resting loop that is already late steps at the next animation frame.
  lw_loop_next(wait > 0 ? std::max(wait * 1000.0, 1.0) : 0.0, drew ? 1 : 0, drew && !onlyDrifts ? 1 : 0);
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

bool KeepCanvasPicture() {
  lw_keep_drawing_buffer();
  return true;
}

void RunInBrowser(engine::Engine& engine, PageFrame frame) {
  pageEngine = &engine;
  pageFrame = std::move(frame);
  lw_loop_start();
  // The page calls lw_tick from now on; main ends here, the game lives on.
  emscripten_exit_with_live_runtime();
}

void TellPageEnded(int status) { lw_tell_ended(status); }

}  // namespace app

// Called by the page.
extern "C" {

// One frame of the page's loop; `woken` when an event ended a rest.
EMSCRIPTEN_KEEPALIVE void lw_tick(int woken) { app::OneFrame(woken != 0); }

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
  // What waited for it (a cover, a picture) goes on at once.
  lw_loop_wake();
}

// The page wrote a file the game may not have asked for yet (a slice).
EMSCRIPTEN_KEEPALIVE void lw_file_landed(const char* file) { engine::RemoteStore::Landed(file); }
// What may be played offline (app::TakeOfflineNews).
EMSCRIPTEN_KEEPALIVE void lw_offline_news(const char* json) { app::TakeOfflineNews(json ? json : ""); }

// The browser's back gesture: the back key, pressed and released.
EMSCRIPTEN_KEEPALIVE void lw_back_key() {
  app::PushKey(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, SDL_KEYDOWN);
  app::PushKey(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, SDL_KEYUP);
  lw_loop_wake();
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
bool KeepCanvasPicture() { return false; }
// The browser build's signature: there the frame is kept, moved in.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void RunInBrowser(engine::Engine&, PageFrame) {}
void TellPageEnded(int) {}
}  // namespace app

#endif
