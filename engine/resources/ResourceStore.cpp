#include "engine/resources/ResourceStore.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/platform/StaticState.h"
#include "engine/resources/LoadingThread.h"
#include "engine/resources/RemoteStore.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path& RootPath() {
  static fs::path root;
  return root;
}

// Files that did not decode, with their size and time then: asked again,
// they answer nothing at once (no second decode, no second log line) until
// the file changes.
struct Stamp {
  std::uintmax_t size = 0;
  fs::file_time_type time;
  bool operator==(const Stamp&) const = default;
};

// The error_code overloads do not throw. For a file that is absent they give the largest size and
// the earliest time, so two stamps of an absent file are equal, and the stamp changes once the
// file appears.
Stamp StampOf(const fs::path& file) {
  std::error_code ec;
  Stamp stamp;
  stamp.size = fs::file_size(file, ec);
  stamp.time = fs::last_write_time(file, ec);
  return stamp;
}

// Folders mounted under a prefix, and single paths mounted on a file.
struct MountPoint {
  fs::path folder;   // canonical
  std::string name;  // a single path's file name, without extension
  bool exact = false;
};
std::map<std::string, MountPoint>& MountPoints() {
  static std::map<std::string, MountPoint> mounts;
  return mounts;
}

// Resolve compares a file's canonical path with this folder, so links in the folder's own path
// must be resolved here too. If that fails, the folder is kept as given.
fs::path CanonicalFolder(const fs::path& folder) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  return ec ? folder : canonical;
}

// The kind is part of the key: a path that fails as a sprite can still load as text.
std::map<std::pair<AssetKind, std::string>, Stamp>& Failures() {
  static std::map<std::pair<AssetKind, std::string>, Stamp> failures;
  return failures;
}

std::map<AssetKind, ResourceStore::Loader>& Loaders() {
  static std::map<AssetKind, ResourceStore::Loader> loaders;
  return loaders;
}

std::map<AssetKind, ResourceStore::Loader>& PreparedLoaders() {
  static std::map<AssetKind, ResourceStore::Loader> prepared;
  return prepared;
}

// Runs on the caller's thread or the loading thread. A loader's std::exception becomes a logged
// error and a null asset, so both routes report failure in the same way.
std::shared_ptr<Asset> LoadWith(const ResourceStore::Loader& loader, const fs::path& file, const std::string& path) {
  try {
    return loader(file, path);
  } catch (const std::exception& e) {
    Log::Error("Resource '" + path + "' failed to load: " + e.what());
    return nullptr;
  }
}

// Loads asked ahead (LoadAhead) and not taken yet: the work on the loading
// thread and what it made.
struct AheadLoad {
  std::filesystem::path file;
  std::shared_ptr<LoadingThread::Job> job;
  // Shared with the job, which can thus still write its result after this entry has been erased.
  // The inner pointer stays null when the load fails.
  std::shared_ptr<std::shared_ptr<Asset>> made;
  int releasesSeen = 0;  // ReleaseUnused calls since it was asked
};
std::map<std::pair<AssetKind, std::string>, AheadLoad>& AheadLoads() {
  static std::map<std::pair<AssetKind, std::string>, AheadLoad> loads;
  return loads;
}

std::map<AssetKind, ResourceStore::StandIn>& StandIns() {
  static std::map<AssetKind, ResourceStore::StandIn> makers;
  return makers;
}

// The order matters, since Resolve takes the first extension that exists: with both "notes.xml"
// and "notes.txt" present, the text "notes" is the .xml file.
const std::vector<const char*>& Extensions(AssetKind kind) {
  static const std::vector<const char*> text{".xml", ".txt", ".json"}, sprite{".png"}, clip{".ogg", ".wav"},
      templ{".json"}, font{".ttf", ".otf", ".ttc"};
  switch (kind) {
    case AssetKind::Text:
      return text;
    case AssetKind::Sprite:
      return sprite;
    case AssetKind::AudioClip:
      return clip;
    case AssetKind::Template:
      return templ;
    case AssetKind::Font:
      return font;
  }
  return text;
}

