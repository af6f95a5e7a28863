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

namespace {

// The input with every chunk's check sum made right, as far as its chunks
// hold together: mutations rarely keep a check sum, and the decoder behind
// the check deserves the inputs too.
std::string WithRightCheckSums(const uint8_t* data, size_t size) {
  std::string out(reinterpret_cast<const char*>(data), size);
  size_t at = 8;
  while (size >= 12 && at <= size - 12) {
    const auto* p = reinterpret_cast<const unsigned char*>(out.data()) + at;
    const size_t length = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | size_t{p[3]};
    if (length > size - at - 12) break;
    const Uint32 crc = SDL_crc32(0, p + 4, 4 + length);
    for (int i = 0; i < 4; ++i) out[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  return out;
}

void Check(const void* data, size_t size) {
  std::string reason;
  SDL_Surface* surface = engine::DecodePng(data, size, reason);
  if (!surface) {
    if (reason.empty()) fuzzsupport::Finding("a picture failed without a reason");
    return;
  }
  if (surface->w <= 0 || surface->h <= 0 || surface->w > engine::kMaxPictureSide ||
      surface->h > engine::kMaxPictureSide || surface->format->format != SDL_PIXELFORMAT_RGBA32)
    fuzzsupport::Finding("a decoded picture breaks the decoder's promises");
  // The last pixel of every row is there to be read.
  volatile unsigned sum = 0;
  for (int y = 0; y < surface->h; ++y)
    sum = sum + static_cast<const Uint8*>(surface->pixels)[y * surface->pitch + (surface->w - 1) * 4 + 3];
  SDL_FreeSurface(surface);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  const std::string repaired = WithRightCheckSums(data, size);
  Check(repaired.data(), repaired.size());
  return 0;
}
