/*
 * Walks a resource store through the game's own loaders and gathers what is missing or unreadable
 * into one report. ValidateResources points the shared store at the folder, sets up one coverage
 * row per language, runs the Checker's three checks if the folder exists, and puts the old root
 * back. Decode and CheckTemplates turn the readers' log entries into errors, while CheckPacks also
 * counts texts and speech for the coverage rows. FormatReport prints the result as plain text.
 */
#include "app/Validator.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <system_error>

#include "core/ResourcesManager.h"
#include "core/Serialization.h"
#include "core/Word.h"
#include "engine/log/Log.h"
#include "engine/resources/ResourceStore.h"
#include "engine/templates/Template.h"
#include "packs/ThemePackList.h"

using namespace lw;

namespace app {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::ResourceStore;

namespace {

// Resource paths carry no file extension; FileOf finds the real file name for the error messages.
constexpr const char* kPacksPath = "ThemePacks/packs";
constexpr const char* kDictionaryPath = "Localization/dictionary";
constexpr std::string_view kTemplateFolders[] = {"Screens", "Popups", "Objects", "Utils", "Scenes"};

// A language is learnt (and spoken) when its folders are its own.
bool IsLearning(int index) {
  // The redirect table names the language whose folders are used. An entry equal to the language's
  // own code means it has its own.
  return ResourcesManager::languageAssetRedirect[index] == ResourcesManager::availableLanguages[index];
}

// The file a resource path resolves to, relative to the store, or the path
// itself when nothing is there.
std::string FileOf(AssetKind kind, const std::string& path) {
  if (auto file = ResourceStore::Resolve(kind, path))
    return fs::relative(*file, ResourceStore::Root()).generic_string();
  return path;
}

int LineIn(const std::string& text) {
  static const std::regex linePattern(R"(line (\d+))");
  std::smatch m;
  return std::regex_search(text, m, linePattern) ? std::stoi(m[1].str()) : 0;
}

// `report.coverage` must hold a row per language before CheckPacks runs, since that indexes it by
// language number.
class Checker {
 public:
  ValidationReport report;

  void Error(const std::string& file, int line, const std::string& message) {
    report.errors.push_back({file, line, message});
  }

  // Every warning and error the game's reader logged becomes one error.
  void TakeLog(const engine::LogCapture& capture, const std::string& file) {
    for (const engine::LogEntry& entry : capture.Entries())
      if (entry.level != engine::LogLevel::Message) Error(file, LineIn(entry.text), entry.text);
  }

  // The text of a document, or nothing (with an error) when it is missing.
  std::optional<std::string> Text(const std::string& path) {
    auto asset = ResourceStore::Load<engine::TextAsset>(path);
    if (!asset) {
      Error(path, 0, "missing (the game cannot start without it)");
      return std::nullopt;
    }
    // Copied out before the release, because the asset may not outlive it.
    std::string text = asset->text;
    ResourceStore::Release(asset);
    return text;
  }

  // Log entries are captured while the decoder runs. A value can come back together with errors,
  // since a mere warning is reported too, and the checks then go on with that value.
  template <class T>
  std::optional<T> Decode(const std::string& path) {
    auto text = Text(path);
    if (!text) return std::nullopt;
    engine::LogCapture capture;
    auto value = Serialization::DecodeXML<T>(*text, path);
    TakeLog(capture, FileOf(AssetKind::Text, path));
    // Added when the reader failed silently; otherwise its own log entries already explain the
    // failure.
    if (!value && capture.Entries().empty()) Error(FileOf(AssetKind::Text, path), 0, "does not decode");
    return value;
  }

  void Require(AssetKind kind, const std::string& path, const std::string& what) {
    // Reports the resource path, as there is no file to name.
    if (!ResourceStore::Exists(kind, path)) Error(path, 0, "missing " + what);
  }

  // For a first word "cat" in a pack "animals", the pictures wanted under the assets path are
  // animals_unlocked, animals/cat, animals/cat_thumb and animals/1_thumb. The speech clip is
  // animals/cat under the language's audio folder.
  void CheckPacks() {
    auto list = Decode<ThemePackList>(kPacksPath);
    const std::string packsFile = FileOf(AssetKind::Text, kPacksPath);
    if (list && list->packs.empty()) Error(packsFile, 0, "holds no packs");
    if (!list) return;
    for (const ThemePack& pack : list->packs) {
      ++report.packs;
      // Read through data() as a C string, so the table's entries must end in a zero character.
      const std::string assets = ResourcesManager::paths[static_cast<int>(AssetsPath::ThemePacksAssets)].data();
      Require(AssetKind::Sprite, assets + pack.id + "_unlocked", "cover of pack '" + pack.id + "'");
      for (int lang = 0; lang < ResourcesManager::kLanguageCount; ++lang) {
        const std::string code(ResourcesManager::availableLanguages[lang]);
        // Rows follow the order of availableLanguages, so one index serves both.
        LanguageCoverage& cov = report.coverage[lang];
        ++cov.textsWanted;
        if (!pack.GetPackNameLocalized(code).empty())
          ++cov.textsFound;
        else
          Error(packsFile, 0, "pack '" + pack.id + "' has no name in " + code);
        // For other languages speechWanted stays 0, which FormatReport shows as "-".
        if (IsLearning(lang)) {
          ++cov.speechWanted;
          const std::string clip = "ThemePacks/audio/" + code + "/" + pack.id;
          if (ResourceStore::Exists(AssetKind::AudioClip, clip))
            ++cov.speechFound;
          else
            Error(clip, 0, "missing spoken name of pack '" + pack.id + "' in " + code);
        }
      }
      int position = 0;
      for (const Word& word : pack.words) {
        ++report.words;
        // Raised before use, so the numbered thumbnails count from 1. Reordering the words in a
        // pack changes which numbered file belongs to which word.
        ++position;
        const std::string name = pack.id + "/" + word.id;
        Require(AssetKind::Sprite, assets + name, "picture of '" + name + "'");
        Require(AssetKind::Sprite, assets + name + "_thumb", "thumbnail of '" + name + "'");
        Require(AssetKind::Sprite, assets + pack.id + "/" + std::to_string(position) + "_thumb",
                "numbered thumbnail of '" + name + "'");
        for (int lang = 0; lang < ResourcesManager::kLanguageCount; ++lang) {
          const std::string code(ResourcesManager::availableLanguages[lang]);
          LanguageCoverage& cov = report.coverage[lang];
          ++cov.textsWanted;
          if (!word.GetWordString(code).empty())
            ++cov.textsFound;
          else
            Error(packsFile, 0, "word '" + name + "' has no text in " + code);
          if (IsLearning(lang)) {
            ++cov.speechWanted;
            const std::string clip = "ThemePacks/audio/" + code + "/" + name;
            if (ResourceStore::Exists(AssetKind::AudioClip, clip))
              ++cov.speechFound;
            else
              Error(clip, 0, "missing speech of '" + name + "' in " + code);
          }
        }
      }
    }
  }

