/*
 * Formats sizes and counts for messages, and reads a whole regular file into memory under a size
 * limit. The reader checks the path, opens it, checks the opened file again and then counts the
 * bytes it really gets, so the reported size is only a first estimate. Its refusals use the
 * formatters to name the limit.
 */
#include "engine/platform/Limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace limits {

// Uses a larger unit only when it divides evenly, so the text is exact and never rounded.
std::string Bytes(std::uint64_t bytes) {
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KB";
  return Count(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string Count(std::uint64_t count) {
  std::string digits = std::to_string(count), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one with 6 left and
    // one with 3 left, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace limits

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

// On failure bytes is empty and why holds the reason; on success why is left untouched.
bool ReadRegularFile(const std::filesystem::path& file, std::uint64_t limit, std::vector<char>& bytes,
                     std::string& why) {
  bytes.clear();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = std::string("it is not a regular file (") + KindOf(st.st_mode) + ")";
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    why = "it is larger than " + limits::Bytes(limit);
    return false;
  }
  // Opened without blocking and checked again: a FIFO put in its place
  // between the two looks must not hold the game up.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = std::string("it is not a regular file (") + KindOf(st.st_mode) + ")";
    ::close(fd);
    return false;
  }
  // Read to the end, at most one byte past the limit: a file growing as it
  // is read is refused like a large one.
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) size = limit;
  // The spare byte tells a full file from one too large. With a limit of 10, a 10-byte file leaves
  // room for a read that returns 0, while an eleventh byte makes got exceed the limit.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  bool failed = false;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    // A signal interrupted the read before it got data, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = true;
      why = std::string("cannot be read: ") + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    // The file holds more than its reported size: the buffer doubles, up to one byte past the
    // limit.
    if (got == bytes.size() && got <= limit) bytes.resize(std::min<std::uint64_t>(limit + 1, bytes.size() * 2));
  }
  ::close(fd);
  if (!failed && got > limit) {
    failed = true;
    why = "it is larger than " + limits::Bytes(limit);
  }
  if (failed) {
    bytes.clear();
    return false;
  }
  bytes.resize(got);
  return true;
}

}  // namespace engine
