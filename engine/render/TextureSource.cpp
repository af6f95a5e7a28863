#include "engine/render/TextureSource.h"

#include <SDL.h>

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> nextSourceId{1};
}

TextureSource::TextureSource() : sourceId(nextSourceId++), life(std::make_shared<char>(0)) {}

TextureSource::~TextureSource() {
  if (pixels) SDL_FreeSurface(pixels);
}

int TextureSource::width() const { return pixels ? pixels->w : 0; }
int TextureSource::height() const { return pixels ? pixels->h : 0; }

void TextureSource::SetSurface(SDL_Surface* surface) {
  if (pixels) SDL_FreeSurface(pixels);
  pixels = nullptr;
  if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    surface = converted;
  }
  pixels = surface;
  MarkChanged();
}

}  // namespace engine
