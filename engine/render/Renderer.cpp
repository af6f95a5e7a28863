#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/PictureCache.h"
#include "engine/render/PixelBlend.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureSource.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "engine/ui/SceneDrawList.h"

namespace engine {

namespace {
constexpr int kSweepInterval = 120;            // frames between freeing textures of gone sources
constexpr long long kTextureIdleFrames = 120;  // drawn frames a texture may go unasked for before it is freed
// A screen that redraws a few times a second (a slow drift) counts time:
// a texture unasked for this long is freed too, swept this often.
constexpr double kTextureIdleSeconds = 2;
constexpr double kSweepSeconds = 0.5;

// SDL 2.26's software rasteriser works out texture positions in 32 bits:
// a textured triangle whose area (in pixels) times its texture's size goes
// past about 2.7e8 overflows, and it reads outside the texture (wrong
// pixels, or a crash). Such triangles are cut into four by their edges'
// midpoints, as often as needed, the same number of times for every
// triangle of a command so that shared edges stay shared (no cracks).
constexpr double kTriangleBudget = 1e8;

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
  auto half8 = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
  SDL_Vertex v;
  v.position = {(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f};
  v.tex_coord = {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f};
  v.color = {half8(a.color.r, b.color.r), half8(a.color.g, b.color.g), half8(a.color.b, b.color.b),
             half8(a.color.a, b.color.a)};
  return v;
}

// How many times the triangles of a command must be quartered.
int SplitsNeeded(const SDL_Vertex* v, int count, int textureSize) {
  double worst = 0;
  for (int t = 0; t + 2 < count; t += 3) {
    const SDL_FPoint a = v[t].position, b = v[t + 1].position, c = v[t + 2].position;
    const double area =
        std::abs(static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(c.x - a.x) * (b.y - a.y)) / 2;
    worst = std::max(worst, area * textureSize);
  }
  int splits = 0;
  while (worst > kTriangleBudget && splits < 8) {
    worst /= 4;
    ++splits;
  }
  return splits;
}

void Split(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int splits, std::vector<SDL_Vertex>& out) {
  if (splits == 0) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    return;
  }
  const SDL_Vertex ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
  Split(a, ab, ca, splits - 1, out);
  Split(ab, b, bc, splits - 1, out);
  Split(ca, bc, c, splits - 1, out);
  Split(ab, bc, ca, splits - 1, out);
}
}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
// What the browser's WebGL runs on, asked of a throwaway canvas (a canvas
// keeps the first kind of context it gives for good, and SDL's software
// renderer needs the game's canvas to give a 2D one): its renderer's name,
// or "" without WebGL. A browser that hides the name (Safari's "WebKit
// WebGL") counts as having a GPU.
EM_JS(char*, lw_webgl_renderer, (), {
  try {
    var canvas = document.createElement("canvas");
    var gl = canvas.getContext("webgl2") || canvas.getContext("webgl");
    if (!gl) return stringToNewUTF8("");
    var name = String(gl.getParameter(gl.RENDERER) || "");
    // Chromium names the rasteriser only through this extension (Firefox
    // names it in RENDERER and warns of the extension).
    var info = name == "WebKit WebGL" ? gl.getExtension("WEBGL_debug_renderer_info") : null;
    if (info) name = String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL) || name);
    return stringToNewUTF8(name);
  } catch (e) {
    return stringToNewUTF8("");
  }
});

// The canvas's own pixels, which SDL keeps at the window's size times the
// device pixel ratio.
EM_JS(void, lw_canvas_pixels, (int* width, int* height), {
  HEAP32[width >> 2] = Module.canvas.width;
  HEAP32[height >> 2] = Module.canvas.height;
});

// Copies `count` rectangles (x, y, w, h each) of an ARGB8888 picture of
// width x height pixels (`pitch` bytes a row) onto the canvas's 2D context.
EM_JS(void, lw_canvas_put, (const void* pixels, int pitch, int width, int height, const int* rects, int count), {
  var canvas = Module.canvas;
  var page = (Module.lwCanvas = Module.lwCanvas || {});
  if (page.canvas != canvas) {
    page.canvas = canvas;
    page.ctx = canvas.getContext("2d", {alpha : false});
    page.image = null;
  }
  if (!page.ctx) {
    if (!page.told) Module.printErr("error: Renderer: the canvas gives no 2D context; the game cannot be shown");
    page.told = true;
    return;
  }
  if (!page.image || page.image.width != width || page.image.height != height) {
    page.image = page.ctx.createImageData(width, height);
    page.rgba = new Uint32Array(page.image.data.buffer);
  }
  var rgba = page.rgba;
  var stride = pitch >> 2;
  var from = pixels >> 2;
  for (var k = 0; k < count; k++) {
    var x = HEAP32[(rects >> 2) + 4 * k], y = HEAP32[(rects >> 2) + 4 * k + 1];
    var w = HEAP32[(rects >> 2) + 4 * k + 2], h = HEAP32[(rects >> 2) + 4 * k + 3];
    for (var row = y; row < y + h; row++) {
      var s = from + row * stride + x, d = row * width + x, end = d + w;
      // ARGB in a word (B, G, R, A in memory) to R, G, B, A, opaque.
      while (d < end) {
        var v = HEAPU32[s++];
        rgba[d++] = 0xff000000 | ((v & 0xff) << 16) | (v & 0xff00) | ((v >>> 16) & 0xff);
      }
    }
    page.ctx.putImageData(page.image, 0, 0, x, y, w, h);
  }
});
}  // namespace
#endif

