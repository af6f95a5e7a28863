// A family's own photo, in four steps:
//   [SECTION] the file's format and size, read off its header before decoding
//   [SECTION] the Exif orientation of a JPEG, and turning pixels upright
//   [SECTION] decoding (PNG: the engine's bounded reader; JPEG: stb_image;
//             WebP: SDL_image where it has the decoder)
//   [SECTION] the square: clamping, area-averaged scaling, the PNG bytes

#include "engine/media/PhotoPicture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/Sprite.h"

// Private copies of stb_image's JPEG reader and stb_image_write's PNG writer:
// nothing here reads or writes files, and no other format is reachable.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// The decoder's own limit on a side, compared with kMaxSide below.
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine::media {

// A picture that passes the size check in Decode must also fit the decoders' own limits. If
// kMaxSide grew past one of them, a picture within the stated bounds would be reported as damaged.
static_assert(PhotoPicture::kMaxSide <= STBI_MAX_DIMENSIONS);
static_assert(PhotoPicture::kMaxSide <= kPngDecoderMaxSide);

// The switch has no default, so a compiler can warn when a new code lacks a name. The last return
// serves values outside the enum.
const char* CodeName(MediaErrorCode code) {
  switch (code) {
    case MediaErrorCode::None:
      return "none";
    case MediaErrorCode::FileUnreadable:
      return "file-unreadable";
    case MediaErrorCode::FileTooLarge:
      return "file-too-large";
    case MediaErrorCode::TooManyPixels:
      return "too-many-pixels";
    case MediaErrorCode::NotAPicture:
      return "not-a-picture";
    case MediaErrorCode::UnsupportedFormat:
      return "unsupported-format";
    case MediaErrorCode::DamagedPicture:
      return "damaged-picture";
    case MediaErrorCode::NoMicrophone:
      return "no-microphone";
    case MediaErrorCode::PermissionDenied:
      return "permission-denied";
    case MediaErrorCode::MicrophoneFailed:
      return "microphone-failed";
    case MediaErrorCode::NothingHeard:
      return "nothing-heard";
    case MediaErrorCode::BusyRecording:
      return "busy-recording";
    case MediaErrorCode::EncodeFailed:
      return "encode-failed";
  }
  return "unknown";
}

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Format and size
// ---------------------------------------------------------------------------

enum class Format { Unknown, Png, Jpeg, WebP };

// Fills in the error and writes its one log line, so callers must not log the reason again.
bool Fail(MediaError& error, MediaErrorCode code, const std::string& reason) {
  error.code = code;
  error.reason = reason;
  Log::Warning(reason);
  return false;
}

// The Big and Little readers do no bounds checks; the caller makes sure the bytes exist. Bytes are
// widened to 32 bits before shifting, so a high top byte cannot run into the sign bit of an int.
uint32_t Big16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
// The bytes 00 00 02 80 give 640.
uint32_t Big32(const uint8_t* p) { return (Big16(p) << 16) | Big16(p + 2); }
uint32_t Little16(const uint8_t* p) { return (uint32_t{p[1]} << 8) | p[0]; }
uint32_t Little24(const uint8_t* p) { return (uint32_t{p[2]} << 16) | Little16(p); }
uint32_t Little32(const uint8_t* p) { return (uint32_t{p[3]} << 24) | Little24(p); }

// Goes by the leading bytes, not by the file name. Each size test comes first in its condition, so
// a short input is not read past its end.
Format FormatOf(const uint8_t* b, std::size_t size) {
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size >= 8 && std::memcmp(b, kPng, 8) == 0) return Format::Png;
  if (size >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return Format::Jpeg;
  // RIFF holds other kinds of data too, such as WAV sound, so the form type at byte 8 has to match
  // as well.
  if (size >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) return Format::WebP;
  return Format::Unknown;
}

bool IsStartOfFrame(uint8_t marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Calls `segment(marker, payload, length)` for each marker segment before the
// image data, in order, until it returns false. Only whole segments inside
// `size` are handed over. False when the markers are damaged.
template <class Fn>
bool WalkJpegSegments(const uint8_t* b, std::size_t size, Fn&& segment) {
  // Starts behind the two-byte start-of-image marker, which the callers have already checked.
  std::size_t at = 2;
  while (at < size) {
    if (b[at] != 0xff) return false;
    while (at < size && b[at] == 0xff) ++at;  // fill bytes
    if (at >= size) return false;
    const uint8_t marker = b[at++];
    // Start of image, TEM and the restart markers stand alone; reading a length after them would
    // take the next marker for one.
    if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
    if (marker == 0xd9) return false;                                                      // the end before any picture
    if (size - at < 2) return false;
    // The length counts its own two bytes, so 17 means 15 bytes of payload. A value below 2 is
    // impossible, and one beyond the remaining bytes means the segment is cut off.
    const std::size_t length = Big16(b + at);
    if (length < 2 || length > size - at) return false;
    // Stopping on request counts as success, so a caller that needs a certain segment has to note
    // for itself whether it came.
    if (!segment(marker, b + at + 2, length - 2)) return true;
    if (marker == 0xda) return true;  // the image data follows
    at += length;
  }
  // The bytes ran out before any image data began.
  return false;
}

// Whether the entropy-coded data after the first scan's header reaches an
// end-of-image marker (inside it, 0xff is always followed by 0x00 or a
// restart marker, so the first 0xff 0xd9 is the end).
bool HasEndOfImage(const uint8_t* b, std::size_t size) {
  std::size_t scan = 0;
  WalkJpegSegments(b, size, [&](uint8_t marker, const uint8_t* p, std::size_t n) {
    if (marker != 0xda) return true;
    // The payload's offset plus its length is where the entropy-coded data starts.
    scan = std::size_t(p - b) + n;
    return false;
  });
  // Zero is no possible scan offset, so it stands for no scan found.
  if (scan == 0) return false;
  for (std::size_t i = scan; i + 1 < size; ++i)
    if (b[i] == 0xff && b[i + 1] == 0xd9) return true;
  return false;
}

// The picture's size by its header; false when the header cannot be read.
bool HeaderSize(Format format, const uint8_t* b, std::size_t size, uint32_t& w, uint32_t& h) {
  w = h = 0;
  switch (format) {
    case Format::Png:
      // 33 bytes are the signature (8), the chunk's length and type (4 + 4), IHDR's data (13) and
      // its checksum (4). Width and height open the data, at bytes 16 and 20.
      if (size < 33 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
      w = Big32(b + 16);
      h = Big32(b + 20);
      return true;
    case Format::Jpeg: {
      bool found = false;
      const bool walked = WalkJpegSegments(b, size, [&](uint8_t marker, const uint8_t* p, std::size_t n) {
        // The frame header has to come before the scan; reaching the scan first leaves `found`
        // false.
        if (marker == 0xda) return false;
        if (!IsStartOfFrame(marker)) return true;
        // One byte of sample precision, then the height and only then the width, two bytes each.
        if (n < 5) return false;
        h = Big16(p + 1);
        w = Big16(p + 3);
        found = true;
        return false;
      });
      // The walk also succeeds when it stopped at the scan without a frame header, so both results
      // are needed.
      return walked && found;
    }
    case Format::WebP: {
      // 12 bytes of RIFF header, 8 of chunk header and the 10 data bytes that the VP8X and VP8
      // branches read.
      if (size < 30) return false;
      const uint8_t* chunk = b + 12;
      const uint8_t* data = chunk + 8;
      const std::size_t dataSize = size - 20;
      if (std::memcmp(chunk, "VP8X", 4) == 0) {
        if (dataSize < 10) return false;
        // The extended header stores each side less one in 24 bits, so 639 means 640 pixels.
        w = Little24(data + 4) + 1;
        h = Little24(data + 7) + 1;
        return true;
      }
      if (std::memcmp(chunk, "VP8L", 4) == 0) {
        if (dataSize < 5 || data[0] != 0x2f) return false;
        // Lossless WebP packs both sides, each less one, into 14 bits apiece: width in bits 0 to
        // 13, height in bits 14 to 27.
        const uint32_t bits = Little32(data + 1);
        w = (bits & 0x3fff) + 1;
        h = ((bits >> 14) & 0x3fff) + 1;
        return true;
      }
      if (std::memcmp(chunk, "VP8 ", 4) == 0) {
        if (dataSize < 10 || data[3] != 0x9d || data[4] != 0x01 || data[5] != 0x2a) return false;
        // In lossy WebP the low 14 bits are the size itself, with nothing to add; the top two are
        // a scaling hint and are masked off.
        w = Little16(data + 6) & 0x3fff;
        h = Little16(data + 8) & 0x3fff;
        return true;
      }
      return false;
    }
    case Format::Unknown:
      break;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Exif orientation
// ---------------------------------------------------------------------------

int JpegExifOrientation(const void* data, std::size_t size) {
  const auto* b = static_cast<const uint8_t*>(data);
  if (size < 4 || b[0] != 0xff || b[1] != 0xd8) return 1;
  int orientation = 1;
  WalkJpegSegments(b, size, [&](uint8_t marker, const uint8_t* p, std::size_t n) {
    // Only segments ahead of the frame header are searched.
    if (marker == 0xda || IsStartOfFrame(marker)) return false;
    // 14 bytes are the Exif signature (6) and the TIFF header (8). Other APP1 segments, such as
    // XMP, are passed over and the search goes on.
    if (marker != 0xe1 || n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) return true;
    // The TIFF block: byte order, 42, then where the first directory starts.
    const uint8_t* tiff = p + 6;
    const std::size_t tiffSize = n - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
      little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
      little = false;
    else
      return false;
    // Offsets count from the start of the TIFF block, and the block itself says which byte order
    // its numbers use.
    const auto u16 = [&](std::size_t at) { return little ? Little16(tiff + at) : Big16(tiff + at); };
    const auto u32 = [&](std::size_t at) { return little ? Little32(tiff + at) : Big32(tiff + at); };
    if (u16(2) != 42) return false;
    const std::size_t ifd = u32(4);
    // The directory has to lie behind the 8-byte header and leave room for its two-byte entry
    // count.
    if (ifd < 8 || ifd > tiffSize - 2) return false;
    const std::size_t entries = u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
      // Entries are 12 bytes each and follow the count: with the directory at 8 they start at 10,
      // 22, 34.
      const std::size_t at = ifd + 2 + i * 12;
      if (at > tiffSize - 12) break;
      if (u16(at) != 0x0112) continue;
      // SHORT, one of it, the value in the entry's first two value bytes.
      if (u16(at + 2) != 3 || u32(at + 4) != 1) break;
      const uint32_t value = u16(at + 8);
      // Values outside 1..8 have no meaning in Exif and leave the picture as stored.
      if (value >= 1 && value <= 8) orientation = static_cast<int>(value);
      break;
    }
    return false;
  });
  return orientation;
}

// Walks the output and looks up the source pixel for each place, so every output pixel is set
// exactly once. `width` and `height` go in as the stored size and come out as the upright one.
// Orientation 1 or an unknown value returns a plain copy and leaves them alone.
std::vector<std::uint8_t> ApplyOrientation(const std::vector<std::uint8_t>& rgba, int& width, int& height,
                                           int orientation) {
  if (orientation < 2 || orientation > 8) return rgba;
  const int w = width, h = height;
  // Orientations 5 to 8 involve a quarter turn or a diagonal mirror, so a 400 x 300 picture
  // becomes 300 x 400.
  const bool swaps = orientation >= 5;
  const int ow = swaps ? h : w, oh = swaps ? w : h;
  std::vector<std::uint8_t> out(rgba.size());
  const auto* src = reinterpret_cast<const uint32_t*>(rgba.data());
  auto* dst = reinterpret_cast<uint32_t*>(out.data());
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2:  // mirrored left to right
          sx = w - 1 - x;
          break;
        case 3:  // turned half round
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:  // mirrored top to bottom
          sy = h - 1 - y;
          break;
        case 5:  // mirrored over the diagonal from the top left
          sx = y;
          sy = x;
          break;
        case 6:  // stored a quarter turn anticlockwise: shown turned clockwise
          sx = y;
          // For a stored 3 x 2 picture, output (0, 0) reads source (0, 1): the lower left corner
          // moves to the upper left, which is a clockwise turn.
          sy = h - 1 - x;
          break;
        case 7:  // mirrored over the diagonal from the top right
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:  // stored a quarter turn clockwise
          sx = w - 1 - y;
          sy = x;
          break;
      }
      dst[std::size_t(y) * ow + x] = src[std::size_t(sy) * w + sx];
    }
  // Written back only now, as the loops above needed both the stored and the turned size.
  width = ow;
  height = oh;
  return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Decoding
// ---------------------------------------------------------------------------

struct PhotoPictureDecoding {
  static std::optional<PhotoPicture> Make(std::vector<uint8_t> rgba, int w, int h, int orientation) {
    PhotoPicture picture;
    // An upright picture keeps its pixels where they are: a phone photo's
    // copy is a few hundred megabytes.
    if (orientation >= 2 && orientation <= 8) {
      // Also changes w and h to the upright size, so the fields below must be set after this call.
      picture.rgba = ApplyOrientation(rgba, w, h, orientation);
      rgba = {};
    } else {
      picture.rgba = std::move(rgba);
    }
    picture.pixelWidth = w;
    picture.pixelHeight = h;
    // Records what has already been applied; the pixels must not be turned by it again.
    picture.exifOrientation = orientation;
    return picture;
  }
};

namespace {

// An RGBA32 copy of a surface's pixels; frees the surface.
std::vector<uint8_t> TakePixels(SDL_Surface* surface) {
  std::vector<uint8_t> rgba;
  SDL_Surface* converted = surface->format->format == SDL_PIXELFORMAT_RGBA32
                               ? surface
                               : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (converted) {
    rgba.resize(std::size_t(converted->w) * converted->h * 4);
    SDL_LockSurface(converted);
    // Copied row by row, as a surface's pitch may be larger than the width times four.
    for (int y = 0; y < converted->h; ++y)
      std::memcpy(rgba.data() + std::size_t(y) * converted->w * 4,
                  static_cast<const uint8_t*>(converted->pixels) + std::size_t(y) * converted->pitch,
                  std::size_t(converted->w) * 4);
    SDL_UnlockSurface(converted);
    // Without a conversion both pointers name the same surface, and freeing it here as well would
    // free it twice.
    if (converted != surface) SDL_FreeSurface(converted);
  }
  SDL_FreeSurface(surface);
  return rgba;
}

}  // namespace

bool PhotoPicture::HasWebP() {
#if defined(__EMSCRIPTEN__)
  return false;
#else
  // The static keeps the answer of the first call, so the library is asked only once. IMG_Init
  // returns the decoders that are available, hence the mask.
  static const bool has = (IMG_Init(IMG_INIT_WEBP) & IMG_INIT_WEBP) != 0;
  return has;
#endif
}

std::optional<PhotoPicture> PhotoPicture::Load(const std::filesystem::path& file, MediaError& error) {
  const std::string name = file.string();
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Something with a size but not a regular file is refused as well.
  if (ec || !std::filesystem::is_regular_file(file, ec)) {
    Fail(error, MediaErrorCode::FileUnreadable, "Picture '" + name + "' cannot be read (no such file)");
    return std::nullopt;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes) {
    Fail(
        error, MediaErrorCode::FileTooLarge,
        "Picture '" + name + "' is " + std::to_string(size) + " bytes (at most " + std::to_string(kMaxFileBytes) + ")");
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size);
  std::ifstream in(file, std::ios::binary);
  // A read that delivers fewer bytes than the size announced fails, for instance when the file
  // shrank in between. An empty file passes and is reported by Decode.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
    Fail(error, MediaErrorCode::FileUnreadable, "Picture '" + name + "' cannot be read");
    return std::nullopt;
  }
  return Decode(bytes.data(), bytes.size(), name, error);
}

// Runs the cheap checks first: byte size, format, available decoder, then the size in the header.
// Only a picture within the bounds is decoded, and the decoded size then has to agree with the
// header. `error` is cleared at the start, so an earlier failure does not linger.
std::optional<PhotoPicture> PhotoPicture::Decode(const void* data, std::size_t size, const std::string& name,
                                                 MediaError& error) {
  error = {};
  const std::string what = "Picture '" + name + "'";
  if (size > kMaxFileBytes) {
    Fail(error, MediaErrorCode::FileTooLarge,
         what + " is " + std::to_string(size) + " bytes (at most " + std::to_string(kMaxFileBytes) + ")");
    return std::nullopt;
  }
  const auto* b = static_cast<const uint8_t*>(data);
  // Empty data is settled here, so FormatOf does not look at the pointer.
  const Format format = size == 0 ? Format::Unknown : FormatOf(b, size);
  if (format == Format::Unknown) {
    Fail(error, MediaErrorCode::NotAPicture, what + (size == 0 ? " is empty" : " is not a PNG, JPEG or WebP picture"));
    return std::nullopt;
  }
  if (format == Format::WebP && !HasWebP()) {
    Fail(error, MediaErrorCode::UnsupportedFormat, what + " is a WebP picture, which this build cannot read");
    return std::nullopt;
  }
  uint32_t w = 0, h = 0;
  if (!HeaderSize(format, b, size, w, h) || w == 0 || h == 0) {
    Fail(error, MediaErrorCode::DamagedPicture, what + " is damaged (its header says no size)");
    return std::nullopt;
  }
  // Uses the header's numbers, so an enormous picture is turned down before any pixels are
  // allocated.
  if (w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide) || uint64_t{w} * h > kMaxPixels) {
    Fail(error, MediaErrorCode::TooManyPixels,
         what + " is " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
             std::to_string(kMaxPixels) + " pixels, " + std::to_string(kMaxSide) + " a side)");
    return std::nullopt;
  }

  std::vector<uint8_t> rgba;
  int orientation = 1;
  switch (format) {
    case Format::Png: {
      std::string reason;
      // The same limits go to the decoder, which applies them to what it reads itself.
      SDL_Surface* surface = DecodePng(data, size, reason, PngBounds{kMaxSide, kMaxFileBytes, kMaxPixels});
      if (!surface) {
        Fail(error, MediaErrorCode::DamagedPicture, what + " cannot be decoded: " + reason);
        return std::nullopt;
      }
      rgba = TakePixels(surface);
      break;
    }
    case Format::Jpeg: {
      // stb_image makes up the rest of a picture that is cut short; the end
      // marker after the image data tells a whole one (camera trailers and
      // second pictures may follow it).
      if (!HasEndOfImage(b, size)) {
        Fail(error, MediaErrorCode::DamagedPicture, what + " is cut short (its image data has no end)");
        return std::nullopt;
      }
      int jw = 0, jh = 0, channels = 0;
      // The final 4 asks for RGBA whatever the file holds; `channels` merely receives the file's
      // own count.
      stbi_uc* pixels = stbi_load_from_memory(b, int(size), &jw, &jh, &channels, 4);
      if (!pixels) {
        Fail(error, MediaErrorCode::DamagedPicture, what + " cannot be decoded: " + std::string(stbi_failure_reason()));
        return std::nullopt;
      }
      // The limits were checked against the first frame header found, so a decoder that arrives at
      // another size has left those checks behind.
      if (uint32_t(jw) != w || uint32_t(jh) != h) {
        stbi_image_free(pixels);
        Fail(error, MediaErrorCode::DamagedPicture, what + " is damaged (its frames disagree on its size)");
        return std::nullopt;
      }
      rgba.assign(pixels, pixels + std::size_t(jw) * jh * 4);
      stbi_image_free(pixels);
      orientation = JpegExifOrientation(data, size);
      break;
    }
    case Format::WebP: {
      // The RIFF size leaves out the first 8 bytes, hence the + 8. Extra bytes after the stated
      // end are accepted.
      if (std::size_t{Little32(b + 4)} + 8 > size) {
        Fail(error, MediaErrorCode::DamagedPicture, what + " is cut short (it ends before its RIFF size)");
        return std::nullopt;
      }
      SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
      SDL_Surface* surface = rw ? IMG_LoadWEBP_RW(rw) : nullptr;
      // IMG_LoadWEBP_RW leaves the stream open, so it is closed here whether or not decoding
      // worked.
      if (rw) SDL_RWclose(rw);
      if (!surface) {
        Fail(error, MediaErrorCode::DamagedPicture, what + " cannot be decoded: " + std::string(IMG_GetError()));
        return std::nullopt;
      }
      if (uint32_t(surface->w) != w || uint32_t(surface->h) != h) {
        SDL_FreeSurface(surface);
        Fail(error, MediaErrorCode::DamagedPicture, what + " is damaged (its chunks disagree on its size)");
        return std::nullopt;
      }
      rgba = TakePixels(surface);
      break;
    }
    case Format::Unknown:
      break;
  }
  // Catches the empty result of TakePixels, and guards the later code, which indexes the pixels by
  // w and h without further checks.
  if (rgba.size() != std::size_t(w) * h * 4) {
    Fail(error, MediaErrorCode::DamagedPicture, what + " cannot be decoded (no memory for its pixels)");
    return std::nullopt;
  }
  // w and h are still the stored size here; Make turns them together with the pixels.
  return PhotoPictureDecoding::Make(std::move(rgba), int(w), int(h), orientation);
}

// ---------------------------------------------------------------------------
// [SECTION] The square
// ---------------------------------------------------------------------------

namespace {

// One output pixel's share of the source along one axis: the source pixels
// from `first` on and how much of each it covers.
struct Taps {
  // Counts in whole-picture coordinates, as the start of the rectangle is already added.
  int first = 0;
  std::vector<double> weights;
};

// Output pixels 0..outSize over source pixels start..start+inSize. Shrinking
// averages the area each output pixel covers; enlarging interpolates between
// the two nearest source pixels' centres.
std::vector<Taps> AxisTaps(int start, int inSize, int outSize) {
  std::vector<Taps> taps(outSize);
  const double scale = double(inSize) / outSize;
  for (int o = 0; o < outSize; ++o) {
    Taps& t = taps[o];
    // At a scale of exactly 1 each output pixel gets a single weight of 1, so an unscaled crop
    // keeps its positions.
    if (scale >= 1.0) {
      // Going from 5 pixels to 2 the scale is 2.5: output 0 covers 0 to 2.5 and takes pixels 0, 1
      // and 2 with weights 0.4, 0.4 and 0.2.
      const double from = o * scale, to = (o + 1) * scale;
      // The upper limit keeps a `to` that rounding pushed just past the end from adding a pixel
      // outside the rectangle.
      const int first = int(std::floor(from)), last = std::min(inSize - 1, int(std::ceil(to)) - 1);
      t.first = start + first;
      for (int i = first; i <= last; ++i) {
        const double cover = std::min(to, double(i + 1)) - std::max(from, double(i));
        t.weights.push_back(cover / scale);
      }
    } else {
      // Compares pixel centres, hence the halves. Going from 2 pixels to 4, output 1 lands at 0.25
      // and mixes 0.75 of pixel 0 with 0.25 of pixel 1; output 0 would land at -0.25 and is
      // clamped to 0.
      const double at = std::clamp((o + 0.5) * scale - 0.5, 0.0, double(inSize - 1));
      const int i = std::min(int(at), inSize - 1);
      const double f = at - i;
      t.first = start + i;
      t.weights.push_back(1.0 - f);
      // The last pixel has no right neighbour. There `at` is clamped to its centre, so f is 0 and
      // the single weight is still 1.
      if (i + 1 < inSize) t.weights.push_back(f);
    }
  }
  return taps;
}

// The rectangle x, y, w, h of the straight-alpha picture `src` (srcWidth
// wide) scaled to outW x outH, on premultiplied alpha.
std::vector<uint8_t> Resample(const std::vector<uint8_t>& src, int srcWidth, int x, int y, int w, int h, int outW,
                              int outH) {
  // Rows and columns are weighted separately, so the weights are worked out once per axis instead
  // of once per pixel. Only one scaled row and one running sum are held at a time.
  const std::vector<Taps> columns = AxisTaps(x, w, outW), rows = AxisTaps(y, h, outH);
  std::vector<uint8_t> out(std::size_t(outW) * outH * 4);
  std::vector<double> row(std::size_t(outW) * 4), sum(std::size_t(outW) * 4);
  for (int oy = 0; oy < outH; ++oy) {
    std::fill(sum.begin(), sum.end(), 0.0);
    const Taps& rt = rows[oy];
    for (std::size_t j = 0; j < rt.weights.size(); ++j) {
      const uint8_t* line = src.data() + std::size_t(rt.first + int(j)) * srcWidth * 4;
      for (int ox = 0; ox < outW; ++ox) {
        const Taps& ct = columns[ox];
        double r = 0, g = 0, b = 0, a = 0;
        for (std::size_t i = 0; i < ct.weights.size(); ++i) {
          const uint8_t* p = line + std::size_t(ct.first + int(i)) * 4;
          // Colours count by their alpha, so the hidden colour of transparent pixels does not
          // bleed in. Opaque red averaged with transparent white gives pure red at alpha 128, not
          // pink.
          const double wa = ct.weights[i] * p[3];
          r += wa * p[0];
          g += wa * p[1];
          b += wa * p[2];
          a += wa;
        }
        double* s = &row[std::size_t(ox) * 4];
        s[0] = r;
        s[1] = g;
        s[2] = b;
        s[3] = a;
      }
      const double wy = rt.weights[j];
      for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += wy * row[k];
    }
    uint8_t* o = out.data() + std::size_t(oy) * outW * 4;
    for (int ox = 0; ox < outW; ++ox) {
      const double* s = &sum[std::size_t(ox) * 4];
      const double a = s[3];
      const auto channel = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
      o[ox * 4 + 3] = channel(a);
      // Divides the alpha back out. A fully transparent result gets black, which also avoids
      // dividing by 0.
      for (int c = 0; c < 3; ++c) o[ox * 4 + c] = a > 0 ? channel(s[c] / a) : 0;
    }
  }
  return out;
}

std::shared_ptr<Sprite> SpriteOf(const std::vector<uint8_t>& rgba, int w, int h, const std::string& name) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Log::Warning("No surface for the picture '" + name + "': " + std::string(SDL_GetError()));
    return nullptr;
  }
  SDL_LockSurface(surface);
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch,
                rgba.data() + std::size_t(y) * w * 4, std::size_t(w) * 4);
  SDL_UnlockSurface(surface);
  return Sprite::FromSurface(surface, name);
}

}  // namespace

