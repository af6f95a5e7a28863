#pragma once
// Decoding PNG pictures from memory (stb_image, PNG only).
//
// What a caller may rely on:
// - Damage stops the decoder where it is found: a cut, a chunk whose check
//   sum does not match (a flipped bit), a stream that inflates to too few
//   pixels. It never loops, never writes to
//   the log and never returns part of a picture; `reason` says what was
//   wrong, in a few words.
// - Pictures wider or taller than kMaxPictureSide are refused before any
//   pixel is decoded (a damaged header cannot make it allocate gigabytes).
// - The result is an RGBA32 surface the caller owns (SDL_FreeSurface).

#include <cstddef>
#include <string>

struct SDL_Surface;

namespace engine {

// Twice the largest picture the game ships.
constexpr int kMaxPictureSide = 2048;

SDL_Surface* DecodePng(const void* data, std::size_t size, std::string& reason);

}  // namespace engine
