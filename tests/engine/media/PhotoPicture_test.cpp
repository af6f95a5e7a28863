// A family's own photo: formats, the Exif orientations, the square the
// grown-up chooses, its 512 px PNG, and the files that are refused.
#include "engine/media/PhotoPicture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/log/Log.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/Sprite.h"

namespace {

using engine::media::MediaError;
using engine::media::MediaErrorCode;
using engine::media::PhotoPicture;
using engine::media::PictureCrop;
using engine::media::PixelSquare;
using Bytes = std::vector<uint8_t>;

// The field order is the byte order of a pixel in the buffers below.
struct Rgba {
  uint8_t r, g, b, a;
};

// A w x h picture painted by `paint(x, y)`.
template <class Paint>
Bytes Picture(int w, int h, Paint paint) {
  // Widening w first makes the whole product a size_t, so it cannot overflow int.
  Bytes rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = paint(x, y);
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return rgba;
}

// The callback for stb's writers. They may hand over a file in several pieces, so each piece goes
// on the end of the vector that `context` points to.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

Bytes Png(const Bytes& rgba, int w, int h) {
  Bytes out;
  // The last argument is the length of a row in bytes: the rows lie back to back, without padding.
  stbi_write_png_to_func(Append, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// JPEG is lossy even at quality 95 and drops alpha, so tests that read colours back from it allow
// a tolerance through Near.
Bytes Jpeg(const Bytes& rgba, int w, int h) {
  Bytes out;
  stbi_write_jpg_to_func(Append, &out, w, h, 4, rgba.data(), 95);
  return out;
}

// Writes the low 16 bits of v: 0x0112 becomes 12 01 when little and 01 12 when big.
void Put16(Bytes& b, uint32_t v, bool little) {
  if (little) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
  } else {
    b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v));
  }
}
// The order of the two halves must flip along with the bytes inside them: 8 becomes 08 00 00 00
// when little and 00 00 00 08 when big.
void Put32(Bytes& b, uint32_t v, bool little) {
  if (little) {
    Put16(b, v & 0xffff, true), Put16(b, v >> 16, true);
  } else {
    Put16(b, v >> 16, false), Put16(b, v & 0xffff, false);
  }
}

// An APP1 Exif block whose first directory holds `entries` (tag, type,
// count, value) in the given byte order.
Bytes ExifBlock(bool little, const std::vector<std::array<uint32_t, 4>>& entries) {
  Bytes tiff;
  tiff.push_back(little ? 'I' : 'M'), tiff.push_back(little ? 'I' : 'M');
  Put16(tiff, 42, little);
  // The first directory's offset, counted from the byte order mark: it follows this 8-byte header
  // directly.
  Put32(tiff, 8, little);
  Put16(tiff, uint32_t(entries.size()), little);
  for (const auto& e : entries) {
    Put16(tiff, e[0], little);
    Put16(tiff, e[1], little);
    Put32(tiff, e[2], little);
    Put16(tiff, e[3], little);  // a SHORT sits in the first two value bytes
    Put16(tiff, 0, little);
  }
  // An offset of zero says that no further directory follows.
  Put32(tiff, 0, little);
  Bytes app1 = {0xff, 0xe1};
  // A JPEG segment's length is big-endian whatever the TIFF inside uses, and it counts its own two
  // bytes and the six of the Exif mark but not the marker. With one entry the TIFF part is 8 + 2 +
  // 12 + 4 = 26 bytes, so the length is 34.
  Put16(app1, uint32_t(2 + 6 + tiff.size()), false);
  // The explicit length of 6 keeps the two zero bytes, where a plain C string would end at the
  // first.
  for (char c : std::string("Exif\0\0", 6)) app1.push_back(uint8_t(c));
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  return app1;
}

// The block goes right after the two-byte start marker, ahead of the segments the JPEG already
// has.
Bytes WithExif(const Bytes& jpeg, const Bytes& app1) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), app1.begin(), app1.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

Bytes OrientedJpeg(const Bytes& jpeg, int orientation, bool little) {
  // Tag 0x0112 is Exif's orientation, type 3 a SHORT, and the count is one.
  return WithExif(jpeg, ExifBlock(little, {{0x0112, 3, 1, uint32_t(orientation)}}));
}

Rgba At(const PhotoPicture& p, int x, int y) {
  const uint8_t* q = &p.pixels()[(size_t(y) * p.width() + x) * 4];
  return {q[0], q[1], q[2], q[3]};
}