// Returns the crop that really takes effect: the centre is worked back from the placed square. For
// 400 x 300 at zoom 1 with centre (0, 0) the square sits at x 0 with side 300, so the centre
// becomes (0.375, 0.5).
PictureCrop PhotoPicture::Clamped(const PictureCrop& crop) const {
  const PixelSquare s = SquareOf(crop);
  PictureCrop c;
  c.zoom = std::isfinite(crop.zoom) ? std::clamp(crop.zoom, 1.0f, kMaxZoom) : 1.0f;
  if (pixelWidth > 0 && pixelHeight > 0) {
    c.centreX = float((s.x + s.side * 0.5) / pixelWidth);
    c.centreY = float((s.y + s.side * 0.5) / pixelHeight);
  }
  return c;
}

PixelSquare PhotoPicture::SquareOf(const PictureCrop& crop) const {
  if (pixelWidth <= 0 || pixelHeight <= 0) return {};
  // std::clamp lets NaN through, and converting that to int is undefined, so non-finite values are
  // replaced first.
  const double zoom = std::isfinite(crop.zoom) ? std::clamp(double(crop.zoom), 1.0, double(kMaxZoom)) : 1.0;
  const int shorter = std::min(pixelWidth, pixelHeight);
  PixelSquare s;
  // Rounded down so the square fits the shorter side, but at least one pixel. 400 x 300 at zoom 2
  // gives 150.
  s.side = std::max(1, int(std::floor(shorter / zoom)));
  const auto place = [&](float centre, int extent) {
    const double c = std::isfinite(centre) ? std::clamp(double(centre), 0.0, 1.0) : 0.5;
    // With extent 400, side 150 and centre 0.9 this gives 285, which the next line pulls back to
    // 250 so the square ends at the edge. The side is at most the shorter extent, so the upper
    // limit cannot be negative.
    const long at = std::lround(c * extent - s.side * 0.5);
    return int(std::clamp(at, 0L, long(extent - s.side)));
  };
  s.x = place(crop.centreX, pixelWidth);
  s.y = place(crop.centreY, pixelHeight);
  return s;
}