bool Renderer::SoftwareRasteriserName(const std::string& renderer) {
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader", "swrast"})
    if (renderer.find(soft) != std::string::npos) return true;
  return false;
}

bool Renderer::GraphicsDevicePresent() {
#if defined(__EMSCRIPTEN__)
  // Where WebGL rasterises in software (a browser without a usable GPU), the
  // page draws sooner and with far less CPU from the software renderer
  // copied into a 2D canvas (Firefox under Xvfb, 1024x768 at ratio 2, the
  // menu and the pack grid: 59 frames a second at half to two thirds of a
  // core, against 22 to 39 at 1.2 to 1.6 cores for WebGL).
  static const bool present = [] {
    char* name = lw_webgl_renderer();
    const std::string renderer = name ? name : "";
    std::free(name);
    if (renderer.empty()) {
      Log::Message("Renderer: the browser has no WebGL; drawing in software into a 2D canvas");
      return false;
    }
    if (SoftwareRasteriserName(renderer)) {
      Log::Message("Renderer: the browser's WebGL rasterises in software (" + renderer +
                   "); drawing in software into a 2D canvas");
      return false;
    }
    return true;
  }();
  return present;
#elif defined(__linux__)
  // A GPU shows up as a render node; without one, OpenGL is a software
  // rasteriser with a thread per core.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
#else
  return true;
#endif
}

namespace {
// True when the current OpenGL context of an "opengl" renderer rasterises
// in software (Mesa's llvmpipe and softpipe, SwiftShader).
bool OpenGlIsSoftware() {
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (!name) return false;
  return Renderer::SoftwareRasteriserName(reinterpret_cast<const char*>(name));
}
}  // namespace

Renderer::Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(SDL_Window* window, const RendererOptions& options) {
  // A window's OpenGL found to rasterise in software gives way to SDL's
  // software renderer. Not in a browser: its canvas, once it has a WebGL
  // context, can give no other (GraphicsDevicePresent asked a throwaway one).
#ifdef __EMSCRIPTEN__
  constexpr bool kMaySwitchAfterwards = false;
#else
  constexpr bool kMaySwitchAfterwards = true;
#endif
  if (!window) {
    Log::Error("Renderer: no window to draw on");
    return nullptr;
  }
  const bool automatic = options.kind == RendererKind::Automatic;
  const bool accelerate = options.kind == RendererKind::Accelerated || (automatic && GraphicsDevicePresent());
  SDL_Renderer* sdl = nullptr;
  if (accelerate) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    sdl = SDL_CreateRenderer(window, -1, flags);
    if (!sdl) {
      Log::Message(std::string("Renderer: no accelerated renderer (") + SDL_GetError() + "); using software");
    } else if (automatic && kMaySwitchAfterwards) {
      SDL_RendererInfo info;
      if (SDL_GetRendererInfo(sdl, &info) == 0 && info.name && std::string(info.name).rfind("opengl", 0) == 0 &&
          OpenGlIsSoftware()) {
        Log::Message("Renderer: OpenGL rasterises in software here; using SDL's software renderer");
        SDL_DestroyRenderer(sdl);
        sdl = nullptr;
      }
    }
  }
#ifdef __EMSCRIPTEN__
  if (!sdl) {
    // SDL's own software path in a page draws at the window's size in CSS
    // pixels: the game draws at the canvas's own pixels and shows them itself.
    std::unique_ptr<Renderer> r(new Renderer());
    r->window = window;
    r->pageCanvas = true;
    r->software = true;
    r->driver = "software";
    int w = 0, h = 0;
    lw_canvas_pixels(&w, &h);
    if (!r->MakeTarget(std::max(w, 1), std::max(h, 1))) return nullptr;
    r->RefreshSize();
    return r;
  }
