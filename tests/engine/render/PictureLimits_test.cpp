// A picture's bounds (engine/platform/Limits.h): its side, its file size and
// what its pixel data may inflate to, just under and just over each.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/Limits.h"
#include "engine/render/PictureDecoder.h"

namespace {

namespace limits = engine::limits;

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  Put32(png,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// Deflates `size` bytes: the pixel data `rows` gives (filter bytes
// included), then zeros up to `size`, without ever holding them all.
std::string Deflate(const std::string& rows, uint64_t size) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
  std::string out;
  std::vector<unsigned char> zeros(1 << 20, 0), buffer(1 << 16);
  uint64_t fed = 0;
  const auto pump = [&](const unsigned char* data, size_t n, int flush) {
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  };
  pump(reinterpret_cast<const unsigned char*>(rows.data()), rows.size(), Z_NO_FLUSH);
  fed = rows.size();
  while (fed < size) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(zeros.size(), size - fed));
    pump(zeros.data(), n, Z_NO_FLUSH);
    fed += n;
  }
  pump(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// An RGBA picture (8 bits a channel) whose pixel data inflates to `inflated`
// bytes: the rows of the picture (filter 0, pixel (x, y) = x, y, x^y, 255)
// and zeros after them.
std::string Png(uint32_t w, uint32_t h, uint64_t inflated, bool interlaced = false) {
  std::string rows;
  const auto row = [&](uint32_t x0, uint32_t dx, uint32_t y) {
    rows += '\0';
    for (uint32_t x = x0; x < w; x += dx)
      rows += {static_cast<char>(x), static_cast<char>(y), static_cast<char>(x ^ y), static_cast<char>(255)};
  };
  if (!interlaced) {
    for (uint32_t y = 0; y < h; ++y) row(0, 1, y);
  } else {
    static const uint32_t pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : pass)
      if (p[0] < w)
        for (uint32_t y = p[1]; y < h; y += p[3]) row(p[0], p[2], y);
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32(ihdr, w);
  Put32(ihdr, h);
  ihdr += {8, 6, 0, 0, static_cast<char>(interlaced ? 1 : 0)};
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", Deflate(rows, std::max<uint64_t>(inflated, rows.size())));
  Chunk(png, "IEND", "");
  return png;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void ExpectPixels(SDL_Surface* surface, uint32_t w, uint32_t h) {
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, static_cast<int>(w));
  ASSERT_EQ(surface->h, static_cast<int>(h));
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const auto* p = static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch + x * 4;
      ASSERT_EQ(p[0], x & 0xff);
      ASSERT_EQ(p[1], y & 0xff);
      ASSERT_EQ(p[2], (x ^ y) & 0xff);
      ASSERT_EQ(p[3], 255);
    }
}

TEST(PictureLimits, PixelsAreTheSameForGoodPicturesPlainOrInterlaced) {
  for (bool interlaced : {false, true}) {
    for (uint32_t side : {1u, 5u, 13u, 64u}) {
      const std::string png = Png(side, side + 2, 0, interlaced);
      std::string reason;
      SDL_Surface* surface = engine::DecodePng(png.data(), png.size(), reason);
      ExpectPixels(surface, side, side + 2);
      EXPECT_EQ(reason, "");
      SDL_FreeSurface(surface);
    }
  }
}

// Twice the header's need still reads (stb_image's buffer doubles once for
// an interlaced picture, and encoders may pad); past the bound is refused,
// with the bound named.
TEST(PictureLimits, InflatedDataJustUnderTheBoundReadsJustOverIsRefused) {
  const uint64_t needs = 4 * (4 * 4 + 1);
  {
    const std::string png = Png(4, 4, 2 * needs);
    std::string reason;
    SDL_Surface* surface = engine::DecodePng(png.data(), png.size(), reason);
    ExpectPixels(surface, 4, 4);
    SDL_FreeSurface(surface);
  }
  const std::string png = Png(4, 4, limits::PictureInflateLimit(needs) + 1);
  std::string reason;
  EXPECT_EQ(engine::DecodePng(png.data(), png.size(), reason), nullptr);
  EXPECT_NE(reason.find("its pixel data inflates to more than its header needs (68 bytes for 4 x 4 pixels"),
            std::string::npos)
      << reason;
}

// 1.5 MB declaring one pixel and inflating to 1.5 GiB cost 1.6 GB: now it
// stops within the bound, a few kilobytes.
TEST(PictureLimits, ADecompressionBombIsRefusedWithinItsHeadersNeed) {
  const std::string png = Png(1, 1, uint64_t{1536} * 1024 * 1024);
  ASSERT_LT(png.size(), 2u * 1024 * 1024);
  const long before = PeakKilobytes();
  std::string reason;
  EXPECT_EQ(engine::DecodePng(png.data(), png.size(), reason), nullptr);
  EXPECT_NE(reason.find("inflates to more than its header needs"), std::string::npos) << reason;
  EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
}

TEST(PictureLimits, ASideJustUnderTheLimitReadsJustOverIsRefused) {
  {
    const std::string png = Png(limits::kPictureSide, 1, 0);
    std::string reason;
    SDL_Surface* surface = engine::DecodePng(png.data(), png.size(), reason);
    ExpectPixels(surface, limits::kPictureSide, 1);
    SDL_FreeSurface(surface);
  }
  const std::string png = Png(limits::kPictureSide + 1, 1, 0);
  std::string reason;
  EXPECT_EQ(engine::DecodePng(png.data(), png.size(), reason), nullptr);
  EXPECT_NE(reason.find("at most 2048 a side"), std::string::npos) << reason;
}

TEST(PictureLimits, AFileOverItsSizeLimitIsRefusedBeforeDecoding) {
  std::string png = Png(1, 1, 0);
  png.resize(limits::kPictureFileBytes + 1, '\0');
  std::string reason;
  EXPECT_EQ(engine::DecodePng(png.data(), png.size(), reason), nullptr);
  EXPECT_EQ(reason, "it is larger than 64 MB");
}

}  // namespace