// An empty result means no picture or no output size; EncodePng and SquareSprite both test for it.
std::vector<std::uint8_t> PhotoPicture::Square(const PictureCrop& crop, int side) const {
  const PixelSquare s = SquareOf(crop);
  if (s.side <= 0 || side <= 0) return {};
  return Resample(rgba, pixelWidth, s.x, s.y, s.side, s.side, side, side);
}

std::vector<std::uint8_t> PhotoPicture::EncodePng(const PictureCrop& crop, MediaError& error) const {
  error = {};
  std::vector<uint8_t> square = Square(crop, kOutputSide);
  if (square.empty()) {
    Fail(error, MediaErrorCode::EncodeFailed, "An empty picture cannot be stored");
    return {};
  }
  bool opaque = true;
  // Ends at the first pixel that is not fully opaque.
  for (std::size_t i = 3; i < square.size() && opaque; i += 4) opaque = square[i] == 255;
  int channels = 4;
  if (opaque) {
    // Packs RGBA to RGB in place. j does not overtake i, so no byte is overwritten before it has
    // been read: pixel 1 moves from bytes 4..6 to 3..5.
    for (std::size_t i = 0, j = 0; i < square.size(); i += 4, j += 3) {
      square[j] = square[i];
      square[j + 1] = square[i + 1];
      square[j + 2] = square[i + 2];
    }
    // The vector keeps its old length; the row stride passed to the writer makes it read only the
    // packed part.
    channels = 3;
  }
  std::vector<uint8_t> png;
  // Captures nothing, so it converts to the plain function pointer the C library takes; the target
  // vector comes in through `context`. It appends, so the output may arrive in several pieces.
  const auto write = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(write, &png, kOutputSide, kOutputSide, channels, square.data(), kOutputSide * channels)) {
    Fail(error, MediaErrorCode::EncodeFailed, "The picture could not be encoded as PNG");
    return {};
  }
  return png;
}