// Alpha is left out of the comparison; a test that cares about it checks it by itself.
bool Near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Name(Rgba c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The error is the caller's, so a test can look at its code and reason after a refusal.
std::optional<PhotoPicture> Decode(const Bytes& bytes, MediaError& error) {
  return PhotoPicture::Decode(bytes.data(), bytes.size(), "photo", error);
}

// The stored picture of the orientation tests: 48 x 32, one colour a quadrant.
constexpr Rgba kTopLeft{220, 30, 30, 255}, kTopRight{30, 200, 30, 255}, kBottomLeft{30, 30, 220, 255},
    kBottomRight{240, 240, 240, 255};
// The sides differ, so a quarter turn shows in the size as well. The colours meet at x = 24 and y
// = 16, both multiples of JPEG's 8-pixel blocks, which keeps the quadrants flat.
constexpr int kStoredW = 48, kStoredH = 32;
Bytes Quadrants() {
  return Picture(kStoredW, kStoredH, [](int x, int y) {
    if (y < kStoredH / 2) return x < kStoredW / 2 ? kTopLeft : kTopRight;
    return x < kStoredW / 2 ? kBottomLeft : kBottomRight;
  });
}

// For each Exif orientation: which stored corner shows at the upright
// picture's top left, top right, bottom left and bottom right.
struct OrientationCase {
  int orientation;
  Rgba topLeft, topRight, bottomLeft, bottomRight;
};
// The four colours are in reading order of the upright picture. For orientation 6, turning the
// stored picture clockwise brings its bottom left corner to the top left and its top left corner
// to the top right.
const OrientationCase kOrientations[] = {
    {1, kTopLeft, kTopRight, kBottomLeft, kBottomRight},  // as stored
    {2, kTopRight, kTopLeft, kBottomRight, kBottomLeft},  // mirrored
    {3, kBottomRight, kBottomLeft, kTopRight, kTopLeft},  // half a turn
    {4, kBottomLeft, kBottomRight, kTopLeft, kTopRight},  // upside down mirror
    {5, kTopLeft, kBottomLeft, kTopRight, kBottomRight},  // transposed
    {6, kBottomLeft, kTopLeft, kBottomRight, kTopRight},  // a quarter turn clockwise
    {7, kBottomRight, kTopRight, kBottomLeft, kTopLeft},  // transversed
    {8, kTopRight, kBottomRight, kTopLeft, kBottomLeft},  // a quarter turn anticlockwise
};

TEST(PhotoPictureOrientation, EveryExifOrientationTurnsThePictureUpright) {
  const Bytes jpeg = Jpeg(Quadrants(), kStoredW, kStoredH);
  for (const auto& c : kOrientations)
    for (bool little : {true, false}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (little ? " (II)" : " (MM)"));
      const Bytes file = OrientedJpeg(jpeg, c.orientation, little);
      // The reader is checked by itself first, so a failure tells a misread tag from a wrong turn
      // of the pixels.
      EXPECT_EQ(engine::media::JpegExifOrientation(file.data(), file.size()), c.orientation);
      MediaError error;
      auto picture = Decode(file, error);
      ASSERT_TRUE(picture) << error.reason;
      EXPECT_EQ(picture->orientation(), c.orientation);
      // Orientations 5 to 8 swap the axes, so the stored 48 x 32 comes out as 32 x 48.
      const bool turned = c.orientation >= 5;
      ASSERT_EQ(picture->width(), turned ? kStoredH : kStoredW);
      ASSERT_EQ(picture->height(), turned ? kStoredW : kStoredH);
      // The samples sit two pixels in from each edge, well inside a quadrant: for a width of 48
      // the right one is at x = 45.
      const int r = picture->width() - 3, b = picture->height() - 3;
      EXPECT_TRUE(Near(At(*picture, 2, 2), c.topLeft, 24)) << Name(At(*picture, 2, 2));
      EXPECT_TRUE(Near(At(*picture, r, 2), c.topRight, 24)) << Name(At(*picture, r, 2));
      EXPECT_TRUE(Near(At(*picture, 2, b), c.bottomLeft, 24)) << Name(At(*picture, 2, b));
      EXPECT_TRUE(Near(At(*picture, r, b), c.bottomRight, 24)) << Name(At(*picture, r, b));
    }
}

