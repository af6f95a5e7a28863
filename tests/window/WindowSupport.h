#pragma once
// What the windowed tests share: the game run in the X server the test
// program started (see WindowTestMain.cpp) and headless beside it, the
// checks of its log, and the comparison of what the window showed with the
// headless picture of the same moment.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace windowtest {

// The X screen: room for every window size the tests use, whole.
inline constexpr const char* kScreenSize = "1920x1200";
inline constexpr const char* kSizes[] = {"1024x768", "1280x720", "1560x720"};

// The game's environment for every run of this program: no sound card on
// any machine (the mix then advances by each frame, as headless, so both
// runs reach the same moments), and the leak checker told about the one
// leak of the system's D-Bus library that SDL's windows bring.
void PrepareEnvironment();

struct GameRun {
  int status = -1;     // the exit status; -1 when it did not exit normally
  std::string output;  // stdout and stderr together
};

struct Game {
  std::string size = "1280x720";
  unsigned seed = 11;
  std::string lang = "en";
};

// The game with a script, headless (the script's pointer the mouse, at
// whole pixels, as in the window) or in a window of the test's X server with
// the software renderer. Screenshots and dumps go to `out`, the settings
// to out/data. A run that takes longer than five minutes is ended.
GameRun RunHeadless(const Game& game, const std::filesystem::path& script, const std::filesystem::path& out);
GameRun RunWindowed(const Game& game, const std::filesystem::path& script, const std::filesystem::path& out);

// The lines of a run's output that no run may have: an X error, a sanitizer
// report, an error, a warning other than the missing sound card's.
std::vector<std::string> Problems(const std::string& output);
// Whether a windowed run's input went through the X server.
bool InputThroughTheServer(const std::string& output);

struct Difference {
  std::string problem;         // why they could not be compared (a missing file, another size)
  double differing = 0;        // the share of pixels that differ
  long long inPatches = 0;     // differing pixels whose neighbours all differ too
  int worstX = 0, worstY = 0;  // the corner of the tile with the most of those
  // Within the tolerance: pictures placed half a pixel apart (the window's
  // sit on whole pixels, a screenshot's where they are) differ along their
  // edges only, never in a patch.
  bool Same() const;
  std::string Describe() const;
};

// Compares two PNG files pixel by pixel, forgiving a one-pixel shift. When
// they differ, a picture with the differing pixels in red is written to
// `marked`.
Difference ComparePictures(const std::filesystem::path& a, const std::filesystem::path& b,
                           const std::filesystem::path& marked);

// The screenshot and dump lines of a script, in order.
std::vector<std::string> Screenshots(const std::filesystem::path& script);
std::vector<std::string> Dumps(const std::filesystem::path& script);

// Where two scene dumps differ, as JSON paths (objects by their scene
// path); empty when they are the same scene.
std::vector<std::string> DumpDifferences(const std::filesystem::path& a, const std::filesystem::path& b);

// Plays `script` headless into folder/headless and in the window into
// folder/window, and checks (as test failures) that both end well with
// nothing in their logs but the missing sound card, that the window's input
// went through the X server, that each of the window's dumps is the scene
// the headless run dumped, and that each screenshot of the window shows
// what the headless one shows (a marked picture folder/differs-NAME where
// not). False when a run did not end well.
bool PlayBothWays(const Game& game, const std::filesystem::path& script, const std::filesystem::path& folder);

// Up to `most` lines, one an indented line, for a failure message.
std::string Lines(const std::vector<std::string>& lines, size_t most = 12);

// Where a test keeps its runs: LW_SCENARIO_DIR/<name> when set (kept),
// else <scratch>/<name>.
std::filesystem::path Folder(const std::filesystem::path& scratch, const std::string& name);

std::string ReadText(const std::filesystem::path& file);

}  // namespace windowtest
