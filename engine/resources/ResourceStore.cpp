#include "engine/resources/ResourceStore.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/log/Log.h"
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

Stamp StampOf(const fs::path& file) {
  std::error_code ec;
  Stamp stamp;
  stamp.size = fs::file_size(file, ec);
  stamp.time = fs::last_write_time(file, ec);
  return stamp;
}

std::map<std::pair<AssetKind, std::string>, Stamp>& Failures() {
  static std::map<std::pair<AssetKind, std::string>, Stamp> failures;
  return failures;
}

std::map<AssetKind, ResourceStore::Loader>& Loaders() {
  static std::map<AssetKind, ResourceStore::Loader> loaders;
  return loaders;
}

std::map<AssetKind, bool>& AnyThread() {
  static std::map<AssetKind, bool> anyThread;
  return anyThread;
}

#if defined(__EMSCRIPTEN__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// The loading thread and the loads asked of it. One thread: loads ahead are
// a screen's worth of pictures, decoded while another screen moves.
class AheadLoads {
 public:
  struct Job {
    ResourceStore::Loader loader;
    std::filesystem::path file;
    std::string path;
    bool started = false, done = false;
    std::shared_ptr<Asset> asset;
    std::vector<LogHold::Line> log;
  };
  using Key = std::pair<AssetKind, std::string>;

  ~AheadLoads() { Stop(); }

  void Ask(const Key& key, ResourceStore::Loader loader, std::filesystem::path file) {
    std::unique_lock lock(mutex);
    if (jobs.count(key)) return;
    auto job = std::make_shared<Job>();
    job->loader = std::move(loader);
    job->file = std::move(file);
    job->path = key.second;
    jobs[key] = job;
    queue.push_back(job);
    if (!worker.joinable()) {
      stopping = false;
      worker = std::thread([this] { Run(); });
    }
    wake.notify_one();
  }

  // The job asked for `key`, done (run here if the thread has not started
  // it), and no longer asked; null when none was asked.
  std::shared_ptr<Job> Take(const Key& key) {
    std::unique_lock lock(mutex);
    auto it = jobs.find(key);
    if (it == jobs.end()) return nullptr;
    std::shared_ptr<Job> job = it->second;
    jobs.erase(it);
    if (!job->started) {
      queue.erase(std::remove(queue.begin(), queue.end(), job), queue.end());
      lock.unlock();
      Load(*job);
      return job;
    }
    finished.wait(lock, [&] { return job->done; });
    return job;
  }

  int count() {
    std::lock_guard lock(mutex);
    return static_cast<int>(jobs.size());
  }

  // Forgets every job, waiting for the one under way, and ends the thread.
  void Stop() {
    {
      std::lock_guard lock(mutex);
      queue.clear();
      jobs.clear();
      stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
  }

 private:
  static void Load(Job& job) {
    LogHold hold;
    try {
      job.asset = job.loader(job.file, job.path);
    } catch (const std::exception& e) {
      Log::Error("Resource '" + job.path + "' failed to load: " + e.what());
      job.asset = nullptr;
    }
    job.log = std::move(hold.lines);
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stopping || !queue.empty(); });
      if (stopping) return;
      std::shared_ptr<Job> job = queue.front();
      queue.pop_front();
      job->started = true;
      lock.unlock();
      Load(*job);
      lock.lock();
      job->done = true;
      finished.notify_all();
    }
  }

  std::mutex mutex;
  std::condition_variable wake, finished;
  std::deque<std::shared_ptr<Job>> queue;
  std::map<Key, std::shared_ptr<Job>> jobs;
  std::thread worker;
  bool stopping = false;
};

AheadLoads& Ahead() {
  static AheadLoads ahead;
  return ahead;
}

std::map<AssetKind, ResourceStore::StandIn>& StandIns() {
  static std::map<AssetKind, ResourceStore::StandIn> makers;
  return makers;
}

const std::vector<const char*>& Extensions(AssetKind kind) {
  static const std::vector<const char*> text{".xml", ".txt", ".json"}, sprite{".png"}, clip{".ogg", ".wav"},
      templ{".json"}, font{".ttf", ".otf", ".ttc"};
  switch (kind) {
    case AssetKind::Text: return text;
    case AssetKind::Sprite: return sprite;
    case AssetKind::AudioClip: return clip;
    case AssetKind::Template: return templ;
    case AssetKind::Font: return font;
  }
  return text;
}

// A resource path is relative, uses '/', and has no "." or ".." parts.
bool IsSafeShape(const std::string& path) {
  if (path.empty() || path.size() > 1024) return false;
  if (path.front() == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
    return false;
  if (path.size() >= 2 && path[1] == ':') return false;  // a drive letter
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == ".." || part == ".") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

std::shared_ptr<Asset> LoadText(const fs::path& file, const std::string& path) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Warning("Resource '" + path + "': cannot read " + file.filename().string());
    return nullptr;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  auto asset = std::make_shared<TextAsset>();
  asset->text = buffer.str();
  return asset;
}

}  // namespace

