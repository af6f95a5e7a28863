// The hash of unique sound ids: FNV-1a over UTF-8, read signed, its
// absolute value taken without overflow.
#include "core/StableHash.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

using namespace lw;

namespace {

struct HashCase {
  const char* text;
  std::uint32_t fnv;
  std::int32_t id;
};

void PrintTo(const HashCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StableHashTest : public ::testing::TestWithParam<HashCase> {};

TEST_P(StableHashTest, KnownValues) {
  const HashCase c = GetParam();
  EXPECT_EQ(StableHash::Fnv1a32(c.text), c.fnv) << '"' << c.text << '"';
  EXPECT_EQ(StableHash::AbsHash(c.text), c.id) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, StableHashTest,
                         ::testing::Values(HashCase{"", 0x811c9dc5u, 2128831035}, HashCase{"a", 0xe40c292cu, 468965076},
                                           HashCase{"foobar", 0xbf9cf968u, 1080231576},
                                           HashCase{"cat", 0x06745c07u, 108289031},
                                           HashCase{"77", 0x8ae5c8d3u, 1964652333},
                                           HashCase{"fx_memoryMatch", 0x5d46ef20u, 1564929824},
                                           // UTF-8 bytes, not characters: "Niño" is five bytes.
                                           HashCase{"Ni\xc3\xb1o", 0xe8a357fdu, 391948291},
                                           // Its hash is the most negative 32-bit value: the id
                                           // must not wrap back to it.
                                           HashCase{"qqk42v", 0x80000000u, INT_MAX}));

TEST(StableHash, AbsNeverOverflows) {
  EXPECT_EQ(StableHash::Abs(INT_MIN), INT_MAX);
  EXPECT_EQ(StableHash::Abs(INT_MIN + 1), INT_MAX);
  EXPECT_EQ(StableHash::Abs(-5), 5);
  EXPECT_EQ(StableHash::Abs(5), 5);
  EXPECT_EQ(StableHash::Abs(0), 0);
  EXPECT_EQ(StableHash::Signed("qqk42v"), INT_MIN);
}

}  // namespace
