/*
 * Turns the program's arguments into an AppOptions and holds the help text that describes them.
 * ParseCommandLine walks the arguments once from left to right, and checks which options may go
 * together only after that walk, so their order does not matter to those checks. The first mistake
 * ends the parse with an empty result and one sentence in the caller's error string. The help text
 * takes its list of script commands from Script::kCommands, so that list is not written out a
 * second time here.
 */
#include "app/AppOptions.h"

#include <cstdlib>
#include <string>

#include "app/Script.h"

namespace app {

namespace {

// The script's commands in parentheses, wrapped under the options'
// descriptions.
std::string ScriptCommands() {
  // As wide as the column where the option descriptions start in Usage; the two must change
  // together.
  const std::string indent(23, ' ');
  constexpr size_t kWidth = 80;
  std::string out, line = indent + "(";
  std::string list = Script::kCommands;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find(", ", start);
    const bool last = end == std::string::npos;
    const std::string item = list.substr(start, last ? std::string::npos : end - start) + (last ? ")" : ",");
    // The 1 is the space before the item: a line of 70 characters takes an item of 9 (80 in all),
    // while one of 10 starts a new line. The second condition keeps the opening parenthesis from
    // being left alone on a line when the first item is too long.
    if (line.size() + 1 + item.size() > kWidth && line.size() > indent.size() + 1) {
      out += line + "\n";
      line = indent;
    } else if (line.back() != '(') {
      line += " ";
    }
    line += item;
    start = last ? list.size() : end + 2;
  }
  // The loop adds a line to the result only when the next one begins, so the last line is still
  // waiting here.
  return out + line + "\n";
}

}  // namespace

// Built on the first call and kept in a static, so the returned pointer stays good for the rest of
// the run. The defaults are written out by hand: the 60 frames, for example, repeat the fallback
// in RunHeadless.
const char* Usage() {
  static const std::string text =
      std::string(
          "usage: littlewords [--windowed|--fullscreen] [--size WxH] [--resources DIR] [--data-dir DIR]\n"
          "                   [--lang CODE] [--seed N] [--renderer software|accelerated|auto]\n"
          "       littlewords --validate [DIR]\n"
          "       littlewords --import-pack FILE [--keep-both|--replace] [--data-dir DIR]\n"
          "       littlewords --help | --version\n"
          "       littlewords --headless [--script FILE] [--frames N] [--screenshot FILE]\n"
          "                   [--screenshot-dir DIR] [--sound-log FILE] [--fake-microphone FILE]\n"
          "                   [other options]\n"
          "\n"
          "  --windowed, --fullscreen  in a window (the default) or on the whole screen\n"
          "  --size WxH           the window's size in pixels (1280x720)\n"
          "  --resources DIR      the resource store (default: resources/ beside the\n"
          "                       program, or ../share/littlewords/resources from it\n"
          "                       once installed)\n"
          "  --data-dir DIR       where the settings are kept (default:\n"
          "                       $XDG_DATA_HOME/littlewords or ~/.local/share/littlewords)\n"
          "  --lang CODE          take CODE (pt, en, es, de, fr, it, ja, zh...) as the\n"
          "                       device's language\n"
          "  --seed N             a fixed random seed, to replay a run exactly\n"
          "  --help, --version    this text; the version\n"
          "  --renderer KIND      software: SDL's software rasteriser; accelerated: OpenGL\n"
          "                       or the like; auto (the default): accelerated where the\n"
          "                       machine has a GPU. LW_RENDERER=KIND does the same.\n"
          "  --headless           no window and no sound card, a fixed step of 1/60 s\n"
          "  --script FILE        run the automation commands in FILE, then end\n") +
      ScriptCommands() +
      "                       without --headless in the window, on the same fixed\n"
      "                       step, the mouse and keys going through the window system\n"
      "  --screenshot-dir DIR where a script's screenshots and dumps go\n"
      "  --mouse              headless: the script's pointer is the mouse at whole\n"
      "                       pixels, as in a window (default: a finger)\n"
      "  --frames N           without a script: run N frames (60), then end\n"
      "  --screenshot FILE    without a script: save the last frame as PNG\n"
      "  --sound-log FILE     write one line per sound started\n"
      "  --fake-microphone FILE  record from this WAV file, heard in real time, instead\n"
      "                       of the microphone\n"
      "  --frame-times FILE   draw every frame as a window would and write each\n"
      "                       frame's CPU time (microseconds) to FILE\n"
      "  --validate [DIR]     check the resource store (DIR or the --resources folder),\n"
      "                       print its coverage per language and every fault, exit 1\n"
      "                       on any fault\n"
      "  --import-pack FILE   add the shared pack FILE (.lwpack) to the family's own\n"
      "                       packs and end: 0 imported, 1 refused, 3 a pack with its\n"
      "                       id is already there (then --keep-both adds it as a\n"
      "                       second pack, --replace puts it in the old one's place)\n";
  return text.c_str();
}

namespace {
// Accepts only a string that is a number to its end: "12x" stops at the x and is refused. A number
// too large for long long comes back from strtoll as the type's limit, which the callers' narrower
// ranges then refuse. On failure, out keeps its old value.
bool ParseInt(const std::string& s, long long min, long long max, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || v < min || v > max) return false;
  out = v;
  return true;
}
}  // namespace