bool ReadWholeFile(const fs::path& file, std::vector<char>& bytes) {
  bytes.clear();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;  // a folder "opens" and claims any size
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(bytes.data(), size)) {
    bytes.clear();
    return false;
  }
  return true;
}

const char* AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text: return "text";
    case AssetKind::Sprite: return "sprite";
    case AssetKind::AudioClip: return "audio clip";
    case AssetKind::Template: return "template";
    case AssetKind::Font: return "font";
  }
  return "?";
}

void ResourceStore::SetRoot(const fs::path& root) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(root, ec), ec);
  RootPath() = ec ? root : canonical;
  ReleaseAll();
  Failures().clear();
}

const fs::path& ResourceStore::Root() { return RootPath(); }

std::optional<fs::path> ResourceStore::Resolve(AssetKind kind, const std::string& path) {
  if (!IsSafeShape(path)) {
    Log::WarningOnce("resource-refused:" + path,
                     "Resource path refused (it must stay inside the resource folder): '" + path + "'");
    return std::nullopt;
  }
  const fs::path& root = RootPath();
  for (const char* ext : Extensions(kind)) {
    fs::path candidate = root / (path + ext);
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    fs::path real = fs::canonical(candidate, ec);
    if (ec) continue;
    auto rel = real.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") {
      Log::WarningOnce("resource-refused:" + path,
                       "Resource path refused (a link leads outside the resource folder): '" + path + "'");
      return std::nullopt;
    }
    return real;
  }
  // Not here, but on its way when asked for.
  if (!RemoteStore::empty())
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
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto file = Resolve(kind, path);
  if (!file) return nullptr;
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
    asset = LoadText(*file, path);
  } else {
    auto loader = Loaders().find(kind);
    if (loader == Loaders().end()) {
      Log::WarningOnce(std::string("no-loader:") + AssetKindName(kind),
                       std::string("No loader for ") + AssetKindName(kind) + " resources; cannot load '" + path + "'");
      return nullptr;
    }
    std::shared_ptr<AheadLoads::Job> ahead = kThreads && AnyThread()[kind] ? Ahead().Take(key) : nullptr;
    if (ahead && ahead->file == *file) {
      LogHold::Replay(ahead->log);
      asset = ahead->asset;
    } else {
      try {
        asset = loader->second(*file, path);
      } catch (const std::exception& e) {
        Log::Error("Resource '" + path + "' failed to load: " + e.what());
        asset = nullptr;
      }
    }
  }
  if (!asset) {
    Failures()[key] = stamp;
    return nullptr;
  }
  asset->path = path;
  asset->kind = kind;
  cache[key] = asset;
  return asset;
}

void ResourceStore::Release(AssetKind kind, const std::string& path) { Cache().erase({kind, path}); }

void ResourceStore::Release(const std::shared_ptr<Asset>& asset) {
  if (asset) Release(asset->kind, asset->path);
}

void ResourceStore::ReleaseUnused() {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.use_count() == 1)
      it = cache.erase(it);
    else
      ++it;
  }
}

void ResourceStore::ReleaseAll() {
  if (kThreads) Ahead().Stop();
  Cache().clear();
}

void ResourceStore::LoadAhead(AssetKind kind, const std::string& path) {
  if (!kThreads || !AnyThread()[kind]) return;
  const auto key = std::make_pair(kind, path);
  if (Cache().count(key)) return;
  auto loader = Loaders().find(kind);
  if (loader == Loaders().end()) return;
  const auto file = Resolve(kind, path);
  if (!file || Failures().count(key)) return;
  if (!RemoteStore::empty() && RemoteStore::Find(file->lexically_relative(RootPath()).generic_string())) return;
  Ahead().Ask(key, loader->second, *file);
}

int ResourceStore::aheadCount() { return kThreads ? Ahead().count() : 0; }

bool ResourceStore::Holds(const std::shared_ptr<Asset>& asset) {
  if (!asset) return false;
  const auto it = Cache().find({asset->kind, asset->path});
  return it != Cache().end() && it->second == asset;
}

std::vector<std::string> ResourceStore::LoadedPaths() {
  std::vector<std::string> out;
  for (auto& [key, asset] : Cache()) out.push_back(key.second);
  return out;
}

void ResourceStore::SetLoader(AssetKind kind, Loader loader, bool anyThread) {
  Loaders()[kind] = std::move(loader);
  AnyThread()[kind] = anyThread;
}

void ResourceStore::SetStandIn(AssetKind kind, StandIn make) { StandIns()[kind] = std::move(make); }

}  // namespace engine
