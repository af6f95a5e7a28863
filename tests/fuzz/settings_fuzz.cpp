// The settings store: any file either is moved aside or gives values that
// survive a write and a fresh open; no temporary file is left behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "engine/settings/SettingsStore.h"

namespace fs = std::filesystem;

namespace {
fs::path folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  // Memory-backed where the machine has it: every write is flushed to disk.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  folder = base / ("lw-fuzz-settings-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove(entry.path(), ec);
  std::ofstream(folder / "settings.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A writer that died mid-write, as the store may find it.
  std::ofstream(folder / "settings.json.tmp.999999999") << "{\"half";
  engine::SettingsStore::Open(folder);
  const int launches = engine::SettingsStore::GetInt("playcount", -1);
  const std::string language = engine::SettingsStore::GetString("learningLang", "none");
  const int mute = engine::SettingsStore::GetInt("mutePP", -1);
  engine::SettingsStore::SetInt("playcount", launches == -1 ? 1 : launches);
  engine::SettingsStore::SetString("fuzz", "written");
  engine::SettingsStore::Open(folder);
  if (engine::SettingsStore::GetInt("playcount", -1) != (launches == -1 ? 1 : launches))
    fuzzsupport::Finding("the launch count did not survive a write");
  if (engine::SettingsStore::GetString("learningLang", "none") != language)
    fuzzsupport::Finding("the learning language did not survive a write");
  if (engine::SettingsStore::GetInt("mutePP", -1) != mute)
    fuzzsupport::Finding("the mute setting did not survive a write");
  if (engine::SettingsStore::GetString("fuzz") != "written") fuzzsupport::Finding("a new value was not kept");
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp.") != std::string::npos) fuzzsupport::Finding("a temporary file was left: " + name);
  }
  engine::SettingsStore::CloseForTests();
  return 0;
}
