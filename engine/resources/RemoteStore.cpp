/*
 * Keeps one process-wide record, reached through S(), of resource files that are listed but still
 * to be brought in. Request adds a listed file to `asked` and hands it to the fetcher; Arrived,
 * Landed or Failed then takes it out of both sets. Beside this stand the network state and the
 * kept files, from which AtHand answers, and a change count that a watcher can compare with the
 * number it saw last.
 */
#include "engine/resources/RemoteStore.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"

namespace engine {

namespace {

struct State {
  std::map<std::string, RemoteFile> listed;  // not yet here
  // Each name here is in `listed` too: Request refuses unlisted files, and settling a file removes
  // it from both.
  std::set<std::string> asked;               // asked for, not yet settled
  std::function<void(const std::string&)> fetcher;
  std::function<void(const std::string&)> arrival;
  std::set<std::string> kept;
  bool online = true;
  int changes = 0;
  RemoteStore::KeepProgress progress;
  std::function<void()> keeper;
};

// Built on the first call, so it is ready even for a caller that runs during static
// initialisation.
State& S() {
  static State state;
  return state;
}

}  // namespace

void RemoteStore::List(const std::string& file, RemoteFile info) { S().listed[file] = info; }

bool RemoteStore::LoadList(const std::filesystem::path& listFile) {
  std::ifstream in(listFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed text gives a discarded value, which the next check turns
  // into the warning.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (!in || j.is_discarded() || !j.is_object() || !j.contains("files") || !j["files"].is_object()) {
    Log::Warning("Remote resource list " + listFile.string() + " cannot be read; only the files at hand load");
    return false;
  }
  for (auto& [file, size] : j["files"].items()) {
    RemoteFile info;
    // "[64, 32]" gives width 64 and height 32; any other shape, such as "[]", lists the file with
    // size 0 x 0.
    if (size.is_array() && size.size() == 2 && size[0].is_number_integer() && size[1].is_number_integer()) {
      info.width = size[0].get<int>();
      info.height = size[1].get<int>();
    }
    List(file, info);
  }
  return true;
}

void RemoteStore::Clear() {
  auto& s = S();
  s.listed.clear();
  s.asked.clear();
  s.kept.clear();
  s.online = true;
  s.progress = {};
  s.keeper = nullptr;
  // The count goes up rather than back to 0, so that a watcher holding an older number still
  // notices the change.
  ++s.changes;
}

bool RemoteStore::empty() { return S().listed.empty(); }

std::optional<RemoteFile> RemoteStore::Find(const std::string& file) {
  auto& s = S();
  if (auto it = s.listed.find(file); it != s.listed.end()) return it->second;
  return std::nullopt;
}

bool RemoteStore::Request(const std::string& file) {
  auto& s = S();
  if (!s.listed.count(file)) return false;
  // The name goes in before the fetcher is called, so a fetcher that calls Arrived at once finds
  // the request open. A repeated request stops here and still answers true.
  if (!s.asked.insert(file).second) return true;
  if (s.fetcher) s.fetcher(file);
  return true;
}

int RemoteStore::RequestFolder(const std::string& folder, bool recursive) {
  auto& s = S();
  // Names are copied out first: a fetcher that settles a file inside Request erases it from
  // `listed`, which would break a loop over that map.
  std::vector<std::string> wanted;
  // The map is sorted, so names sharing a prefix stand together. `folder` needs its final '/':
  // "a/sea" would also take in "a/seabed.png". Without `recursive`, "a/sea/big/x.png" is skipped
  // for "a/sea/" because another '/' follows the prefix.
  for (auto it = s.listed.lower_bound(folder); it != s.listed.end() && it->first.rfind(folder, 0) == 0; ++it) {
    if (!recursive && it->first.find('/', folder.size()) != std::string::npos) continue;
    if (!s.asked.count(it->first)) wanted.push_back(it->first);
  }
  for (auto& file : wanted) Request(file);
  return static_cast<int>(wanted.size());
}

int RemoteStore::pending() { return static_cast<int>(S().asked.size()); }

void RemoteStore::Arrived(const std::string& file) {
  auto& s = S();
  if (!s.asked.erase(file)) return;
  // Unlisted before the handler runs, so a handler that looks the file up no longer sees it as on
  // its way.
  s.listed.erase(file);
  if (s.arrival) s.arrival(file);
}

void RemoteStore::Landed(const std::string& file) {
  auto& s = S();
  if (s.asked.count(file)) return Arrived(file);
  s.listed.erase(file);
}

void RemoteStore::Failed(const std::string& file, const std::string& reason) {
  auto& s = S();
  if (!s.asked.erase(file)) return;
  s.listed.erase(file);
  Log::Warning("Resource file '" + file + "' could not be fetched (" + reason + "); the game goes on without it");
}

void RemoteStore::SetFetcher(std::function<void(const std::string& file)> fetcher) { S().fetcher = std::move(fetcher); }

void RemoteStore::SetArrivalHandler(std::function<void(const std::string& file)> handler) {
  S().arrival = std::move(handler);
}

void RemoteStore::SetOnline(bool online) {
  auto& s = S();
  if (s.online == online) return;
  s.online = online;
  ++s.changes;
  Log::Message(online ? "The network is back: every pack can be fetched"
                      : "No network: only the packs kept on this device can be played");
}

bool RemoteStore::online() { return S().online; }

void RemoteStore::SetKept(const std::vector<std::string>& files, bool kept) {
  auto& s = S();
  bool changed = false;
  // The set is updated for every file, as `|=` does not stop early; the whole call counts as one
  // change at most, and as none when nothing differed.
  for (const std::string& file : files) changed |= kept ? s.kept.insert(file).second : s.kept.erase(file) > 0;
  if (changed) ++s.changes;
}

bool RemoteStore::Kept(const std::string& file) { return S().kept.count(file) > 0; }

bool RemoteStore::KeptFolder(const std::string& folder, bool recursive) {
  auto& s = S();
  for (auto it = s.listed.lower_bound(folder); it != s.listed.end() && it->first.rfind(folder, 0) == 0; ++it) {
    if (!recursive && it->first.find('/', folder.size()) != std::string::npos) continue;
    if (!s.kept.count(it->first)) return false;
  }
  return true;
}

bool RemoteStore::AtHand(const std::string& folder, bool recursive) {
  return online() || KeptFolder(folder, recursive);
}

int RemoteStore::changes() { return S().changes; }

void RemoteStore::SetKeepProgress(const KeepProgress& progress) {
  auto& s = S();
  s.progress = progress;
  ++s.changes;
}

RemoteStore::KeepProgress RemoteStore::keepProgress() { return S().progress; }

void RemoteStore::SetKeeper(std::function<void()> keeper) { S().keeper = std::move(keeper); }

bool RemoteStore::KeepAll() {
  auto& s = S();
  if (!s.keeper) return false;
  // While a keeping is reported as running, the keeper is not called again, yet the answer is
  // still true.
  if (!s.progress.running) s.keeper();
  return true;
}

}  // namespace engine

// Tests start with nothing listed, the network there and no fetcher (the
// sprite loader's arrival handler stays: it is set once for the process).
LW_STATIC_RESET("RemoteStore", Engine, [] {
  engine::RemoteStore::Clear();
  // Clear leaves the fetcher in place, so it is removed separately.
  engine::RemoteStore::SetFetcher(nullptr);
})
