#pragma once
// The stable string hash behind unique sound ids: FNV-1a, 32 bits, over the
// UTF-8 bytes of the text. The same text gives the same value on every run,
// build and platform.

#include <cstdint>
#include <string_view>

namespace lw {

namespace StableHash {

// The 32-bit FNV-1a hash of the bytes of `text`.
std::uint32_t Fnv1a32(std::string_view text);
// The hash read as a signed 32-bit value.
std::int32_t Signed(std::string_view text);
// The absolute value of a signed hash, without overflow: the most negative
// value, whose absolute value does not fit, gives the largest one (2^31 - 1)
// instead of wrapping back to itself. Never negative.
std::int32_t Abs(std::int32_t value);
// Abs(Signed(text)): the unique id of a text.
std::int32_t AbsHash(std::string_view text);

}  // namespace StableHash

}  // namespace lw
