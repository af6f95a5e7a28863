/*
 * Answers questions about the device and the build, and handles links, the quit request and
 * analytics. All it remembers sits in the variables of the unnamed namespace: setters fill them
 * and the getters read them at each call, so the app must set the data folder and locales before
 * whatever depends on them. A link has to pass IsOpenableUrl before an opener sees it, and joins
 * the list only once opened. An analytics event goes to the log first and then, if a data folder
 * is set, to a file of bounded length.
 */
#include "engine/platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "BuildInfo.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/platform/StaticState.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page (web/shell/shell.js) copies the data folder to IndexedDB.
EM_JS(void, lw_persist_data_folder, (), {
  if (Module.lwPersist) Module.lwPersist();
});
#endif

namespace engine {

namespace {
// An optional, because Other is itself a value the app may force; only an empty one means the
// system is asked.
std::optional<SystemLanguage> languageOverride;
std::vector<std::string> environmentLocales;
// Negative: no override; 0: not a development build; above 0: a development build.
int developmentOverride = -1;
bool quitFlag = false;
std::filesystem::path dataDir;
std::function<bool(const std::string&)> linkOpener;
std::vector<std::string> openedLinks;

std::string Lower(std::string s) {
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

SystemLanguage Platform::LanguageFromLocale(const std::string& localeIn) {
  // Cuts the encoding and modifier off: "de_DE.UTF-8" becomes "de_de". With neither present the
  // search gives npos and substr keeps the whole text.
  std::string locale = Lower(localeIn.substr(0, localeIn.find_first_of(".@")));
  std::replace(locale.begin(), locale.end(), '-', '_');
  std::string lang = locale.substr(0, locale.find('_'));
  // All that follows the first underscore: "zh-Hant-TW" leaves "hant_tw". Without an underscore,
  // substr would start past the end and throw, hence the size check.
  std::string rest = locale.size() > lang.size() ? locale.substr(lang.size() + 1) : "";
  if (lang == "pt") return SystemLanguage::Portuguese;
  if (lang == "en") return SystemLanguage::English;
  if (lang == "es") return SystemLanguage::Spanish;
  if (lang == "de") return SystemLanguage::German;
  if (lang == "fr") return SystemLanguage::French;
  if (lang == "it") return SystemLanguage::Italian;
  if (lang == "ja") return SystemLanguage::Japanese;
  if (lang == "ko") return SystemLanguage::Korean;
  if (lang == "ru") return SystemLanguage::Russian;
  if (lang == "nl") return SystemLanguage::Dutch;
  if (lang == "zh") {
    // A script may stand anywhere in the rest, but a region counts only when it is the whole rest.
    // So "zh-Hans-HK" (rest "hans_hk") does not match "hk" here and goes on to Simplified below.
    if (rest.find("hant") != std::string::npos || rest == "tw" || rest == "hk" || rest == "mo")
      return SystemLanguage::ChineseTraditional;
    if (rest.find("hans") != std::string::npos || rest == "cn" || rest == "sg")
      return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }
  return SystemLanguage::Other;
}

SystemLanguage Platform::systemLanguage() {
  if (languageOverride) return *languageOverride;
  // SDL's array ends with an entry whose language is null and must be freed by the caller, so the
  // answer is worked out before SDL_free. Only the first entry counts: if it maps to Other, that
  // is returned and the environment is not tried.
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    std::optional<SystemLanguage> found;
    if (locales[0].language) {
      std::string l = locales[0].language;
      if (locales[0].country) l += std::string("_") + locales[0].country;
      found = LanguageFromLocale(l);
    }
    SDL_free(locales);
    if (found) return *found;
  }
  for (auto& l : environmentLocales)
    if (!l.empty() && l != "C" && l != "POSIX") return LanguageFromLocale(l);
  return SystemLanguage::Other;
}

void Platform::SetSystemLanguageOverride(SystemLanguage language) { languageOverride = language; }
void Platform::ClearSystemLanguageOverride() { languageOverride.reset(); }
void Platform::SetEnvironmentLocales(std::vector<std::string> locales) { environmentLocales = std::move(locales); }

RuntimePlatform Platform::platform() {
#if defined(__EMSCRIPTEN__)
  return RuntimePlatform::WebGLPlayer;
#elif defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#else
  return RuntimePlatform::LinuxPlayer;
#endif
}

const char* Platform::PlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::WebGLPlayer:
      return "WebGLPlayer";
  }
  // Each enumerator returns above; this serves a value cast in from outside the enum.
  return "?";
}

bool Platform::isDevelopmentBuild() {
  if (developmentOverride >= 0) return developmentOverride != 0;
  return LW_DEVELOPMENT_BUILD != 0;
}
void Platform::SetDevelopmentBuildForTests(int value) { developmentOverride = value; }
std::string Platform::appVersion() { return LW_APP_VERSION; }