  // A key needs a text in each available language, learning or not. These texts are not counted in
  // the coverage rows, which describe the packs.
  void CheckDictionary() {
    auto words = Decode<std::vector<Word>>(kDictionaryPath);
    if (!words) return;
    const std::string file = FileOf(AssetKind::Text, kDictionaryPath);
    for (const Word& word : *words)
      for (std::string_view code : ResourcesManager::availableLanguages)
        if (word.GetWordString(code).empty())
          Error(file, 0, "key '" + word.id + "' has no text in " + std::string(code));
  }

  void CheckTemplates() {
    const fs::path root = ResourceStore::Root();
    std::vector<fs::path> files;
    for (std::string_view folder : kTemplateFolders) {
      std::error_code ec;
      const fs::path dir = root / folder;
      // A folder that is absent is passed over without an error.
      if (!fs::is_directory(dir, ec)) continue;
      for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    }
    // Directory order depends on the file system; sorting keeps the order of the errors the same
    // between runs.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      ++report.templates;
      std::string relative = fs::relative(file, root).generic_string();
      // Cuts the five characters of ".json", which the filter above guarantees:
      // "Popups/Pause.json" becomes "Popups/Pause", the form the store loads by.
      std::string name = relative.substr(0, relative.size() - 5);
      auto asset = ResourceStore::Load<engine::TextAsset>(name);
      if (!asset) {
        Error(relative, 0, "cannot be read");
        continue;
      }
      engine::LogCapture capture;
      auto parsed = engine::Template::Parse(asset->text, name);
      // Released after the parse, which reads the asset's text.
      ResourceStore::Release(asset);
      TakeLog(capture, relative);
      if (!parsed && capture.Entries().empty()) Error(relative, 0, "does not parse");
    }
  }
};

}  // namespace

// The store's root is shared by the whole process, so resources loaded elsewhere during this call
// would come from the folder being checked.
ValidationReport ValidateResources(const fs::path& root) {
  const fs::path previous = ResourceStore::Root();
  // Set before the checks, because loading, Exists and FileOf work against the current root.
  ResourceStore::SetRoot(root);
  Checker checker;
  for (std::string_view code : ResourcesManager::availableLanguages)
    checker.report.coverage.push_back({std::string(code)});
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    // One error stands for the whole store; running the checks would bury it under a missing file
    // for each thing they look for. The coverage rows then stay at zero.
    checker.Error(root.generic_string(), 0, "is not a folder");
  } else {
    checker.CheckPacks();
    checker.CheckDictionary();
    checker.CheckTemplates();
  }
  ResourceStore::SetRoot(previous);
  return checker.report;
}

std::string FormatReport(const ValidationReport& report) {
  char line[160];
  std::string out;
  std::snprintf(line, sizeof line, "%d packs, %d words, %d templates\n", report.packs, report.words, report.templates);
  out += line;
  out += "language   texts          speech\n";
  for (const LanguageCoverage& c : report.coverage) {
    char speech[48] = "-";
    // A language with speech wanted but none found shows "0/12", say, which keeps it apart from
    // the "-" of one that wants none.
    if (c.speechWanted > 0) std::snprintf(speech, sizeof speech, "%d/%d", c.speechFound, c.speechWanted);
    char texts[48];
    std::snprintf(texts, sizeof texts, "%d/%d", c.textsFound, c.textsWanted);
    // The widths 10 and 14, each with a space after, line the columns up with the heading above.
    std::snprintf(line, sizeof line, "%-10s %-14s %s\n", c.code.c_str(), texts, speech);
    out += line;
  }
  for (const ValidationError& e : report.errors) {
    // Error lines are built in the string, not in `line`, so a long message is not cut at the
    // buffer's size.
    out += e.file;
    if (e.line > 0) {
      // Appended in two steps: g++ 12 warns (-Wrestrict) on "literal" + a temporary string.
      out += ':';
      out += std::to_string(e.line);
    }
    out += ": " + e.message + "\n";
  }
  out += report.ok() ? "no errors\n" : std::to_string(report.errors.size()) + " error(s)\n";
  return out;
}

}  // namespace app
