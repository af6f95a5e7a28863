#pragma once
// The language table, the interface (UI) language and every asset load of the
// game: assets are named by a folder of AssetsPath and a name, loaded through
// the engine's resource store and kept in one cache keyed by the full path.
//
// What a caller may rely on:
// - The table of the ten language codes and its parallel lists never changes;
//   a language index is a position in `availableLanguages`.
// - `currentLanguage()` and `currentLanguageCode()` always name the same
//   entry of the table: SetLanguage ignores (with a warning) any code that is
//   not one of the ten.
// - A name "es:cat" loads "cat" in Spanish whatever language was asked for,
//   when the part before the colon is one of the ten codes; any other name
//   is used whole, colon included.
// - A missing asset is not an error: Load returns nothing, the cache keeps an
//   empty entry, and the next request for that path asks the store again.
// - Every path goes through engine::ResourceStore, which refuses anything
//   that would leave the resource folder ("..", absolute paths, links out).

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Event.h"

namespace engine {
class Sprite;
}

namespace lw {

// The resource folders. "%lang%" in a pattern stands for the asset language
// (`languageAssetRedirect`) of the language in use.
enum class AssetsPath {
  Root = 0,                  // ""
  Localization = 1,          // "Localization/"
  LocalizationRoot = 2,      // "Localization/%lang%/"
  LocalizationAudio = 3,     // "Localization/%lang%/Audio/"
  LocalizationTextures = 4,  // "Localization/%lang%/Textures/"
  Audio = 5,                 // "Audio/"
  Textures = 6,              // "Textures/"
  Screens = 7,               // "Screens/"
  Popups = 8,                // "Popups/"
  ThemePacks = 9,            // "ThemePacks/"
  ThemePacksAssets = 10,     // "ThemePacks/assets/"
  ThemePacksAudio = 11,      // "ThemePacks/audio/"
  ThemePacksAudioLoc = 12,   // "ThemePacks/audio/%lang%/"
  Objects = 13,              // "Objects/"
  Utils = 14,                // "Utils/"
};

class ResourcesManager {
 public:
  static constexpr int kLanguageCount = 10;

  // --- The language table -----------------------------------------------------
  static constexpr std::array<std::string_view, kLanguageCount> availableLanguages{
      "pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"};
  // The language whose folders stand in for "%lang%": the four East Asian
  // languages take their localized assets from the English folders.
  static constexpr std::array<std::string_view, kLanguageCount> languageAssetRedirect{"pt", "en", "es", "de", "fr",
                                                                                      "it", "en", "en", "en", "en"};
  // Sort key per language, lower first (the game's language order sorts by it).
  static constexpr std::array<int, kLanguageCount> availableLanguagesOrder{2, 0, 1, 3, 4, 5, 90, 91, 92, 93};
  // Whether the language needs the extended fonts.
  static constexpr std::array<bool, kLanguageCount> languageUsesExtendedChars{false, false, false, false, false,
                                                                              false, true,  true,  true,  true};
  // The device languages the game speaks, each with its code.
  static constexpr std::array<std::pair<engine::SystemLanguage, std::string_view>, kLanguageCount> systemLanguages{{
      {engine::SystemLanguage::Portuguese, "pt"},
      {engine::SystemLanguage::English, "en"},
      {engine::SystemLanguage::Spanish, "es"},
      {engine::SystemLanguage::German, "de"},
      {engine::SystemLanguage::French, "fr"},
      {engine::SystemLanguage::Italian, "it"},
      {engine::SystemLanguage::Japanese, "ja"},
      {engine::SystemLanguage::Chinese, "zh"},
      {engine::SystemLanguage::ChineseSimplified, "zh-Hans"},
      {engine::SystemLanguage::ChineseTraditional, "zh-Hant"},
  }};
  // The path pattern of each folder, indexed by the AssetsPath value.
  static constexpr std::array<std::string_view, 15> paths{
      "",
      "Localization/",
      "Localization/%lang%/",
      "Localization/%lang%/Audio/",
      "Localization/%lang%/Textures/",
      "Audio/",
      "Textures/",
      "Screens/",
      "Popups/",
      "ThemePacks/",
      "ThemePacks/assets/",
      "ThemePacks/audio/",
      "ThemePacks/audio/%lang%/",
      "Objects/",
      "Utils/",
  };

  // Position of `code` in availableLanguages, or -1.
  static int LanguageIndex(std::string_view code);
  static bool IsLanguageCode(std::string_view code) { return LanguageIndex(code) >= 0; }

  // --- The UI language ----------------------------------------------------------
  // Index and code of the UI language: 0 / "pt" until Init runs.
  static int currentLanguage();
  static const std::string& currentLanguageCode();
  // Raised after every SetLanguage that took its code, also when the code
  // did not change.
  static engine::Event<> onLanguageUpdate;

  // Reads the UI dictionary (LanguageManager::Init), then sets the UI
  // language from the system language. The app root's first start-up step.
  static void Init();
  // The code of the device language, or "en" when it is none of the ten.
  static std::string GetSystemLanguage();
  // The same as GetSystemLanguage (a chosen UI language is not kept across
  // starts).
  static std::string GetStoredSystemLanguage();
  // Makes `code` the UI language. A code other than the system language's is
  // stored under "sysLang"; the system language's own code deletes "sysLang".
  // A code that is not one of the ten is refused with a warning and changes
  // nothing (no event either).
  static void SetLanguage(const std::string& code);

