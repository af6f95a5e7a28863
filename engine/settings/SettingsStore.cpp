#include "engine/settings/SettingsStore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StaticState.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, std::string>;

struct State {
  // Empty means no file is open; Save tests this to choose memory-only mode.
  fs::path file;
  std::map<std::string, Value> values;
  // Open does not reset this, so the memory-only warning appears at most once per process.
  bool warnedMemoryOnly = false;
  bool writeFailing = false;  // the last write failed (and said so)
};

State& S() {
  static State state;
  return state;
}

// The length of the well-formed UTF-8 sequence at `at` (no overlong form, no
// surrogate, nothing past U+10FFFF), or 0.
std::size_t Utf8Sequence(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned c = byte(at);
  const auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return byte(i) >= lo && byte(i) <= hi;
  };
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(at + 1) ? 2 : 0;
  if (c == 0xE0) return cont(at + 1, 0xA0) && cont(at + 2) ? 3 : 0;
  if (c == 0xED) return cont(at + 1, 0x80, 0x9F) && cont(at + 2) ? 3 : 0;
  if (c >= 0xE1 && c <= 0xEF) return cont(at + 1) && cont(at + 2) ? 3 : 0;
  if (c == 0xF0) return cont(at + 1, 0x90) && cont(at + 2) && cont(at + 3) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return cont(at + 1) && cont(at + 2) && cont(at + 3) ? 4 : 0;
  if (c == 0xF4) return cont(at + 1, 0x80, 0x8F) && cont(at + 2) && cont(at + 3) ? 4 : 0;
  return 0;
}

int HexValue(const std::string& text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  int v = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    v <<= 4;
    if (c >= '0' && c <= '9')
      v |= c - '0';
    else if (c >= 'a' && c <= 'f')
      v |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v |= c - 'A' + 10;
    else
      return -1;
  }
  return v;
}

// What is wrong with a string of the file, for the warning.
struct BadString {
  std::string key;   // the top-level key it belongs to (its value or itself)
  std::string what;  // "invalid UTF-8", "a lone surrogate (\\ud800)", ...
};

// Copies the text with every string that JSON cannot hold (invalid UTF-8, an
// escaped lone surrogate, a raw control character) made readable: each
// fault becomes U+FFFD, and the top-level key the string belongs to is noted
// in `bad` (once). The structure is untouched, so a file that is JSON but
// for its strings then parses, and one that is not still fails.
std::string MendStrings(const std::string& text, std::vector<BadString>& bad) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  int depth = 0;
  bool expectKey = false;  // at depth 1, the next string is a key
  std::string key;         // the current top-level key
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '"') {
      if (c == '{' || c == '[') {
        ++depth;
        if (depth == 1 && c == '{') expectKey = true;
      } else if (c == '}' || c == ']') {
        --depth;
      } else if (c == ',' && depth == 1) {
        expectKey = true;
      }
      out += c;
      ++i;
      continue;
    }
    // A string: copied as it is, its faults mended.
    const bool isKey = depth == 1 && expectKey;
    std::string value;
    std::string fault;
    ++i;
    bool closed = false;
    while (i < text.size()) {
      const unsigned char b = static_cast<unsigned char>(text[i]);
      if (b == '"') {
        closed = true;
        ++i;
        break;
      }
      if (b == '\\') {
        if (i + 1 < text.size() && text[i + 1] == 'u') {
          const int u = HexValue(text, i + 2);
          if (u >= 0xD800 && u <= 0xDBFF) {
            const int low =
                i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' ? HexValue(text, i + 8) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
              value.append(text, i, 12);
              i += 12;
              continue;
            }
          }
          if (u >= 0xD800 && u <= 0xDFFF) {
            if (fault.empty()) fault = "a lone surrogate (\\u" + text.substr(i + 2, 4) + ")";
            value += kReplacement;
            i += 6;
            continue;
          }
        }
        // Any other escape is JSON's to judge.
        value += text[i];
        if (i + 1 < text.size()) value += text[i + 1];
        i += 2;
        continue;
      }
      if (b < 0x20) {
        if (fault.empty()) fault = "a control character";
        value += kReplacement;
        ++i;
        continue;
      }
      const std::size_t n = Utf8Sequence(text, i);
      if (n == 0) {
        if (fault.empty()) fault = "invalid UTF-8";
        value += kReplacement;
        ++i;
        continue;
      }
      value.append(text, i, n);
      i += n;
    }
    out += '"';
    out += value;
    if (closed) out += '"';
    if (isKey) {
      key = value;
      expectKey = false;
    }
    if (!fault.empty() && depth >= 1 && (bad.empty() || bad.back().key != key)) bad.push_back({key, fault});
  }
  return out;
}

