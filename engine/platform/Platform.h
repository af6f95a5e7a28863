#pragma once
// Device and app services: the system language, the platform, build facts,
// opening a link, quitting, and the analytics sink. The app sets the inputs
// (data folder, a language override) at start-up; nothing here reads the
// command line.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

// The device language as the platform reports it (only the ones the game
// cares about are told apart; everything else is Other).
enum class SystemLanguage {
  Other,
  Portuguese,
  English,
  Spanish,
  German,
  French,
  Italian,
  Japanese,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Korean,
  Russian,
  Dutch,
};

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer, WebGLPlayer };

class Platform {
 public:
  // From a locale such as "pt_BR.UTF-8", "zh-Hant-TW", "zh_CN" or "C".
  static SystemLanguage LanguageFromLocale(const std::string& locale);
  // The device language: an override if the app set one, else the first of
  // the user's preferred locales (SDL), else LANG / LC_ALL as handed down.
  static SystemLanguage systemLanguage();
  static void SetSystemLanguageOverride(SystemLanguage language);
  static void ClearSystemLanguageOverride();
  // The locales the app found in the environment (tried after SDL's).
  static void SetEnvironmentLocales(std::vector<std::string> locales);

  static RuntimePlatform platform();
  static const char* PlatformName(RuntimePlatform platform);
  static bool isDevelopmentBuild();
  static void SetDevelopmentBuildForTests(int value);  // -1: the build's own flag
  static std::string appVersion();

  // The app's component id ("org.littlewords.LittleWords"), as its desktop
  // file, metainfo and icon are named.
  static std::string appId();

  // Opens an http or https link in the user's browser, or an appstream://
  // link (a component id) in the desktop's software centre, never through a
  // shell; anything else is refused with a warning. False when it failed.
  // Every link opened is kept in OpenedLinks.
  static bool OpenURL(const std::string& url);
  static bool IsOpenableUrl(const std::string& url);
  // What opens links instead of the desktop (the headless runner and tests
  // record them); null: the desktop (SDL_OpenURL).
  static void SetLinkOpener(std::function<bool(const std::string& url)> opener);
  // Every link opened in this run, oldest first.
  static const std::vector<std::string>& OpenedLinks();
  // Nothing opened yet, and links are only recorded (taken as opened), never
  // handed to the desktop.
  static void ResetLinksForTests();
  // Asks the app to end after this frame.
  static void Quit();
  static bool quitRequested();
  static void ResetQuitForTests();

  // The game's data folder (settings and the local analytics file).
  static void SetDataFolder(const std::filesystem::path& folder);
  static const std::filesystem::path& dataFolder();
  // A file of the data folder was written: in a browser the folder is then
  // copied to the page's lasting storage; elsewhere nothing happens.
  static void DataFolderWritten();
  // Records an analytics event: one log line, and one JSON line appended to
  // analytics.jsonl in the data folder. Nothing is ever sent over a network.
  static void AnalyticsEvent(const std::string& name, const std::map<std::string, std::string>& parameters);
};

}  // namespace engine
