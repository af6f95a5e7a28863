/*
 * Writes and reads zip archives held in memory, with zlib doing the packing and the check sums.
 * WriteZip lays down each entry behind a local header, then the central directory, then the end
 * record. ReadZip goes the other way: it finds the end record, judges the whole directory against
 * the caller's limits, and only then unpacks entry by entry. Both work on the same header layouts,
 * so a change to a field's place in one must be made in the other.
 */
#include "engine/archive/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <set>

namespace engine {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
// Sizes of the fixed parts only; the name, extra field and comment follow them with lengths given
// inside the header.
constexpr std::size_t kLocalHeader = 30;
constexpr std::size_t kCentralHeader = 46;
constexpr std::size_t kEndRecord = 22;
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kStored = 0;
// Year since 1980 from bit 9, month from bit 5, day below, which makes 33. With the time field
// fixed at 0 as well, the output does not depend on when it is written.
constexpr std::uint16_t kDate1980 = (0 << 9) | (1 << 5) | 1;  // 1 January 1980
// Entries of up to 65536 unpacked bytes are exempt from the ratio test in ReadZip, since short
// repetitive data can shrink a great deal quite normally.
constexpr std::uint64_t kSmallEntry = 64 * 1024;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
// Zip numbers are little-endian, so the low half goes first: 0x04034b50 is stored as the bytes 50
// 4b 03 04.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}
// Widened to 32 bits before shifting, so Get32 can move the upper half up by 16 without touching a
// sign bit. The caller checks that the bytes exist.
std::uint32_t Get16(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }
std::uint32_t Get32(const std::uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

std::uint32_t Crc(const std::vector<std::uint8_t>& data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const std::uint8_t* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    // zlib takes the length as a uInt, so larger data is fed in pieces of at most 1 GiB, with the
    // running sum carried over. Empty data gives 0.
    const uInt n = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
    crc = crc32(crc, p, n);
    p += n;
    left -= n;
  }
  return static_cast<std::uint32_t>(crc);
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data) {
  z_stream z{};
  // Negative window bits select a raw deflate stream without zlib's own header and trailer, which
  // is the form a zip entry holds; Inflate uses the same -15.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete;
  // the buffer is cut to the real length afterwards.
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Inflates exactly `size` bytes from a raw deflate stream that must end
// there; false when it is damaged, shorter or longer.
bool Inflate(const std::uint8_t* packed, std::size_t packedSize, std::size_t size, std::vector<std::uint8_t>& out) {
  out.assign(size, 0);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(packed);
  z.avail_in = static_cast<uInt>(packedSize);
  std::uint8_t spare = 0;
  // An empty vector may have a null data pointer, which zlib rejects as output, so an entry of
  // size 0 points at the spare byte with no room offered.
  z.next_out = size ? out.data() : &spare;
  z.avail_out = static_cast<uInt>(size);
  int rc = inflate(&z, Z_FINISH);
  bool ok = rc == Z_STREAM_END && z.total_out == size;
  // The output can be full before zlib has read the end-of-stream mark. For a size of 5, a second
  // call that ends with total_out still 5 is accepted; a sixth byte lands in spare, makes the
  // total 6 and fails.
  if (rc == Z_BUF_ERROR && z.total_out == size) {
    // Room is up: one more byte out would mean the entry is longer than it says.
    z.next_out = &spare;
    z.avail_out = 1;
    rc = inflate(&z, Z_FINISH);
    ok = rc == Z_STREAM_END && z.total_out == size;
  }
  inflateEnd(&z);
  if (!ok) out.clear();
  return ok;
}

}  // namespace

// Checks a name part by part between slashes. Empty parts are refused, which rules out a leading,
// trailing or doubled slash and so folder entries too: packs/cat.png passes, while /cat.png,
// packs/ and ../cat.png do not. Backslash, colon, space and non-ASCII bytes fail the character
// test.
bool IsSafeZipName(const std::string& name) {
  if (name.empty() || name.size() > 255) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (const char c : part) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || c == '.';
      if (!plain) return false;
    }
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// Builds the directory in a second buffer during the same pass and appends it at the end. Names
// are written as given, so ReadZip takes the result back only if they are distinct and pass
// IsSafeZipName.
std::vector<std::uint8_t> WriteZip(const std::vector<ZipEntry>& entries) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> central;
  for (const ZipEntry& entry : entries) {
    // Taken over the unpacked data whichever method is chosen, because ReadZip compares it after
    // unpacking.
    const std::uint32_t crc = Crc(entry.data);
    std::vector<std::uint8_t> packed = Deflate(entry.data);
    std::uint16_t method = kDeflated;
    // Equal size also counts as no gain. An empty entry takes this path, as its deflate stream
    // would still need two bytes.
    if (packed.size() >= entry.data.size()) {
      packed = entry.data;  // nothing gained: kept as it is
      method = kStored;
    }
    // Taken before the header is appended, so it is where this entry's local header begins. A
    // first entry named a.txt with 3 stored bytes fills 30 + 5 + 3 = 38 bytes, and the second then
    // starts at 38.
    const auto offset = static_cast<std::uint32_t>(out.size());
    Put32(out, kLocalSignature);
    Put16(out, kVersion);
    Put16(out, 0);  // flags
    Put16(out, method);
    Put16(out, 0);  // time
    Put16(out, kDate1980);
    Put32(out, crc);
    Put32(out, static_cast<std::uint32_t>(packed.size()));
    Put32(out, static_cast<std::uint32_t>(entry.data.size()));
    Put16(out, static_cast<std::uint32_t>(entry.name.size()));
    Put16(out, 0);  // extra
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    out.insert(out.end(), packed.begin(), packed.end());

    // Repeats the local header's values; ReadZip refuses an entry whose name or method differs
    // between the two.
    Put32(central, kCentralSignature);
    Put16(central, kVersion);
    Put16(central, kVersion);
    Put16(central, 0);
    Put16(central, method);
    Put16(central, 0);
    Put16(central, kDate1980);
    Put32(central, crc);
    Put32(central, static_cast<std::uint32_t>(packed.size()));
    Put32(central, static_cast<std::uint32_t>(entry.data.size()));
    Put16(central, static_cast<std::uint32_t>(entry.name.size()));
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, 0);  // external attributes
    Put32(central, offset);
    central.insert(central.end(), entry.name.begin(), entry.name.end());
  }
  // Must be read before the directory is appended, since it records where the directory starts.
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  Put32(out, kEndSignature);
  // Two disk numbers of 0, then the entry count twice, for this disk and for the whole archive;
  // ReadZip insists that the two counts agree.
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);  // comment
  return out;
}

