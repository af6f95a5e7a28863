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
// What a caller may rely on:
// - Only what changed is drawn (see RetainedFrame): a frame in which nothing
//   moved by half a pixel and no colour, text or picture changed draws and
//   presents nothing (lastFrameDrew() is false); the window keeps its picture.
//   The software renderer draws only the changed rectangles and presents
//   only those; the accelerated one draws the whole frame when anything
//   changed (its back buffer is not kept), unless the window keeps its
//   picture between presents (RendererOptions::keptPicture, a web page's
//   canvas): then it too draws only inside the changed rectangles, cut to
//   each by the scissor, at most kKeptPictureRects of them (nearby ones are
//   joined).
// - What lies under an opaque full-screen layer is not drawn.
// - A texture not asked for in 120 drawn frames (its quads all drawn from
//   the software renderer's kept pictures) is freed; it is made again from
//   its source when needed.
// - The software renderer draws an upright picture of one colour (a shade)
//   as a plain fill, where it would copy a picture of it.
// - Screenshots are exact: the whole frame, drawn where everything is.
// - Automatic choice: the accelerated renderer where the machine has a
//   graphics device (and its OpenGL is not a software rasteriser), else
//   SDL's software renderer, which on a machine without a GPU costs less
//   than a software OpenGL and starts no threads.
//
//   auto renderer = engine::Renderer::Create(window, {.kind = engine::RendererKind::Software});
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
#include "engine/render/RetainedFrame.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;
class PictureCache;
class TextureSource;

enum class RendererKind {
  Automatic,    // accelerated where there is a GPU, else software
  Software,     // SDL's software rasteriser (headless, screenshots, no GPU)
  Accelerated,  // SDL's accelerated renderer (OpenGL and the like), software only if it fails
};

struct RendererOptions {
  RendererKind kind = RendererKind::Automatic;
  bool vsync = true;  // wait for the display when presenting (accelerated renderers)
  // The window's picture stays as drawn from one present to the next (a web
  // canvas whose drawing buffer is preserved): an accelerated renderer may
  // draw only what changed.
  bool keptPicture = false;
};

class Renderer {
 public:
  // A renderer for `window` (which stays the caller's): accelerated when
  // available and not pinned to software, else software. Null, with an
  // error line, when SDL can make neither.
  static std::unique_ptr<Renderer> Create(SDL_Window* window, const RendererOptions& options = {});
  // A software renderer drawing into its own picture of w x h pixels, with
  // no window (tests, benchmarks). Null, with an error line, on failure.
  // `likeKeptCanvas`: it draws as an accelerated renderer on a kept picture
  // does (only SDL's triangles, cut to each changed rectangle), so that
  // drawing can be checked without a GPU.
  static std::unique_ptr<Renderer> CreateOffscreen(int width, int height, bool likeKeptCanvas = false);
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

  // Draws what changed in the current scene, then presents it.
  void DrawFrame(bool present = true);
  // The next frame is drawn whole.
  void Invalidate();
  // Whether the last DrawFrame drew anything (false: nothing had changed).
  bool lastFrameDrew() const { return drewLastFrame; }
  // The last frame drew, and only slow drifts (the background's stains).
  bool lastFrameDrewOnlyDrifts() const { return drewLastFrame && onlyDriftsLastFrame; }
  // Frames drawn and frames that had nothing new, since creation.
  long long framesDrawn() const { return drawnCount; }
  long long framesUnchanged() const { return unchangedCount; }
  // Pixels drawn in the last frame that drew (cleared rectangles).
  long long lastPixelsDrawn() const { return pixelsDrawn; }
  // Whether presenting waits for the display (accelerated, vsync asked and granted).
  bool presentWaitsForDisplay() const { return vsynced; }
  // Whether the machine has a graphics device an accelerated renderer could
  // use. In a browser: whether its WebGL runs on a GPU (asked once).
  static bool GraphicsDevicePresent();
  // Whether an OpenGL or WebGL renderer's name is that of a software
  // rasteriser (Mesa's llvmpipe and softpipe, SwiftShader).
  static bool SoftwareRasteriserName(const std::string& renderer);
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
  // The draw list of the last frame (as built, before anything hidden was left out).
  const DrawList& lastDrawList() const { return drawList; }
  // Draw-list commands rasterised in the last frame that drew.
  int lastDrawCalls() const { return drawCalls; }
  // Textures held for their sources now.
  std::size_t texturesHeld() const { return textures.size(); }
  // Bytes of the software renderer's kept pictures (0 for the accelerated one).
  std::size_t keptPictureBytes() const;
  // The most rectangles an accelerated renderer draws into a kept picture.
  static constexpr int kKeptPictureRects = 8;
  // Drawn before anything when the scene has no camera.
  Color clearColor{0.08f, 0.08f, 0.1f, 1.0f};

