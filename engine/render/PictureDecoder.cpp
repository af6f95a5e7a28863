#include "engine/render/PictureDecoder.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "engine/platform/Limits.h"

namespace engine {
namespace {

// What stb_image may grow while it decodes one picture (this thread's): the
// IDAT chunks joined, up to what the file holds, and the buffer the pixel
// data inflates into, up to what the picture's header needs. stb_image
// grows the first from nothing and the second from a buffer of its first
// guess, both by doubling, through STBI_REALLOC below; a request past its
// bound is refused, and stb_image then gives up on the picture.
struct InflateBudget {
  bool active = false;
  std::size_t joinedLimit = 0;   // the IDAT chunks joined
  std::size_t inflateLimit = 0;  // the inflated pixel data
  void* joined = nullptr;        // the joined chunks' buffer, as last grown
  bool exceeded = false;         // the inflated data asked for more
};
thread_local InflateBudget budget;

void* BoundedRealloc(void* p, std::size_t size) {
  if (!budget.active) return SDL_realloc(p, size);
  const bool joining = p == nullptr || p == budget.joined;
  if (size > (joining ? budget.joinedLimit : budget.inflateLimit)) {
    if (!joining) budget.exceeded = true;
    return nullptr;
  }
  void* grown = SDL_realloc(p, size);
  if (joining && grown) budget.joined = grown;
  return grown;
}

}  // namespace
}  // namespace engine

// Our own copy of stb_image's PNG reader, private to this file: only the PNG
// code is built (every other format's reader stays out of reach), nothing
// reads files, and pictures are refused past the caller's side limit (checked
// before stb_image sees them; its own limit is the largest any caller has).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
// Decoded pixels go to a surface as they are (no second copy): SDL frees them.
#define STBI_MALLOC(size) SDL_malloc(size)
#define STBI_REALLOC(p, size) engine::BoundedRealloc(p, size)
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

static_assert(STBI_MAX_DIMENSIONS == engine::kPngDecoderMaxSide);
static_assert(engine::limits::kPictureSide <= engine::kPngDecoderMaxSide);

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

// The bytes a picture's pixel data inflates to, by its header: one filter
// byte a row and the row's pixels, for each of the seven passes of an
// interlaced picture. 0 for a header that names no picture.
std::uint64_t InflatedSize(const unsigned char* ihdr) {
  const std::uint64_t w = BigEndian(ihdr), h = BigEndian(ihdr + 4);
  const unsigned depth = ihdr[8], colour = ihdr[9], interlace = ihdr[12];
  unsigned channels = 0;
  switch (colour) {
    case 0:
      channels = 1;
      break;
    case 2:
      channels = 3;
      break;
    case 3:
      channels = 1;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    default:
      return 0;
  }
  if (depth == 0 || depth > 16 || w == 0 || h == 0) return 0;
  const std::uint64_t bits = std::uint64_t{channels} * depth;
  const auto rows = [&](std::uint64_t pw, std::uint64_t ph) {
    return pw == 0 || ph == 0 ? 0 : ph * ((pw * bits + 7) / 8 + 1);
  };
  if (interlace == 0) return rows(w, h);
  // Adam7: each pass's first column and row, and its steps.
  static constexpr unsigned kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::uint64_t total = 0;
  for (const auto& p : kPass) {
    const std::uint64_t pw = w > p[0] ? (w - p[0] + p[2] - 1) / p[2] : 0;
    const std::uint64_t ph = h > p[1] ? (h - p[1] + p[3] - 1) / p[3] : 0;
    total += rows(pw, ph);
  }
  return total;
}

// Walks the chunks before anything is decoded: each whole, with a name and
// a matching check sum, IHDR first, IEND last. stb_image reads no check sums,
// so this is where a flipped bit or a cut shows. `joined`: the bytes of its
// IDAT chunks together.
bool CheckChunks(const unsigned char* bytes, std::size_t size, std::string& reason, std::uint64_t& joined) {
  joined = 0;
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
    if (name == "IDAT") joined += length;
    if (name == "IEND") return true;
    first = false;
    at += 12 + std::size_t{length};
  }
}

}  // namespace

SDL_Surface* DecodePng(const void* data, std::size_t size, std::string& reason) {
  return DecodePng(data, size, reason, PngBounds{});
}

SDL_Surface* DecodePng(const void* data, std::size_t size, std::string& reason, const PngBounds& bounds) {
  SDL_assert(bounds.maxSide > 0 && bounds.maxSide <= kPngDecoderMaxSide && "PngBounds::maxSide past the decoder's own");
  const auto maxSide = static_cast<uint32_t>(bounds.maxSide);
  if (size == 0) {
    reason = "the file is empty";
    return nullptr;
  }
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    reason = "it is not a PNG file";
    return nullptr;
  }
  if (size > bounds.maxFileBytes) {
    reason = "it is larger than " + limits::Bytes(bounds.maxFileBytes);
    return nullptr;
  }
  const auto* bytes = static_cast<const stbi_uc*>(data);
  std::uint64_t joined = 0;
  if (!CheckChunks(bytes, size, reason, joined)) return nullptr;
  // The side limit is read off the header first: stb_image's own check
  // would only call the header damaged.
  const unsigned char* ihdr = bytes + sizeof kSignature + 8;
  if (BigEndian(ihdr) > maxSide || BigEndian(ihdr + 4) > maxSide) {
    reason = "it is " + std::to_string(BigEndian(ihdr)) + " x " + std::to_string(BigEndian(ihdr + 4)) +
             " pixels (at most " + std::to_string(maxSide) + " a side)";
    return nullptr;
  }
  if (bounds.maxPixels > 0 && std::uint64_t{BigEndian(ihdr)} * BigEndian(ihdr + 4) > bounds.maxPixels) {
    reason = "it is " + std::to_string(BigEndian(ihdr)) + " x " + std::to_string(BigEndian(ihdr + 4)) +
             " pixels (at most " + std::to_string(bounds.maxPixels) + " pixels)";
    return nullptr;
  }
  const int length = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
    reason = std::string("its header is damaged (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || static_cast<uint32_t>(w) > maxSide || static_cast<uint32_t>(h) > maxSide) {
    reason = "it is " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " + std::to_string(maxSide) +
             " a side)";
    return nullptr;
  }
  // The pixel data may inflate to what the header needs, and no further: a
  // small file declaring one pixel never unfolds into gigabytes.
  const std::uint64_t needs = InflatedSize(ihdr);
  budget = InflateBudget{};
  budget.active = true;
  budget.joinedLimit = static_cast<std::size_t>(2 * joined + 4096);
  budget.inflateLimit = static_cast<std::size_t>(limits::PictureInflateLimit(needs));
  stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
  const bool exceeded = budget.exceeded;
  budget = InflateBudget{};
  if (!pixels) {
    if (exceeded)
      reason = "its pixel data inflates to more than its header needs (" + limits::Bytes(needs) + " for " +
               std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
               limits::Bytes(limits::PictureInflateLimit(needs)) + " are allowed)";
    else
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
