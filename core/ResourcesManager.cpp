/*
 * Maps a folder number, a name and a language to a resource path, and loads and caches the assets
 * behind such paths. Whole assets and reduced pictures live in two separate caches, with a third
 * table for reductions under way on the loading thread. LoadReducedAhead starts such a reduction
 * and LoadReduced collects it, or does the work itself when there is none. The UI language kept
 * here is the default for path building, so Init has to set it before paths are asked for.
 * Requests for remote folders build their paths through the same GetPath.
 */
#include "core/ResourcesManager.h"

#include <algorithm>
#include <cmath>

#include "core/LanguageManager.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/render/Sprite.h"
#include "engine/resources/LoadingThread.h"
#include "engine/resources/RemoteStore.h"
#include "engine/settings/SettingsStore.h"

namespace lw {

engine::Event<> ResourcesManager::onLanguageUpdate;

namespace {

struct State {
  int currentLanguage = 0;
  std::string currentLanguageCode = "pt";
  // By full path. A null asset marks a path whose last load failed.
  std::map<std::string, std::shared_ptr<engine::Asset>> loadedAssets;
  // Pictures kept at a smaller size (LoadReduced), by full path and side.
  std::map<std::pair<std::string, int>, std::shared_ptr<engine::Sprite>> reducedPictures;
  // Pictures being decoded and reduced on the loading thread for LoadReduced
  // (LoadReducedAhead), by the same key.
  struct ReducedAhead {
    std::shared_ptr<engine::LoadingThread::Job> job;
    // A slot shared with the job, which writes its picture there. Both sides hold it, so it stays
    // valid for the job even after this entry has been erased.
    std::shared_ptr<std::shared_ptr<engine::Sprite>> made;
    int unusedSeen = 0;  // UnloadUnusedAssets calls since it was asked
  };
  std::map<std::pair<std::string, int>, ReducedAhead> reducedAhead;
  ResourcesManager::AssetSource source;
};

std::pair<std::string, int> ReducedKey(const std::string& path, float neededSide) {
  return {path, static_cast<int>(std::ceil(std::max(neededSide, 0.0f)))};
}

State& S() {
  static State state;
  return state;
}

// Each job is dropped while its handle is still in the table; clearing the table loses the
// handles.
void DropReducedAhead() {
  for (auto& [key, ahead] : S().reducedAhead) engine::LoadingThread::Drop(ahead.job);
  S().reducedAhead.clear();
}

// A source set through SetAssetSourceForTests replaces the resource store completely; there is no
// second try in the store.
std::shared_ptr<engine::Asset> LoadFromStore(engine::AssetKind kind, const std::string& path) {
  if (S().source) return S().source(kind, path);
  return engine::ResourceStore::Load(kind, path);
}

// The folder may come from a cast number, so one outside the table gives nullopt instead of
// reading past the array.
std::optional<std::string_view> PatternOf(AssetsPath assetsPath) {
  const auto index = static_cast<int>(assetsPath);
  if (index < 0 || index >= static_cast<int>(ResourcesManager::paths.size())) return std::nullopt;
  return ResourcesManager::paths[static_cast<std::size_t>(index)];
}

// "es:cat" → (index of "es", "cat"); anything else keeps its name and language.
std::pair<int, std::string> ApplyLanguagePrefix(const std::string& name, int language) {
  if (name.find(':') == std::string::npos) return {language, name};
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t colon = name.find(':', start);
    const std::size_t end = colon == std::string::npos ? name.size() : colon;
    if (end > start) pieces.push_back(name.substr(start, end - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (pieces.size() == 2) {
    const int prefixed = ResourcesManager::LanguageIndex(pieces[0]);
    // Only a known code in front of exactly one name counts. With an unknown prefix the name keeps
    // its colon and the caller's language.
    if (prefixed >= 0) return {prefixed, pieces[1]};
  }
  return {language, name};
}

}  // namespace

int ResourcesManager::LanguageIndex(std::string_view code) {
  for (std::size_t i = 0; i < availableLanguages.size(); ++i)
    if (availableLanguages[i] == code) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> ResourcesManager::ownLanguageNames;

int ResourcesManager::currentLanguage() { return S().currentLanguage; }

const std::string& ResourcesManager::currentLanguageCode() { return S().currentLanguageCode; }

void ResourcesManager::Init() {
  // The dictionary comes first because SetLanguage raises onLanguageUpdate, whose listeners may
  // look up texts at once.
  LanguageManager::Init();
  SetLanguage(GetStoredSystemLanguage());
}

std::string ResourcesManager::GetSystemLanguage() {
  const engine::SystemLanguage system = engine::Platform::systemLanguage();
  for (const auto& [language, code] : systemLanguages)
    if (language == system) return std::string(code);
  // A system language without an entry in the table falls back to English.
  return "en";
}

std::string ResourcesManager::GetStoredSystemLanguage() { return GetSystemLanguage(); }

void ResourcesManager::SetLanguage(const std::string& code) {
  const int index = LanguageIndex(code);
  if (index < 0) {
    engine::Log::Warning("SetLanguage: \"" + code +
                         "\" is not one of the ten language codes; the UI language stays \"" + S().currentLanguageCode +
                         "\"");
    return;
  }
  // Index and code describe the same language and change together, before the event, so a listener
  // sees the new language through either one.
  S().currentLanguage = index;
  S().currentLanguageCode = code;
  // Only a choice that differs from the system's language is stored. Choosing the system's own
  // language removes an earlier entry instead.
  if (code != GetSystemLanguage())
    engine::SettingsStore::SetString("sysLang", code);
  else if (engine::SettingsStore::HasKey("sysLang"))
    engine::SettingsStore::DeleteKey("sysLang");
  onLanguageUpdate.Raise();
}

std::string ResourcesManager::GetPath(AssetsPath assetsPath, int language) {
  const auto pattern = PatternOf(assetsPath);
  if (!pattern) {
    engine::Log::Error("ResourcesManager: no folder has the number " + std::to_string(static_cast<int>(assetsPath)));
    return {};
  }
  if (language >= kLanguageCount) {
    engine::Log::WarningOnce(
        "resources-language-index:" + std::to_string(language),
        "ResourcesManager: language index " + std::to_string(language) + " is past the table; the UI language is used");
    language = -1;
  }
  // Both a negative index and one past the table end here as the UI language, so the lookup below
  // stays within the array.
  if (language < 0) language = S().currentLanguage;
  std::string path(*pattern);
  const std::string_view redirect = languageAssetRedirect[static_cast<std::size_t>(language)];
  static constexpr std::string_view kToken = "%lang%";
  // The search goes on behind the inserted text, so each placeholder is replaced once and the loop
  // ends whatever the redirect contains.
  for (std::size_t at = path.find(kToken); at != std::string::npos; at = path.find(kToken, at + redirect.size()))
    path.replace(at, kToken.size(), redirect);
  return path;
}

std::optional<std::string> ResourcesManager::FullPath(AssetsPath assetsPath, const std::string& name,
                                                      int customLanguage) {
  // Checked before GetPath, which would log an error and return an empty path that could not be
  // told from a real prefix.
  if (!PatternOf(assetsPath)) return std::nullopt;
  const auto [language, resolvedName] = ApplyLanguagePrefix(name, customLanguage);
  std::string path = GetPath(assetsPath, language);
  // Names that begin with one of these prefixes come from the language's own folder even where the
  // table redirects it to another. If a language's redirect were "en", an ordinary name would use
  // the "en" folder and a listed one the folder of the language's own code.
  for (const std::string& prefix : ownLanguageNames) {
    // An empty prefix would match every name and is passed over; rfind from position 0 tests only
    // the beginning.
    if (prefix.empty() || resolvedName.rfind(prefix, 0) != 0) continue;
    // The same fallback as in GetPath, so that both ways of building the path mean the same
    // language.
    const int index = language >= 0 && language < kLanguageCount ? language : S().currentLanguage;
    const std::string_view redirect = languageAssetRedirect[static_cast<std::size_t>(index)];
    const std::string_view code = availableLanguages[static_cast<std::size_t>(index)];
    // Without a redirect the path from GetPath is already the right one.
    if (redirect == code) break;
    // The pattern again, with the language's own code.
    path = *PatternOf(assetsPath);
    static constexpr std::string_view kToken = "%lang%";
    for (std::size_t at = path.find(kToken); at != std::string::npos; at = path.find(kToken, at + code.size()))
      path.replace(at, kToken.size(), code);
    break;
  }
  return path + resolvedName;
}

std::shared_ptr<engine::Asset> ResourcesManager::Load(engine::AssetKind kind, AssetsPath assetsPath,
                                                      const std::string& name, int customLanguage) {
  const auto path = FullPath(assetsPath, name, customLanguage);
  if (!path) {
    engine::Log::Error("ResourcesManager: cannot load \"" + name + "\" from folder number " +
                       std::to_string(static_cast<int>(assetsPath)) + ", which does not exist");
    return nullptr;
  }
  auto& cache = S().loadedAssets;
  auto it = cache.find(*path);
  // The entry goes in before the load, so a path that finds nothing stays on record with a null
  // asset.
  if (it == cache.end()) it = cache.emplace(*path, nullptr).first;
  // An entry that holds nothing is a load that failed before: try again.
  if (!it->second) it->second = LoadFromStore(kind, *path);
  // The cache is keyed by path alone. An asset found there of another kind is not returned, and
  // its entry stays as it is.
  if (!it->second || it->second->kind != kind) return nullptr;
  return it->second;
}

// Finds the entry by the asset itself, not by path. The cache lets go first, then the store is
// told; a caller that still holds the pointer keeps the asset alive.
void ResourcesManager::Unload(const std::shared_ptr<engine::Asset>& asset) {
  if (!asset) return;
  auto& cache = S().loadedAssets;
  for (auto it = cache.begin(); it != cache.end(); ++it)
    if (it->second == asset) {
      cache.erase(it);
      break;
    }
  engine::ResourceStore::Release(asset);
}

void ResourcesManager::Clear() {
  // The caches give up their holds before the store is asked to release what is unused, as a held
  // asset would still count as used.
  S().loadedAssets.clear();
  S().reducedPictures.clear();
  UnloadUnusedAssets();
}

void ResourcesManager::UnloadUnusedAssets() {
  // As the store does with its loads asked ahead: the screen they were for
  // is built by the second call (the first may come with the change of
  // screen that builds it).
  for (auto it = S().reducedAhead.begin(); it != S().reducedAhead.end();) {
    // The first call raises the count to 1 and spares the entry, the second raises it to 2 and
    // drops it.
    if (++it->second.unusedSeen < 2) {
      ++it;
      continue;
    }
    engine::LoadingThread::Drop(it->second.job);
    it = S().reducedAhead.erase(it);
  }
  engine::ResourceStore::ReleaseUnused();
}

// Tries the kept copy, then a reduction made ahead, then the whole picture. The result may be the
// whole picture itself when no smaller copy is made of it.
std::shared_ptr<engine::Sprite> ResourcesManager::LoadReduced(AssetsPath assetsPath, const std::string& name,
                                                              float neededSide) {
  const auto path = FullPath(assetsPath, name, -1);
  if (!path) return Load<engine::Sprite>(assetsPath, name);  // says why
  const auto key = ReducedKey(*path, neededSide);
  // The index operator leaves an empty slot for a new key. The reference stays valid through the
  // loads below, since a std::map does not move its entries.
  auto& kept = S().reducedPictures[key];
  if (kept && !kept->waiting()) return kept;
  if (const auto ahead = S().reducedAhead.find(key); ahead != S().reducedAhead.end()) {
    // Moved out before the erase, which would otherwise destroy the job handle and the slot still
    // needed below.
    const auto taken = std::move(ahead->second);
    S().reducedAhead.erase(ahead);
    // Loaded whole meanwhile (a game's cover on the way back from it): it is
    // reduced from that one, shared, as without a loading thread.
    if (engine::ResourceStore::Loaded(engine::AssetKind::Sprite, *path)) {
      engine::LoadingThread::Drop(taken.job);
    } else {
      // The job's log lines are replayed only if its picture is used. On failure they are
      // discarded, because the ordinary load below reports the problem and would otherwise repeat
      // it.
      auto lines = engine::LoadingThread::Finish(taken.job);
      // One that could not be made is loaded as any other, which says why.
      if (*taken.made) {
        engine::LogHold::Replay(lines);
        return kept = std::move(*taken.made);
      }
    }
  }
  auto full = Load<engine::Sprite>(assetsPath, name);
  auto reduced = KeepReduced(full, neededSide);
  // A whole picture stays the asset cache's; only a smaller copy is kept here.
  kept = reduced != full ? reduced : nullptr;
  // With the smaller copy kept, this function's own hold on the whole picture is passed to the
  // loading thread.
  if (kept) engine::LoadingThread::Release(std::move(full));
  return reduced;
}

void ResourcesManager::LoadAhead(AssetsPath assetsPath, const std::string& name, bool prepared) {
  const auto path = FullPath(assetsPath, name, -1);
  // Does nothing while a test source is set, as that bypasses the store, or when the cache already
  // has an entry for the path, even an empty one.
  if (!path || S().source || S().loadedAssets.count(*path)) return;
  engine::ResourceStore::LoadAhead(engine::AssetKind::Sprite, *path, prepared);
}

void ResourcesManager::LoadReducedAhead(AssetsPath assetsPath, const std::string& name, float neededSide) {
  const auto path = FullPath(assetsPath, name, -1);
  if (!path) return;
  // Keys sort by path and then by side, so looking from side 0 finds the path's smallest entry:
  // with sides 64 and 128 it finds 64. A picture there ends the request, whatever side is asked
  // for now.
  const auto kept = S().reducedPictures.lower_bound({*path, 0});
  if (kept != S().reducedPictures.end() && kept->first.first == *path && kept->second) return;
  // Written as a negation so that a NaN side, like 0 or a negative one, also takes the
  // whole-picture route.
  if (!(neededSide > 0)) {
    LoadAhead(assetsPath, name);
    return;
  }
  // The size it is drawn at is known: only its reduction is kept, and the
  // whole picture never waits beside the others asked with it. One already
  // loaded (drawn whole elsewhere, a game's cover) is reduced from that.
  const auto key = ReducedKey(*path, neededSide);
  if (S().source || S().loadedAssets.count(*path) || S().reducedAhead.count(key) ||
      engine::ResourceStore::Loaded(engine::AssetKind::Sprite, *path))
    return;
  // The file is found on the calling thread, and the job gets the result. Without a file nothing
  // is recorded, and LoadReduced later goes through the ordinary load.
  const auto file = engine::ResourceStore::Resolve(engine::AssetKind::Sprite, *path);
  if (!file) return;
  auto made = std::make_shared<std::shared_ptr<engine::Sprite>>();
  // The job gets its own copies of the file, path and side, as this call will have returned when
  // it runs.
  auto job = engine::LoadingThread::Post([made, file = *file, path = *path, neededSide] {
    *made = engine::Sprite::LoadReducedFile(file, path, neededSide);
  });
  // Without a job there is no entry, so LoadReduced does the work itself.
  if (job) S().reducedAhead[key] = State::ReducedAhead{std::move(job), std::move(made), 0};
}

// Makes the smaller copy and then gives up the whole picture if nobody but the caller, the asset
// cache and the store holds it. With the caller, one cache entry and the store there are 3 known
// holders: a use count of 3 releases it, while 4 means something else still uses it and it stays.
std::shared_ptr<engine::Sprite> ResourcesManager::KeepReduced(const std::shared_ptr<engine::Sprite>& full,
                                                              float neededSide) {
  auto kept = engine::Sprite::Reduced(full, neededSide);
  // No smaller copy was made, so the whole picture is the one to keep and nothing is released.
  if (kept == full) return kept;
  long holders = 1;  // the caller
  for (const auto& [key, asset] : S().loadedAssets)
    if (asset == full) ++holders;
  if (engine::ResourceStore::Holds(full)) ++holders;
  if (full.use_count() <= holders) {
    // The same picture may be cached under several paths. Each was counted as a holder above, so
    // each has to go.
    for (auto it = S().loadedAssets.begin(); it != S().loadedAssets.end();)
      it = it->second == full ? S().loadedAssets.erase(it) : std::next(it);
    if (engine::ResourceStore::Holds(full)) engine::ResourceStore::Release(full);
  }
  return kept;
}

const std::map<std::string, std::shared_ptr<engine::Asset>>& ResourcesManager::loadedAssets() {
  return S().loadedAssets;
}

void ResourcesManager::SetAssetSourceForTests(AssetSource source) { S().source = std::move(source); }

void ResourcesManager::ResetStaticsForTests() {
  // Comes before the state is replaced, while the job handles can still be reached.
  DropReducedAhead();
  S() = State{};
  onLanguageUpdate.Clear();
}

void ResourcesManager::FetchLanguageAhead(const std::string& code) {
  // An unknown code is ignored here. Passed on as -1 it would make GetPath fetch the UI language's
  // folders instead.
  const int language = LanguageIndex(code);
  if (language < 0) return;
  engine::RemoteStore::RequestFolder(GetPath(AssetsPath::LocalizationAudio, language));
  engine::RemoteStore::RequestFolder(GetPath(AssetsPath::ThemePacksAudioLoc, language), false);
}

void ResourcesManager::FetchPacksAhead(const std::string& selection, const std::string& code) {
  const int language = LanguageIndex(code);
  std::size_t start = 0;
  while (start <= selection.size()) {
    // Walks a comma-separated list: "a,,b" requests a and b and skips the empty id. After the last
    // id, start is set past the end, which stops the loop.
    const std::size_t comma = selection.find(',', start);
    const std::string id = selection.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? selection.size() + 1 : comma + 1;
    // The id becomes a folder name in a path, so one with a slash or the parent-folder name is
    // passed over; the folder asked for stays directly below the packs' folder.
    if (id.empty() || id.find('/') != std::string::npos || id == "..") continue;
    engine::RemoteStore::RequestFolder(GetPath(AssetsPath::ThemePacksAssets, -1) + id + "/");
    // The pack's pictures are requested even when the language code is unknown; only its audio
    // needs the index.
    if (language >= 0) engine::RemoteStore::RequestFolder(GetPath(AssetsPath::ThemePacksAudioLoc, language) + id + "/");
  }
}

bool ResourcesManager::fetching() { return engine::RemoteStore::pending() > 0; }

bool ResourcesManager::PackAtHand(const std::string& id) {
  // Online, the answer is yes without looking at the id, since whatever is absent can be fetched.
  // The checks below apply offline only.
  if (engine::RemoteStore::online()) return true;
  if (id.empty() || id.find('/') != std::string::npos || id == "..") return false;
  if (!engine::RemoteStore::KeptFolder(GetPath(AssetsPath::ThemePacksAssets, -1) + id + "/")) return false;
  // Offline a pack needs its audio in the learning language and in the UI language. A code outside
  // the table, such as the "null" of no chosen language, asks for nothing.
  for (const std::string& code : {Settings::learningLanguage(), currentLanguageCode()}) {
    const int language = LanguageIndex(code);
    if (language >= 0 && !engine::RemoteStore::KeptFolder(GetPath(AssetsPath::ThemePacksAudioLoc, language) + id + "/"))
      return false;
  }
  return true;
}

LW_STATIC_RESET("ResourcesManager", Game, [] { ResourcesManager::ResetStaticsForTests(); })

}  // namespace lw