// Reads every key whose value is an integer or a string; the others are
// dropped, each with a warning, and so is a string that JSON cannot hold
// (invalid UTF-8, a lone surrogate), named with its key. False (with `why`)
// only when the text is not a JSON object at all.
bool ParseSettings(const std::string& text, std::map<std::string, Value>& out, std::string& why) {
  std::vector<BadString> bad;
  const std::string mended = MendStrings(text, bad);
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(mended);
  } catch (const nlohmann::json::exception& e) {
    why = std::string("not JSON: ") + e.what();
    return false;
  }
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  std::map<std::string, Value> values;
  for (const BadString& b : bad) {
    Log::Warning("Settings file: the value of '" + b.key + "' holds " + b.what +
                 ", which is not text; that setting is dropped, the others are kept");
    j.erase(b.key);
  }
  for (auto& [key, v] : j.items()) {
    if (v.is_number_unsigned()) {
      // Past the largest int (a launch counter run far, or a hand edit): the
      // largest int, never a wrapped negative number.
      const auto u = v.get<uint64_t>();
      values[key] = u > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(u);
    } else if (v.is_number_integer()) {
      const auto i = v.get<int64_t>();
      values[key] = i > INT_MAX ? INT_MAX : i < INT_MIN ? INT_MIN : static_cast<int>(i);
    } else if (v.is_string()) {
      values[key] = v.get<std::string>();
    } else {
      // Named by its kind, never printed: a value may nest deeper than any
      // printer should follow.
      const char* kind = v.is_boolean()  ? "true/false"
                         : v.is_number() ? "a fraction"
                         : v.is_null()   ? "null"
                         : v.is_array()  ? "a list"
                                         : "an object";
      Log::Warning("Settings file: the value of '" + key + "' is " + kind +
                   ", neither a whole number nor a string; that setting is dropped, the others are kept");
    }
  }
  out = std::move(values);
  return true;
}

// A temporary file a writer killed mid-write left behind: its process is
// gone (or it is this one, which is not writing while the store opens).
bool IsStaleTemporary(const fs::path& entry, const std::string& prefix) {
  const std::string name = entry.filename().string();
  // A name equal to the bare prefix is refused too, so there is at least one digit for stol to
  // convert.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string digits = name.substr(prefix.size());
  // Nine digits at most keeps the number within a 32-bit pid: 999999999 still fits.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(digits));
  // Zero must not reach kill, where it would mean the caller's whole process group.
  if (pid == ::getpid() || pid <= 0) return true;
  // Signal 0 delivers nothing and only checks that the process exists. Only ESRCH proves it gone;
  // EPERM means it runs under another user, so its file stays.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemporaries(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".tmp.";
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsStaleTemporary(it->path(), prefix)) continue;
    std::error_code removed;
    if (fs::remove(it->path(), removed))
      Log::Message("Settings: removed " + it->path().filename().string() + ", left by a write that never finished");
  }
}

// Moves a bad file aside as settings.json.corrupt (or .corrupt.N if taken).
void SetAside(const fs::path& file, const std::string& why) {
  std::error_code ec;
  fs::path aside = file;
  aside += ".corrupt";
  for (int n = 1; fs::exists(aside, ec) && n < 100; ++n) {
    aside = file;
    aside += ".corrupt." + std::to_string(n);
  }
  fs::rename(file, aside, ec);
  if (ec)
    Log::Warning("Settings file " + file.filename().string() + " could not be read (" + why +
                 "); it could not be moved aside either (" + ec.message() +
                 "), defaults apply and the next change writes over it");
  else
    Log::Warning("Settings file " + file.filename().string() + " could not be read (" + why + "); moved aside as " +
                 aside.filename().string() + ", defaults apply");
}

}  // namespace

