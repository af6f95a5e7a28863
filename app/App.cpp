#include "app/App.h"

#include <SDL.h>
#include <SDL_image.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "BuildInfo.h"
#include "app/Browser.h"
#include "app/FramePacer.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/StartScene.h"
#ifndef __EMSCRIPTEN__
#include "app/Validator.h"
#endif
#include "app/WindowAutomation.h"
#include "audio/AudioServicesDump.h"
#include "audio/SoundLog.h"
#include "core/CoreServicesDump.h"
#include "core/LanguageManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/media/MediaDump.h"
#include "engine/media/VoiceRecorder.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"
#include "engine/templates/SceneDump.h"
#include "engine/templates/Template.h"
#include "games/GameServicesDump.h"
#include "menus/LoadGamePopupDump.h"
#include "menus/MenuServicesDump.h"
#include "menus/PackEditor.h"
#include "packs/CatalogueDump.h"
#include "packs/OwnPacks.h"
#include "ui/UIServicesDump.h"

using namespace lw;

namespace app {

namespace fs = std::filesystem;

namespace {

// The resource store beside the binary (a build folder), else where an
// installed game keeps it relative to its binary (<prefix>/share/...).
fs::path DefaultResources() {
  char* base = SDL_GetBasePath();
  const fs::path folder = base ? fs::path(base) : fs::path(".");
  SDL_free(base);
  const fs::path beside = folder / "resources";
  const fs::path installed = (folder / LW_RESOURCES_FROM_BINARY).lexically_normal();
  std::error_code ec;
  if (!fs::is_directory(beside, ec) && fs::is_directory(installed, ec)) return installed;
  return beside;
}

void SetUpServices(const AppOptions& o) {
  engine::ResourceStore::SetRoot(o.resourcesDir.empty() ? DefaultResources() : fs::path(o.resourcesDir));
  fs::path data = o.dataDir.empty()
                      ? engine::SettingsStore::DefaultFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
                      : fs::path(o.dataDir);
  engine::SettingsStore::Open(data);
  engine::Platform::SetDataFolder(data);
  OwnPacks::Open(data);
  std::vector<std::string> locales;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var)) locales.emplace_back(v);
  engine::Platform::SetEnvironmentLocales(locales);
  if (!o.lang.empty()) engine::Platform::SetSystemLanguageOverride(engine::Platform::LanguageFromLocale(o.lang));
  if (o.seed) engine::Random::InitState(static_cast<int>(*o.seed));
  if (!o.soundLog.empty()) SoundLog::Open(o.soundLog);
  engine::media::VoiceRecorder::UseFakeMicrophone(o.fakeMicrophone);
  engine::media::VoiceRecorder::UseHeadless(o.headless);
}

// Before the first screen loads: pictures, textures and decoded sounds are
// large blocks made and freed as screens come and go (a full picture let go
// for a smaller copy, a texture nobody asked for); each gets its own
// mapping, which goes back to the system when it is freed instead of
// staying in the heap for good. Start-up is no slower for it.
void MapLargeBlocksApart() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// The starting scene is built from this template.
constexpr const char* kStartScene = "Main";
constexpr const char* kStartTemplate = "Scenes/Main";

