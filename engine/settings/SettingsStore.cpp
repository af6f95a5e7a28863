#include "engine/settings/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
  fs::path file;
  std::map<std::string, Value> values;
  bool warnedMemoryOnly = false;
};

State& S() {
  static State state;
  return state;
}

bool ParseSettings(const std::string& text, std::map<std::string, Value>& out, std::string& why) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  std::map<std::string, Value> values;
  for (auto& [key, v] : j.items()) {
    if (v.is_number_integer())
      values[key] = v.get<int>();
    else if (v.is_string())
      values[key] = v.get<std::string>();
    else {
      why = "the value of '" + key + "' is neither an integer nor a string";
      return false;
    }
  }
  out = std::move(values);
  return true;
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
  if (!fs::exists(s.file, ec)) return;
  std::ifstream in(s.file, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  std::string why;
  if (!in.good() && !in.eof()) why = "unreadable";
  if (why.empty() && ParseSettings(buffer.str(), s.values, why)) return;
  s.values.clear();
  SetAside(s.file, why);
}

void SettingsStore::CloseForTests() {
  S().values.clear();
  S().file.clear();
  S().warnedMemoryOnly = true;
}

const fs::path& SettingsStore::File() { return S().file; }

bool SettingsStore::HasKey(const std::string& key) { return S().values.count(key) > 0; }

int SettingsStore::GetInt(const std::string& key, int defaultValue) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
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
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / "littlewords";
  if (home && *home) return fs::path(home) / ".local" / "share" / "littlewords";
  return fs::path(".") / "littlewords-data";
}

bool SettingsStore::WriteAtomically(const fs::path& file, const std::string& text) {
  fs::path tmp = file;
  tmp += ".tmp." + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Warning("Cannot write " + tmp.string() + ": " + std::strerror(errno));
    return false;
  }
  const char* data = text.data();
  size_t left = text.size();
  bool ok = true;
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
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) ok = false;
  if (!ok) {
    Log::Warning("Cannot write " + file.string() + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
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
  if (WriteAtomically(s.file, j.dump(2) + "\n")) Platform::DataFolderWritten();
}

}  // namespace engine
