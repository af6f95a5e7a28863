#include "app/App.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/Browser.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/StartScene.h"
#include "app/Validator.h"
#include "audio/AudioServicesDump.h"
#include "audio/SoundLog.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"
#include "engine/templates/SceneDump.h"
#include "engine/templates/Template.h"
#include "packs/CoreServicesDump.h"
#include "ui/UIServicesDump.h"

namespace app {

namespace fs = std::filesystem;

namespace {

fs::path DefaultResources() {
  char* base = SDL_GetBasePath();
  fs::path dir = base ? fs::path(base) / "resources" : fs::path("resources");
  SDL_free(base);
  return dir;
}

void SetUpServices(const AppOptions& o) {
  engine::ResourceStore::SetRoot(o.resourcesDir.empty() ? DefaultResources() : fs::path(o.resourcesDir));
  fs::path data = o.dataDir.empty()
                      ? engine::SettingsStore::DefaultFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
                      : fs::path(o.dataDir);
  engine::SettingsStore::Open(data);
  engine::Platform::SetDataFolder(data);
  std::vector<std::string> locales;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var)) locales.emplace_back(v);
  engine::Platform::SetEnvironmentLocales(locales);
  if (!o.lang.empty()) engine::Platform::SetSystemLanguageOverride(engine::Platform::LanguageFromLocale(o.lang));
  if (o.seed) engine::Random::InitState(static_cast<int>(*o.seed));
  if (!o.soundLog.empty()) SoundLog::Open(o.soundLog);
}

// The starting scene is built from this template.
constexpr const char* kStartScene = "Main";
constexpr const char* kStartTemplate = "Scenes/Main";

void StartScene(engine::Engine& engine) {
  engine::SceneDump::AddSection("core", CoreServicesDump);
  engine::SceneDump::AddSection("audio", AudioServicesDump);
  engine::SceneDump::AddSection("ui", UIServicesDump);
  if (engine::ResourceStore::Exists(engine::AssetKind::Template, kStartTemplate)) {
    engine::RegisterTemplateScene(engine, kStartScene, kStartTemplate);
  } else {
    // Resources without a starting template (tests, an older store): the
    // bare app root still starts every service.
    engine::Log::Warning(std::string("No starting scene template '") + kStartTemplate +
                         "' in the resources; starting with the bare app root");
    engine.RegisterScene(kStartScene, [&engine] { BuildStartScene(engine); });
  }
  engine.LoadScene(kStartScene);
}

int RunHeadless(const AppOptions& o) {
  std::optional<Script> script;
  if (!o.script.empty()) {
    std::string error;
    script = Script::Load(o.script, error);
    if (!script) {
      engine::Log::Error("Script: " + error);
      return 2;
    }
  }

  engine::Engine engine;
  engine::AudioDevice::OpenHeadless();
  engine::EventSystem events(engine);
  engine::Input::SetScreenSize(o.width, o.height);
  // Headless frames are drawn only when a screenshot asks: the software
  // rasteriser is slow and nobody looks in between.
  auto renderer = engine::Renderer::CreateOffscreen(o.width, o.height);
  if (renderer) {
    renderer->Attach(engine);
    renderer->drawEachFrame = false;
  }
  StartScene(engine);
  const float step = 1.0f / 60.0f;
  engine.Step(step);  // the starting scene is built at the end of the first frame

  RunnerOptions runner;
  runner.step = step;
  runner.outputDir = o.screenshotDir;
  if (renderer)
    runner.screenshot = [&renderer](const fs::path& file, std::string& error) {
      if (renderer->SaveScreenshot(file)) return true;
      error = "the renderer could not save " + file.string();
      return false;
    };

  if (script) return ScriptRunner(engine, runner).Run(*script);

  int frames = o.frames >= 0 ? o.frames : 60;
  for (int i = 1; i < frames && !engine::Platform::quitRequested(); ++i) engine.Step(step);
  if (!o.screenshot.empty()) {
    std::string error;
    if (!runner.screenshot) {
      engine::Log::Warning("No renderer to take screenshots with; " + o.screenshot + " skipped");
    } else if (!runner.screenshot(o.screenshot, error)) {
      engine::Log::Error("Screenshot " + o.screenshot + " failed: " + error);
      return 1;
    }
  }
  return 0;
}

// One frame of the windowed game: the platform's events, then a step by the
// time since the last frame. The desktop runs it in a loop; in a browser the
// page calls it once per animation frame.
struct WindowedLoop {
  engine::Engine& engine;
  engine::Renderer& renderer;
  double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  bool running = true;

  // False once the game should end.
  bool Frame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = false;
      renderer.HandleEvent(event);
      engine::Input::Feed(event);
    }
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last) / frequency);
    last = now;
    engine.Step(dt);
    return running && !engine::Platform::quitRequested();
  }
};

int RunWindowed(const AppOptions& o) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window =
      SDL_CreateWindow("Little Words", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window) {
    engine::Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
    return 1;
  }
  // On the heap: in a browser the game outlives this function's frame.
  auto engine = std::make_unique<engine::Engine>();
  auto renderer = engine::Renderer::Create(window, {});
  if (!renderer) {
    SDL_DestroyWindow(window);
    return 1;
  }
  engine::AudioDevice::OpenReal();
  auto events = std::make_unique<engine::EventSystem>(*engine);
  int windowWidth = o.width, windowHeight = o.height;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  engine::Input::SetScreenSize(windowWidth, windowHeight);
  engine::Input::OpenSensors();
  StartScene(*engine);
  renderer->Attach(*engine);

  auto loop = std::make_unique<WindowedLoop>(WindowedLoop{*engine, *renderer});
#ifdef __EMSCRIPTEN__
  // The page owns the loop and never ends it: everything the frame uses is
  // kept for the life of the page, and this call does not return.
  (void)events.release();
  (void)renderer.release();
  WindowedLoop* frame = loop.release();
  RunInBrowser(*engine.release(), [frame] { frame->Frame(); });
#else
  while (loop->Frame()) {
  }
#endif
  engine::Input::CloseSensors();
  loop.reset();
  renderer.reset();
  SDL_DestroyWindow(window);
  return 0;
}

}  // namespace

int RunApp(const AppOptions& o) {
  if (o.validate) {
    const fs::path dir = !o.validateDir.empty()    ? fs::path(o.validateDir)
                         : !o.resourcesDir.empty() ? fs::path(o.resourcesDir)
                                                   : DefaultResources();
    const ValidationReport report = ValidateResources(dir);
    std::fputs(FormatReport(report).c_str(), stdout);
    return report.ok() ? 0 : 1;
  }
  if (o.headless) {
#ifndef __EMSCRIPTEN__
    // In a browser the page's own video driver serves: the headless renderer
    // draws offscreen and opens no window either way.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#endif
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::Log::Error(std::string("Cannot start SDL: ") + SDL_GetError());
    return 1;
  }
  ConnectPage();
  SetUpServices(o);
  int status = o.headless ? RunHeadless(o) : RunWindowed(o);
  SoundLog::Close();
  engine::AudioDevice::Close();
  SDL_Quit();
  return status;
}

}  // namespace app