#endif
  // The software renderer shows its picture without any GPU help, so no
  // graphics driver is loaded at all.
  if (!sdl) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!sdl) {
    Log::Error(std::string("Renderer: cannot create a renderer: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer());
  r->window = window;
  r->renderer = sdl;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(sdl, &info) == 0) {
    r->driver = info.name ? info.name : "";
    r->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || r->driver == "software";
    r->vsynced = !r->software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  r->keptPicture = options.keptPicture && !r->software;
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  if (r->software) r->MakePictureCache();
  r->RefreshSize();
  return r;
}

void Renderer::MakePictureCache() {
  pictures = std::make_unique<PictureCache>(renderer, [this](SDL_Texture* texture, const SDL_Vertex* v, int count) {
    int w = 0, h = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    DrawGeometry(texture, std::max(w, h), v, count);
  });
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, bool likeKeptCanvas) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->software = true;
  r->keptPicture = likeKeptCanvas;
  r->driver = "software";
  if (!r->ResizeOffscreen(width, height)) return nullptr;
  return r;
}

bool Renderer::ResizeOffscreen(int width, int height) {
  if (window) {
    Log::Error("Renderer: ResizeOffscreen on a window renderer; resize the window instead");
    return false;
  }
  if (width < 1 || height < 1) {
    Log::Error("Renderer: offscreen size must be positive");
    return false;
  }
  if (!MakeTarget(width, height)) return false;
  RefreshSize();
  return true;
}

bool Renderer::MakeTarget(int width, int height) {
  // The format a window's surface has, which SDL's blitters are quickest at.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!sdl) {
    Log::Error(std::string("Renderer: cannot create an offscreen renderer: ") + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  DropTextures();
  pictures.reset();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (target) SDL_FreeSurface(target);
  renderer = sdl;
  target = surface;
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  MakePictureCache();
  retained.Invalidate();
  presentPending = true;
  return true;
}

Renderer::~Renderer() {
  Detach();
  DropTextures();
  pictures.reset();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (target) SDL_FreeSurface(target);
}

void Renderer::Attach(Engine& engine) {
  Detach();
  attached = &engine;
  handlerId = engine.AddPhaseHandler(Phase::Render, [this] {
    if (drawEachFrame) DrawFrame(true);
  });
  sizeHandlerId = engine.AddPhaseHandler(
      Phase::Layout, [this] { RefreshSize(); }, -1000);
}

void Renderer::Detach() {
  if (attached && Engine::HasCurrent() && &Engine::Current() == attached) {
    attached->RemovePhaseHandler(handlerId);
    attached->RemovePhaseHandler(sizeHandlerId);
  }
  attached = nullptr;
  handlerId = sizeHandlerId = 0;
}

void Renderer::RefreshSize() {
  int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
  // The canvas follows the window (and the device pixel ratio): the picture
  // drawn into follows the canvas.
  if (pageCanvas) {
    lw_canvas_pixels(&w, &h);
    if (w > 0 && h > 0 && (!target || target->w != w || target->h != h)) MakeTarget(w, h);
  }
#endif
  if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) != 0) w = h = 0;
  if (w <= 0 || h <= 0) {
    if (target) {
      w = target->w;
      h = target->h;
    } else if (window) {
      SDL_GetWindowSize(window, &w, &h);
    }
  }
  outputWidth = w > 0 ? w : 1;
  outputHeight = h > 0 ? h : 1;
  Screen::SetSize(outputWidth, outputHeight);
  if (window) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    Screen::SetPixelScale(ww > 0 ? static_cast<float>(outputWidth) / static_cast<float>(ww) : 1.0f);
  } else {
    Screen::SetPixelScale(1.0f);
  }
  // Kept pictures: about four screens' worth of pixels, 16 MB at least. A
  // screen's own pictures are never let go for the budget; those of the
  // screens left behind go oldest first.
  if (pictures)
    pictures->budget =
        std::max<std::size_t>(PictureCache::kLeastBudget, std::size_t{4} * 4 * static_cast<std::size_t>(outputWidth) *
                                                              static_cast<std::size_t>(outputHeight));
}

void Renderer::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        RefreshSize();  // a new size redraws the whole frame
        if (event.window.event == SDL_WINDOWEVENT_RESTORED) presentPending = true;
        break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
        // The window lost what it showed: show the kept picture again (an
        // accelerated renderer keeps none and draws the frame again).
        presentPending = true;
        if (!software) Invalidate();
        break;
      default:
        break;
    }
  } else if (event.type == SDL_RENDER_DEVICE_RESET || event.type == SDL_RENDER_TARGETS_RESET) {
    DropTextures();
    Invalidate();
  }
}

void Renderer::Invalidate() {
  retained.Invalidate();
  presentPending = true;
}

void Renderer::DrawFrame(bool present) {
  if (!renderer) return;
  RefreshSize();
  drawList.Clear();
  SceneFrame frame = BuildSceneDrawList(drawList, outputWidth, outputHeight);
  const Color32 background = Color32::From(frame.hasBackground ? frame.background : clearColor);
  const bool exact = exactNext;
  exactNext = false;
  DirtyRegion region;
  DrawList visible;
  // A still screen builds the very list it built last frame: nothing to compare piece by piece.
  if (exact || !retained.SameAsBuilt(drawList, outputWidth, outputHeight, background)) {
    visible = drawList;
    DropHiddenPieces(visible, outputWidth, outputHeight, [](const TextureSource* t) { return t->opaque(); });
    region = retained.Update(visible, outputWidth, outputHeight, background, exact);
    retained.RememberBuilt(drawList, outputWidth, outputHeight, background);
  }
  drewLastFrame = !region.Empty();
  onlyDriftsLastFrame = region.slowOnly;
  if (!drewLastFrame) {
    ++unchangedCount;
    if (present && window && presentPending) {
      DirtyRegion all;
      all.full = true;
      Present(all);
    }
    return;
  }
  ++drawnCount;
  // A software target keeps its pixels from one frame to the next, and so
  // does a kept picture; an accelerated back buffer does not.
  if (keptPicture) {
    RasteriseKept(region, background);
  } else if (software) {
    // An exact frame (a screenshot) draws every quad where it is, not from
    // pictures placed on whole pixels.
    RasteriseRegion(region, background, !exact);
  } else {
    // The whole frame as built now. The kept frame holds a piece that moved
    // less than its step where it was; on whole pixels (software) that
    // shows nothing, but a GPU draws where it is told: a slice left a
    // fraction of a pixel from its moved neighbour opens a line between them
    // (the pack-name balloons in the wind).
    RasteriseWhole(visible, background);
  }
  if (present && window) {
    DirtyRegion shown = region;
    if (presentPending) {
      shown.full = true;
      shown.rects.clear();
    }
    Present(shown);
  }
  if (pictures) pictures->EndFrame();
  if (++framesSinceSweep >= kSweepInterval || Time::unscaledTimeExact - lastSweepAt >= kSweepSeconds) SweepTextures();
}