// Shared by --renderer and the LW_RENDERER variable. RendererKindFor maps these names to kinds and
// treats whatever it does not recognise as automatic, so a new name has to be added there too.
bool IsRendererName(const std::string& name) { return name == "software" || name == "accelerated" || name == "auto"; }

// The program's own name must not be among args, since it would be refused as an unknown argument.
// When an option is repeated, its last value wins.
std::optional<AppOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it. One that starts with "--" counts as missing, so
    // "--script --headless" reports that --script needs a value instead of reading a file of that
    // name.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--windowed") {
      o.fullscreen = false;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      auto x = v.find('x');
      long long w = 0, h = 0;
      // For "1280x720" the split is at index 4, giving "1280" and "720". In "1280x720x2" the
      // second part is "720x2", which ParseInt refuses.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, 16384, w) ||
          !ParseInt(v.substr(x + 1), 64, 16384, h)) {
        error = "--size wants WIDTHxHEIGHT (for example 1280x720), not '" + v + "'";
        return std::nullopt;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (a == "--resources") {
      if (!value(o.resourcesDir)) return std::nullopt;
    } else if (a == "--validate") {
      o.validate = true;
      // The folder is optional, so this looks ahead instead of calling value(), which would make
      // its absence an error. Left empty, RunApp falls back to the --resources folder and then to
      // the default.
      if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1].rfind("--", 0) != 0) o.validateDir = args[++i];
    } else if (a == "--import-pack") {
      if (!value(o.importPack)) return std::nullopt;
    } else if (a == "--keep-both") {
      o.importKeepBoth = true;
    } else if (a == "--replace") {
      o.importReplace = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--lang") {
      if (!value(o.lang)) return std::nullopt;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      // The upper bound is the largest 32-bit unsigned number, so the cast below loses nothing.
      // Zero is a seed like any other: RunApp's services test whether a seed is present, not its
      // value.
      if (!ParseInt(v, 0, 4294967295LL, n)) {
        error = "--seed wants a whole number, not '" + v + "'";
        return std::nullopt;
      }
      o.seed = static_cast<unsigned>(n);
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--mouse") {
      o.mouse = true;
    } else if (a == "--screenshot-dir") {
      if (!value(o.screenshotDir)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--sound-log") {
      if (!value(o.soundLog)) return std::nullopt;
    } else if (a == "--fake-microphone") {
      if (!value(o.fakeMicrophone)) return std::nullopt;
    } else if (a == "--frame-times") {
      if (!value(o.frameTimes)) return std::nullopt;
    } else if (a == "--renderer") {
      if (!value(o.renderer)) return std::nullopt;
      // Giving auto differs from leaving the option out: only an empty name lets RendererKindFor
      // look at LW_RENDERER.
      if (!IsRendererName(o.renderer)) {
        error = "--renderer wants software, accelerated or auto, not '" + o.renderer + "'";
        return std::nullopt;
      }
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      // Zero is allowed, but RunHeadless has already stepped once to build the starting scene, so
      // 0 and 1 both run one frame.
      if (!ParseInt(v, 0, 10000000, n)) {
        error = "--frames wants a whole number, not '" + v + "'";
        return std::nullopt;
      }
      o.frames = static_cast<int>(n);
    } else {
      error = "unknown argument '" + a + "'";
      return std::nullopt;
    }
  }
  if (!o.headless) {
    // A script may run in the window too; its folder goes with it.
    const char* headlessOnly = !o.screenshotDir.empty() && o.script.empty() ? "--screenshot-dir"
                               : !o.screenshot.empty()                      ? "--screenshot"
                               : o.frames >= 0                              ? "--frames"
                               : !o.frameTimes.empty()                      ? "--frame-times"
                                                                            : nullptr;
    // Asking for help or the version lifts this check only; the ones below still apply.
    if (headlessOnly && !o.help && !o.version) {
      error = std::string(headlessOnly) + " works only with --headless" +
              (o.script.empty() && !o.screenshotDir.empty() ? " or a --script" : "");
      return std::nullopt;
    }
  }
  if ((o.importKeepBoth || o.importReplace) && o.importPack.empty()) {
    error = std::string(o.importKeepBoth ? "--keep-both" : "--replace") + " works only with --import-pack FILE";
    return std::nullopt;
  }
  // Without this, ImportPackAndEnd would quietly choose to keep both. With neither flag it asks,
  // and an id already there ends with status 3.
  if (o.importKeepBoth && o.importReplace) {
    error = "--keep-both and --replace cannot go together";
    return std::nullopt;
  }
  if (o.mouse && (!o.headless || o.script.empty())) {
    error = "--mouse works only with --headless and a --script (in a window a script always uses the mouse)";
    return std::nullopt;
  }
  // RunHeadless returns right after a script, before its own screenshot, and counts frames only
  // without one, so both options would otherwise be ignored silently.
  if (!o.script.empty() && (o.frames >= 0 || !o.screenshot.empty())) {
    error = "a --script runs its own frames and screenshots; leave out --frames and --screenshot";
    return std::nullopt;
  }
  return o;
}

}  // namespace app
