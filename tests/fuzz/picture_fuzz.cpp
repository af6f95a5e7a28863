// The picture decoder: any bytes either fail with a reason or give a picture
// within the size limit; it never hangs (libFuzzer's timeout) nor touches
// memory it does not own (the sanitizers).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/render/PictureDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reason;
  SDL_Surface* surface = engine::DecodePng(data, size, reason);
  if (!surface) {
    if (reason.empty()) fuzzsupport::Finding("a picture failed without a reason");
    return 0;
  }
  if (surface->w <= 0 || surface->h <= 0 || surface->w > engine::kMaxPictureSide ||
      surface->h > engine::kMaxPictureSide || surface->format->format != SDL_PIXELFORMAT_RGBA32)
    fuzzsupport::Finding("a decoded picture breaks the decoder's promises");
  // The last pixel of every row is there to be read.
  volatile unsigned sum = 0;
  for (int y = 0; y < surface->h; ++y)
    sum = sum + static_cast<const Uint8*>(surface->pixels)[y * surface->pitch + (surface->w - 1) * 4 + 3];
  SDL_FreeSurface(surface);
  return 0;
}
