/*
 * Hashes the bytes of a text and folds the result into a non-negative int; AbsHash chains Fnv1a32,
 * Signed and Abs. The empty text gives 2166136261, read as -2128831035, so its id is 2128831035.
 */
#include "core/StableHash.h"

#include <cstring>
#include <limits>

namespace lw {

namespace StableHash {

std::uint32_t Fnv1a32(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) {
    // Without the cast, a signed char holding 0xC3 would widen to 0xFFFFFFC3 and change the hash.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::int32_t Signed(std::string_view text) {
  const std::uint32_t bits = Fnv1a32(text);
  std::int32_t value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::int32_t Abs(std::int32_t value) {
  if (value == std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::max();
  return value < 0 ? -value : value;
}

std::int32_t AbsHash(std::string_view text) { return Abs(Signed(text)); }

}  // namespace StableHash

}  // namespace lw
