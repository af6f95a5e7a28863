/*
 * Plays one script through the game binary twice, headless and in a window, and reports where the
 * two runs differ. Each run is a child process whose exit status and combined output come back as
 * a GameRun, while its dumps and screenshots land in a folder of its own. PlayBothWays drives it
 * all: it checks both runs first, then compares the files the script names, dumps as JSON trees
 * and screenshots as pixels. PrepareEnvironment has to come before the runs, since they inherit
 * its variables.
 */
#include "window/WindowSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace windowtest {

namespace fs = std::filesystem;

namespace {

constexpr int kRunSeconds = 300;
// A pixel differs when no pixel of the other picture within one pixel of it
// is within this much in every channel.
constexpr int kChannelTolerance = 48;
// Tiles only tell where to look in the failure message; they have no part in the verdict.
constexpr int kTile = 32;
// Pixels that differ along an edge are left by text and shapes falling
// between pixels; a piece missing, left behind or drawn wrong differs in a
// patch: a pixel whose eight neighbours all differ too. The most of either.
constexpr double kMostDiffering = 0.002;
// A solid 10 by 10 block of differing pixels away from the border has 8 by 8 = 64 with all
// neighbours differing, and just passes; 11 by 11 has 81 and fails.
constexpr long long kMostInPatches = 64;

std::string Quoted(const fs::path& p) {
  std::string out(1, '\'');
  out += p.string();
  out += '\'';
  return out;
}

GameRun RunGame(const std::string& arguments) {
  // `timeout` sends TERM at the limit and KILL ten seconds later, so a hung game ends with a
  // nonzero status instead of blocking the read below.
  const std::string command =
      "timeout -k 10 " + std::to_string(kRunSeconds) + " " + Quoted(LW_GAME_BINARY) + " " + arguments + " 2>&1";
  GameRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int raw = pclose(pipe);
  // Exit codes lie in 0 to 255, so -1 cannot be mistaken for one. It also stands when the pipe
  // could not be opened.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// The settings go below `out`, so runs with different folders do not read each other's.
std::string Arguments(const Game& game, const fs::path& script, const fs::path& out) {
  std::error_code ec;
  fs::create_directories(out, ec);
  return "--size " + game.size + " --seed " + std::to_string(game.seed) + " --lang " + game.lang + " --resources " +
         Quoted(LW_RESOURCES_DIR) + " --data-dir " + Quoted(out / "data") + " --script " + Quoted(script) +
         " --screenshot-dir " + Quoted(out);
}

// RGB pixels of a PNG; empty when it cannot be read.
struct Picture {
  int w = 0, h = 0;
  // Rows packed without padding, three bytes a pixel, which At relies on. At does not check its
  // range: callers keep x and y inside the picture.
  std::vector<Uint8> rgb;
  const Uint8* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

Picture Load(const fs::path& file) {
  Picture p;
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) return p;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) return p;
  p.w = rgb->w;
  p.h = rgb->h;
  p.rgb.resize(static_cast<size_t>(p.w) * p.h * 3);
  // A surface's rows may be padded (five pixels are 15 bytes, often stored as 16), so they are
  // copied one by one by the pitch.
  for (int y = 0; y < p.h; ++y)
    std::copy_n(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch, p.w * 3,
                &p.rgb[static_cast<size_t>(y) * p.w * 3]);
  SDL_FreeSurface(rgb);
  return p;
}

// Whether some pixel of `b` within one pixel of (x, y) matches a's there.
bool Matched(const Picture& a, const Picture& b, int x, int y) {
  // The match goes one way only, from a's pixel to the nine around it in `b`. A channel of 100
  // matches 148 but not 149, and a single neighbour has to fit in all three channels.
  const Uint8* p = a.At(x, y);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int bx = x + dx, by = y + dy;
      if (bx < 0 || by < 0 || bx >= b.w || by >= b.h) continue;
      const Uint8* q = b.At(bx, by);
      if (std::abs(p[0] - q[0]) <= kChannelTolerance && std::abs(p[1] - q[1]) <= kChannelTolerance &&
          std::abs(p[2] - q[2]) <= kChannelTolerance)
        return true;
    }
  return false;
}