std::shared_ptr<Sprite> PhotoPicture::PreviewSprite(int maxSide) const {
  if (pixelWidth <= 0 || pixelHeight <= 0 || maxSide <= 0) return nullptr;
  // The cap of 1 means a small picture is not enlarged. 4000 x 3000 with maxSide 1000 gives 0.25,
  // hence 1000 x 750.
  const double fit = std::min(1.0, double(maxSide) / std::max(pixelWidth, pixelHeight));
  // A very narrow picture could round to 0, so each side stays at least 1.
  const int w = std::max(1, int(std::lround(pixelWidth * fit))), h = std::max(1, int(std::lround(pixelHeight * fit)));
  // At full size the stored pixels are used directly, without a resampled copy.
  if (w == pixelWidth && h == pixelHeight) return SpriteOf(rgba, w, h, "photo");
  return SpriteOf(Resample(rgba, pixelWidth, 0, 0, pixelWidth, pixelHeight, w, h), w, h, "photo");
}

std::shared_ptr<Sprite> PhotoPicture::SquareSprite(const PictureCrop& crop, int side) const {
  std::vector<uint8_t> square = Square(crop, side);
  // Null for an empty picture or a side of 0 or less; SpriteOf can also return null when no
  // surface can be made.
  if (square.empty()) return nullptr;
  return SpriteOf(square, side, side, "photo-square");
}

}  // namespace engine::media
