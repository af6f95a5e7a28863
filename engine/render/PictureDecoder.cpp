#include "engine/render/PictureDecoder.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

// Our own copy of stb_image's PNG reader, private to this file: only the PNG
// code is built (every other format's reader stays out of reach), nothing
// reads files, and pictures are refused past the side limit.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 2048
// Decoded pixels go to a surface as they are (no second copy): SDL frees them.
#define STBI_MALLOC(size) SDL_malloc(size)
#define STBI_REALLOC(p, size) SDL_realloc(p, size)
#define STBI_FREE(p) SDL_free(p)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

static_assert(STBI_MAX_DIMENSIONS == engine::kMaxPictureSide);

namespace engine {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t BigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// PNG's check sum (CRC-32, as zlib computes it), a table lookup a byte: SDL's
// own goes bit by bit, and every chunk of every picture loaded is summed.
struct CrcTable {
  uint32_t entry[256];
  constexpr CrcTable() : entry() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      entry[n] = c;
    }
  }
};
constexpr CrcTable kCrc;

uint32_t Crc32(const unsigned char* bytes, std::size_t size) {
  uint32_t c = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) c = kCrc.entry[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

// Walks the chunks before anything is decoded: each whole, with a name and
// a matching check sum, IHDR first, IEND last. stb_image reads no check sums,
// so this is where a flipped bit or a cut shows.
bool CheckChunks(const unsigned char* bytes, std::size_t size, std::string& reason) {
  std::size_t at = sizeof kSignature;
  bool first = true;
  while (true) {
    if (size - at < 12) {
      reason = "it is cut short (it ends before its IEND chunk)";
      return false;
    }
    const uint32_t length = BigEndian(bytes + at);
    const unsigned char* type = bytes + at + 4;
    std::string name(reinterpret_cast<const char*>(type), 4);
    for (char c : name)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
        reason = "a chunk after byte " + std::to_string(at) + " has no name (damaged)";
        return false;
      }
    if (length > size - at - 12) {
      reason = "it is cut short inside its " + name + " chunk";
      return false;
    }
    const uint32_t stored = BigEndian(type + 4 + length);
    if (Crc32(type, 4 + std::size_t{length}) != stored) {
      reason = "its " + name + " chunk is damaged (the check sum does not match)";
      return false;
    }
    if (first && (name != "IHDR" || length != 13)) {
      reason = "it does not begin with its IHDR chunk";
      return false;
    }
    if (name == "IDAT" && length == 0) {
      reason = "it has an empty IDAT chunk";
      return false;
    }
    if (name == "IEND") return true;
    first = false;
    at += 12 + std::size_t{length};
  }
}

}  // namespace

SDL_Surface* DecodePng(const void* data, std::size_t size, std::string& reason) {
  if (size == 0) {
    reason = "the file is empty";
    return nullptr;
  }
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    reason = "it is not a PNG file";
    return nullptr;
  }
  if (size > 64u * 1024 * 1024) {
    reason = "it is larger than 64 MB";
    return nullptr;
  }
  const auto* bytes = static_cast<const stbi_uc*>(data);
  if (!CheckChunks(bytes, size, reason)) return nullptr;
  const int length = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
    reason = std::string("its header is damaged (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
    reason = "it is " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
             std::to_string(kMaxPictureSide) + " a side)";
    return nullptr;
  }
  stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
  if (!pixels) {
    reason = std::string("it is damaged (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    reason = std::string("no surface for it: ") + SDL_GetError();
    stbi_image_free(pixels);
    return nullptr;
  }
  // The surface owns the pixels now (allocated with SDL_malloc above).
  surface->flags &= ~SDL_PREALLOC;
  return surface;
}

}  // namespace engine
