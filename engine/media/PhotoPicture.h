#pragma once
// PhotoPicture: a family's own photo taken in for a word picture. The pack
// editor loads a file (or bytes from a browser's file picker), lets the
// grown-up move and zoom a square over it, and stores the square as a
// 512 x 512 PNG.
//
// What a caller may rely on:
// - PNG and JPEG are always accepted; WebP where this build has a decoder
//   (HasWebP()). The format is told by the content, not the file name.
// - Refused before any pixel is decoded, with a MediaError: files over
//   kMaxFileBytes, pictures whose header declares more than kMaxPixels or a
//   side over kMaxSide, and content that is no picture. A damaged file fails
//   cleanly (DamagedPicture) where the damage shows: a file cut short, a
//   broken check sum or header, data the decoder gives up on. Nothing
//   crashes, nothing is read outside the bytes given.
// - A JPEG is turned upright by its Exif orientation (all eight), so
//   width(), height() and everything below speak of the upright picture.
//   A missing, odd or damaged Exif block simply leaves the picture as stored.
// - A crop is a square inside the picture: its side is the shorter side
//   divided by the zoom, its centre where the grown-up moved it. Clamped()
//   says where it really lands (the zoom held in 1..kMaxZoom, the square kept
//   inside the picture); every operation below uses the clamped crop.
// - The square is scaled with area averaging when shrinking (bilinear when
//   enlarging) on premultiplied alpha, so transparent edges keep no fringe.
// - EncodePng gives the same bytes for the same picture and crop, every time
//   and on every platform.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/MediaError.h"

namespace engine {
class Sprite;
}

namespace engine::media {

// Where the grown-up put the square: its centre as a fraction of the upright
// picture's width and height (0.5, 0.5 is the middle), and how far zoomed in
// (1 is the largest square that fits).
struct PictureCrop {
  float centreX = 0.5f;
  float centreY = 0.5f;
  float zoom = 1.0f;

  bool operator==(const PictureCrop&) const = default;
};

// A rectangle of whole pixels of the upright picture.
struct PixelSquare {
  int x = 0, y = 0, side = 0;

  bool operator==(const PixelSquare&) const = default;
};

class PhotoPicture {
 public:
  static constexpr std::uint64_t kMaxFileBytes = 40ull * 1024 * 1024;
  // A 48-megapixel phone photo passes; a picture declaring more is refused.
  static constexpr std::uint64_t kMaxPixels = 50'000'000;
  static constexpr int kMaxSide = 16384;
  static constexpr float kMaxZoom = 8.0f;
  // The side of the stored square.
  static constexpr int kOutputSide = 512;

  // Reads and decodes a file. Nothing (and `error` filled in, one log line)
  // when it is refused or damaged.
  [[nodiscard]] static std::optional<PhotoPicture> Load(const std::filesystem::path& file, MediaError& error);
  // The same from bytes in memory; `name` names it in the reason.
  [[nodiscard]] static std::optional<PhotoPicture> Decode(const void* data, std::size_t size, const std::string& name,
                                                          MediaError& error);
  // Whether WebP files can be decoded in this build.
  static bool HasWebP();

  // The upright picture's size in pixels.
  int width() const { return pixelWidth; }
  int height() const { return pixelHeight; }
  // The Exif orientation that was applied (1: none, 2..8 as Exif numbers them).
  int orientation() const { return exifOrientation; }
  // Upright pixels, RGBA8 with straight alpha, row by row, width() * 4 bytes a row.
  const std::vector<std::uint8_t>& pixels() const { return rgba; }

  // The crop as it really lands, and its square in upright pixels.
  PictureCrop Clamped(const PictureCrop& crop) const;
  PixelSquare SquareOf(const PictureCrop& crop) const;

  // The crop scaled to `side` x `side`, RGBA8 with straight alpha.
  std::vector<std::uint8_t> Square(const PictureCrop& crop, int side = kOutputSide) const;
  // The crop as the stored PNG (kOutputSide square, RGBA or RGB when opaque).
  // Empty only if the encoder fails (out of memory), with `error` filled in.
  std::vector<std::uint8_t> EncodePng(const PictureCrop& crop, MediaError& error) const;

  // Sprites for the editor's screen: the whole upright picture shrunk to fit
  // `maxSide` (the picture the square moves over), and the crop at `side`.
  std::shared_ptr<Sprite> PreviewSprite(int maxSide) const;
  std::shared_ptr<Sprite> SquareSprite(const PictureCrop& crop, int side = kOutputSide) const;

 private:
  int pixelWidth = 0, pixelHeight = 0;
  int exifOrientation = 1;
  std::vector<std::uint8_t> rgba;

  friend struct PhotoPictureDecoding;
};

// The loader's own steps, public so they can be tested on their own.
// The Exif orientation (1..8) of a JPEG's APP1 block, or 1 when there is
// none or it cannot be read. Reads only inside `size` bytes.
int JpegExifOrientation(const void* data, std::size_t size);
// Turns `width` x `height` RGBA8 pixels upright for an Exif orientation;
// swaps width and height for orientations 5 to 8.
std::vector<std::uint8_t> ApplyOrientation(const std::vector<std::uint8_t>& rgba, int& width, int& height,
                                           int orientation);

}  // namespace engine::media
