#include "app/App.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/StartScene.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/Platform.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"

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
}

int RunHeadless(const AppOptions& o) {
  engine::Engine engine;
  engine::AudioDevice::OpenHeadless();
  BuildStartScene(engine);
  const float step = 1.0f / 60.0f;
  int frames = o.frames >= 0 ? o.frames : 60;
  for (int i = 0; i < frames && !engine::Platform::quitRequested(); ++i) engine.Step(step);
  return 0;
}

int RunWindowed(const AppOptions& o) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window =
      SDL_CreateWindow("Little Words", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window) {
    engine::Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
    return 1;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    engine::Log::Error(std::string("Cannot create a renderer: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    return 1;
  }

  engine::Engine engine;
  engine::AudioDevice::OpenReal();
  BuildStartScene(engine);
  engine.AddPhaseHandler(engine::Phase::Render, [renderer] {
    SDL_SetRenderDrawColor(renderer, 255, 236, 200, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  });

  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  bool running = true;
  while (running && !engine::Platform::quitRequested()) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) running = false;
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last) / frequency);
    last = now;
    engine.Step(dt);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return 0;
}

}  // namespace

int RunApp(const AppOptions& o) {
  if (o.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::Log::Error(std::string("Cannot start SDL: ") + SDL_GetError());
    return 1;
  }
  SetUpServices(o);
  int status = o.headless ? RunHeadless(o) : RunWindowed(o);
  engine::AudioDevice::Close();
  SDL_Quit();
  return status;
}

}  // namespace app
