#pragma once
// The command line of the game, parsed once by the app and handed down.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
  bool headless = false;
  bool fullscreen = false;
  int width = 1280, height = 720;
  std::string resourcesDir;  // empty: "resources" next to the executable
  std::string dataDir;       // empty: the user's data folder
  std::string lang;          // empty: the system language
  std::optional<unsigned> seed;
  std::string script;
  // --mouse: a headless script's pointer is the mouse at whole pixels, as in
  // a window, instead of a finger.
  bool mouse = false;
  std::string screenshotDir;
  std::string screenshot;  // one screenshot after the run (headless)
  std::string soundLog;
  // --fake-microphone FILE: a WAV file heard in real time in place of the
  // microphone, so a headless run (and its tests) can record a voice take.
  std::string fakeMicrophone;
  int frames = -1;  // headless without a script: frames to run
  // Headless: draw every frame (as a window would) and write each frame's
  // CPU time in microseconds, one a line, to this file.
  std::string frameTimes;
  // --renderer: "software", "accelerated" or "auto" (empty: $LW_RENDERER,
  // else auto: accelerated where there is a GPU).
  std::string renderer;
  bool help = false;
  bool version = false;  // --version: print the version and end
  // --validate [DIR]: check the resource store (DIR, else --resources, else
  // the default folder), print the report and end; no window, no sound.
  bool validate = false;
  std::string validateDir;
  // --import-pack FILE: add the shared pack FILE to the own packs of the
  // data folder, print one line and end (0 imported, 1 refused, 3 its id is
  // already there: say --keep-both or --replace).
  std::string importPack;
  bool importKeepBoth = false;
  bool importReplace = false;
};

// Parses the arguments after the program name. On a mistake returns nothing
// and fills `error` with one line naming the bad argument.
std::optional<AppOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* Usage();
// "software", "accelerated" or "auto".
bool IsRendererName(const std::string& name);

}  // namespace app
