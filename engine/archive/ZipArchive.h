#pragma once
// Zip files as the game shares them: a list of named entries, written and
// read whole in memory with zlib.
//
// What a caller may rely on:
// - Write gives the same bytes for the same entries every time: entries in
//   the order given, each deflated at the same level, every timestamp the
//   first of January 1980, no extra fields, no comment.
// - Read checks the whole file before it gives anything back: the central
//   directory and every local header agree, each entry inflates to exactly
//   its declared size and check sum, and the bounds of ZipLimits hold (the
//   number of entries, the bytes of one entry, of all entries together, and
//   how far an entry may inflate beyond its packed size), so a small file
//   never unfolds into gigabytes. Names that would leave the folder they are
//   unpacked into (absolute, "..", a drive letter, backslashes), duplicate
//   names, encrypted entries and zip64 files are refused. A refusal is false
//   with `why` saying what, in one line, and no entries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ZipEntry {
  std::string name;  // a relative path with '/' between folders
  std::vector<std::uint8_t> data;

  bool operator==(const ZipEntry&) const = default;
};

struct ZipLimits {
  int entries = 0;
  std::uint64_t entryBytes = 0;
  std::uint64_t totalBytes = 0;
  // An entry may unpack to at most this many times its packed size (small
  // entries, under 64 KB unpacked, are not held to it).
  int ratio = 0;
};

std::vector<std::uint8_t> WriteZip(const std::vector<ZipEntry>& entries);
bool ReadZip(const std::uint8_t* data, std::size_t size, const ZipLimits& limits, std::vector<ZipEntry>& entries,
             std::string& why);
// A relative path that stays inside its folder: parts of ASCII letters,
// digits, '-', '_' and '.', none empty, none "." or "..", at most 255 bytes.
bool IsSafeZipName(const std::string& name);

}  // namespace engine
