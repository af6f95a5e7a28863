/*
 * Turns the text of a script into a list of checked commands, all or nothing. Load reads the file
 * within a size limit and hands its text to Parse, which goes line by line: Words splits the line,
 * its first word picks the branch, and Number, WholeNumber and Target convert the arguments. The
 * first mistake ends the parse with a message in `error` and no Script.
 */
#include "app/Script.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/platform/Limits.h"

namespace app {

namespace {

constexpr double kMaxSeconds = 24 * 3600;
constexpr long long kMaxFrames = 10000000;
// The sizes --size takes.
constexpr long long kMinSide = 64, kMaxSide = 16384;

// Splits a line into words; "double quotes" keep spaces; '#' outside quotes
// starts a comment. False on an unclosed quote.
bool Words(const std::string& line, std::vector<std::string>& words, std::string& clean) {
  words.clear();
  std::string word;
  // inWord is kept apart from an empty `word` so that "" still counts as a word: compose "" gives
  // two words, the second empty.
  bool inWord = false, quoted = false;
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Inside quotes a '#', a space or a tab is plain text. Quotes may open in the middle of a
    // word: Menu/"Play Button" becomes the one word Menu/Play Button.
    if (quoted) {
      if (c == '"')
        quoted = false;
      else
        word += c;
      continue;
    }
    if (c == '#') {
      end = i;
      break;
    }
    if (c == '"') {
      quoted = true;
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // On this way out `words` may hold the first part of the line and `clean` is not set, so the
  // caller must use neither.
  if (quoted) return false;
  if (inWord) words.push_back(word);
  // `clean` is for messages and keeps the quotes that `words` drops: "  tap A  # go" gives "tap
  // A". Trimming '\r' covers files with Windows line ends.
  clean = line.substr(0, end);
  while (!clean.empty() && (clean.back() == ' ' || clean.back() == '\t' || clean.back() == '\r')) clean.pop_back();
  size_t start = clean.find_first_not_of(" \t");
  clean = start == std::string::npos ? std::string() : clean.substr(start);
  return true;
}

bool Number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so "0.5s" leaves `end` on the 's' and is
  // refused. It also accepts "inf" and "nan", which isfinite turns away.
  return *end == '\0' && std::isfinite(out);
}

bool WholeNumber(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  // "12.5" is refused, as strtoll stops at the point. A number too large for long long comes back
  // as the nearest limit and still returns true, so callers must check the range themselves.
  return *end == '\0';
}

ScriptTarget Target(const std::string& word) {
  ScriptTarget t;
  size_t comma = word.find(',');
  double x = 0, y = 0;
  // Both halves must be numbers for a point: "1024,300" is one, while "Pins,A" and "1,2,3" stay
  // paths.
  if (comma != std::string::npos && Number(word.substr(0, comma), x) && Number(word.substr(comma + 1), y)) {
    t.isPoint = true;
    t.point = {static_cast<float>(x), static_cast<float>(y)};
  } else {
    t.path = word;
  }
  return t;
}

}  // namespace

std::string ScriptTarget::Describe() const {
  if (!isPoint) return "'" + path + "'";
  std::ostringstream s;
  s << point.x << "," << point.y;
  return s.str();
}

std::optional<Script> Script::Parse(const std::string& text, const std::string& name, std::string& error) {
  // Load's read has the same limit; this check covers text handed straight to Parse.
  if (text.size() > engine::limits::kScriptFileBytes) {
    error = name + ": the script is larger than " + engine::limits::Bytes(engine::limits::kScriptFileBytes);
    return std::nullopt;
  }
  Script script;
  script.name = name;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::vector<std::string> w;
  while (std::getline(in, line)) {
    ++number;
    auto fail = [&](const std::string& what) {
      error = name + ":" + std::to_string(number) + ": " + what;
      return std::nullopt;
    };
    if (line.size() > engine::limits::kScriptLineBytes)
      return fail("the line is longer than " + engine::limits::Bytes(engine::limits::kScriptLineBytes));
    std::string clean;
    if (!Words(line, w, clean)) return fail("a quote is not closed");
    // Blank and comment-only lines add no command but have been counted, so the numbers in
    // messages match the file's own lines.
    if (w.empty()) continue;
    ScriptCommand c;
    c.line = number;
    c.text = clean;
    const std::string& verb = w[0];
    const size_t args = w.size() - 1;
    // Fills `error` itself when the count is wrong, so a branch then returns nothing without
    // calling fail.
    auto wants = [&](size_t n, const char* form) -> bool {
      if (args == n) return true;
      error = name + ":" + std::to_string(number) + ": " + verb + " takes " + form + " (\"" + clean + "\")";
      return false;
    };
    if (verb == "wait") {
      if (!wants(1, "one number of seconds: wait 0.5")) return std::nullopt;
      double s = 0;
      if (!Number(w[1], s) || s < 0 || s > kMaxSeconds) return fail("wait wants seconds from 0 up, not '" + w[1] + "'");
      c.kind = ScriptCommand::Kind::Wait;
      c.seconds = static_cast<float>(s);
    } else if (verb == "frames") {
      if (!wants(1, "one whole number: frames 10")) return std::nullopt;
      long long n = 0;
      if (!WholeNumber(w[1], n) || n < 0 || n > kMaxFrames)
        return fail("frames wants a whole number from 0 up, not '" + w[1] + "'");
      c.kind = ScriptCommand::Kind::Frames;
      c.frames = n;
    } else if (verb == "tap" || verb == "press") {
      if (!wants(1, "one target: a path of names or X,Y (quote a path with spaces)")) return std::nullopt;
      // A quoted "" passes the count above as an argument, so emptiness needs its own test.
      if (w[1].empty()) return fail(verb + " wants a path or X,Y, not an empty name");
      c.kind = verb == "tap" ? ScriptCommand::Kind::Tap : ScriptCommand::Kind::Press;
      c.target = Target(w[1]);
    } else if (verb == "release") {
      if (!wants(0, "nothing")) return std::nullopt;
      c.kind = ScriptCommand::Kind::Release;
    } else if (verb == "drag") {
      // The count is tested first, which makes w[2] to w[4] safe to read: "drag A to B 0.5" has
      // four arguments, with "to" as w[2].
      if (args != 4 || w[2] != "to")
        return fail("drag takes FROM to TO SECONDS, e.g. drag Pins/A to 1024,300 0.5 (\"" + clean + "\")");
      double s = 0;
      if (!Number(w[4], s) || s < 0 || s > kMaxSeconds) return fail("drag wants seconds from 0 up, not '" + w[4] + "'");
      if (w[1].empty() || w[3].empty()) return fail("drag wants paths or X,Y points, not empty names");
      c.kind = ScriptCommand::Kind::Drag;
      c.target = Target(w[1]);
      c.to = Target(w[3]);
      c.seconds = static_cast<float>(s);
    } else if (verb == "key") {
      if (args != 1 || (w[1] != "back" && w[1] != "enter" && w[1] != "backspace"))
        return fail("key takes 'back', 'enter' or 'backspace' (\"" + clean + "\")");
      c.kind = w[1] == "back"    ? ScriptCommand::Kind::KeyBack
               : w[1] == "enter" ? ScriptCommand::Kind::KeyEnter
                                 : ScriptCommand::Kind::KeyBackspace;
    } else if (verb == "type" || verb == "compose") {
      if (!wants(1, "one text (quote it if it has spaces): type \"Grandma's cat\"")) return std::nullopt;
      if (verb == "type" && w[1].empty()) return fail("type wants a text, not an empty one");
      c.kind = verb == "type" ? ScriptCommand::Kind::Type : ScriptCommand::Kind::Compose;
      c.typed = w[1];
    } else if (verb == "drop") {
      if (!wants(1, "one file name (quote it if it has spaces)")) return std::nullopt;
      if (w[1].empty()) return fail("drop wants a file name");
      c.kind = ScriptCommand::Kind::Drop;
      c.file = w[1];
    } else if (verb == "poke") {
      if (!wants(0, "nothing")) return std::nullopt;
      c.kind = ScriptCommand::Kind::Poke;
    } else if (verb == "resize") {
      if (!wants(1, "one size in pixels: resize 1024x768")) return std::nullopt;
      const size_t x = w[1].find('x');
      long long width = 0, height = 0;
      // The order matters: the 'x' must be found before the halves are cut, and each half
      // converted before its range is tested. "1024x768" splits at index 4 into 1024 and 768. The
      // range also makes the casts to int below lossless.
      if (x == std::string::npos || !WholeNumber(w[1].substr(0, x), width) ||
          !WholeNumber(w[1].substr(x + 1), height) || width < kMinSide || width > kMaxSide || height < kMinSide ||
          height > kMaxSide)
        return fail("resize wants WIDTHxHEIGHT from " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                    " pixels, not '" + w[1] + "'");
      c.kind = ScriptCommand::Kind::Resize;
      c.width = static_cast<int>(width);
      c.height = static_cast<int>(height);
    } else if (verb == "screenshot" || verb == "dump") {
      if (!wants(1, "one file name (quote it if it has spaces)")) return std::nullopt;
      if (w[1].empty()) return fail(verb + " wants a file name");
      c.kind = verb == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Screenshot;
      c.file = w[1];
    } else if (verb == "quit") {
      if (!wants(0, "nothing")) return std::nullopt;
      c.kind = ScriptCommand::Kind::Quit;
    } else {
      return fail("unknown command '" + verb + "' (commands: " + kCommands + ")");
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

std::optional<Script> Script::Load(const std::filesystem::path& file, std::string& error) {
  // A regular file of at most limits::kScriptFileBytes: /dev/zero or a FIFO
  // is refused, not read until memory runs out.
  std::vector<char> bytes;
  std::string why;
  if (!engine::ReadRegularFile(file, engine::limits::kScriptFileBytes, bytes, why)) {
    error = "cannot read the script " + file.string() + ": " + why;
    return std::nullopt;
  }
  // Only the file's name goes to Parse, so messages begin "smoke.script:3:" without the folders
  // before it.
  auto script = Parse(std::string(bytes.begin(), bytes.end()), file.filename().string(), error);
  if (script) {
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(file, ec);
    // Parse leaves `folder` empty; it is filled here, as an absolute path so that it stays right
    // if the working directory changes. If that path cannot be worked out, the parent of the path
    // as given is used.
    script->folder = (ec ? file : whole).parent_path();
  }
  return script;
}

}  // namespace app