void Renderer::Present(const DirtyRegion& region) {
  // A hidden window shows nothing: it gets the whole picture once shown.
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
    presentPending = true;
    return;
  }
  presentPending = false;
  if (!software) {
    SDL_RenderPresent(renderer);
    return;
  }
#ifdef __EMSCRIPTEN__
  if (pageCanvas) {
    SDL_RenderFlush(renderer);
    if (!target) return;
    std::vector<int> boxes;
    if (region.full || region.rects.empty()) {
      boxes = {0, 0, target->w, target->h};
    } else {
      for (const ClipRect& r : WithinSurface(region.rects, target->w, target->h))
        boxes.insert(boxes.end(), {r.x, r.y, r.w, r.h});
    }
    if (!boxes.empty())
      lw_canvas_put(target->pixels, target->pitch, target->w, target->h, boxes.data(),
                    static_cast<int>(boxes.size() / 4));
    return;
  }
#endif
  // SDL's software renderer draws into the window's surface; presenting
  // copies it to the screen, here only the rectangles that changed.
  SDL_RenderFlush(renderer);
  if (region.full || region.rects.empty()) {
    SDL_UpdateWindowSurface(window);
    return;
  }
  // X refuses (and ends the program over) a rectangle past the window's
  // surface: each is clipped to it, and what is left empty is dropped.
  int surfaceW = 0, surfaceH = 0;
  SDL_GetRendererOutputSize(renderer, &surfaceW, &surfaceH);
  std::vector<SDL_Rect> rects;
  for (const ClipRect& r : WithinSurface(region.rects, surfaceW, surfaceH)) rects.push_back({r.x, r.y, r.w, r.h});
  if (rects.empty()) return;
  SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

void Renderer::DrawGeometry(SDL_Texture* texture, int textureSize, const SDL_Vertex* v, int count) {
  const int splits = software && texture ? SplitsNeeded(v, count, textureSize) : 0;
  if (splits > 0) {
    split.clear();
    for (int t = 0; t + 2 < count; t += 3) Split(v[t], v[t + 1], v[t + 2], splits, split);
    SDL_RenderGeometry(renderer, texture, split.data(), static_cast<int>(split.size()), nullptr, 0);
  } else {
    SDL_RenderGeometry(renderer, texture, v, count, nullptr, 0);
  }
}

void Renderer::RasteriseWhole(const DrawList& list, Color32 bg) {
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, bg.a);
  SDL_RenderClear(renderer);
  pixelsDrawn = static_cast<long long>(outputWidth) * outputHeight;
  drawCalls = 0;
  bool clipOn = false;
  ClipRect currentClip;
  const auto& vertices = list.Vertices();
  for (const DrawCommand& c : list.Commands()) {
    if (c.clipped) {
      if (c.clip.Empty()) continue;
      if (!clipOn || !(currentClip == c.clip)) {
        SDL_Rect r{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
        SDL_RenderSetClipRect(renderer, &r);
        clipOn = true;
        currentClip = c.clip;
      }
    } else if (clipOn) {
      SDL_RenderSetClipRect(renderer, nullptr);
      clipOn = false;
    }
    SDL_Texture* texture = c.texture ? TextureFor(c.texture) : nullptr;
    if (c.texture && !texture) continue;
    const SDL_Surface* surface = texture ? c.texture->surface() : nullptr;
    DrawGeometry(texture, surface ? std::max(surface->w, surface->h) : 0, vertices.data() + c.firstVertex,
                 c.vertexCount);
    ++drawCalls;
  }
  if (clipOn) SDL_RenderSetClipRect(renderer, nullptr);
}