  // --- Paths ------------------------------------------------------------------------
  // The folder path for a language index; a negative index (or one past the
  // table, with a warning) means the UI language. "" for an unknown folder.
  static std::string GetPath(AssetsPath assetsPath, int language);
  // The cache key a Load of `name` would use, after the language-prefix rule;
  // nothing for an unknown folder.
  static std::optional<std::string> FullPath(AssetsPath assetsPath, const std::string& name, int customLanguage = -1);
  // Names beginning with one of these read "%lang%" as the language's own
  // code, not the code it borrows assets from: a family's own packs keep a
  // recording for each of the ten languages.
  static std::vector<std::string> ownLanguageNames;

  // --- Loading through the cache -------------------------------------------------
  // T is an asset type with a `kKind` (engine::TextAsset; sprites, clips and
  // templates from the engine parts that own them). `customLanguage` is a
  // language index, -1 for the UI language. Nothing when the asset is
  // missing, or cached under the same path as another kind.
  template <class T>
  static std::shared_ptr<T> Load(AssetsPath assetsPath, const std::string& name, int customLanguage = -1) {
    auto asset = Load(T::kKind, assetsPath, name, customLanguage);
    return std::dynamic_pointer_cast<T>(asset);
  }
  // The same with a language code; a code outside the ten means the UI
  // language.
  template <class T>
  static std::shared_ptr<T> Load(AssetsPath assetsPath, const std::string& name, const std::string& customLanguage) {
    return Load<T>(assetsPath, name, LanguageIndex(customLanguage));
  }
  static std::shared_ptr<engine::Asset> Load(engine::AssetKind kind, AssetsPath assetsPath, const std::string& name,
                                             int customLanguage = -1);

  // Drops the first cache entry that holds `asset` (other entries holding it
  // stay) and releases it in the engine.
  static void Unload(const std::shared_ptr<engine::Asset>& asset);
  // Empties the cache, then lets the engine release every asset nobody uses.
  static void Clear();
  // Lets the engine release every asset nobody uses; the cache stays.
  static void UnloadUnusedAssets();
  // `full` kept at the pixels `neededSide` asks for (engine::Sprite::Reduced).
  // When a smaller copy is made and nobody but the caller and the caches
  // holds the full picture, it leaves the caches (Unload): what is drawn
  // holds only the copy. `full` itself when no halving fits.
  static std::shared_ptr<engine::Sprite> KeepReduced(const std::shared_ptr<engine::Sprite>& full, float neededSide);
  // A picture loaded as Load does and kept, for the life of the cache
  // (until Clear), at the pixels `neededSide` asks for: a screen built again
  // on every visit decodes its pictures once, not each time.
  static std::shared_ptr<engine::Sprite> LoadReduced(AssetsPath assetsPath, const std::string& name, float neededSide);

  // Starts decoding, off the main thread, a picture that Load will soon ask
  // for. One that will be kept smaller (KeepReduced) is asked prepared: its
  // first halving is made there too (engine::ResourceStore::LoadAhead).
  // Nothing when it is loaded already; the screen that asks for it only takes it.
  static void LoadAhead(AssetsPath assetsPath, const std::string& name, bool prepared = true);
  // The same for LoadReduced: nothing when a copy of it is kept already.
  // Given the side LoadReduced will ask (`neededSide`), the loading thread
  // makes the reduced copy itself and lets the whole picture go there; that
  // LoadReduced takes the copy (waiting for it if need be), and the whole
  // picture never enters the cache. Copies nobody takes go at the second
  // Clear or UnloadUnusedAssets after they were asked. Without it (0), the whole picture is
  // decoded ahead with its first halving.
  static void LoadReducedAhead(AssetsPath assetsPath, const std::string& name, float neededSide = 0);

  // The cache: full path to the asset (empty for a load that found nothing).
  static const std::map<std::string, std::shared_ptr<engine::Asset>>& loadedAssets();

  // --- Fetching ahead -----------------------------------------------------------------
  // In a browser the packs' pictures and all speech come over the network on
  // first need (engine/resources/RemoteStore.h); these ask for them before a
  // screen needs them. With every file at hand (the desktop) they do nothing.
  // The interface speech of a language and the packs' spoken names in it.
  static void FetchLanguageAhead(const std::string& code);
  // The pictures of the packs of a selection ("animals,food", as the game
  // settings keep it) and their spoken words in a language.
  static void FetchPacksAhead(const std::string& selection, const std::string& code);
  // Files asked for that have not come yet: a game opens when there are none.
  static bool fetching();
  // The pack `id` can be played now: the network is there, or every file
  // FetchPacksAhead would ask for it (its pictures, its words spoken in the
  // learning and the UI language) is here or kept on the device.
  static bool PackAtHand(const std::string& id);

  // --- Tests ------------------------------------------------------------------------
  // Where the cache gets its assets; engine::ResourceStore::Load unless a
  // test counts or fakes the loads.
  using AssetSource = std::function<std::shared_ptr<engine::Asset>(engine::AssetKind, const std::string& path)>;
  static void SetAssetSourceForTests(AssetSource source);
  // UI language back to "pt", cache emptied, no subscribers, the store as
  // the source.
  static void ResetStaticsForTests();
};

}  // namespace lw