void SettingsStore::Open(const fs::path& folder) {
  State& s = S();
  s.values.clear();
  s.file.clear();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Log::Warning("Settings folder " + folder.string() + " cannot be created (" + ec.message() +
                 "); settings will not be kept");
    return;
  }
  s.file = folder / "settings.json";
  s.writeFailing = false;
  RemoveStaleTemporaries(s.file);
  if (!fs::exists(fs::symlink_status(s.file, ec))) return;
  // Only a regular file of at most limits::kSettingsFileBytes is read: a
  // FIFO would hold the start up, a link to /dev/zero would be read without
  // end.
  std::vector<char> bytes;
  std::string why;
  if (ReadRegularFile(s.file, limits::kSettingsFileBytes, bytes, why) &&
      ParseSettings(std::string(bytes.begin(), bytes.end()), s.values, why))
    return;
  s.values.clear();
  SetAside(s.file, why);
}

void SettingsStore::CloseForTests() {
  S().values.clear();
  S().file.clear();
  // Marks the warning as already given, so later changes without a file stay silent.
  S().warnedMemoryOnly = true;
}

const fs::path& SettingsStore::File() { return S().file; }

bool SettingsStore::HasKey(const std::string& key) { return S().values.count(key) > 0; }

int SettingsStore::GetInt(const std::string& key, int defaultValue) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  // A key holding a string yields the default here, although HasKey reports it as present.
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

void SettingsStore::SetInt(const std::string& key, int value) {
  auto it = S().values.find(key);
  // Variants compare by type first, so 5 and "5" differ and switching type is saved. An equal
  // value skips the disk write.
  if (it != S().values.end() && it->second == Value(value)) return;
  S().values[key] = value;
  Save();
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
  auto it = S().values.find(key);
  if (it != S().values.end() && it->second == Value(value)) return;
  S().values[key] = value;
  Save();
}

void SettingsStore::DeleteKey(const std::string& key) {
  if (S().values.erase(key)) Save();
}

void SettingsStore::DeleteAll() {
  S().values.clear();
  Save();
}

fs::path SettingsStore::DefaultFolder(const char* xdgDataHome, const char* home) {
  // A relative XDG path is ignored: "data" with home "/home/u" gives
  // "/home/u/.local/share/littlewords".
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / "littlewords";
  if (home && *home) return fs::path(home) / ".local" / "share" / "littlewords";
  return fs::path(".") / "littlewords-data";
}

namespace {

// The atomic write itself; false with `error` saying why.
bool WriteWhole(const fs::path& file, const std::string& text, std::string& error) {
  fs::path tmp = file;
  // Placed beside the target because rename cannot cross file systems; the pid suffix is what
  // IsStaleTemporary looks for.
  tmp += ".tmp." + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "Cannot write " + tmp.string() + ": " + std::strerror(errno);
    return false;
  }
  const char* data = text.data();
  size_t left = text.size();
  bool ok = true;
  // A write may take only part of the data: if 4 of 10 bytes go out, the pointer moves on by 4 and
  // 6 remain.
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the real name pointing
  // at incomplete content.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) ok = false;
  if (!ok) {
    // The message is built before unlink, which may overwrite errno.
    error = "Cannot write " + file.string() + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure in this step is not reported, as the new file is already in place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

// Warns on every failure, unlike Save, and leaves the store's state alone.
bool SettingsStore::WriteAtomically(const fs::path& file, const std::string& text) {
  std::string error;
  if (WriteWhole(file, text, error)) return true;
  Log::Warning(error);
  return false;
}

void SettingsStore::Save() {
  State& s = S();
  if (s.file.empty()) {
    if (!s.warnedMemoryOnly) Log::Warning("Settings are kept in memory only: no settings file is open");
    s.warnedMemoryOnly = true;
    return;
  }
  nlohmann::json j = nlohmann::json::object();
  for (auto& [key, v] : s.values) {
    if (auto* i = std::get_if<int>(&v))
      j[key] = *i;
    else
      j[key] = std::get<std::string>(v);
  }
  // A folder that cannot be written says so once, not on every change, and
  // once more when writing works again.
  std::string error;
  const bool ok = WriteWhole(s.file, j.dump(2) + "\n", error);
  if (!ok && !s.writeFailing) {
    Log::Warning(error + "; settings are kept in memory until a write works");
  } else if (ok && s.writeFailing) {
    Log::Message("Settings are written to " + s.file.string() + " again");
  }
  // Remembering the outcome makes only a change between working and failing worth a log line.
  s.writeFailing = !ok;
  if (ok) Platform::DataFolderWritten();
}

}  // namespace engine

LW_STATIC_RESET("SettingsStore", Engine, [] { engine::SettingsStore::CloseForTests(); })