// A resource path is relative, uses '/', and has no "." or ".." parts.
bool IsSafeShape(const std::string& path) {
  if (path.empty() || path.size() > 1024) return false;
  if (path.front() == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
  if (path.size() >= 2 && path[1] == ':') return false;  // a drive letter
  size_t start = 0;
  // Checks one part between slashes at a time: "a/../b" yields "a", then "..", and is refused. The
  // bound includes size() because after a final '/' the start equals the length, where substr
  // still validly gives an empty part.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == ".." || part == ".") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

// Serves both Text and Template, which therefore need no registered loader; the kind only chooses
// the size limit.
std::shared_ptr<Asset> LoadTextOfKind(AssetKind kind, const fs::path& file, const std::string& path) {
  std::vector<char> bytes;
  std::string why;
  if (!ReadWholeFile(file, bytes, FileLimit(kind), why)) {
    Log::Warning("Resource '" + path + "': " + file.filename().string() + " is not read: " + why);
    return nullptr;
  }
  auto asset = std::make_shared<TextAsset>();
  asset->text.assign(bytes.begin(), bytes.end());
  return asset;
}

}  // namespace

bool ReadWholeFile(const fs::path& file, std::vector<char>& bytes, std::uint64_t limit, std::string& why) {
  return ReadRegularFile(file, limit, bytes, why);
}

std::uint64_t FileLimit(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text:
      return limits::kTextFileBytes;
    case AssetKind::Sprite:
      return limits::kPictureFileBytes;
    case AssetKind::AudioClip:
      return limits::kAudioFileBytes;
    case AssetKind::Template:
      return limits::kTemplateFileBytes;
    case AssetKind::Font:
      return limits::kFontFileBytes;
  }
  return limits::kTextFileBytes;
}

const char* AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text:
      return "text";
    case AssetKind::Sprite:
      return "sprite";
    case AssetKind::AudioClip:
      return "audio clip";
    case AssetKind::Template:
      return "template";
    case AssetKind::Font:
      return "font";
  }
  return "?";
}

// Mounts stay as they are. Cached assets, loads ahead and noted failures go, since the same path
// may now mean another file.
void ResourceStore::SetRoot(const fs::path& root) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(root, ec), ec);
  RootPath() = ec ? root : canonical;
  ReleaseAll();
  Failures().clear();
}

const fs::path& ResourceStore::Root() { return RootPath(); }

void ResourceStore::Mount(const std::string& prefix, const fs::path& folder) {
  // Clears the old mount and also what was cached or had failed under this prefix, so the next
  // Load looks in the new folder. Mounts whose own prefix begins with this one are removed as
  // well, so a broader prefix has to be mounted before a narrower one.
  Unmount(prefix);
  MountPoints()[prefix] = MountPoint{CanonicalFolder(folder), "", false};
}

void ResourceStore::MountFile(const std::string& path, const fs::path& folder, const std::string& name) {
  Unmount(path);
  MountPoints()[path] = MountPoint{CanonicalFolder(folder), name, true};
}

// Matches by leading text, not by whole folder names: "sea" covers "sea/crab" and also "seabed".
// An empty prefix covers everything.
void ResourceStore::Unmount(const std::string& prefix) {
  auto& mounts = MountPoints();
  for (auto it = mounts.begin(); it != mounts.end();)
    it = it->first.rfind(prefix, 0) == 0 ? mounts.erase(it) : std::next(it);
  auto under = [&](const std::string& path) { return path.rfind(prefix, 0) == 0; };
  for (auto it = Cache().begin(); it != Cache().end();)
    it = under(it->first.second) ? Cache().erase(it) : std::next(it);
  for (auto it = Failures().begin(); it != Failures().end();)
    it = under(it->first.second) ? Failures().erase(it) : std::next(it);
  for (auto it = AheadLoads().begin(); it != AheadLoads().end();) {
    if (!under(it->first.second)) {
      ++it;
      continue;
    }
    // Erasing the entry alone would leave the posted work waiting to run; Drop gives it up if it
    // has not started.
    LoadingThread::Drop(it->second.job);
    it = AheadLoads().erase(it);
  }
}

std::vector<std::string> ResourceStore::Mounts() {
  std::vector<std::string> out;
  for (const auto& [prefix, mount] : MountPoints()) out.push_back(prefix);
  return out;
}