void WriteMarked(const Picture& a, const std::vector<bool>& differs, const fs::path& file) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, a.w, a.h, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      Uint8* out = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 3;
      const Uint8* in = a.At(x, y);
      const bool red = differs[static_cast<size_t>(y) * a.w + x];
      // Pixels that agree are faded into 128 to 213 (0 gives 128, 255 gives 213), so pure red
      // stands out.
      for (int c = 0; c < 3; ++c) out[c] = red ? (c == 0 ? 255 : 0) : static_cast<Uint8>(128 + in[c] / 3);
    }
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
}

}  // namespace

void PrepareEnvironment() {
  setenv("SDL_AUDIODRIVER", "none", 1);
  std::string lsan = std::string("suppressions=") + LW_WINDOW_LEAK_SUPPRESSIONS;
  // Options already set are kept, with the suppressions joined on by a colon, the separator the
  // sanitizers use.
  if (const char* before = std::getenv("LSAN_OPTIONS"); before && *before) lsan = std::string(before) + ":" + lsan;
  setenv("LSAN_OPTIONS", lsan.c_str(), 1);
}

GameRun RunHeadless(const Game& game, const fs::path& script, const fs::path& out) {
  return RunGame("--headless --mouse " + Arguments(game, script, out));
}

GameRun RunWindowed(const Game& game, const fs::path& script, const fs::path& out) {
  return RunGame("--renderer software " + Arguments(game, script, out));
}

std::vector<std::string> Problems(const std::string& output) {
  std::vector<std::string> found;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    // X and sanitizer reports carry text in front, so they are searched for anywhere in the line;
    // "error: " and "warning: " count only at its start.
    const bool bad = line.find("X Error") != std::string::npos || line.find("XIO:") != std::string::npos ||
                     line.find("Sanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos ||
                     line.rfind("error: ", 0) == 0 ||
                     (line.rfind("warning: ", 0) == 0 && line.rfind("warning: No sound card (", 0) != 0);
    if (bad) found.push_back(line);
  }
  return found;
}

bool InputThroughTheServer(const std::string& output) {
  // Must match the game's log line word for word; rewording it there makes PlayBothWays fail.
  return output.find("Script: in the window, the mouse and keys going in through the X server (XTEST)") !=
         std::string::npos;
}

// Both limits are inclusive and both must hold. At 1280x720 the first allows 1843 of 921600
// pixels.
bool Difference::Same() const { return problem.empty() && differing <= kMostDiffering && inPatches <= kMostInPatches; }

std::string Difference::Describe() const {
  if (!problem.empty()) return problem;
  std::ostringstream s;
  s << differing * 100 << "% of the pixels differ (at most " << kMostDiffering * 100 << "%), " << inPatches
    << " of them in patches (at most " << kMostInPatches << "), most in the " << kTile << "-pixel tile at " << worstX
    << "," << worstY;
  return s.str();
}

