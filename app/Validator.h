#pragma once
// Checks a packaged resource store with the game's own readers, so a store
// that would show a hole or a "[key]" on screen is caught before it ships.
//
// What a caller may rely on:
// - ValidateResources never throws and leaves the resource store's root as
//   it found it; every fault becomes one ValidationError.
// - Checked: the packs file and the dictionary decode as the game decodes
//   them; every word has its ten texts, a picture and both thumbnails and a
//   speech clip in each learning language; every pack a cover and a spoken
//   name in each learning language; every template (*.json under Screens/,
//   Popups/, Objects/, Utils/, Scenes/) parses without a warning.
// - A file's path in an error is relative to the store; `line` is 0 when
//   the reader names no line.

#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct ValidationError {
  std::string file;  // relative to the store ("ThemePacks/packs.xml")
  int line = 0;      // 0: no line to name
  std::string message;
};

// How much of the packs one language has.
struct LanguageCoverage {
  std::string code;
  int textsFound = 0, textsWanted = 0;    // word and pack names
  int speechFound = 0, speechWanted = 0;  // 0 wanted: not a learning language
};

struct ValidationReport {
  int packs = 0, words = 0, templates = 0;
  std::vector<LanguageCoverage> coverage;  // the ten languages, in table order
  std::vector<ValidationError> errors;
  bool ok() const { return errors.empty(); }
};

ValidationReport ValidateResources(const std::filesystem::path& root);

// The coverage table, then one line per error ("file:line: message").
std::string FormatReport(const ValidationReport& report);

}  // namespace app
