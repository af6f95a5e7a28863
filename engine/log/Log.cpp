/*
 * Sends each line either into the calling thread's innermost LogHold or, when there is none, to
 * stderr and the live captures. The once-only and per-kind functions stand in front of Write and
 * use process-wide tables of seen keys and counts to decide whether a line goes on. A held
 * once-only line is stored with its key, and the key is first tested when Replay passes the line
 * back in. Replay therefore has to run where no hold is active, or the lines are merely held
 * again.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "engine/platform/Limits.h"
#include "engine/platform/StaticState.h"

namespace engine {
namespace {
// Built on first use, so code that runs during static initialisation still finds a constructed
// list.
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}
std::set<std::string, std::less<>>& OnceKeys() {
  static std::set<std::string, std::less<>> keys;
  return keys;
}
// Warnings of each kind written and held back since its last EndKind.
struct KindCount {
  int written = 0;
  std::uint64_t held = 0;
};
// The transparent std::less<> lets find() take a string_view without building a std::string.
std::map<std::string, KindCount, std::less<>>& Kinds() {
  static std::map<std::string, KindCount, std::less<>> kinds;
  return kinds;
}
bool echo = true;
// Innermost hold of this thread; null means lines are written at once.
thread_local LogHold* held = nullptr;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
    default:
      return "";
  }
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text) {
  if (held) {
    held->lines.push_back({level, std::string(text), {}});
    return;
  }
  if (echo) {
    // A string_view need not end in a zero byte, so its length is passed along with the pointer.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  }
  for (LogCapture* capture : Captures()) capture->entries.push_back({level, std::string(text)});
}
void Message(std::string_view text) { Write(LogLevel::Message, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

// insert().second is true only for a key not yet in the set, so testing and recording are one
// step. Warnings and errors share the set: a key used by one silences the other.
void WarningOnce(std::string_view key, std::string_view text) {
  if (held)
    held->lines.push_back({LogLevel::Warning, std::string(text), std::string(key)});
  else if (OnceKeys().insert(std::string(key)).second)
    Warning(text);
}
void ErrorOnce(std::string_view key, std::string_view text) {
  if (held)
    held->lines.push_back({LogLevel::Error, std::string(text), std::string(key)});
  else if (OnceKeys().insert(std::string(key)).second)
    Error(text);
}
void ResetOnce() {
  OnceKeys().clear();
  Kinds().clear();
}
void WarningOfKind(std::string_view kind, std::string_view text, std::string_view onceKey) {
  if (held) {
    held->lines.push_back({LogLevel::Warning, std::string(text), std::string(onceKey)});
    return;
  }
  // Tested before the count, so a repeat of a known key is neither written nor counted. An empty
  // key skips the test.
  if (!onceKey.empty() && !OnceKeys().insert(std::string(onceKey)).second) return;
  auto it = Kinds().find(kind);
  if (it == Kinds().end()) it = Kinds().emplace(std::string(kind), KindCount{}).first;
  // With a limit of 3, five warnings leave written at 3 and held at 2, and EndKind then reports 2
  // more.
  if (it->second.written < limits::kWarningsOfAKind) {
    ++it->second.written;
    Warning(text);
  } else {
    ++it->second.held;
  }
}
void EndKind(std::string_view kind, std::string_view what) {
  auto it = Kinds().find(kind);
  if (it == Kinds().end()) return;
  // Read before the erase, which invalidates the iterator.
  const std::uint64_t count = it->second.held;
  Kinds().erase(it);
  if (count > 0) Warning("... and " + limits::Count(count) + " more " + std::string(what));
}
void SetEchoToStderr(bool echo_) { echo = echo_; }
}  // namespace Log

// Holds on one thread form a stack through `previous`, so they must end in reverse order of their
// creation, on the thread that made them.
LogHold::LogHold() : previous(held) { held = this; }
LogHold::~LogHold() { held = previous; }
void LogHold::Replay(const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (line.onceKey.empty())
      Log::Write(line.level, line.text);
    else if (line.level == LogLevel::Error)
      Log::ErrorOnce(line.onceKey, line.text);
    else
      Log::WarningOnce(line.onceKey, line.text);
  }
}

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
  auto& captures = Captures();
  // Removes by address, so captures may end in any order.
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}
bool LogCapture::Contains(std::string_view needle, LogLevel level) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const LogEntry& e) { return e.level == level && e.text.find(needle) != std::string::npos; });
}
bool LogCapture::Contains(std::string_view needle) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const LogEntry& e) { return e.text.find(needle) != std::string::npos; });
}
int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(
      std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.level == level; }));
}
int LogCapture::Count(std::string_view needle, LogLevel level) const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) {
    return e.level == level && e.text.find(needle) != std::string::npos;
  }));
}

}  // namespace engine

LW_STATIC_RESET("Log", Engine, [] { engine::Log::ResetOnce(); })