TEST(PhotoPictureOrientation, AnOddOrDamagedExifBlockLeavesThePictureAsStored) {
  const Bytes jpeg = Jpeg(Quadrants(), kStoredW, kStoredH);
  // Cutting ten bytes from the 36 leaves 26, so the directory still promises one entry but only
  // six of its twelve bytes remain.
  Bytes cut = ExifBlock(true, {{0x0112, 3, 1, 6}});
  cut.resize(cut.size() - 10);  // the directory runs past the block's end
  // The segment's length is rewritten to match, 26 - 2 = 24. With the old length the segment would
  // swallow the start of the next one, and the JPEG itself would be damaged, not just its Exif
  // block.
  cut[2] = 0, cut[3] = uint8_t(cut.size() - 2);
  Bytes badOrder = ExifBlock(true, {{0x0112, 3, 1, 6}});
  // Byte 10 is the first of the byte order mark, after two bytes of marker, two of length and six
  // of Exif mark.
  badOrder[10] = 'X';
  Bytes farDirectory = ExifBlock(false, {{0x0112, 3, 1, 6}});
  // Byte 14 is the high byte of the big-endian offset, which turns 8 into 0x7f000008.
  farDirectory[14] = 0x7f;  // the first directory's offset points far outside
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"an orientation of 9", OrientedJpeg(jpeg, 9, true)},
      {"an orientation of 0", OrientedJpeg(jpeg, 0, false)},
      {"the tag as a LONG", WithExif(jpeg, ExifBlock(true, {{0x0112, 4, 1, 6}}))},
      {"two values", WithExif(jpeg, ExifBlock(true, {{0x0112, 3, 2, 6}}))},
      {"a cut directory", WithExif(jpeg, cut)},
      {"no byte order", WithExif(jpeg, badOrder)},
      {"a directory outside", WithExif(jpeg, farDirectory)},
      {"other tags only", WithExif(jpeg, ExifBlock(true, {{0x010f, 2, 1, 0}, {0x0110, 2, 1, 0}}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MediaError error;
    auto picture = Decode(c.file, error);
    ASSERT_TRUE(picture) << error.reason;
    // Unusable Exif data never refuses the photo: it decodes with orientation 1, in its stored
    // size and with its stored corner in place.
    EXPECT_EQ(picture->orientation(), 1);
    EXPECT_EQ(picture->width(), kStoredW);
    EXPECT_TRUE(Near(At(*picture, 2, 2), kTopLeft, 24));
  }
  // The reader never looks past the bytes it is given, wherever they end.
  const Bytes file = OrientedJpeg(jpeg, 6, false);
  // The two start bytes and the 36-byte block make 38. The value itself ends at byte 32, so
  // prefixes of 32 to 37 bytes already hold the 6 and must still give 1, as the block is not whole
  // yet.
  const size_t whole = 2 + ExifBlock(false, {{0x0112, 3, 1, 6}}).size();
  for (size_t n = 0; n < whole; ++n) EXPECT_EQ(engine::media::JpegExifOrientation(file.data(), n), 1) << n;
  EXPECT_EQ(engine::media::JpegExifOrientation(file.data(), whole), 6);
}

TEST(PhotoPictureFormats, PngAndJpegAreReadTheSame) {
  const Bytes rgba = Quadrants();
  // Both files hold the same pixels, so one set of checks serves both; the tolerance is there for
  // the JPEG.
  for (const Bytes& file : {Png(rgba, kStoredW, kStoredH), Jpeg(rgba, kStoredW, kStoredH)}) {
    MediaError error;
    auto picture = Decode(file, error);
    ASSERT_TRUE(picture) << error.reason;
    EXPECT_TRUE(error.ok());
    EXPECT_EQ(picture->width(), kStoredW);
    EXPECT_EQ(picture->height(), kStoredH);
    EXPECT_TRUE(Near(At(*picture, kStoredW - 3, kStoredH - 3), kBottomRight, 24));
  }
}

// A lossless WebP of one colour, written by hand: with one symbol in every
// prefix code, each pixel takes no bits at all.
Bytes UniformWebP(int w, int h, Rgba c) {
  Bytes bits;
  uint64_t acc = 0;
  int used = 0;
  // Packs values with the lowest bit first, as lossless WebP reads them. Full bytes leave at once
  // and at most seven bits wait in `acc`. A width of 40 is put as 39 in 14 bits: the byte 0x27
  // goes out and six zero bits wait for the height.
  const auto put = [&](uint32_t v, int n) {
    acc |= uint64_t(v) << used;
    used += n;
    while (used >= 8) {
      bits.push_back(uint8_t(acc));
      acc >>= 8;
      used -= 8;
    }
  };
  // Width and height are stored less one, in 14 bits each.
  put(uint32_t(w - 1), 14);
  put(uint32_t(h - 1), 14);
  put(1, 1);  // alpha is used
  put(0, 3);  // version
  put(0, 1);  // no transform
  put(0, 1);  // no colour cache
  put(0, 1);  // no meta prefix codes
  // The format fixes this order of the codes: green, red, blue, alpha, then distance.
  for (uint8_t symbol : {c.g, c.r, c.b, c.a}) {
    put(1, 1), put(0, 1), put(1, 1), put(symbol, 8);  // simple code, one 8-bit symbol
  }
  put(1, 1), put(0, 1), put(0, 1), put(0, 1);  // distance: one 1-bit symbol
  // Zero bits fill up the last byte so that `put` sends it out; without them the bits still in
  // `acc` would be lost. The stream has 83 bits whatever the size and colour, so five more make 11
  // bytes.
  if (used > 0) put(0, 8 - used);
  Bytes chunk = {'V', 'P', '8', 'L'};
  // The extra one is the signature byte pushed next, so 11 bytes of bits give a chunk length of
  // 12.
  Put32(chunk, uint32_t(bits.size() + 1), true);
  chunk.push_back(0x2f);
  chunk.insert(chunk.end(), bits.begin(), bits.end());
  // RIFF chunks take an even number of bytes. The padding byte is not counted in the chunk's own
  // length but is in the file's, so it must come after the first and before the second.
  if (chunk.size() % 2) chunk.push_back(0);
  Bytes file = {'R', 'I', 'F', 'F'};
  // The file's length leaves out the first eight bytes: 4 for the WEBP mark and 20 for the chunk
  // give 24, in a file of 32.
  Put32(file, uint32_t(4 + chunk.size()), true);
  for (char ch : std::string("WEBP")) file.push_back(uint8_t(ch));
  file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}

TEST(PhotoPictureFormats, WebPIsReadWhereTheDecoderIsAtHand) {
  const Bytes file = UniformWebP(40, 30, {10, 120, 250, 255});
  MediaError error;
  auto picture = Decode(file, error);
  // WebP support depends on the build. Without it a well-formed file must be refused as an
  // unsupported format, not as a damaged picture, and there is nothing more to check.
  if (!PhotoPicture::HasWebP()) {
    EXPECT_FALSE(picture);
    EXPECT_EQ(error.code, MediaErrorCode::UnsupportedFormat);
    return;
  }
  ASSERT_TRUE(picture) << error.reason;
  EXPECT_EQ(picture->width(), 40);
  EXPECT_EQ(picture->height(), 30);
  // Lossless, so the last pixel must match exactly.
  EXPECT_TRUE(Near(At(*picture, 39, 29), {10, 120, 250, 255}, 0));
}

// --- Refusals -------------------------------------------------------------------

Bytes PngHeader(uint32_t w, uint32_t h) {
  // A valid signature and IHDR, nothing after: refused by its size alone.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Put32(png, w, false);
  Put32(png, h, false);
  // Eight bits a channel, colour type 6 (RGBA), then the standard compression and filter methods
  // and no interlacing.
  for (uint8_t v : {8, 6, 0, 0, 0}) png.push_back(v);
  Put32(png, 0, false);
  return png;
}

// A small real JPEG whose frame header is rewritten to declare w x h.
Bytes JpegDeclaring(uint16_t w, uint16_t h) {
  Bytes jpeg = Jpeg(Quadrants(), kStoredW, kStoredH);
  // Looks for the baseline frame marker, starting past the two start bytes; the bound keeps jpeg[i
  // + 8] inside the file.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      // After the marker come two bytes of length and one of precision, then the height before the
      // width, both high byte first: 9000 is written as 23 28 in hex.
      jpeg[i + 5] = uint8_t(h >> 8), jpeg[i + 6] = uint8_t(h);
      jpeg[i + 7] = uint8_t(w >> 8), jpeg[i + 8] = uint8_t(w);
      return jpeg;
    }
  // Marks the running test as failed, since the unchanged file would test nothing about large
  // sizes.
  ADD_FAILURE() << "no SOF0 in the written JPEG";
  return jpeg;
}

