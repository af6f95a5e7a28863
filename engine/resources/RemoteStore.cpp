#include "engine/resources/RemoteStore.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/log/Log.h"

namespace engine {

namespace {

struct State {
  std::map<std::string, RemoteFile> listed;  // not yet here
  std::set<std::string> asked;               // asked for, not yet settled
  std::function<void(const std::string&)> fetcher;
  std::function<void(const std::string&)> arrival;
};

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
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (!in || j.is_discarded() || !j.is_object() || !j.contains("files") || !j["files"].is_object()) {
    Log::Warning("Remote resource list " + listFile.string() + " cannot be read; only the files at hand load");
    return false;
  }
  for (auto& [file, size] : j["files"].items()) {
    RemoteFile info;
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
  if (!s.asked.insert(file).second) return true;
  if (s.fetcher) s.fetcher(file);
  return true;
}

int RemoteStore::RequestFolder(const std::string& folder, bool recursive) {
  auto& s = S();
  std::vector<std::string> wanted;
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

}  // namespace engine
