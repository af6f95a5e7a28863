#pragma once
// The packaged resource store: one folder of resources, loaded by path and
// kind. A path names a resource without its extension ("ThemePacks/packs");
// the kind decides which extensions are tried, in order:
//   Text: .xml .txt .json     Sprite: .png     AudioClip: .ogg .wav
//   Template: .json           Font: .ttf .otf .ttc
// Loaded assets are shared: loading the same resource again returns the
// same asset until it is released. The store never opens anything outside its
// root: a path with "..", an absolute path or one that leads out through a
// symbolic link is refused with one warning naming it.
//
// A file that is there but does not decode is tried once: its loader logs
// why, and later loads of it return nothing at once, without a second line,
// until the file changes.
//
// Text assets load here; other kinds load through a loader that the part of
// the engine that owns the kind registers (sprites: rendering, fonts: the UI
// text, clips: audio).
//
// Other folders can be mounted under a resource prefix (a family's own
// packs in the data folder under "ThemePacks/assets/<id>/"): a path with that
// prefix is looked for in the mounted folder only, with the same refusals of
// paths that leave it.
//
// In a browser some files are listed but not yet here (RemoteStore.h): they
// resolve, and a load asks for them; a kind with a stand-in (pictures) loads
// at once as that stand-in, other kinds load as nothing until they are here.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class AssetKind { Text, Sprite, AudioClip, Template, Font };

const char* AssetKindName(AssetKind kind);

// Reads a whole regular file of at most `limit` bytes (its kind's, from
// engine/platform/Limits.h) in one go into `bytes`; false (and `bytes` empty,
// `why` saying what it was) when it is larger, is not a regular file, or
// cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& file, std::vector<char>& bytes, std::uint64_t limit, std::string& why);
// The size limit of a resource of that kind.
std::uint64_t FileLimit(AssetKind kind);

class Asset {
 public:
  virtual ~Asset() = default;
  std::string path;  // the resource path it was loaded by
  AssetKind kind = AssetKind::Text;
};

class TextAsset final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Text;
  std::string text;
};

class ResourceStore {
 public:
  using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, const std::string& path)>;

  static void SetRoot(const std::filesystem::path& root);
  static const std::filesystem::path& Root();

  // Paths beginning with `prefix` (ending in '/') are read from `folder`:
  // "prefix/a/b" from folder/a/b plus the kind's extension. Mounting the
  // prefix again replaces the folder; the longest matching prefix wins. What
  // the store holds under the prefix is let go.
  static void Mount(const std::string& prefix, const std::filesystem::path& folder);
  // The one path `path` is read from folder/name plus the kind's extension.
  static void MountFile(const std::string& path, const std::filesystem::path& folder, const std::string& name);
  // Forgets the mounts whose prefix (or path) begins with `prefix`.
  static void Unmount(const std::string& prefix);
  static std::vector<std::string> Mounts();

  // The file a resource would load from, or nothing (missing or refused).
  static std::optional<std::filesystem::path> Resolve(AssetKind kind, const std::string& path);
  static bool Exists(AssetKind kind, const std::string& path) { return Resolve(kind, path).has_value(); }

  // Loads (or returns the shared) asset; nothing when missing, refused or
  // undecodable (with a log line for the last two).
  [[nodiscard]] static std::shared_ptr<Asset> Load(AssetKind kind, const std::string& path);
  template <class T>
  [[nodiscard]] static std::shared_ptr<T> Load(const std::string& path) {
    return std::dynamic_pointer_cast<T>(Load(T::kKind, path));
  }

  // Forgets the store's share of an asset; users keep theirs.
  static void Release(AssetKind kind, const std::string& path);
  static void Release(const std::shared_ptr<Asset>& asset);
  // Forgets every asset that nobody but the store holds, and the loads
  // asked ahead that are still not taken at the second ReleaseUnused after
  // they were asked (the screen they were for is built by then; it may be
  // built just after the first, which comes with a change of screen).
  static void ReleaseUnused();
  // Forgets every asset, and every load asked ahead (waiting for the one
  // under way).
  static void ReleaseAll();
  static std::vector<std::string> LoadedPaths();
  // True when the store's share of a loaded resource is `asset` itself.
  static bool Holds(const std::shared_ptr<Asset>& asset);
  // True when the store has the resource loaded (shared with whoever uses it).
  static bool Loaded(AssetKind kind, const std::string& path);

  // Starts loading a resource on the store's loading thread, for a Load
  // that will ask for it soon (the next screen's pictures while the screen
  // before slides away): that Load takes it, waiting for it if it is not
  // done, and logs then what its loader logged. Nothing happens for a
  // resource already loaded or asked ahead, missing, refused or on its way,
  // for a kind with no loader for the loading thread, and in a build
  // without threads (the browser). Asked-ahead resources nobody takes go
  // with ReleaseUnused or ReleaseAll. `prepare`: the kind's `prepared`
  // loader runs, which makes more than a plain load (see SetLoader).
  static void LoadAhead(AssetKind kind, const std::string& path, bool prepare = false);
  // Loads asked ahead and not taken yet.
  static int aheadCount();

  // `prepared`: given for a kind whose loads may run on the loading thread
  // (both loaders touch nothing shared but the log), the loader LoadAhead
  // runs when asked to prepare more than `loader` makes (a picture's first
  // halving, for one to be drawn smaller). Without it, the kind is never
  // loaded ahead.
  static void SetLoader(AssetKind kind, Loader loader, Loader prepared = nullptr);
  // Makes the asset that stands in for a listed file not yet here; `file` is
  // where it will be, width and height are listed for pictures.
  using StandIn = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, const std::string& path,
                                                       int width, int height)>;
  static void SetStandIn(AssetKind kind, StandIn make);

 private:
  static std::map<std::pair<AssetKind, std::string>, std::shared_ptr<Asset>>& Cache();
};

}  // namespace engine
