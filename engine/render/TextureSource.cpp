#include "engine/render/TextureSource.h"

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstring>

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

bool TextureSource::opaque() const {
  if (opaqueVersion != pixelVersion) {
    opaqueVersion = pixelVersion;
    isOpaque = pixels != nullptr;
    if (pixels && SDL_LockSurface(pixels) == 0) {
      for (int y = 0; y < pixels->h && isOpaque; ++y) {
        const auto* row = static_cast<const Uint8*>(pixels->pixels) + static_cast<ptrdiff_t>(y) * pixels->pitch;
        for (int x = 0; x < pixels->w; ++x)
          if (row[4 * x + 3] != 255) {  // RGBA32: alpha is the fourth byte
            isOpaque = false;
            break;
          }
      }
      SDL_UnlockSurface(pixels);
    }
  }
  return isOpaque;
}

bool TextureSource::uniform(SDL_Color& colour) const {
  if (uniformVersion != pixelVersion) {
    uniformVersion = pixelVersion;
    isUniform = pixels != nullptr && pixels->w > 0 && pixels->h > 0;
    if (isUniform && SDL_LockSurface(pixels) == 0) {
      const auto* first = static_cast<const Uint8*>(pixels->pixels);
      std::memcpy(uniformRgba, first, 4);  // RGBA32: R, G, B, A
      for (int y = 0; y < pixels->h && isUniform; ++y) {
        const auto* row = first + static_cast<ptrdiff_t>(y) * pixels->pitch;
        for (int x = 0; x < pixels->w; ++x)
          if (std::memcmp(row + 4 * x, uniformRgba, 4) != 0) {
            isUniform = false;
            break;
          }
      }
      SDL_UnlockSurface(pixels);
    } else {
      isUniform = false;
    }
  }
  if (isUniform) colour = SDL_Color{uniformRgba[0], uniformRgba[1], uniformRgba[2], uniformRgba[3]};
  return isUniform;
}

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