Difference ComparePictures(const fs::path& a, const fs::path& b, const fs::path& marked) {
  Difference d;
  const Picture pa = Load(a), pb = Load(b);
  if (pa.rgb.empty() || pb.rgb.empty()) {
    d.problem = "cannot read " + (pa.rgb.empty() ? a : b).string();
    return d;
  }
  // From here on one index serves both pictures, so their sizes must be equal.
  if (pa.w != pb.w || pa.h != pb.h) {
    d.problem = a.filename().string() + " is " + std::to_string(pa.w) + "x" + std::to_string(pa.h) + ", the other " +
                std::to_string(pb.w) + "x" + std::to_string(pb.h);
    return d;
  }
  std::vector<bool> differs(static_cast<size_t>(pa.w) * pa.h);
  long long count = 0;
  // Both directions are needed. For a line one pixel wide found only in `b`, each pixel of `a`
  // still finds background beside it; only the search from `b` notices the line.
  for (int y = 0; y < pa.h; ++y)
    for (int x = 0; x < pa.w; ++x)
      if (!Matched(pa, pb, x, y) || !Matched(pb, pa, x, y)) {
        differs[static_cast<size_t>(y) * pa.w + x] = true;
        ++count;
      }
  d.differing = static_cast<double>(count) / static_cast<double>(differs.size());
  // Outside the picture counts as differing; otherwise a pixel on the border could never be part
  // of a patch.
  auto differsAt = [&](int x, int y) {
    return x < 0 || y < 0 || x >= pa.w || y >= pa.h || differs[static_cast<size_t>(y) * pa.w + x];
  };
  // Rounded up so that a partial tile has its place: 1280x720 gives 40 by 23. Pixel (100, 70)
  // falls in tile 2 * 40 + 3 = 83, which is turned back into the corner 96,64 below.
  std::vector<int> tiles(static_cast<size_t>((pa.w + kTile - 1) / kTile) * ((pa.h + kTile - 1) / kTile));
  const int across = (pa.w + kTile - 1) / kTile;
  for (int y = 0; y < pa.h; ++y)
    for (int x = 0; x < pa.w; ++x) {
      bool patch = true;
      for (int dy = -1; dy <= 1 && patch; ++dy)
        for (int dx = -1; dx <= 1 && patch; ++dx) patch = differsAt(x + dx, y + dy);
      if (!patch) continue;
      ++d.inPatches;
      ++tiles[static_cast<size_t>(y / kTile) * across + x / kTile];
    }
  // The first of equal tiles wins, so without patches the corner stays 0,0.
  const auto worst = std::max_element(tiles.begin(), tiles.end()) - tiles.begin();
  d.worstX = static_cast<int>(worst % across) * kTile;
  d.worstY = static_cast<int>(worst / across) * kTile;
  if (!d.Same()) WriteMarked(pa, differs, marked);
  return d;
}

namespace {

std::vector<std::string> FilesOf(const fs::path& script, const std::string& command) {
  std::vector<std::string> files;
  std::istringstream in(ReadText(script));
  for (std::string line; std::getline(in, line);) {
    // Cuts a comment off; without a '#', find returns npos and the whole line stays.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string verb, file;
    if (words >> verb >> file && verb == command) files.push_back(file);
  }
  return files;
}

// Walks both trees together and adds a line for each difference, its path growing on the way down:
// {"a":[1,2]} against {"a":[1,3]} gives "/a[1]: 2 against 3".
void Differences(const nlohmann::json& a, const nlohmann::json& b, const std::string& path,
                 std::vector<std::string>& out) {
  // Kinds that differ are a difference even where the values compare equal (1 and 1.0).
  const bool sameKind = a.type() == b.type();
  if (sameKind && a.is_object()) {
    for (const auto& [key, value] : a.items())
      if (b.contains(key))
        Differences(value, b[key], path + "/" + key, out);
      else
        out.push_back(path + "/" + key + ": only in the first");
    for (const auto& [key, value] : b.items())
      if (!a.contains(key)) out.push_back(path + "/" + key + ": only in the second");
  } else if (sameKind && a.is_array()) {
    // Lists of unequal length are reported once and not entered, as one extra entry would shift
    // all those after it.
    if (a.size() != b.size()) {
      out.push_back(path + ": " + std::to_string(a.size()) + " entries against " + std::to_string(b.size()));
      return;
    }
    for (size_t i = 0; i < a.size(); ++i) Differences(a[i], b[i], path + "[" + std::to_string(i) + "]", out);
  } else if (!sameKind || a != b) {
    out.push_back(path + ": " + a.dump() + " against " + b.dump());
  }
}

// The dump with its objects keyed by their paths, so that one object more
// or less names itself.
nlohmann::json ByPath(nlohmann::json dump) {
  // Keyed this way, the order of the objects in the dump plays no part in the comparison.
  nlohmann::json objects = nlohmann::json::object();
  for (auto& o : dump["objects"]) objects[o.value("path", std::string("?"))] = o;
  dump["objects"] = std::move(objects);
  return dump;
}

}  // namespace