// Gives the canonical path of an existing file, or the path where a listed remote file will be. A
// null answer means the path was refused or nothing was found.
std::optional<fs::path> ResourceStore::Resolve(AssetKind kind, const std::string& path) {
  if (!IsSafeShape(path)) {
    Log::WarningOnce("resource-refused:" + path,
                     "Resource path refused (it must stay inside the resource folder): '" + path + "'");
    return std::nullopt;
  }
  fs::path root = RootPath();
  std::string rest = path;
  // The longest mounted prefix of the path, if any, owns it.
  const MountPoint* mount = nullptr;
  std::size_t mountLength = 0;
  for (const auto& [prefix, point] : MountPoints()) {
    // A folder mount needs at least one character after its prefix; an exact mount answers for its
    // own path alone.
    const bool matches = point.exact ? path == prefix : path.size() > prefix.size() && path.rfind(prefix, 0) == 0;
    // With "mods/" and "mods/sea/" mounted, "mods/sea/crab" goes to the second, leaving "crab".
    // The `>=` lets an empty prefix, of length 0, be chosen when nothing longer matches.
    if (matches && prefix.size() >= mountLength) {
      mount = &point;
      mountLength = prefix.size();
    }
  }
  if (mount) {
    root = mount->folder;
    rest = mount->exact ? mount->name : path.substr(mountLength);
    // The remainder needs its own check: prefix "mods" without a slash turns "mods/crab" into
    // "/crab", and joining an absolute path to the folder would replace the folder.
    if (!IsSafeShape(rest)) {
      Log::WarningOnce("resource-refused:" + path,
                       "Resource path refused (it must stay inside its mounted folder): '" + path + "'");
      return std::nullopt;
    }
  }
  for (const char* ext : Extensions(kind)) {
    fs::path candidate = root / (rest + ext);
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    fs::path real = fs::canonical(candidate, ec);
    if (ec) continue;
    // Both paths have their links resolved, so a leading ".." shows that the file lies outside:
    // root "/game/res" and file "/game/other/a.png" give "../other/a.png".
    auto rel = real.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") {
      Log::WarningOnce("resource-refused:" + path,
                       "Resource path refused (a link leads outside the resource folder): '" + path + "'");
      return std::nullopt;
    }
    return real;
  }
  // Not here, but on its way when asked for.
  if (!mount && !RemoteStore::empty())
    for (const char* ext : Extensions(kind))
      if (RemoteStore::Listed(path + ext)) return root / (path + ext);
  return std::nullopt;
}

std::map<std::pair<AssetKind, std::string>, std::shared_ptr<Asset>>& ResourceStore::Cache() {
  static std::map<std::pair<AssetKind, std::string>, std::shared_ptr<Asset>> cache;
  return cache;
}

std::shared_ptr<Asset> ResourceStore::Load(AssetKind kind, const std::string& path) {
  auto key = std::make_pair(kind, path);
  auto& cache = Cache();
  // A cached asset is returned without looking at the disk, so a changed file is read again only
  // after its entry has been released.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto file = Resolve(kind, path);
  if (!file) return nullptr;
  // Taken before loading, so that a file rewritten during a failed load no longer matches the
  // stamp and is tried again.
  const Stamp stamp = StampOf(*file);
  if (auto failed = Failures().find(key); failed != Failures().end()) {
    if (failed->second == stamp) return nullptr;
    Failures().erase(failed);
  }
  std::shared_ptr<Asset> asset;
  // A file on its way (a browser): asked for, and a stand-in meanwhile.
  std::string relative;
  std::optional<RemoteFile> remote;
  if (!RemoteStore::empty()) {
    // The remote list names files relative to the root, with '/' and the extension, so the
    // resolved path is brought back to that form.
    relative = file->lexically_relative(RootPath()).generic_string();
    remote = RemoteStore::Find(relative);
  }
  if (remote) {
    RemoteStore::Request(relative);
    auto standIn = StandIns().find(kind);
    if (standIn == StandIns().end()) {
      Log::WarningOnce("remote:" + relative, "Resource '" + path + "' is not here yet; it is on its way");
      return nullptr;
    }
    asset = standIn->second(*file, path, remote->width, remote->height);
  } else if (kind == AssetKind::Text || kind == AssetKind::Template) {
    asset = LoadTextOfKind(kind, *file, path);
  } else {
    auto loader = Loaders().find(kind);
    if (loader == Loaders().end()) {
      Log::WarningOnce(std::string("no-loader:") + AssetKindName(kind),
                       std::string("No loader for ") + AssetKindName(kind) + " resources; cannot load '" + path + "'");
      return nullptr;
    }
    auto ahead = AheadLoads().find(key);
    // A load ahead counts only if the path still resolves to the same file; otherwise the file is
    // loaded here and the older result is discarded.
    if (ahead != AheadLoads().end() && ahead->second.file == *file) {
      // Finish has to come before `made` is read, because only then has the job run. Replay writes
      // the messages held during the job.
      LogHold::Replay(LoadingThread::Finish(ahead->second.job));
      asset = *ahead->second.made;
    } else {
      asset = LoadWith(loader->second, *file, path);
    }
    if (ahead != AheadLoads().end()) AheadLoads().erase(ahead);
  }
  if (!asset) {
    // Failures from a load ahead are noted here too, once Load takes the result; the job itself
    // only fills `made`.
    Failures()[key] = stamp;
    return nullptr;
  }
  // Release and Holds find the cache entry again through these two fields, so they must match the
  // key.
  asset->path = path;
  asset->kind = kind;
  cache[key] = asset;
  return asset;
}