namespace {
// Joins the two rectangles whose joint box adds the least area, until at
// most `most` are left: each rectangle costs the GPU a pass over every piece
// it touches, and a few wider ones cost less than many bands.
void JoinNearest(std::vector<ClipRect>& rects, size_t most) {
  auto area = [](const ClipRect& r) { return static_cast<long long>(r.w) * r.h; };
  auto joined = [](const ClipRect& a, const ClipRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return ClipRect{x0, y0, x1 - x0, y1 - y0};
  };
  while (rects.size() > most) {
    size_t bestA = 0, bestB = 1;
    long long bestCost = -1;
    for (size_t a = 0; a < rects.size(); ++a)
      for (size_t b = a + 1; b < rects.size(); ++b) {
        const long long cost = area(joined(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
        if (bestCost < 0 || cost < bestCost) {
          bestCost = cost;
          bestA = a;
          bestB = b;
        }
      }
    rects[bestA] = joined(rects[bestA], rects[bestB]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestB));
  }
}
}  // namespace

void Renderer::RasteriseKept(const DirtyRegion& region, Color32 bg) {
  const DrawList& list = retained.Current();
  const std::vector<DrawPiece>& pieces = retained.Pieces();
  std::vector<ClipRect> rects = region.rects;
  if (region.full) rects.assign(1, ClipRect{0, 0, outputWidth, outputHeight});
  JoinNearest(rects, kKeptPictureRects);
  std::vector<ClipRect> boxes;
  boxes.reserve(pieces.size());
  for (const DrawPiece& p : pieces) boxes.push_back(p.Box(list, outputWidth, outputHeight));
  std::vector<char> touched(list.Commands().size(), 0);
  pixelsDrawn = 0;

  const SDL_Vertex* vertices = list.Vertices().data();
  SDL_Texture* batchTexture = nullptr;
  int batchSize = 0;
  ClipRect batchClip;
  auto flush = [&] {
    if (!batch.empty()) {
      SDL_Rect cr{batchClip.x, batchClip.y, batchClip.w, batchClip.h};
      SDL_RenderSetClipRect(renderer, &cr);
      DrawGeometry(batchTexture, batchSize, batch.data(), static_cast<int>(batch.size()));
    }
    batch.clear();
  };
  for (const ClipRect& area : rects) {
    pixelsDrawn += static_cast<long long>(area.w) * area.h;
    // The scissor holds every fill and piece to the rectangle; a clear would
    // ignore it.
    SDL_Rect r{area.x, area.y, area.w, area.h};
    SDL_RenderSetClipRect(renderer, &r);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderFillRect(renderer, &r);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (ClipRect::Intersect(boxes[i], area).Empty()) continue;
      const DrawPiece& p = pieces[i];
      const DrawCommand& c = list.Commands()[static_cast<size_t>(p.command)];
      const ClipRect clip = c.clipped ? ClipRect::Intersect(c.clip, area) : area;
      if (clip.Empty()) continue;
      SDL_Texture* texture = c.texture ? TextureFor(c.texture) : nullptr;
      if (c.texture && !texture) continue;
      touched[static_cast<size_t>(p.command)] = 1;
      if (texture != batchTexture || !(clip == batchClip)) {
        flush();
        batchTexture = texture;
        batchClip = clip;
        const SDL_Surface* surface = texture ? c.texture->surface() : nullptr;
        batchSize = surface ? std::max(surface->w, surface->h) : 0;
      }
      batch.insert(batch.end(), vertices + p.firstVertex, vertices + p.firstVertex + p.count);
    }
    flush();
  }
  SDL_RenderSetClipRect(renderer, nullptr);
  drawCalls = static_cast<int>(std::count(touched.begin(), touched.end(), 1));
}

// An upright quad drawn at its picture's own size is a plain copy.
bool Renderer::CopyUpright(const TextureSource* source, const SDL_Vertex* v) {
  const SDL_Surface* surface = source->surface();
  // (bl, tl, tr) (tr, br, bl): tl is v[1], tr v[2], bl v[0].
  const SDL_FPoint tl = v[1].position, tr = v[2].position, bl = v[0].position;
  if (std::fabs(tl.x - bl.x) > 1e-3f || std::fabs(tl.y - tr.y) > 1e-3f) return false;
  const float w = tr.x - tl.x, h = bl.y - tl.y;
  const float u0 = v[1].tex_coord.x * static_cast<float>(surface->w),
              v0 = v[1].tex_coord.y * static_cast<float>(surface->h);
  const float sw = (v[2].tex_coord.x - v[1].tex_coord.x) * static_cast<float>(surface->w);
  const float sh = (v[0].tex_coord.y - v[1].tex_coord.y) * static_cast<float>(surface->h);
  auto whole = [](float f) { return std::fabs(f - std::round(f)) < 0.01f; };
  if (w <= 0 || h <= 0 || std::fabs(w - sw) > 0.01f || std::fabs(h - sh) > 0.01f || !whole(u0) || !whole(v0) ||
      !whole(sw) || !whole(sh))
    return false;
  const SDL_Rect src{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                     static_cast<int>(std::lround(sw)), static_cast<int>(std::lround(sh))};
  // Where SDL's software renderer would put it: the fraction cut off.
  const SDL_Rect dst{static_cast<int>(tl.x), static_cast<int>(tl.y), src.w, src.h};
  const SDL_Color c = v[0].color;
  if (Blit(surface, &src, dst.x, dst.y, c, true)) return true;
  SDL_Texture* texture = TextureFor(source);
  if (!texture) return false;
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  SDL_RenderCopy(renderer, texture, &src, &dst);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  return true;
}

