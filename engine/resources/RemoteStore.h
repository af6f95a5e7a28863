#pragma once
// RemoteStore: files of the resource store that are listed but not yet in its
// folder, and that a fetcher (the web page) brings in on request. A desktop
// store lists none and nothing here is ever used.
//
// What a caller may rely on:
// - A listed file counts as part of the store: ResourceStore::Resolve and
//   Exists find it, and a load asks for it.
// - A picture asked for before it is here loads at once as a stand-in of its
//   listed size that draws nothing; when the file arrives the same sprite
//   takes its pixels (its version changes, so renderers upload it again).
//   Other kinds load as nothing until the file is here, with one message
//   saying it is on its way.
// - Each file is asked for once; `pending()` counts files asked for and not
//   yet arrived or failed. A failed file warns once with its path, is
//   forgotten (so a later load reports it missing) and is not asked again.
// - Arrived and Failed for a file nobody asked for (or one already settled)
//   change nothing; Landed unlists a file whether asked for or not.
// - Offline play: the fetcher says whether the network is there (`online()`,
//   true until told otherwise) and which listed files it keeps where it can
//   bring them without the network (`Kept`). A folder is at hand when the
//   network is there or every file of it still listed is kept (the files
//   that arrived are in the store's folder already). Each change of these
//   facts, or of the keeping's progress, counts up `changes()`.
// - KeepAll asks the keeper to keep every listed file; its progress comes
//   back through SetKeepProgress. Without a keeper it does nothing (false).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct RemoteFile {
  int width = 0, height = 0;  // pictures: their size in pixels
};

class RemoteStore {
 public:
  // Lists `file` (a path inside the store with its extension, "ThemePacks/assets/sea/crab.png").
  static void List(const std::string& file, RemoteFile info = {});
  // Lists every entry of a JSON list { "files": { "path": [width, height] or [] } }.
  // False, with a warning, when it cannot be read.
  static bool LoadList(const std::filesystem::path& listFile);
  // Forgets every listed file and request, what is kept and the keeper, and
  // counts the network there again (tests; a new store root).
  static void Clear();

  // Nothing listed (the desktop): loads skip every check here.
  static bool empty();
  // Listed and not yet here (asked for or not).
  static std::optional<RemoteFile> Find(const std::string& file);
  static bool Listed(const std::string& file) { return Find(file).has_value(); }

  // Asks the fetcher for a listed file (once). False when it is not listed.
  static bool Request(const std::string& file);
  // Asks for every listed file under `folder` ("ThemePacks/audio/en/sea/"),
  // or only those directly in it; returns how many were newly asked for.
  static int RequestFolder(const std::string& folder, bool recursive = true);
  static int pending();

  // The fetcher has written `file` into the store's folder.
  static void Arrived(const std::string& file);
  // The fetcher has written `file` into the store's folder unasked (a slice
  // of many files that follows the first frame): it is no longer listed, and
  // a request for it that is still open is settled as Arrived.
  static void Landed(const std::string& file);
  static void Failed(const std::string& file, const std::string& reason);

  // Who fetches: called once per requested file. Unset, requests wait.
  static void SetFetcher(std::function<void(const std::string& file)> fetcher);
  // Told of each arrival (the sprite loader fills its stand-ins).
  static void SetArrivalHandler(std::function<void(const std::string& file)> handler);

  // --- Offline play -------------------------------------------------------------
  static void SetOnline(bool online);
  static bool online();
  // The fetcher keeps `files` (or no longer does: `kept` false).
  static void SetKept(const std::vector<std::string>& files, bool kept = true);
  static bool Kept(const std::string& file);
  // Every listed file under `folder` is kept (true when none is listed).
  static bool KeptFolder(const std::string& folder, bool recursive = true);
  // What is under `folder` can be had now: online, or all of it kept.
  static bool AtHand(const std::string& folder, bool recursive = true);
  static int changes();

  // The fetcher's account of keeping every listed file, in bytes.
  struct KeepProgress {
    double storeBytes = 0;  // every file that may come later, kept or not
    double keptBytes = 0;   // of those, kept
    bool running = false;   // keeping every file now
    bool failed = false;    // the last keeping stopped short (the network went)
  };
  static void SetKeepProgress(const KeepProgress& progress);
  static KeepProgress keepProgress();
  static void SetKeeper(std::function<void()> keeper);
  static bool KeepAll();
};

}  // namespace engine