Bytes WebPDeclaring(uint32_t w, uint32_t h) {
  Bytes file = {'R', 'I', 'F', 'F'};
  // The WEBP mark takes 4 bytes and the single chunk 18: eight of header and ten of content.
  Put32(file, 4 + 18, true);
  for (char ch : std::string("WEBPVP8X")) file.push_back(uint8_t(ch));
  Put32(file, 10, true);
  // The flags byte, all clear, and three reserved bytes.
  Put32(file, 0, true);
  // The canvas size is stored less one, in three bytes with the lowest first: 10000 becomes 9999,
  // or 0f 27 00 in hex. No image data follows, so the declared size is all there is to judge.
  for (uint32_t v : {w - 1, h - 1})
    file.push_back(uint8_t(v)), file.push_back(uint8_t(v >> 8)), file.push_back(uint8_t(v >> 16));
  return file;
}

TEST(PhotoPictureRefusals, HostileAndDamagedFilesFailCleanlyWithAReason) {
  const Bytes jpeg = Jpeg(Quadrants(), kStoredW, kStoredH);
  Bytes png = Png(Quadrants(), kStoredW, kStoredH);
  Bytes flipped = png;
  // One changed bit leaves the length as it was, so only the content can give the damage away.
  flipped[flipped.size() / 2] ^= 0x20;
  Bytes cutJpeg(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3);
  Bytes headOnly(jpeg.begin(), jpeg.begin() + 20);
  const Bytes webp = UniformWebP(40, 30, {1, 2, 3, 255});
  // Kept out of the table because its expected code holds only where the WebP decoder is built in;
  // it is checked after the loop.
  Bytes cutWebP(webp.begin(), webp.end() - 2);
  const struct {
    const char* what;
    Bytes file;
    MediaErrorCode code;
  } cases[] = {
      {"an empty file", {}, MediaErrorCode::NotAPicture},
      {"text", {'h', 'e', 'l', 'l', 'o'}, MediaErrorCode::NotAPicture},
      {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, MediaErrorCode::NotAPicture},
      {"a PNG side over the limit", PngHeader(20000, 10), MediaErrorCode::TooManyPixels},
      {"a PNG of 64 megapixels", PngHeader(8000, 8000), MediaErrorCode::TooManyPixels},
      {"a JPEG of 81 megapixels", JpegDeclaring(9000, 9000), MediaErrorCode::TooManyPixels},
      {"a WebP of 100 megapixels", WebPDeclaring(10000, 10000), MediaErrorCode::TooManyPixels},
      {"a PNG declaring no pixels", PngHeader(0, 10), MediaErrorCode::DamagedPicture},
      {"a PNG with a flipped bit", flipped, MediaErrorCode::DamagedPicture},
      {"a JPEG cut short", cutJpeg, MediaErrorCode::DamagedPicture},
      {"a JPEG cut before its frame", headOnly, MediaErrorCode::DamagedPicture},
      {"a JPEG's first bytes", {0xff, 0xd8, 0xff}, MediaErrorCode::DamagedPicture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so the count below covers this one refusal.
    engine::LogCapture log;
    MediaError error;
    EXPECT_FALSE(Decode(c.file, error));
    EXPECT_EQ(engine::media::CodeName(error.code), engine::media::CodeName(c.code)) << error.reason;
    EXPECT_FALSE(error.reason.empty());
    // This must stop the test when it fails, because the next line reads the first entry. A
    // refusal logs exactly the reason it hands to the caller.
    ASSERT_EQ(log.Entries().size(), 1u) << "one log line a refusal";
    EXPECT_EQ(log.Entries()[0].text, error.reason);
  }
  if (PhotoPicture::HasWebP()) {
    MediaError error;
    EXPECT_FALSE(Decode(cutWebP, error));
    EXPECT_EQ(error.code, MediaErrorCode::DamagedPicture) << error.reason;
  }
}

TEST(PhotoPictureRefusals, FilesOverTheSizeLimitAreRefusedUnread) {
  testsupport::ScratchDir dir;
  const auto big = dir.path() / "big.jpg";
  { std::ofstream(big, std::ios::binary) << "\xff\xd8\xff"; }
  // The stream above is closed by the end of its statement, so the three signature bytes are on
  // disk before the file grows to one byte over the limit.
  std::filesystem::resize_file(big, PhotoPicture::kMaxFileBytes + 1);  // sparse: nothing written
  MediaError error;
  EXPECT_FALSE(PhotoPicture::Load(big, error));
  EXPECT_EQ(error.code, MediaErrorCode::FileTooLarge);
  // The reason names the file, so the log line tells which photo was refused.
  EXPECT_NE(error.reason.find("big.jpg"), std::string::npos) << error.reason;

  // The limit holds for bytes in memory too. They begin as a JPEG does, so the expected code shows
  // that size is what refuses them, not an unknown format.
  Bytes bytes(PhotoPicture::kMaxFileBytes + 1, 0);
  bytes[0] = 0xff, bytes[1] = 0xd8, bytes[2] = 0xff;
  EXPECT_FALSE(Decode(bytes, error));
  EXPECT_EQ(error.code, MediaErrorCode::FileTooLarge);

  EXPECT_FALSE(PhotoPicture::Load(dir.path() / "missing.png", error));
  EXPECT_EQ(error.code, MediaErrorCode::FileUnreadable);
  // A directory counts as unreadable, just like a path that does not exist.
  EXPECT_FALSE(PhotoPicture::Load(dir.path(), error));
  EXPECT_EQ(error.code, MediaErrorCode::FileUnreadable);
}

TEST(PhotoPictureRefusals, AFileOnDiskLoadsByItsContentNotItsName) {
  testsupport::ScratchDir dir;
  // Orientation 6 also shows that Load applies the Exif turn: the width checked at the end is the
  // stored height, 32.
  const Bytes jpeg = OrientedJpeg(Jpeg(Quadrants(), kStoredW, kStoredH), 6, true);
  const auto file = dir.path() / "photo.png";  // a JPEG by another name
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  MediaError error;
  auto picture = PhotoPicture::Load(file, error);
  ASSERT_TRUE(picture) << error.reason;
  EXPECT_EQ(picture->width(), kStoredH);
}

// --- The square -----------------------------------------------------------------

PhotoPicture Solidish(int w, int h) {
  // One opaque colour is enough here, as the tests that use this picture look only at sizes and
  // positions.
  MediaError error;
  auto p = Decode(Png(Picture(w, h, [](int, int) { return Rgba{1, 2, 3, 255}; }), w, h), error);
  EXPECT_TRUE(p) << error.reason;
  return *p;
}

TEST(PhotoPictureCrop, TheSquareFollowsTheMoveAndZoomAndStaysInside) {
  // The table below holds references to these two, so they must outlive it.
  const PhotoPicture wide = Solidish(300, 200), tall = Solidish(120, 400);
  const float nan = std::nanf("");
  const struct {
    const char* what;
    const PhotoPicture& picture;
    PictureCrop crop;
    PixelSquare square;
  } cases[] = {
      {"the centred largest square", wide, {}, {50, 0, 200}},
      {"a tall picture", tall, {}, {0, 140, 120}},
      {"moved to the left edge", wide, {0.0f, 0.5f, 1.0f}, {0, 0, 200}},
      {"moved past the right edge", wide, {1.7f, 0.5f, 1.0f}, {100, 0, 200}},
      {"zoomed in on the right", wide, {0.9f, 0.5f, 2.0f}, {200, 50, 100}},
      {"zoomed in on the top left", tall, {0.1f, 0.1f, 3.0f}, {0, 20, 40}},
      {"zoomed out past the whole", wide, {0.5f, 0.5f, 0.25f}, {50, 0, 200}},
      {"zoomed in past the limit", wide, {0.5f, 0.5f, 100.0f}, {138, 88, 25}},
      {"nonsense numbers", wide, {nan, -nan, nan}, {50, 0, 200}},
  };
  // The side is the shorter side divided by the zoom, and the square is then pushed back inside.
  // For "zoomed in on the right" the side is 200 / 2 = 100; the centre at 0.9 * 300 = 270 would
  // put the left edge at 220, but 300 - 100 = 200 is the furthest it may go. Vertically, 100 - 50
  // = 50.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelSquare s = c.picture.SquareOf(c.crop);
    EXPECT_EQ(s.x, c.square.x);
    EXPECT_EQ(s.y, c.square.y);
    EXPECT_EQ(s.side, c.square.side);
    // Where the crop really lands gives the same square again.
    const PictureCrop clamped = c.picture.Clamped(c.crop);
    // Clamping must not move the square: an editor can keep the clamped crop in place of the raw
    // one and still show the same part.
    EXPECT_EQ(c.picture.SquareOf(clamped), s);
    // The zoom bounds hold for each case, including 0.25, 100 and a zoom that is not a number.
    EXPECT_GE(clamped.zoom, 1.0f);
    EXPECT_LE(clamped.zoom, PhotoPicture::kMaxZoom);
  }
}

