#pragma once
// Runs an automation script against the live engine on a fixed step. Pointer
// commands go in as one finger through the same injection path tests use
// (engine/input/Input.h), or through the hooks a windowed run gives (the
// mouse of a real window); a tap is a press in one frame and a release in
// the next. A command that cannot be carried out (a path that names no
// active object on the canvas, a release without a press, a file that
// cannot be written, a size the window does not take) logs the script's
// name, the line and what went wrong, and stops the run.

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Script.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace app {

enum class PointerAction { Down, Move, Up };

struct RunnerOptions {
  float step = 1.0f / 60.0f;
  // Chooses the controls `poke` taps.
  unsigned seed = 0;
  // Relative screenshot and dump files go here (empty: the working folder).
  std::filesystem::path outputDir;
  // Saves what is on the screen as PNG; false (with an error) when it cannot.
  // Unset (no renderer), screenshot lines are skipped with a warning.
  std::function<bool(const std::filesystem::path& file, std::string& error)> screenshot;
  // Where the finger goes down, moves and lifts, in canvas units. Unset: an
  // injected touch.
  std::function<void(PointerAction action, engine::Vector2 canvasPoint)> pointer;
  // The back key goes down or up. Unset: an injected key.
  std::function<void(bool down)> backKey;
  // Enter (true) or Backspace pressed and released, and text typed. Unset:
  // injected keys and text-input events.
  std::function<void(bool enter)> editKey;
  std::function<void(const std::string& text)> type;
  // Runs one frame of `step`; false once the game should end. Unset: one
  // Engine::Step.
  std::function<bool()> frame;
  // Gives the screen a new size in pixels, taking effect at the next frame;
  // false (with an error) when it cannot. Unset: resize lines fail.
  std::function<bool(int width, int height, std::string& error)> resize;
};

class ScriptRunner {
 public:
  ScriptRunner(engine::Engine& engine_, RunnerOptions options_) : engine(engine_), options(std::move(options_)) {}

  // Runs the commands in order. 0 when every command ran (or the script or
  // the game quit), 1 after a command failed.
  int Run(const Script& script);

  // The object a script path names: from a scene root, else the first active
  // object whose path ends with it. Null with `error` when there is none.
  engine::GameObject* FindObject(const std::string& path, std::string& error) const;
  // Where a target is on the canvas.
  std::optional<engine::Vector2> Locate(const ScriptTarget& target, std::string& error) const;
  // The centres of the controls a tap would reach now, in hierarchy order.
  std::vector<engine::Vector2> Controls() const;

 private:
  // What one command led to: the next command, the end of the script (a
  // quit line, or the game asked to quit), or a failure with its reason.
  enum class Outcome { Next, ScriptQuit, GameQuit, Failed };
  Outcome RunCommand(const ScriptCommand& c, const std::string& at, std::string& error);
  // tap, press, release, drag and poke: the finger on the canvas.
  Outcome Touch(const ScriptCommand& c, std::string& error);
  // resize, screenshot and dump: the screen and what is written of it.
  Outcome Screen(const ScriptCommand& c, const std::string& at, std::string& error);
  static Outcome Ran(bool running) { return running ? Outcome::Next : Outcome::GameQuit; }
  bool Frames(long long count);  // false once the game asked to quit
  void Pointer(PointerAction action, engine::Vector2 canvasPoint);
  void BackKey(bool down);
  std::filesystem::path Output(const std::string& file) const;
  std::filesystem::path scriptFolder;  // of the script running

  engine::Engine& engine;
  RunnerOptions options;
  std::optional<engine::Vector2> held;  // where the finger is down
  std::mt19937 pokes{options.seed};
};

}  // namespace app
