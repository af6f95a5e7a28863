/*
 * Keeps a process-wide map of integer and string settings, backed by one JSON file. Open picks the
 * file and fills the map; getters then read only the map, while a setter or delete that changes it
 * rewrites the whole file through Save. With no file open, the same calls work on memory alone. A
 * write goes to a temporary file that is renamed over the real one, so a reader finds either the
 * old text or the new. Nothing here locks the shared state, so calls must not overlap between
 * threads.
 */
#include "engine/settings/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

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

// Reads every key whose value is an integer or a string; the others are
// dropped, each with a warning. False (with `why`) only when the text is not
// a JSON object at all.
bool ParseSettings(const std::string& text, std::map<std::string, Value>& out, std::string& why) {
  // The false argument turns exceptions off: bad text yields a discarded value, tested next. An
  // empty file also ends up there.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  std::map<std::string, Value> values;
  for (auto& [key, v] : j.items()) {
    // Unsigned must be tested first, because is_number_integer is true for unsigned values too.
    // For example, 3000000000 is read here and becomes 2147483647, while -5 goes to the signed
    // branch.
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
      const char* kind = v.is_boolean() ? "true/false" : v.is_number() ? "a fraction" : v.is_null() ? "null"
                         : v.is_array() ? "a list" : "an object";
      Log::Warning("Settings file: the value of '" + key + "' is " + kind +
                   ", neither a whole number nor a string; that setting is dropped, the others are kept");
    }
  }
  // The output is replaced only on success; a failed parse leaves the caller's map as it was.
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
  // Tries .corrupt, then .corrupt.1 up to .corrupt.99. If all are taken, the loop ends on
  // .corrupt.99 and the rename replaces that one.
  for (int n = 1; fs::exists(aside, ec) && n < 100; ++n) {
    aside = file;
    aside += ".corrupt." + std::to_string(n);
  }
  fs::rename(file, aside, ec);
  Log::Warning("Settings file " + file.filename().string() + " could not be read (" + why + "); moved aside as " +
               aside.filename().string() + ", defaults apply");
}

}  // namespace

void SettingsStore::Open(const fs::path& folder) {
  State& s = S();
  s.values.clear();
  // Cleared before the folder is attempted, so an early return leaves the store in memory-only
  // mode instead of tied to the previous file.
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
  // A missing file is not an error: the map stays empty and the first Save creates the file.
  if (!fs::exists(s.file, ec)) return;
  std::ifstream in(s.file, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  std::string why;
  if (!in.good() && !in.eof()) why = "unreadable";
  if (why.empty() && ParseSettings(buffer.str(), s.values, why)) return;
  s.values.clear();
  // Without this move the next Save would rename new settings over the unreadable text. The path
  // stays set, so saving goes on under the usual name.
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