TEST(PhotoPictureCrop, TheChosenPartIsWhatLandsInTheSquare) {
  MediaError error;
  auto picture = Decode(Png(Picture(400, 400,
                                    [](int x, int y) {
                                      if (y < 200) return x < 200 ? kTopLeft : kTopRight;
                                      return x < 200 ? kBottomLeft : kBottomRight;
                                    }),
                            400, 400),
                        error);
  ASSERT_TRUE(picture);
  const struct {
    PictureCrop crop;
    Rgba colour;
  } cases[] = {{{0.25f, 0.25f, 2}, kTopLeft},
               {{0.75f, 0.25f, 2}, kTopRight},
               {{0.25f, 0.75f, 2}, kBottomLeft},
               {{0.9f, 0.9f, 2}, kBottomRight}};
  // Zoom 2 on 400 pixels gives a side of 200, exactly one quadrant. The last crop is centred at
  // 360, so its corner would be at 260 and is pulled back to 200. No colour from a neighbouring
  // quadrant may bleed in, hence the exact comparison of all pixels.
  for (const auto& c : cases) {
    const Bytes square = picture->Square(c.crop);
    ASSERT_EQ(square.size(), size_t(512) * 512 * 4);
    for (size_t i = 0; i < square.size(); i += 4)
      ASSERT_TRUE(square[i] == c.colour.r && square[i + 1] == c.colour.g && square[i + 2] == c.colour.b &&
                  square[i + 3] == 255)
          << "pixel " << i / 4 << " of the square at " << c.crop.centreX << "," << c.crop.centreY;
  }
}

