#pragma once
// The developer's log: plain messages, warnings and caught errors.
// Every line goes to stderr and to any live LogCapture (tests read those).
// Nothing here ever throws.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Message, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

namespace Log {
void Message(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Writes a warning the first time `key` is seen in this process, so a missing
// sprite drawn every frame warns once, not sixty times a second.
void WarningOnce(std::string_view key, std::string_view text);
// The same for an error (a template value that cannot be used, say).
void ErrorOnce(std::string_view key, std::string_view text);
// Forgets the keys seen by WarningOnce and ErrorOnce, and the warnings held
// back by WarningOfKind (tests start from a clean slate).
void ResetOnce();

// Warnings of one kind collapse: the first limits::kWarningsOfAKind of
// `kind` are written, later ones only counted until EndKind writes one line
// for all of them ("... and 9,990 more packs without a cover"). With
// `onceKey`, a warning already written or counted under that key (as with
// WarningOnce) is not counted again.
void WarningOfKind(std::string_view kind, std::string_view text, std::string_view onceKey = {});
// Writes "... and N more <what>" when warnings of `kind` were held back since
// the last EndKind, and starts the kind afresh. Nothing when none were.
void EndKind(std::string_view kind, std::string_view what);

// When false, lines go only to captures (tests keep their output quiet).
void SetEchoToStderr(bool echo);
}  // namespace Log

// Keeps, instead of writing, every line logged on its own thread while it
// lives (a loader running off the main thread); Replay writes them later on
// the main thread, WarningOnce and ErrorOnce lines by their keys.
class LogHold {
 public:
  LogHold();
  ~LogHold();
  LogHold(const LogHold&) = delete;
  LogHold& operator=(const LogHold&) = delete;
  struct Line {
    LogLevel level;
    std::string text;
    std::string onceKey;  // empty: not a once-only line
  };
  std::vector<Line> lines;
  static void Replay(const std::vector<Line>& lines);

 private:
  LogHold* previous;
};

// Collects every log line written while it lives. Captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries; }
  // True if some line of that level contains `needle`.
  bool Contains(std::string_view needle, LogLevel level) const;
  bool Contains(std::string_view needle) const;
  int Count(LogLevel level) const;
  // How many lines of that level contain `needle`.
  int Count(std::string_view needle, LogLevel level) const;
  void Clear() { entries.clear(); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<LogEntry> entries;
};

}  // namespace engine