// On failure entries is empty and why holds the reason, even if some entries had already been
// unpacked; on success why is left as it was.
bool ReadZip(const std::uint8_t* data, std::size_t size, const ZipLimits& limits, std::vector<ZipEntry>& entries,
             std::string& why) {
  entries.clear();
  auto fail = [&](std::string reason) {
    entries.clear();
    why = std::move(reason);
    return false;
  };
  // Also keeps the unsigned subtraction of kEndRecord below from wrapping.
  if (size < kEndRecord) return fail("it is too short to be a zip file");
  // The end record: the last signature within its own size plus a comment.
  std::size_t end = std::string::npos;
  // The comment length is a 16-bit field, so the record can start at most 22 + 65535 = 65557 bytes
  // before the end.
  const std::size_t lowest = size > kEndRecord + 0xffff ? size - kEndRecord - 0xffff : 0;
  // Searches backwards, from size - 22 down to lowest itself; testing before the decrement lets
  // the unsigned index reach 0 and stop. The comment must end exactly at the end of the data, so
  // signature bytes that merely occur in a comment are normally passed over.
  for (std::size_t at = size - kEndRecord + 1; at-- > lowest;)
    if (Get32(data + at) == kEndSignature && at + kEndRecord + Get16(data + at + 20) == size) {
      end = at;
      break;
    }
  if (end == std::string::npos) return fail("it is not a zip file (no end record)");
  const std::uint8_t* e = data + end;
  const std::uint32_t count = Get16(e + 10);
  const std::uint32_t centralSize = Get32(e + 12);
  const std::uint32_t centralOffset = Get32(e + 16);
  if (Get16(e + 4) != 0 || Get16(e + 6) != 0 || Get16(e + 8) != count)
    return fail("it is a zip file split over several disks");
  // All-ones values are zip64's sign that the real number is stored elsewhere, so they cannot be
  // used as counts or offsets.
  if (count == 0xffff || centralSize == 0xffffffff || centralOffset == 0xffffffff) return fail("it is a zip64 file");
  if (static_cast<int>(count) > limits.entries)
    return fail("it holds " + std::to_string(count) + " entries, more than " + std::to_string(limits.entries));
  // Added in 64 bits so that two large fields cannot wrap. From here on the directory is known to
  // lie before the end record, which keeps the reads up to centralEnd inside the data.
  if (std::uint64_t{centralOffset} + centralSize > end) return fail("its central directory lies outside it");

  // First the directory, whole: names and sizes are judged before a byte is
  // unpacked.
  struct Planned {
    std::string name;
    std::uint32_t method, crc;
    std::uint64_t packedSize, unpackedSize, localOffset;
  };
  std::vector<Planned> planned;
  std::set<std::string> names;
  std::uint64_t total = 0;
  std::size_t at = centralOffset;
  const std::size_t centralEnd = std::size_t{centralOffset} + centralSize;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + kCentralHeader > centralEnd || Get32(data + at) != kCentralSignature)
      return fail("its central directory is damaged at entry " + std::to_string(i + 1));
    const std::uint8_t* c = data + at;
    const std::uint32_t flags = Get16(c + 8);
    // Offsets follow the order in which WriteZip fills the central header: method at 10, check sum
    // at 16, the two sizes at 20 and 24, local offset at 42.
    Planned p{"", Get16(c + 10), Get32(c + 16), Get32(c + 20), Get32(c + 24), Get32(c + 42)};
    const std::size_t nameLength = Get16(c + 28);
    const std::size_t extraLength = Get16(c + 30);
    const std::size_t commentLength = Get16(c + 32);
    // The three variable lengths are checked before the name is copied, as they come straight from
    // the data.
    if (at + kCentralHeader + nameLength + extraLength + commentLength > centralEnd)
      return fail("its central directory is damaged at entry " + std::to_string(i + 1));
    p.name.assign(reinterpret_cast<const char*>(c + kCentralHeader), nameLength);
    at += kCentralHeader + nameLength + extraLength + commentLength;
    // Refers into p, so p may be moved into planned only after the last message that uses the
    // name.
    const std::string& name = p.name;
    if (!IsSafeZipName(name)) return fail("the entry name \"" + name + "\" would leave the folder or is not plain");
    if (!names.insert(name).second) return fail("the entry \"" + name + "\" is there twice");
    if (flags & 0x1) return fail("the entry \"" + name + "\" is encrypted");
    if (p.method != kDeflated && p.method != kStored)
      return fail("the entry \"" + name + "\" is packed in an unknown way (" + std::to_string(p.method) + ")");
    if (p.packedSize == 0xffffffff || p.unpackedSize == 0xffffffff) return fail("it is a zip64 file");
    if (p.unpackedSize > limits.entryBytes)
      return fail("the entry \"" + name + "\" unpacks to " + std::to_string(p.unpackedSize) + " bytes, more than " +
                  std::to_string(limits.entryBytes));
    // Each size is below 4 GiB and there are fewer than 65535 entries, so the 64-bit sum cannot
    // overflow.
    total += p.unpackedSize;
    if (total > limits.totalBytes)
      return fail("its entries unpack to more than " + std::to_string(limits.totalBytes) + " bytes");
    // A stored entry is copied by its packed size, so the two must match for the limits checked on
    // the unpacked size to hold.
    if (p.method == kStored && p.packedSize != p.unpackedSize)
      return fail("the stored entry \"" + name + "\" has two sizes");
    // Multiplying avoids a division by a packed size of 0. With a ratio of 100, 1000 packed bytes
    // may claim at most 100000 unpacked ones.
    if (p.unpackedSize > kSmallEntry && p.unpackedSize > p.packedSize * static_cast<std::uint64_t>(limits.ratio))
      return fail("the entry \"" + name + "\" would inflate more than " + std::to_string(limits.ratio) + " times");
    planned.push_back(std::move(p));
  }
  // Then each entry where its local header says, unpacked and checked.
  for (const Planned& p : planned) {
    const std::string& name = p.name;
    // The fixed header must fit before the directory; this is tested first, so the signature is
    // read inside the data.
    if (p.localOffset + kLocalHeader > centralOffset || Get32(data + p.localOffset) != kLocalSignature)
      return fail("the entry \"" + name + "\" has no local header where the directory says");
    const std::uint8_t* l = data + p.localOffset;
    const std::size_t localName = Get16(l + 26);
    const std::size_t localExtra = Get16(l + 28);
    // Uses the local header's own name and extra lengths, because the extra field may differ in
    // length from the directory's.
    const std::uint64_t start = p.localOffset + kLocalHeader + localName + localExtra;
    // This bound also covers the local name, which lies before start, so the comparison below can
    // read it.
    if (start + p.packedSize > centralOffset) return fail("the entry \"" + name + "\" runs past its place");
    if (localName != name.size() || std::string(reinterpret_cast<const char*>(l + kLocalHeader), localName) != name ||
        Get16(l + 8) != p.method)
      return fail("the entry \"" + name + "\" has a local header that disagrees with the directory");
    ZipEntry entry;
    entry.name = name;
    if (p.method == kStored) {
      entry.data.assign(data + start, data + start + p.packedSize);
    } else if (!Inflate(data + start, static_cast<std::size_t>(p.packedSize), static_cast<std::size_t>(p.unpackedSize),
                        entry.data)) {
      return fail("the entry \"" + name + "\" does not inflate to its size");
    }
    // Catches damage that keeps the length right, including changed bytes in a stored entry.
    if (Crc(entry.data) != p.crc) return fail("the entry \"" + name + "\" has a wrong check sum");
    entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace engine