// An upright quad of a picture of one colour is a fill of that colour (times
// the quad's), on the whole pixels where its picture would be copied.
bool Renderer::FillPlain(const TextureSource* source, const SDL_Vertex* v) {
  // (bl, tl, tr) (tr, br, bl): tl is v[1], tr v[2], bl v[0].
  if (v[0].position.x != v[1].position.x || v[1].position.y != v[2].position.y) return false;
  SDL_Color plain{255, 255, 255, 255};  // untextured: the vertices' colour
  if (source) {
    // The texels the quad shows, whole texels around its coordinates.
    const SDL_Surface* s = source->surface();
    const auto [u0, u1] = std::minmax({v[0].tex_coord.x, v[1].tex_coord.x, v[2].tex_coord.x, v[4].tex_coord.x});
    const auto [t0, t1] = std::minmax({v[0].tex_coord.y, v[1].tex_coord.y, v[2].tex_coord.y, v[4].tex_coord.y});
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
    auto lower = [](float f) { return static_cast<int>(std::floor(f + 1e-3f)); };
    auto upper = [](float f) { return static_cast<int>(std::ceil(f - 1e-3f)); };
    const int x0 = lower(u0 * w), y0 = lower(t0 * h), x1 = upper(u1 * w), y1 = upper(t1 * h);
    if (x0 <= 0 && y0 <= 0 && x1 >= s->w && y1 >= s->h) {
      if (!source->uniform(plain)) return false;
    } else {
      // Only a part stretched over more pixels than it has (a slice's
      // middle) is worth looking at: a glyph or a sprite sheet's frame is
      // drawn at about its own size, and its pieces are many.
      const float area = std::fabs((v[2].position.x - v[1].position.x) * (v[0].position.y - v[1].position.y));
      if (area < 2.0f * static_cast<float>(x1 - x0) * static_cast<float>(y1 - y0)) return false;
      if (!source->uniformIn(x0, y0, x1, y1, plain)) return false;
    }
  }
  const SDL_Color tint = v[0].color;
  auto times = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
  const SDL_Color c{times(plain.r, tint.r), times(plain.g, tint.g), times(plain.b, tint.b), times(plain.a, tint.a)};
  if (c.a == 0) return true;  // nothing to see
  const float x0 = std::min(v[1].position.x, v[2].position.x), x1 = std::max(v[1].position.x, v[2].position.x);
  const float y0 = std::min(v[1].position.y, v[0].position.y), y1 = std::max(v[1].position.y, v[0].position.y);
  // The pixels SDL fills for the quad's triangles: neighbours meet exactly.
  const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
  const SDL_Rect box{left, top, static_cast<int>(std::floor(x1)) - left, static_cast<int>(std::floor(y1)) - top};
  if (box.w <= 0 || box.h <= 0) return true;
  if (c.a < 255 && FillOver(box, c)) return true;
  SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer, &box);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  return true;
}

