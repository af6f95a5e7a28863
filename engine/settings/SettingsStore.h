#pragma once
// The persistent key-value store of integers and strings: one JSON file in
// the user's data folder. Every change is written at once, atomically (a
// temporary file, flushed to disk, renamed over the old one), so a crash or
// power cut leaves the old file or the new one, never a torn one.
//
// What a caller may rely on:
// - A file that is not a JSON object is moved aside with a warning and the
//   defaults apply. In an object, every key holding a whole number or a
//   string is kept; any other value is dropped with a warning naming its key.
//   A whole number beyond the int range reads as the nearest int.
// - Temporary files left by a writer killed mid-write are removed at Open.
// - Without an open file (tests, or a folder that cannot be created) values
//   live in memory only, with one warning. A write that fails warns once;
//   the next write that works again says so once.

#include <filesystem>
#include <map>
#include <string>

namespace engine {

class SettingsStore {
 public:
  // Opens (creating the folder if needed) `folder`/settings.json.
  static void Open(const std::filesystem::path& folder);
  // Forgets every value and the file (values then live in memory only).
  static void CloseForTests();
  static const std::filesystem::path& File();

  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // The folder the game keeps its data in: $XDG_DATA_HOME/littlewords, else
  // $HOME/.local/share/littlewords (the app passes it down).
  static std::filesystem::path DefaultFolder(const char* xdgDataHome, const char* home);

  // Writes `text` to `file` atomically; false (with a log line) on failure.
  static bool WriteAtomically(const std::filesystem::path& file, const std::string& text);

 private:
  static void Save();
};

}  // namespace engine