void StartScene(engine::Engine& engine) {
  engine::SceneDump::AddSection("core", [] {
    nlohmann::json core = CoreServicesDump();
    AddCatalogueDump(core);
    return core;
  });
  engine::SceneDump::AddSection("audio", AudioServicesDump);
  engine::SceneDump::AddSection("ui", [] {
    nlohmann::json ui = UIServicesDump();
    AddLoadGamePopupDump(ui);
    return ui;
  });
  engine::SceneDump::AddSection("menu", MenuServicesDump);
  engine::SceneDump::AddSection("editor", PackEditor::ServicesDump);
  engine::SceneDump::AddSection("platform", [] {
    return nlohmann::json{{"openedLinks", engine::Platform::OpenedLinks()}};
  });
  engine::SceneDump::AddSection("game", GameServicesDump);
  engine::SceneDump::AddSection("media", engine::media::MediaServicesDump);
  if (engine::ResourceStore::Exists(engine::AssetKind::Template, kStartTemplate)) {
    // Its pictures decode on the loading thread while it is built.
    if (const auto scene = engine::Template::Load(kStartTemplate)) scene->LoadPicturesAhead();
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

// The CPU time of each frame of this thread, from the start of one frame's
// input to the start of the next.
class FrameTimes {
 public:
  void Attach(engine::Engine& engine) {
    engine.AddPhaseHandler(
        engine::Phase::Input,
        [this] {
          const double now = ThreadSeconds();
          if (last >= 0) micros.push_back(std::lround((now - last) * 1e6));
          last = now;
        },
        -1000000);
  }
  bool Write(const fs::path& file) const {
    std::FILE* f = std::fopen(file.string().c_str(), "w");
    if (!f) {
      engine::Log::Error("Cannot write the frame times to " + file.string());
      return false;
    }
    for (long us : micros) std::fprintf(f, "%ld\n", us);
    std::fclose(f);
    return true;
  }

 private:
  static double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }
  double last = -1;
  std::vector<long> micros;
};

// Scripts run on the fixed step of a headless run, in a window too, so that
// both reach the same moment at the same line.
constexpr float kScriptStep = 1.0f / 60.0f;

// The script of --script, read whole before anything starts. False (the
// error logged) when it cannot be read or has a mistake.
bool LoadScript(const AppOptions& o, std::optional<Script>& script) {
  if (o.script.empty()) return true;
  std::string error;
  script = Script::Load(o.script, error);
  if (!script) engine::Log::Error("Script: " + error);
  return script.has_value();
}

// A headless or scripted run never starts a browser or a software centre:
// links are recorded (the dump's services.platform.openedLinks) and logged.
void RecordLinksOnly() {
  engine::Platform::SetLinkOpener([](const std::string&) { return true; });
}

// The screen's new size, as a window would announce it.
SDL_Event SizeChanged(int width, int height) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = width;
  e.window.data2 = height;
  return e;
}

int RunHeadless(const AppOptions& o) {
  std::optional<Script> script;
  if (!LoadScript(o, script)) return 2;

  engine::Engine engine;
  engine::AudioDevice::OpenHeadless();
  RecordLinksOnly();
  engine::EventSystem events(engine);
  engine::PhysicsWorld physics(engine);
  engine::Input::SetScreenSize(o.width, o.height);
  // Headless frames are drawn only when a screenshot asks: the software
  // rasteriser is slow and nobody looks in between.
  auto renderer = engine::Renderer::CreateOffscreen(o.width, o.height);
  if (renderer) {
    renderer->Attach(engine);
    renderer->drawEachFrame = false;
  }
  StartScene(engine);
  const float step = kScriptStep;
  engine.Step(step);  // the starting scene is built at the end of the first frame
  MapLargeBlocksApart();
  FrameTimes frameTimes;
  if (!o.frameTimes.empty() && renderer) {
    renderer->drawEachFrame = true;
    frameTimes.Attach(engine);
  }

  RunnerOptions runner;
  runner.step = step;
  runner.seed = o.seed.value_or(0);
  runner.outputDir = o.screenshotDir;
  if (renderer)
    runner.screenshot = [&renderer](const fs::path& file, std::string& error) {
      if (renderer->SaveScreenshot(file)) return true;
      error = "the renderer could not save " + file.string();
      return false;
    };
  if (o.mouse)
    runner.pointer = [](PointerAction action, engine::Vector2 canvasPoint) {
      engine::Input::InjectMouseMove(canvasPoint);
      if (action == PointerAction::Down) engine::Input::InjectMouseDown(canvasPoint);
      if (action == PointerAction::Up) engine::Input::InjectMouseUp(canvasPoint);
    };
  // The picture takes the size at once; the canvas and the input take it at
  // the next frame, as from a window's event.
  runner.resize = [&renderer](int width, int height, std::string& error) {
    if (renderer && !renderer->ResizeOffscreen(width, height)) {
      error = "the picture cannot take that size";
      return false;
    }
    engine::Input::Feed(SizeChanged(width, height));
    return true;
  };

  int status = 0;
  if (script) {
    status = ScriptRunner(engine, runner).Run(*script);
  } else {
    int frames = o.frames >= 0 ? o.frames : 60;
    for (int i = 1; i < frames && !engine::Platform::quitRequested(); ++i) engine.Step(step);
  }
  if (!o.frameTimes.empty() && !frameTimes.Write(o.frameTimes)) status = status ? status : 1;
  if (script) return status;
  if (!o.screenshot.empty()) {
    std::string error;
    if (!runner.screenshot) {
      engine::Log::Warning("No renderer to take screenshots with; " + o.screenshot + " skipped");
    } else if (!runner.screenshot(o.screenshot, error)) {
      engine::Log::Error("Screenshot " + o.screenshot + " failed: " + error);
      return 1;
    }
  }
  return status;
}

