#pragma once
// An automation script: one command a line, read whole before anything runs
// so that a mistake anywhere stops the run before it starts.
//
//   wait SECONDS                 let the game run (whole frames, rounded up)
//   frames N                     run N frames
//   tap PATH | tap X,Y           press and release (one frame each) at the
//                                centre of the object at PATH, or at a canvas point
//   press PATH | press X,Y       press and hold
//   release                      let go where the press was
//   drag FROM to TO SECONDS      press at FROM, move to TO over SECONDS, release
//   key back|enter|backspace     the back key, Enter, Backspace
//   type TEXT                    type TEXT (UTF-8; quote it for spaces) into
//                                the focused text field, as a keyboard's
//                                text input would, and run one frame
//   compose TEXT                 an input method's composition, shown
//                                underlined until typed ("compose" with ""
//                                ends it), and one frame
//   drop FILE                    drop a file on the window, and one frame; a
//                                relative FILE is taken from the script's folder
//   poke                         tap a control chosen at random (seeded by
//                                --seed) among those a tap would reach now:
//                                active objects on the canvas handling a press
//                                or a click, topmost at their centre; one
//                                frame of waiting when there is none
//   resize WxH                   the window (headless: the picture) takes a new
//                                size in pixels, as a person resizing it would,
//                                and one frame runs at that size
//   screenshot FILE              save what is on the screen as PNG
//   dump FILE                    write the scene as JSON
//   quit                         stop here
//
// PATH is a path of object names ("MainMenu/Buttons/Flashcards"), from a
// scene root or, if no root starts it, ending any object's path; quote it
// when a name has spaces ("Menu/Play Button"). X,Y are canvas units (2048
// wide, y up). '#' starts a comment; blank lines are allowed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace app {

struct ScriptTarget {
  bool isPoint = false;
  engine::Vector2 point;
  std::string path;
  std::string Describe() const;
};

struct ScriptCommand {
  enum class Kind {
    Wait,
    Frames,
    Tap,
    Press,
    Release,
    Drag,
    KeyBack,
    KeyEnter,
    KeyBackspace,
    Type,
    Compose,
    Drop,
    Poke,
    Resize,
    Screenshot,
    Dump,
    Quit
  };
  Kind kind = Kind::Wait;
  int line = 0;
  std::string text;  // the line as written, without its comment
  float seconds = 0;
  long long frames = 0;
  int width = 0, height = 0;  // resize
  ScriptTarget target, to;
  std::string file;
  std::string typed;  // type, compose
};

struct Script {
  // The commands a script may use, as the parser's messages and --help name
  // them.
  static constexpr const char* kCommands =
      "wait, frames, tap, press, release, drag, key back, key enter, key backspace, type, compose, drop, poke, "
      "resize, screenshot, dump, quit";

  std::string name;
  // The folder the script was read from (empty for a parsed text).
  std::filesystem::path folder;
  std::vector<ScriptCommand> commands;

  // Nothing on a mistake, with `error` naming the script, the line and what
  // is wrong ("smoke.script:3: unknown command 'tapp'").
  static std::optional<Script> Parse(const std::string& text, const std::string& name, std::string& error);
  static std::optional<Script> Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace app