TEST(PhotoPictureCrop, ShrinkingAveragesTheAreaOnPremultipliedAlpha) {
  MediaError error;
  // Fine black and white squares: each output pixel covers two by two of
  // them, so it is their average, not one of them.
  auto checker = Decode(Png(Picture(1024, 1024,
                                    [](int x, int y) {
                                      const uint8_t v = (x + y) % 2 ? 255 : 0;
                                      return Rgba{v, v, v, 255};
                                    }),
                            1024, 1024),
                        error);
  ASSERT_TRUE(checker);
  const Bytes grey = checker->Square({});
  // Two black and two white pixels average 127.5, which rounds to 128. Picking a single source
  // pixel would give 0 or 255.
  for (size_t i = 0; i < grey.size(); i += 4) ASSERT_EQ(int(grey[i]), 128) << "pixel " << i / 4;
  // Three of every 4 rows or columns shrink into 3 output pixels: every
  // output pixel still weighs its source pixels by the area it covers.
  auto stripes = Decode(Png(Picture(683, 683,
                                    [](int x, int) {
                                      return Rgba{uint8_t(x % 2 ? 255 : 0), 0, 0, 255};
                                    }),
                            683, 683),
                        error);
  ASSERT_TRUE(stripes);
  const Bytes reds = stripes->Square({});
  // Each output pixel covers 683 / 512, about 1.33 columns, so one column can make up at most
  // three quarters of it. The red therefore stays between about 64 and 191, while picking the
  // nearest column would give 0 or 255.
  for (size_t i = 0; i < reds.size(); i += 4) ASSERT_NEAR(int(reds[i]), 128, 64) << "pixel " << i / 4;

  // Opaque red beside clear green: the colour stays red, only the alpha
  // halves (straight averaging would give a muddy brown fringe).
  auto edge = Decode(Png(Picture(1024, 1024,
                                 [](int x, int) {
                                   return x % 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 0};
                                 }),
                         1024, 1024),
                     error);
  ASSERT_TRUE(edge);
  const Bytes half = edge->Square({});
  for (size_t i = 0; i < half.size(); i += 4) {
    // Each colour is weighted by its alpha, so the clear green counts for nothing and the red
    // stays at 255. The alpha itself is a plain average, 127.5 rounded to 128.
    ASSERT_EQ(int(half[i]), 255);
    ASSERT_EQ(int(half[i + 1]), 0);
    ASSERT_EQ(int(half[i + 3]), 128);
  }
}