 private:
  Renderer();
  void RefreshSize();
  void RasteriseWhole(const DrawList& list, Color32 background);
  void RasteriseRegion(const DirtyRegion& region, Color32 background, bool usePictures);
  // The accelerated renderer's drawing of `region` onto a kept picture.
  void RasteriseKept(const DirtyRegion& region, Color32 background);
  void DrawGeometry(SDL_Texture* texture, int textureSize, const SDL_Vertex* v, int count);
  bool CopyUpright(const TextureSource* source, const SDL_Vertex* v);
  // An upright quad of one colour (a plain picture, or none: `source` null)
  // as a filled rectangle; false when it is not one.
  bool FillPlain(const TextureSource* source, const SDL_Vertex* v);
  // The software renderer's own copies onto its output (see PixelBlend):
  // `from`'s pixels at `src` (null: all of it) put at `at`, cut to clipNow,
  // blended or not, tinted. False when the output is not one it can write
  // (the caller has SDL draw instead).
  bool Blit(const SDL_Surface* from, const SDL_Rect* src, int atX, int atY, SDL_Color tint, bool blend);
  bool FillOver(const SDL_Rect& box, SDL_Color colour);
  // An upright quad of a picture drawn at another size than its own (a
  // word or a button as it grows), its texels picked as SDL's triangles pick
  // them; false when it is not one.
  bool DrawSampled(const TextureSource* source, const SDL_Vertex* v);
  // A turned flat quad laid on the output here (PictureCache::TurnedMap).
  bool DrawTurned(const TextureSource* source, const SDL_Vertex* v);
  SDL_Surface* Output();
  // The output's pixels where the part of `box` inside clipNow and the
  // output (`drawn`, maybe empty) starts, `pitch` pixels a row; null when
  // the output is not one the renderer writes itself.
  std::uint32_t* OwnTarget(const ClipRect& box, ClipRect& drawn, int& pitch);
  void Present(const DirtyRegion& region);
  void MakePictureCache();
  // A software renderer drawing into a new `target` of w x h pixels.
  bool MakeTarget(int width, int height);
  SDL_Texture* TextureFor(const TextureSource* source);
  void DropTextures();
  void SweepTextures();

  struct TextureEntry {
    SDL_Texture* texture = nullptr;
    std::uint32_t version = 0;
    std::weak_ptr<void> life;
    long long lastUsed = 0;  // drawnCount when last asked for
    double lastUsedAt = 0;   // and the unscaled clock then (seconds)
  };

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* target = nullptr;  // offscreen picture (owned)
  // In a browser, SDL's software renderer draws into `target` at the
  // canvas's own pixels (the device's), and presenting copies the changed
  // rectangles onto the canvas's 2D context.
  bool pageCanvas = false;
  bool software = false;
  bool keptPicture = false;
  std::string driver;
  int outputWidth = 0, outputHeight = 0;
  Engine* attached = nullptr;
  int handlerId = 0, sizeHandlerId = 0;
  DrawList drawList;
  RetainedFrame retained;
  std::unique_ptr<PictureCache> pictures;  // software only
  std::vector<SDL_Vertex> split;           // large textured triangles, quartered (software only)
  std::vector<SDL_Vertex> batch;           // pieces drawn together
  std::vector<int> sampledColumns, sampledRows;
  int drawCalls = 0;
  ClipRect clipNow;             // what the rectangle being drawn is cut to
  bool exactNext = false;       // the next frame is drawn whole and exact (screenshots)
  bool presentPending = false;  // the window lost its picture, or a screenshot drew without presenting
  bool drewLastFrame = false;
  bool onlyDriftsLastFrame = false;
  bool vsynced = false;
  long long drawnCount = 0, unchangedCount = 0, pixelsDrawn = 0;
  std::unordered_map<std::uint64_t, TextureEntry> textures;
  int framesSinceSweep = 0;
  double lastSweepAt = 0;  // unscaled clock (seconds)
};

}  // namespace engine