void Renderer::RasteriseRegion(const DirtyRegion& region, Color32 bg, bool usePictures) {
  const DrawList& list = retained.Current();
  const std::vector<DrawPiece>& pieces = retained.Pieces();
  std::vector<ClipRect> rects = region.rects;
  if (region.full) rects.assign(1, ClipRect{0, 0, outputWidth, outputHeight});
  std::vector<ClipRect> boxes;
  boxes.reserve(pieces.size());
  for (const DrawPiece& p : pieces) boxes.push_back(p.Box(list, outputWidth, outputHeight));
  std::vector<char> touched(list.Commands().size(), 0);
  pixelsDrawn = 0;

  const SDL_Vertex* vertices = list.Vertices().data();
  SDL_Texture* batchTexture = nullptr;
  const SDL_Surface* batchSurface = nullptr;
  auto flush = [&] {
    if (!batch.empty())
      DrawGeometry(batchTexture, batchSurface ? std::max(batchSurface->w, batchSurface->h) : 0, batch.data(),
                   static_cast<int>(batch.size()));
    batch.clear();
  };
  for (const ClipRect& area : rects) {
    pixelsDrawn += static_cast<long long>(area.w) * area.h;
    SDL_Rect r{area.x, area.y, area.w, area.h};
    SDL_RenderSetClipRect(renderer, &r);
    clipNow = area;
    // SDL fills past the cache, and the pictures laid next read it back:
    // an opaque background is filled here instead.
    if (bg.a != 255 || !FillOver(r, SDL_Color{bg.r, bg.g, bg.b, bg.a})) {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, bg.a);
      SDL_RenderFillRect(renderer, &r);
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (size_t i = 0; i < pieces.size(); ++i) {
      const ClipRect& box = boxes[i];
      if (ClipRect::Intersect(box, area).Empty()) continue;
      const DrawPiece& p = pieces[i];
      const DrawCommand& c = list.Commands()[static_cast<size_t>(p.command)];
      const ClipRect clip = c.clipped ? ClipRect::Intersect(c.clip, area) : area;
      if (clip.Empty()) continue;
      if (c.texture && !c.texture->surface()) continue;
      if (!(clip == clipNow)) {
        flush();
        SDL_Rect cr{clip.x, clip.y, clip.w, clip.h};
        SDL_RenderSetClipRect(renderer, &cr);
        clipNow = clip;
      }
      touched[static_cast<size_t>(p.command)] = 1;
      const SDL_Vertex* v = vertices + p.firstVertex;
      // A flat quad is a fill (an upright plain rectangle, with or without
      // a picture), a copy or a kept picture, which need the source's
      // texture only to be made.
      if (p.count == 6 && IsFlatQuad(v)) {
        flush();
        if (usePictures && FillPlain(c.texture, v)) continue;
        if (c.texture && CopyUpright(c.texture, v)) continue;
        const PictureCache::Placement placed =
            usePictures && c.texture
                ? pictures->Find(
                      c.texture, [&] { return TextureFor(c.texture); }, v, outputWidth, outputHeight)
                : PictureCache::Placement{};
        if (placed.picture) {
          const SDL_Color tint = placed.tint;
          const bool blend = !(placed.opaque && tint.a == 255);
          if (!Blit(placed.picture, nullptr, placed.where.x, placed.where.y, tint, blend)) {
            // An output of another kind: SDL converts as it copies.
            SDL_Surface* out = Output();
            SDL_Surface* from = placed.picture;
            if (out) {
              SDL_SetSurfaceColorMod(from, tint.r, tint.g, tint.b);
              SDL_SetSurfaceAlphaMod(from, tint.a);
              SDL_SetSurfaceBlendMode(from, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
              const SDL_Rect cut{clipNow.x, clipNow.y, clipNow.w, clipNow.h};
              SDL_SetClipRect(out, &cut);
              SDL_Rect where = placed.where;
              SDL_BlitSurface(from, nullptr, out, &where);
              SDL_SetClipRect(out, nullptr);
            }
          }
          continue;
        }
        if (usePictures && c.texture && (DrawSampled(c.texture, v) || DrawTurned(c.texture, v))) continue;
      }
      SDL_Texture* texture = c.texture ? TextureFor(c.texture) : nullptr;
      if (c.texture && !texture) continue;
      const SDL_Surface* surface = texture ? c.texture->surface() : nullptr;
      if (texture != batchTexture || surface != batchSurface) {
        flush();
        batchTexture = texture;
        batchSurface = surface;
      }
      batch.insert(batch.end(), v, v + p.count);
    }
    flush();
  }
  SDL_RenderSetClipRect(renderer, nullptr);
  drawCalls = static_cast<int>(std::count(touched.begin(), touched.end(), 1));
}

SDL_Surface* Renderer::Output() {
  // SDL's software renderer draws straight into the window's surface (or
  // the offscreen picture): what it has queued is drawn first.
  SDL_RenderFlush(renderer);
  if (SDL_GetRenderTarget(renderer)) return nullptr;
  return target ? target : (window ? SDL_GetWindowSurface(window) : nullptr);
}

std::uint32_t* Renderer::OwnTarget(const ClipRect& box, ClipRect& drawn, int& pitch) {
  SDL_Surface* out = Output();
  if (!out || SDL_MUSTLOCK(out) ||
      (out->format->format != SDL_PIXELFORMAT_ARGB8888 && out->format->format != SDL_PIXELFORMAT_RGB888))
    return nullptr;
  drawn = ClipRect::Intersect(ClipRect::Intersect(clipNow, ClipRect{0, 0, out->w, out->h}), box);
  pitch = out->pitch / 4;
  auto* pixels = static_cast<std::uint32_t*>(out->pixels);
  return drawn.Empty() ? pixels : pixels + static_cast<std::ptrdiff_t>(drawn.y) * pitch + drawn.x;
}

bool Renderer::Blit(const SDL_Surface* from, const SDL_Rect* src, int atX, int atY, SDL_Color tint, bool blend) {
  const bool argb = from->format->format == SDL_PIXELFORMAT_ARGB8888;
  if (!argb && from->format->format != SDL_PIXELFORMAT_ABGR8888) return false;
  const SDL_Rect part = src ? *src : SDL_Rect{0, 0, from->w, from->h};
  ClipRect drawn;
  int outPitch = 0;
  std::uint32_t* to = OwnTarget(ClipRect{atX, atY, part.w, part.h}, drawn, outPitch);
  if (!to) return false;
  if (drawn.Empty()) return true;
  const int sx = part.x + drawn.x - atX, sy = part.y + drawn.y - atY;
  if (sx < 0 || sy < 0 || sx + drawn.w > from->w || sy + drawn.h > from->h) return false;
  const int fromPitch = from->pitch / 4;
  const std::uint32_t* pixels =
      static_cast<const std::uint32_t*>(from->pixels) + static_cast<std::ptrdiff_t>(sy) * fromPitch + sx;
  const pixels::Order order = argb ? pixels::Order::Argb : pixels::Order::Abgr;
  const pixels::Rgba t{tint.r, tint.g, tint.b, tint.a};
  if (blend)
    pixels::Over(to, outPitch, pixels, fromPitch, drawn.w, drawn.h, order, t);
  else
    pixels::Put(to, outPitch, pixels, fromPitch, drawn.w, drawn.h, order, t);
  return true;
}

bool Renderer::FillOver(const SDL_Rect& box, SDL_Color colour) {
  ClipRect drawn;
  int outPitch = 0;
  std::uint32_t* to = OwnTarget(ClipRect{box.x, box.y, box.w, box.h}, drawn, outPitch);
  if (!to) return false;
  if (!drawn.Empty())
    pixels::FillOver(to, outPitch, drawn.w, drawn.h, pixels::Rgba{colour.r, colour.g, colour.b, colour.a});
  return true;
}

bool Renderer::DrawSampled(const TextureSource* source, const SDL_Vertex* v) {
  // (bl, tl, tr) (tr, br, bl): tl is v[1], tr v[2], bl v[0].
  const SDL_Vertex &bl = v[0], &tl = v[1], &tr = v[2];
  if (tl.position.x != bl.position.x || tl.position.y != tr.position.y) return false;
  if (tl.tex_coord.x != bl.tex_coord.x || tl.tex_coord.y != tr.tex_coord.y) return false;
  const SDL_Surface* s = source->surface();
  if (s->format->format != SDL_PIXELFORMAT_ABGR8888) return false;
  // On the pixels SDL would fill, its texels picked as for a kept picture
  // of it: drawn so while it grows, and from that picture once it holds.
  const int x0 = static_cast<int>(std::floor(std::min(tl.position.x, tr.position.x)));
  const int x1 = static_cast<int>(std::floor(std::max(tl.position.x, tr.position.x)));
  const int y0 = static_cast<int>(std::floor(std::min(tl.position.y, bl.position.y)));
  const int y1 = static_cast<int>(std::floor(std::max(tl.position.y, bl.position.y)));
  ClipRect drawn;
  int outPitch = 0;
  std::uint32_t* to = OwnTarget(ClipRect{x0, y0, x1 - x0, y1 - y0}, drawn, outPitch);
  if (!to) return false;
  if (drawn.Empty()) return true;
  const int part[4] = {drawn.x - x0, drawn.y - y0, drawn.w, drawn.h};
  PictureCache::UprightTexels(v, x1 - x0, y1 - y0, part, s->w, s->h, sampledColumns, sampledRows);
  const SDL_Color c = v[0].color;
  pixels::Sampled(to, outPitch, static_cast<const std::uint32_t*>(s->pixels), s->pitch / 4, sampledColumns.data(),
                  sampledRows.data(), drawn.w, drawn.h, pixels::Order::Abgr, pixels::Rgba{c.r, c.g, c.b, c.a},
                  !(c.a == 255 && source->opaque()));
  return true;
}

bool Renderer::DrawTurned(const TextureSource* source, const SDL_Vertex* v) {
  const SDL_Surface* s = source->surface();
  if (s->format->format != SDL_PIXELFORMAT_ABGR8888) return false;
  const auto [x0, y0, x1, y1] = PictureCache::BoxOf(v);
  const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
  ClipRect drawn;
  int outPitch = 0;
  std::uint32_t* to = OwnTarget(
      ClipRect{left, top, static_cast<int>(std::ceil(x1)) - left + 1, static_cast<int>(std::ceil(y1)) - top + 1}, drawn,
      outPitch);
  if (!to) return false;
  if (drawn.Empty()) return true;
  const SDL_Color c = v[0].color;
  pixels::Mapped(to, outPitch, drawn.x, drawn.y, drawn.w, drawn.h, PictureCache::TurnedMap(v, s->w, s->h),
                 static_cast<const std::uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h, pixels::Order::Abgr,
                 pixels::Rgba{c.r, c.g, c.b, c.a}, !(c.a == 255 && source->opaque()));
  return true;
}

std::size_t Renderer::keptPictureBytes() const { return pictures ? pictures->bytes() : 0; }

SDL_Texture* Renderer::TextureFor(const TextureSource* source) {
  if (!source->surface()) return nullptr;
  TextureEntry& e = textures[source->id()];
  e.lastUsed = drawnCount;
  e.lastUsedAt = Time::unscaledTimeExact;
  if (e.texture && e.version == source->version()) return e.texture;
  if (e.texture) SDL_DestroyTexture(e.texture);
  e.texture = SDL_CreateTextureFromSurface(renderer, source->surface());
  e.version = source->version();
  e.life = source->LifeToken();
  if (!e.texture) {
    Log::WarningOnce("texture-failed:" + std::to_string(source->id()),
                     std::string("Renderer: cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
  return e.texture;
}

void Renderer::SweepTextures() {
  framesSinceSweep = 0;
  lastSweepAt = Time::unscaledTimeExact;
  for (auto it = textures.begin(); it != textures.end();) {
    // A texture whose quads are all drawn from kept pictures is made again
    // only when a new picture needs it.
    const bool idle =
        drawnCount - it->second.lastUsed > kTextureIdleFrames ||
        (drawnCount > it->second.lastUsed && Time::unscaledTimeExact - it->second.lastUsedAt > kTextureIdleSeconds);
    if (it->second.life.expired() || idle) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::DropTextures() {
  for (auto& [id, e] : textures)
    if (e.texture && renderer) SDL_DestroyTexture(e.texture);
  textures.clear();
}

SDL_Surface* Renderer::ReadPixels() {
  if (!renderer) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, outputWidth, outputHeight, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    Log::Error(std::string("Renderer: cannot read the picture: ") + SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool Renderer::SaveScreenshot(const std::filesystem::path& file) {
  exactNext = true;
  DrawFrame(false);
  // A window's surface now holds a picture not yet shown.
  if (window) presentPending = true;
  SDL_Surface* s = ReadPixels();
  if (!s) return false;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Screenshots are opaque: the cleared background covers every pixel.
  bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  if (!ok) Log::Error("Renderer: cannot write screenshot " + file.string() + ": " + IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine
