#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureSource.h"
#include "engine/scene/Engine.h"
#include "engine/ui/SceneDrawList.h"

namespace engine {

namespace {
constexpr int kSweepInterval = 120;  // frames between freeing textures of gone sources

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

std::unique_ptr<Renderer> Renderer::Create(SDL_Window* window, const RendererOptions& options) {
  if (!window) {
    Log::Error("Renderer: no window to draw on");
    return nullptr;
  }
  SDL_Renderer* sdl = nullptr;
  if (!options.software) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    sdl = SDL_CreateRenderer(window, -1, flags);
    if (!sdl) Log::Message(std::string("Renderer: no accelerated renderer (") + SDL_GetError() + "); using software");
  }
  // A pinned software renderer shows its picture without any GPU help, so
  // headless runs load no graphics driver at all.
  if (options.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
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
  }
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  r->RefreshSize();
  return r;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->software = true;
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
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!sdl) {
    Log::Error(std::string("Renderer: cannot create an offscreen renderer: ") + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  DropTextures();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (target) SDL_FreeSurface(target);
  renderer = sdl;
  target = surface;
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  RefreshSize();
  return true;
}

Renderer::~Renderer() {
  Detach();
  DropTextures();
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
}

void Renderer::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        RefreshSize();
        break;
      default:
        break;
    }
  } else if (event.type == SDL_RENDER_DEVICE_RESET || event.type == SDL_RENDER_TARGETS_RESET) {
    DropTextures();
  }
}

void Renderer::DrawFrame(bool present) {
  if (!renderer) return;
  RefreshSize();
  drawList.Clear();
  SceneFrame frame = BuildSceneDrawList(drawList, outputWidth, outputHeight);
  Rasterise(frame.hasBackground ? frame.background : clearColor);
  if (present && window) SDL_RenderPresent(renderer);
  if (++framesSinceSweep >= kSweepInterval) SweepTextures();
}

void Renderer::Rasterise(const Color& background) {
  Color32 bg = Color32::From(background);
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, bg.a);
  SDL_RenderClear(renderer);
  drawCalls = 0;
  bool clipOn = false;
  ClipRect currentClip;
  const auto& vertices = drawList.Vertices();
  for (const DrawCommand& c : drawList.Commands()) {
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
    const SDL_Vertex* first = vertices.data() + c.firstVertex;
    const SDL_Surface* surface = texture ? c.texture->surface() : nullptr;
    const int splits = software && surface ? SplitsNeeded(first, c.vertexCount, std::max(surface->w, surface->h)) : 0;
    if (splits > 0) {
      split.clear();
      for (int t = 0; t + 2 < c.vertexCount; t += 3) Split(first[t], first[t + 1], first[t + 2], splits, split);
      SDL_RenderGeometry(renderer, texture, split.data(), static_cast<int>(split.size()), nullptr, 0);
    } else {
      SDL_RenderGeometry(renderer, texture, first, c.vertexCount, nullptr, 0);
    }
    ++drawCalls;
  }
  if (clipOn) SDL_RenderSetClipRect(renderer, nullptr);
}

SDL_Texture* Renderer::TextureFor(const TextureSource* source) {
  if (!source->surface()) return nullptr;
  TextureEntry& e = textures[source->id()];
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
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.life.expired()) {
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
  DrawFrame(false);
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
