#pragma once
// Renderer: puts the scene on a window (or an offscreen picture) through
// SDL's 2D renderer, and saves what it shows as PNG.
//
// The app makes one for its window and attaches it to the engine; each
// Engine::Step then draws the scene in the Render phase: the main camera's
// background, world-space sprites and texts (by sorting order, then in
// hierarchy order), then the UI canvases on top. Size changes (resizing,
// full screen, a rotated device) are picked up every frame: the canvas keeps
// its 2048-unit width and takes its height from the new aspect, so nothing is
// stretched.
//
//   auto renderer = engine::Renderer::Create(window, {.software = headless});
//   renderer->Attach(engine);            // draws at every Step
//   ...
//   renderer->SaveScreenshot("shot.png");

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/math/Color.h"
#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;
class TextureSource;

struct RendererOptions {
  bool software = false;  // the software rasteriser even where a GPU exists (headless, screenshots)
  bool vsync = true;      // wait for the display when presenting (GPU renderers)
};

class Renderer {
 public:
  // A renderer for `window` (which stays the caller's): accelerated when
  // available and not pinned to software, else software. Null, with an
  // error line, when SDL can make neither.
  static std::unique_ptr<Renderer> Create(SDL_Window* window, const RendererOptions& options = {});
  // A software renderer drawing into its own picture of w x h pixels, with
  // no window (tests, benchmarks). Null, with an error line, on failure.
  static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws (and presents) at the Render phase of every Step of `engine`,
  // until Detach or destruction; also takes the output size at the start of
  // the Layout phase, so the canvas lays out for the size it is drawn at.
  void Attach(Engine& engine);
  void Detach();
  // Whether the attached renderer draws each Step; a headless run may turn
  // this off and draw only for screenshots.
  bool drawEachFrame = true;

  // Draws the current scene now, then presents it.
  void DrawFrame(bool present = true);
  // Draws the current scene and writes it to `file` as PNG (parent folders
  // are made). False, with an error line, when it cannot.
  bool SaveScreenshot(const std::filesystem::path& file);
  // Reads the last drawn picture (RGBA32); null on failure. The caller frees it.
  SDL_Surface* ReadPixels();

  // Window events: size changes take effect at once (they would at the next
  // frame anyway); a lost device drops every texture so they are made again.
  void HandleEvent(const SDL_Event& event);
  // Offscreen renderers only: a new picture size.
  bool ResizeOffscreen(int width, int height);

  int width() const { return outputWidth; }
  int height() const { return outputHeight; }
  bool isSoftware() const { return software; }
  const std::string& driverName() const { return driver; }
  SDL_Renderer* sdlRenderer() const { return renderer; }
  // The draw list of the last frame drawn.
  const DrawList& lastDrawList() const { return drawList; }
  int lastDrawCalls() const { return drawCalls; }
  // Drawn before anything when the scene has no camera.
  Color clearColor{0.08f, 0.08f, 0.1f, 1.0f};

 private:
  Renderer() = default;
  void RefreshSize();
  void Rasterise(const Color& background);
  SDL_Texture* TextureFor(const TextureSource* source);
  void DropTextures();
  void SweepTextures();

  struct TextureEntry {
    SDL_Texture* texture = nullptr;
    std::uint32_t version = 0;
    std::weak_ptr<void> life;
  };

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* target = nullptr;  // offscreen picture (owned)
  bool software = false;
  std::string driver;
  int outputWidth = 0, outputHeight = 0;
  Engine* attached = nullptr;
  int handlerId = 0, sizeHandlerId = 0;
  DrawList drawList;
  std::vector<SDL_Vertex> split;  // large textured triangles, quartered (software only)
  int drawCalls = 0;
  std::unordered_map<std::uint64_t, TextureEntry> textures;
  int framesSinceSweep = 0;
};

}  // namespace engine