// Gives up the cache's share only. Whoever still holds the asset keeps it, while the next Load
// makes a separate one.
void ResourceStore::Release(AssetKind kind, const std::string& path) { Cache().erase({kind, path}); }

void ResourceStore::Release(const std::shared_ptr<Asset>& asset) {
  if (asset) Release(asset->kind, asset->path);
}

void ResourceStore::ReleaseUnused() {
  for (auto it = AheadLoads().begin(); it != AheadLoads().end();) {
    // The first call after a load was asked for raises the count to 1 and keeps it; the second
    // raises it to 2 and drops it. A load asked for just before one clean-up thus survives until
    // the next.
    if (++it->second.releasesSeen < 2) {
      ++it;
      continue;
    }
    LoadingThread::Drop(it->second.job);
    it = AheadLoads().erase(it);
  }
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();) {
    // A count of 1 means that only the cache holds the asset.
    if (it->second.use_count() != 1) {
      ++it;
      continue;
    }
    // A picture's pixels are given back on the loading thread.
    if (it->first.first == AssetKind::Sprite) LoadingThread::Release(std::move(it->second));
    it = cache.erase(it);
  }
}

void ResourceStore::ReleaseAll() {
  // Stop waits for work under way, so no loader is still running while the entries are cleared.
  LoadingThread::Stop();
  AheadLoads().clear();
  Cache().clear();
}

// Starts a load that Load will later collect. `prepare` picks the prepared loader over the plain
// one, and the result enters the cache only when Load takes it.
void ResourceStore::LoadAhead(AssetKind kind, const std::string& path, bool prepare) {
  const auto prepared = PreparedLoaders().find(kind);
  // Kinds without a prepared loader are never loaded ahead, even when `prepare` is false.
  if (prepared == PreparedLoaders().end() || !prepared->second) return;
  const ResourceStore::Loader& loader = prepare ? prepared->second : Loaders()[kind];
  const auto key = std::make_pair(kind, path);
  if (Cache().count(key) || AheadLoads().count(key)) return;
  const auto file = Resolve(kind, path);
  // Any noted failure ends it here without comparing stamps; a later Load makes that comparison
  // and tries a changed file again.
  if (!file || Failures().count(key)) return;
  // A file still on its way has nothing to decode yet; asking for it is left to Load.
  if (!RemoteStore::empty() && RemoteStore::Find(file->lexically_relative(RootPath()).generic_string())) return;
  auto made = std::make_shared<std::shared_ptr<Asset>>();
  // The job holds its own copies of the loader, file and path, so it does not depend on this
  // call's variables or on a later SetLoader.
  auto job = LoadingThread::Post([made, loader, file = *file, path] { *made = LoadWith(loader, file, path); });
  // Without a job no entry is made, and Load then does the work itself.
  if (job) AheadLoads()[key] = AheadLoad{*file, job, made, 0};
}

int ResourceStore::aheadCount() { return static_cast<int>(AheadLoads().size()); }

bool ResourceStore::Loaded(AssetKind kind, const std::string& path) { return Cache().count({kind, path}) > 0; }

// Compares the object, not just the path: an asset that was released and then loaded anew under
// the same path is no longer held.
bool ResourceStore::Holds(const std::shared_ptr<Asset>& asset) {
  if (!asset) return false;
  const auto it = Cache().find({asset->kind, asset->path});
  return it != Cache().end() && it->second == asset;
}

// A path cached under two kinds appears twice.
std::vector<std::string> ResourceStore::LoadedPaths() {
  std::vector<std::string> out;
  for (auto& [key, asset] : Cache()) out.push_back(key.second);
  return out;
}

// Without a `prepared` loader the stored function is empty, which LoadAhead takes as a sign to
// leave the kind alone.
void ResourceStore::SetLoader(AssetKind kind, Loader loader, Loader prepared) {
  Loaders()[kind] = std::move(loader);
  PreparedLoaders()[kind] = std::move(prepared);
}

void ResourceStore::SetStandIn(AssetKind kind, StandIn make) { StandIns()[kind] = std::move(make); }

}  // namespace engine

LW_STATIC_RESET("ResourceStore", Engine, [] {
  engine::ResourceStore::ReleaseAll();
  // Every path begins with the empty prefix, so this removes all mounts and noted failures, which
  // ReleaseAll leaves in place.
  engine::ResourceStore::Unmount("");
})