std::string Platform::appId() { return LW_APP_ID; }

bool Platform::IsOpenableUrl(const std::string& url) {
  if (url.size() > 2048) return false;
  // Refuses spaces, control characters and DEL anywhere in the link; bytes from 0x80 up pass.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  const std::string lower = Lower(url.substr(0, 12));
  if (lower.rfind("https://", 0) == 0) return url.size() > 8;
  if (lower.rfind("http://", 0) == 0) return url.size() > 7;
  // A software centre's page: appstream:// and a component id.
  if (lower.rfind("appstream://", 0) == 0) {
    const std::string id = url.substr(12);
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '.' || c == '-' || c == '_';
    });
  }
  return false;
}

bool Platform::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning("OpenURL refused (only http, https and appstream links open): '" + url + "'");
    return false;
  }
  Log::Message("Opening link " + url);
  if (linkOpener) {
    if (!linkOpener(url)) {
      Log::Warning("Could not open link " + url);
      return false;
    }
  } else if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("Could not open link " + url + ": " + SDL_GetError());
    return false;
  }
  // Reached only after the opener or SDL reported success, so refused and failed links stay out of
  // the list.
  openedLinks.push_back(url);
  return true;
}

void Platform::SetLinkOpener(std::function<bool(const std::string& url)> opener) { linkOpener = std::move(opener); }

const std::vector<std::string>& Platform::OpenedLinks() { return openedLinks; }

void Platform::ResetLinksForTests() {
  // An opener that accepts everything, not an empty one: an empty one would hand links to the
  // desktop.
  linkOpener = [](const std::string&) { return true; };
  openedLinks.clear();
}

void Platform::Quit() { quitFlag = true; }
bool Platform::quitRequested() { return quitFlag; }
void Platform::ResetQuitForTests() { quitFlag = false; }

void Platform::SetDataFolder(const std::filesystem::path& folder) { dataDir = folder; }
const std::filesystem::path& Platform::dataFolder() { return dataDir; }

void Platform::DataFolderWritten() {
#ifdef __EMSCRIPTEN__
  lw_persist_data_folder();
#endif
}

void Platform::AnalyticsEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
  // dump() without indentation writes a single line and escapes newlines inside strings, so
  // counting '\n' in the file counts events.
  nlohmann::json line = {{"event", name}, {"parameters", parameters}};
  std::string text = line.dump();
  Log::Message("Analytics: " + text);
  if (dataDir.empty()) return;
  const std::filesystem::path file = dataDir / "analytics.jsonl";
  // The file keeps its last limits::kAnalyticsLines lines: once it holds
  // that many, each event writes it anew with the last ones and itself.
  std::vector<char> bytes;
  std::string why;
  std::error_code ec;
  // A file that does not exist yet sets `ec`; it then counts as unread with no lines, and the
  // append below creates it.
  const auto size = std::filesystem::file_size(file, ec);
  const bool read = !ec && size <= limits::kTextFileBytes && ReadRegularFile(file, limits::kTextFileBytes, bytes, why);
  const auto lines = read ? std::count(bytes.begin(), bytes.end(), '\n') : 0;
  // Rewrites when the file is full, or when it is too large to read; in the second case `kept`
  // stays empty and the file starts over with this event alone.
  if ((read && lines >= limits::kAnalyticsLines) || (!ec && size > limits::kTextFileBytes)) {
    // The last kAnalyticsLines - 1 lines, then this event's.
    std::string kept;
    if (read) {
      std::size_t start = bytes.size();
      for (int seen = 0; start > 0;) {
        if (bytes[start - 1] == '\n' && start != bytes.size() && ++seen == limits::kAnalyticsLines - 1) break;
        --start;
      }
      kept.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
      if (!kept.empty() && kept.back() != '\n') kept += '\n';
    }
    std::ofstream out(file, std::ios::trunc | std::ios::binary);
    out << kept << text << "\n";
    // Closing flushes, so the check after it also catches a write that failed late, such as on a
    // full disk.
    out.close();
    if (!out) Log::WarningOnce("analytics-file", "Analytics: cannot write " + file.string());
    DataFolderWritten();
    return;
  }
  std::ofstream out(file, std::ios::app);
  if (!out) {
    Log::WarningOnce("analytics-file", "Analytics: cannot append to " + file.string());
    return;
  }
  out << text << "\n";
  out.close();
  DataFolderWritten();
}

}  // namespace engine

// An empty data folder means events are only logged until the next SetDataFolder, and links are
// only recorded until SetLinkOpener is called.
LW_STATIC_RESET("Platform", Engine, [] {
  engine::Platform::ClearSystemLanguageOverride();
  engine::Platform::SetDevelopmentBuildForTests(-1);
  engine::Platform::SetDataFolder({});
  engine::Platform::ResetLinksForTests();
  engine::Platform::ResetQuitForTests();
})