TEST(PhotoPictureCrop, ASmallPictureIsEnlargedSmoothly) {
  MediaError error;
  auto small = Decode(Png(Picture(2, 2,
                                  [](int x, int) {
                                    return Rgba{uint8_t(x ? 255 : 0), 0, 0, 255};
                                  }),
                          2, 2),
                      error);
  ASSERT_TRUE(small);
  const Bytes big = small->Square({});
  ASSERT_EQ(big.size(), size_t(512) * 512 * 4);
  // Left of the first pixel's centre and right of the last one's there is nothing to blend with,
  // so the outermost columns keep the pure source values.
  EXPECT_EQ(big[0], 0);
  EXPECT_EQ(big[511 * 4], 255);
  // Between the two pixels' centres the red rises step by step.
  int previous = -1, levels = 0;
  // Walks the red bytes of the top row. `previous` starts below any byte, so the first column
  // counts as a level; two hard blocks would give only two levels, while blending spreads the
  // change over about 256 columns.
  for (int x = 0; x < 512; ++x) {
    const int v = big[x * 4];
    EXPECT_GE(v, previous);
    if (v != previous) ++levels;
    previous = v;
  }
  EXPECT_GT(levels, 100) << "a ramp, not two blocks";
}

TEST(PhotoPicturePng, TheStoredPngIsTheSquareEveryTime) {
  MediaError error;
  auto picture = Decode(Jpeg(Quadrants(), kStoredW, kStoredH), error);
  ASSERT_TRUE(picture);
  const PictureCrop crop{0.3f, 0.6f, 1.5f};
  const Bytes png = picture->EncodePng(crop, error);
  ASSERT_FALSE(png.empty()) << error.reason;
  // Encoding the same crop again must give identical bytes, so nothing that varies between calls
  // may get into the file.
  EXPECT_EQ(png, picture->EncodePng(crop, error)) << "the same bytes every time";
  // Byte 25 is the PNG's colour type, after 8 bytes of signature, 8 of chunk header, 8 of width
  // and height and one of bit depth: 2 is RGB, 6 is RGBA.
  EXPECT_EQ(png[25], 2) << "an opaque square is stored as RGB";

  std::string reason;
  // The surface belongs to the caller and is freed below, once its pixels have been compared.
  SDL_Surface* surface = engine::DecodePng(png.data(), png.size(), reason);
  ASSERT_NE(surface, nullptr) << reason;
  EXPECT_EQ(surface->w, PhotoPicture::kOutputSide);
  EXPECT_EQ(surface->h, PhotoPicture::kOutputSide);
  const Bytes square = picture->Square(crop);
  // PNG is lossless, so the decoded pixels must equal the square byte for byte. One memcmp over
  // the whole buffer relies on RGBA pixels and rows without padding, as Square gives them.
  EXPECT_EQ(std::memcmp(surface->pixels, square.data(), square.size()), 0);
  SDL_FreeSurface(surface);

  // Alpha climbs from 0 to 63 * 4 = 252, which still fits a byte, so no pixel is fully opaque and
  // the alpha channel has to be stored.
  auto clear = Decode(Png(Picture(64, 64, [](int x, int) { return Rgba{9, 9, 9, uint8_t(x * 4)}; }), 64, 64), error);
  ASSERT_TRUE(clear);
  const Bytes withAlpha = clear->EncodePng({}, error);
  ASSERT_GT(withAlpha.size(), 26u);
  EXPECT_EQ(withAlpha[25], 6) << "a square with transparency keeps its alpha";
}

TEST(PhotoPicturePng, TheEditorsSpritesShowThePictureAndTheSquare) {
  const PhotoPicture wide = Solidish(300, 200);
  // The argument bounds the longer side and the shape is kept: 300 x 200 becomes 150 x 100.
  auto preview = wide.PreviewSprite(150);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width(), 150);
  EXPECT_EQ(preview->height(), 100);
  // The square's sprite takes the side asked for, independent of the 512 pixels of the stored PNG.
  auto square = wide.SquareSprite({}, 128);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->width(), 128);
  EXPECT_EQ(square->height(), 128);
}

}  // namespace
