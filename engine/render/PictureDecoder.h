#pragma once
// Decoding PNG pictures from memory (stb_image, PNG only).
//
// What a caller may rely on:
// - Damage stops the decoder where it is found: a cut, a chunk whose check
//   sum does not match (a flipped bit), a stream that inflates to too few
//   pixels. It never loops, never writes to
//   the log and never returns part of a picture; `reason` says what was
//   wrong, in a few words.
// - Pictures wider or taller than limits::kPictureSide, or files larger than
//   limits::kPictureFileBytes, are refused before any pixel is decoded (a
//   damaged header cannot make it allocate gigabytes).
// - The pixel data inflates to what the header needs (its width, height,
//   bit depth and colour type), within limits::PictureInflateLimit, and no
//   further: a small file declaring one pixel and inflating to gigabytes is
//   refused, having cost a few kilobytes.
// - The result is an RGBA32 surface the caller owns (SDL_FreeSurface).
// - The bounds overload is the same decoder with other limits (a family's
//   own photo may be larger than a shipped picture); its sides may not pass
//   kPngDecoderMaxSide.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/Limits.h"

struct SDL_Surface;

namespace engine {

// Twice the largest picture the game ships (limits::kPictureSide).
constexpr int kMaxPictureSide = limits::kPictureSide;

SDL_Surface* DecodePng(const void* data, std::size_t size, std::string& reason);

// The largest side the decoder is built for.
constexpr int kPngDecoderMaxSide = 16384;

struct PngBounds {
  int maxSide = limits::kPictureSide;
  std::uint64_t maxFileBytes = limits::kPictureFileBytes;
  // Width times height; 0 leaves only the side limit.
  std::uint64_t maxPixels = 0;
};
SDL_Surface* DecodePng(const void* data, std::size_t size, std::string& reason, const PngBounds& bounds);

}  // namespace engine