engine::RendererKind RendererKindFor(const AppOptions& o) {
  std::string name = o.renderer;
  if (name.empty())
    if (const char* env = std::getenv("LW_RENDERER")) {
      name = env;
      if (!IsRendererName(name)) {
        engine::Log::Warning("LW_RENDERER='" + name + "' is not software, accelerated or auto; choosing by machine");
        name = "auto";
      }
    }
  if (name == "software") return engine::RendererKind::Software;
  if (name == "accelerated") return engine::RendererKind::Accelerated;
  return engine::RendererKind::Automatic;
}

double Seconds(Uint64 counter) {
  return static_cast<double>(counter) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// One frame of the windowed game: the platform's events, then a step by the
// time since the last frame, and the window shown once its first frame is
// drawn. The desktop runs it in a paced loop; in a browser the page calls it
// once per animation frame.
struct WindowedLoop {
  // While hidden or minimised nothing is drawn; the game still steps a few
  // times a second for its sounds and music, and wakes at once for events.
  static constexpr int kHiddenWakeMs = 250;

  SDL_Window* window;
  engine::Engine& engine;
  engine::Renderer& renderer;
  bool hidden = false;
  bool shown = false;
  bool running = true;
  // A script's run: every frame steps this much, however long it took.
  float fixedStep = 0;
  Uint64 last = SDL_GetPerformanceCounter();

  // Steps the game by `seconds` before the waiting events are handled; the
  // next frame steps only the time after it.
  void CatchUp(double seconds) {
    if (seconds <= 0) return;
    engine.Step(static_cast<float>(seconds));
    last += static_cast<Uint64>(seconds * static_cast<double>(SDL_GetPerformanceFrequency()));
  }

  // False once the game should end.
  bool Frame() {
    SDL_Event event;
#ifdef __EMSCRIPTEN__
    // A hidden page gets no frames at all; waiting here would hold the page.
    hidden = false;
#endif
    bool pending = hidden ? SDL_WaitEventTimeout(&event, kHiddenWakeMs) == 1 : SDL_PollEvent(&event) == 1;
    for (; pending; pending = SDL_PollEvent(&event) == 1) {
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_WINDOWEVENT) {
        const Uint8 e = event.window.event;
        if (e == SDL_WINDOWEVENT_HIDDEN || e == SDL_WINDOWEVENT_MINIMIZED) hidden = true;
        if (e == SDL_WINDOWEVENT_SHOWN || e == SDL_WINDOWEVENT_RESTORED || e == SDL_WINDOWEVENT_EXPOSED)
          hidden = (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
      }
      renderer.HandleEvent(event);
      engine::Input::Feed(event);
    }
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = fixedStep > 0 ? fixedStep : static_cast<float>(Seconds(now - last));
    last = now;
    renderer.drawEachFrame = !hidden || !shown;
    engine.Step(dt);
    if (!shown) {
      // The first frame is drawn: show it (showing waits until the window is
      // mapped; the renderer then presents the picture it kept).
      SDL_ShowWindow(window);
      renderer.DrawFrame(true);
      shown = true;
      hidden = false;
    }
    return running && !engine::Platform::quitRequested();
  }
};

#ifndef __EMSCRIPTEN__
// A script in the real window: each frame steps the script's fixed step and
// is drawn and presented as the game's own frames are, one after the other
// without waiting. The mouse and the back key go in through the window
// system, and screenshots are what the window shows.
int RunScriptInWindow(const Script& script, const AppOptions& o, SDL_Window* window, engine::Engine& engine,
                      engine::Renderer& renderer, WindowedLoop& loop) {
  loop.fixedStep = kScriptStep;
  WindowAutomation automation(window);
  // The first frame builds the starting scene and shows the window.
  if (!loop.Frame()) return 0;
  engine::Log::Message("Script: in the window, the mouse and keys going in through " + automation.how());

  RunnerOptions runner;
  runner.step = kScriptStep;
  runner.seed = o.seed.value_or(0);
  runner.outputDir = o.screenshotDir;
  runner.frame = [&loop] { return loop.Frame(); };
  runner.pointer = [&automation](PointerAction action, engine::Vector2 canvasPoint) {
    automation.MoveMouse(engine::Input::CanvasToScreen(canvasPoint));
    if (action != PointerAction::Move) automation.LeftButton(action == PointerAction::Down);
  };
  runner.backKey = [&automation](bool down) { automation.BackKey(down); };
  runner.editKey = [&automation](bool enter) { automation.EditKey(enter); };
  runner.type = [&automation](const std::string& text) { automation.Type(text); };
  runner.resize = [&automation](int width, int height, std::string& error) {
    return automation.Resize(width, height, error);
  };
  runner.screenshot = [&automation, &renderer](const fs::path& file, std::string& error) {
    SDL_Surface* shot = automation.Capture(error);
    // Without an X server to ask, the renderer's last picture (not drawn again).
    if (!shot && !automation.throughTheServer()) shot = renderer.ReadPixels();
    if (!shot) return false;
    const bool ok = IMG_SavePNG(shot, file.string().c_str()) == 0;
    if (!ok) error = std::string("cannot write it: ") + IMG_GetError();
    SDL_FreeSurface(shot);
    return ok;
  };
  return ScriptRunner(engine, runner).Run(script);
}

// The game as a person plays it: frames paced to the display, resting while
// the screen is still, until the game ends (0).
int RunPaced(SDL_Window* window, engine::Renderer& renderer, WindowedLoop& loop) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  const FramePacer pacer(display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
  FramePacer::Stillness still;
  for (;;) {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    if (!loop.Frame()) break;
    if (loop.hidden) continue;
    still.After(renderer.lastFrameDrew(), renderer.lastFrameDrewOnlyDrifts());
    const double end = Seconds(SDL_GetPerformanceCounter());
    if (still.resting()) {
      // A still screen: wait for an event (left in the queue for the next
      // frame) or the next resting step, whichever comes first.
      const double rest = pacer.RestAfter(Seconds(frameStart), end, still.drifting());
      const bool woken =
          SDL_WaitEventTimeout(nullptr, rest > 0 ? static_cast<int>(std::lround(rest * 1000.0)) : 0) == 1;
      if (woken) loop.CatchUp(pacer.CatchUpBefore(Seconds(SDL_GetPerformanceCounter() - loop.last)));
      continue;
    }
    const double sleep =
        pacer.SleepAfter(Seconds(frameStart), end, renderer.lastFrameDrew() && renderer.presentWaitsForDisplay());
    if (sleep > 0) SDL_Delay(static_cast<Uint32>(std::lround(sleep * 1000.0)));
  }
  return 0;
}
#endif

int RunWindowed(const AppOptions& o) {
  std::optional<Script> script;
  if (!LoadScript(o, script)) return 2;
#ifdef __EMSCRIPTEN__
  if (script) {
    engine::Log::Error("Script: a page runs scripts only headless");
    return 2;
  }
#endif
  if (script) RecordLinksOnly();
  engine::RendererOptions rendering;
  rendering.kind = RendererKindFor(o);
  // A page's canvas may keep its picture between frames, which lets the
  // accelerated renderer draw only what changed there too.
  rendering.keptPicture = KeepCanvasPicture();
  const bool mayAccelerate =
      rendering.kind == engine::RendererKind::Accelerated ||
      (rendering.kind == engine::RendererKind::Automatic && engine::Renderer::GraphicsDevicePresent());
  // A software OpenGL starts a rasteriser thread per core; two draw this
  // game's frames as fast (only where nobody chose otherwise).
  if (mayAccelerate) setenv("LP_NUM_THREADS", "2", 0);
  // The window stays hidden until its first frame is drawn, and is made for
  // the renderer it gets (an OpenGL renderer would otherwise make it anew):
  // it is mapped once, showing a picture at once.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (mayAccelerate) flags |= SDL_WINDOW_OPENGL;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window =
      SDL_CreateWindow("Little Words", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window) {
    engine::Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
    return 1;
  }
  // On the heap: in a browser the game outlives this function's frame.
  auto engine = std::make_unique<engine::Engine>();
  auto renderer = engine::Renderer::Create(window, rendering);
  if (!renderer) {
    SDL_DestroyWindow(window);
    return 1;
  }
  engine::Log::Message("Renderer: " + renderer->driverName() + (renderer->isSoftware() ? " (software)" : ""));
  MapLargeBlocksApart();
  engine::AudioDevice::OpenReal();
  auto events = std::make_unique<engine::EventSystem>(*engine);
  auto physics = std::make_unique<engine::PhysicsWorld>(*engine);
  int windowWidth = o.width, windowHeight = o.height;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  engine::Input::SetScreenSize(windowWidth, windowHeight);
  engine::Input::OpenSensors();
  // SDL turns text input on with the window; only a focused text field wants
  // it (an input method's window would open over the game otherwise).
  SDL_StopTextInput();
  StartScene(*engine);
  renderer->Attach(*engine);

  auto loop = std::make_unique<WindowedLoop>(WindowedLoop{window, *engine, *renderer});
#ifdef __EMSCRIPTEN__
  // The page owns the loop and paces it; it never ends it: everything the
  // frame uses is kept for the life of the page, and this call does not return.
  (void)physics.release();
  (void)events.release();
  engine::Renderer* drawing = renderer.release();
  WindowedLoop* frame = loop.release();
  PageFrame page;
  page.frame = [frame] { frame->Frame(); };
  page.drew = [drawing] { return drawing->lastFrameDrew(); };
  page.drewOnlyDrifts = [drawing] { return drawing->lastFrameDrewOnlyDrifts(); };
  page.catchUp = [frame](double seconds) { frame->CatchUp(seconds); };
  page.sinceLastStep = [frame] { return Seconds(SDL_GetPerformanceCounter() - frame->last); };
  RunInBrowser(*engine.release(), std::move(page));
  const int status = 0;  // never reached
#else
  const int status =
      script ? RunScriptInWindow(*script, o, window, *engine, *renderer, *loop) : RunPaced(window, *renderer, *loop);
#endif
  engine::Input::CloseSensors();
  loop.reset();
  renderer.reset();
  SDL_DestroyWindow(window);
  return status;
}

// --import-pack: the pack goes into the data folder's own packs; one line
// says what became of it.
int ImportPackAndEnd(const AppOptions& o) {
  const fs::path data = o.dataDir.empty()
                            ? engine::SettingsStore::DefaultFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
                            : fs::path(o.dataDir);
  engine::Platform::SetDataFolder(data);
  // The dictionary gives the mark of a second copy's name.
  engine::ResourceStore::SetRoot(o.resourcesDir.empty() ? DefaultResources() : fs::path(o.resourcesDir));
  LanguageManager::Init();
  OwnPacks::Open(data);
  if (!OwnPacks::IsOpen()) {
    std::fprintf(stderr, "littlewords: cannot import %s: the data folder %s cannot be used\n", o.importPack.c_str(),
                 data.string().c_str());
    return 1;
  }
  const ImportChoice choice = o.importKeepBoth  ? ImportChoice::KeepBoth
                              : o.importReplace ? ImportChoice::Replace
                                                : ImportChoice::Ask;
  const OwnPackResult result = OwnPacks::Import(o.importPack, choice);
  if (result.ok()) {
    const OwnPack* pack = OwnPacks::Find(result.id);
    std::string name = pack && pack->names.count("en") ? pack->names.at("en")
                       : pack && !pack->names.empty()  ? pack->names.begin()->second
                                                       : result.id;
    std::printf("littlewords: imported the pack \"%s\" as %s into %s\n", name.c_str(), result.id.c_str(),
                OwnPacks::Folder().string().c_str());
    return 0;
  }
  if (result.status == OwnPackStatus::IdExists) {
    std::fprintf(stderr,
                 "littlewords: the pack %s of %s is already there; import it again with --keep-both (a second "
                 "pack) or --replace\n",
                 result.id.c_str(), o.importPack.c_str());
    return 3;
  }
  std::fprintf(stderr, "littlewords: cannot import %s: %s\n", o.importPack.c_str(), result.detail.c_str());
  return 1;
}

}  // namespace

int RunApp(const AppOptions& o) {
#ifndef __EMSCRIPTEN__
  if (o.validate) {
    const fs::path dir = !o.validateDir.empty()    ? fs::path(o.validateDir)
                         : !o.resourcesDir.empty() ? fs::path(o.resourcesDir)
                                                   : DefaultResources();
    const ValidationReport report = ValidateResources(dir);
    std::fputs(FormatReport(report).c_str(), stdout);
    return report.ok() ? 0 : 1;
  }
#endif
  if (!o.importPack.empty()) return ImportPackAndEnd(o);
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