std::vector<std::string> Screenshots(const fs::path& script) { return FilesOf(script, "screenshot"); }
std::vector<std::string> Dumps(const fs::path& script) { return FilesOf(script, "dump"); }

std::vector<std::string> DumpDifferences(const fs::path& a, const fs::path& b) {
  std::ifstream ia(a), ib(b);
  // With exceptions off, a missing file and broken JSON both come back as discarded. The message
  // returned for them keeps the result from being empty, which would mean the same scene.
  const nlohmann::json ja = nlohmann::json::parse(ia, nullptr, false), jb = nlohmann::json::parse(ib, nullptr, false);
  if (ja.is_discarded() || jb.is_discarded()) return {"cannot read " + (ja.is_discarded() ? a : b).string()};
  std::vector<std::string> out;
  Differences(ByPath(ja), ByPath(jb), "", out);
  return out;
}

// Each line brings its own line break, so the result can follow a message directly. Fifteen lines
// with `most` at 12 give twelve and "... 3 more".
std::string Lines(const std::vector<std::string>& lines, size_t most) {
  std::string out;
  for (size_t i = 0; i < lines.size() && i < most; ++i) out += "\n  " + lines[i];
  if (lines.size() > most) out += "\n  ... " + std::to_string(lines.size() - most) + " more";
  return out;
}

bool PlayBothWays(const Game& game, const fs::path& script, const fs::path& folder) {
  const GameRun headless = RunHeadless(game, script, folder / "headless");
  EXPECT_EQ(headless.status, 0) << headless.output;
  EXPECT_TRUE(Problems(headless.output).empty()) << "headless:" << Lines(Problems(headless.output));
  const GameRun window = RunWindowed(game, script, folder / "window");
  EXPECT_EQ(window.status, 0) << window.output;
  EXPECT_TRUE(InputThroughTheServer(window.output)) << window.output;
  EXPECT_TRUE(Problems(window.output).empty()) << "in the window:" << Lines(Problems(window.output));
  // A run that ended badly may have left files unwritten, so nothing is compared. Other failed
  // checks do not stop here, and true can come back with test failures recorded.
  if (headless.status != 0 || window.status != 0) return false;

  for (const std::string& dump : Dumps(script)) {
    const auto differences = DumpDifferences(folder / "headless" / dump, folder / "window" / dump);
    EXPECT_TRUE(differences.empty()) << dump << " differs from the headless run's:" << Lines(differences);
  }
  const auto shots = Screenshots(script);
  // Without a screenshot the loop below would pass having compared nothing.
  EXPECT_FALSE(shots.empty()) << script << " takes no screenshot";
  for (const std::string& shot : shots) {
    const fs::path marked = folder / ("differs-" + shot);
    const Difference d = ComparePictures(folder / "headless" / shot, folder / "window" / shot, marked);
    EXPECT_TRUE(d.Same()) << shot << ": the window shows another picture than headless: " << d.Describe()
                          << " (marked in " << marked.string() << ")";
  }
  return true;
}

fs::path Folder(const fs::path& scratch, const std::string& name) {
  const char* keep = std::getenv("LW_SCENARIO_DIR");
  const fs::path dir = (keep && *keep ? fs::path(keep) : scratch) / name;
  std::error_code ec;
  // Emptied first, so that pictures of an earlier run are not taken for this one's; tests
  // therefore need names of their own.
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir;
}

// An unreadable file gives an empty string, so a missing script simply names no screenshots or
// dumps.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace windowtest
