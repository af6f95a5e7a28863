/*
 * Plays a parsed script against the engine, one command after another, advancing the game by
 * frames between the inputs it sends. Run hands each command to RunCommand, which deals with
 * waits, keys and text itself and passes finger commands to Touch and resize, screenshot and dump
 * to Screen. Locate turns a target into a canvas point, and Frames steps the game and reports
 * whether it still runs, which Ran turns into an Outcome. The point kept in `held` links a press
 * to its later release; while it is set, another finger command or a resize is refused.
 */
#include "app/ScriptRunner.h"

#include <cmath>
#include <functional>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Engine.h"
#include "engine/scene/PointerEvents.h"
#include "engine/templates/SceneDump.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Canvas.h"

namespace app {

namespace {

constexpr int kFinger = 0;  // the runner's one finger

// Parent first, then the children in order. An object being destroyed is skipped with its whole
// subtree. The loop runs over the live child list, so `fn` must not add or remove children.
void Visit(engine::GameObject* o, const std::function<void(engine::GameObject*)>& fn) {
  if (o->IsDestroying()) return;
  fn(o);
  for (auto& child : o->Children()) Visit(child.get(), fn);
}

// 'text', built by appending (g++ 12 warns wrongly about "'" + temporary).
std::string Quote(const std::string& text) {
  std::string out(1, '\'');
  out += text;
  out += '\'';
  return out;
}

// Under a canvas, its own rect in canvas units; a bare rect tree (test
// scenes) lives in canvas units already.
engine::Vector2 CentreOf(const engine::RectTransform& rt) {
  if (auto r = engine::Canvas::CanvasRectOf(rt.gameObject())) return r->center();
  engine::Vector3 c[4];
  rt.GetWorldCorners(c);
  // The mean of the four corners is the rect's centre even when the rect is rotated or scaled.
  return engine::Vector2{(c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4};
}

long long FramesFor(float seconds, float step) {
  if (seconds <= 0 || step <= 0) return 0;
  return static_cast<long long>(std::ceil(seconds / step - 1e-4));
}

}  // namespace

// An exact path wins. Otherwise the whole tree is searched for paths ending in "/" + path; the
// slash makes whole names match, so "Button" finds "Menu/Button" but not "Menu/BigButton".
engine::GameObject* ScriptRunner::FindObject(const std::string& path, std::string& error) const {
  if (engine::GameObject* exact = engine.Find(path)) return exact;
  std::vector<engine::GameObject*> active, inactive;
  const std::string suffix = "/" + path;
  for (auto& root : engine.Roots())
    Visit(root.get(), [&](engine::GameObject* o) {
      std::string p = o->Path();
      // The size test comes first because the unsigned subtraction after it would wrap for a
      // shorter path.
      if (p.size() > suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
        (o->activeInHierarchy() ? active : inactive).push_back(o);
    });
  if (!active.empty()) {
    if (active.size() > 1)
      engine::Log::Warning("Script path '" + path + "' matches " + std::to_string(active.size()) + " objects; using '" +
                           active[0]->Path() + "'");
    return active[0];
  }
  // An inactive match is still returned, without an error, so that Locate can say the object is
  // not active instead of claiming there is none.
  if (!inactive.empty()) return inactive[0];
  error = "no object at '" + path + "'";
  return nullptr;
}

// A point is passed through as it is, with no check of what lies there. On the other routes an
// empty result comes with `error` filled, by FindObject or here.
std::optional<engine::Vector2> ScriptRunner::Locate(const ScriptTarget& target, std::string& error) const {
  if (target.isPoint) return target.point;
  engine::GameObject* o = FindObject(target.path, error);
  if (!o) return std::nullopt;
  if (!o->activeInHierarchy()) {
    error = Quote(o->Path()) + " is not active";
    return std::nullopt;
  }
  const engine::RectTransform* rt = o->rectTransform();
  if (!rt) {
    error = Quote(o->Path()) + " is not on the canvas (it has no rect); tap a point X,Y instead";
    return std::nullopt;
  }
  return CentreOf(*rt);
}

std::vector<engine::Vector2> ScriptRunner::Controls() const {
  std::vector<engine::Vector2> out;
  const engine::EventSystem* events = engine::EventSystem::current();
  for (auto& root : engine.Roots())
    Visit(root.get(), [&](engine::GameObject* o) {
      // Leaves the lambda for this object alone; Visit still goes on to its children.
      if (!o->activeInHierarchy() || !o->rectTransform()) return;
      bool handles = false;
      for (auto& c : o->Components())
        if (!c->IsDestroying() && c->isActiveAndEnabled() &&
            (dynamic_cast<engine::IPointerClickHandler*>(c.get()) ||
             dynamic_cast<engine::IPointerDownHandler*>(c.get())))
          handles = true;
      if (!handles) return;
      const engine::Vector2 centre = CentreOf(*o->rectTransform());
      // Reached only if the topmost thing there is the control or inside it.
      if (events) {
        // A label drawn over its own button is a child of the button, so the button counts. A
        // popup covering the button is not, so the button is left out. Without an event system
        // this test is skipped.
        engine::GameObject* top = events->RaycastTop(centre);
        if (!top || (top != o && !top->IsChildOf(o))) return;
      }
      out.push_back(centre);
    });
  return out;
}

// The quit flag is read before each frame and once more at the end, so a quit raised during the
// last frame is not missed. A count of 0 runs nothing but still reports a pending quit.
bool ScriptRunner::Frames(long long count) {
  for (long long i = 0; i < count; ++i) {
    if (engine::Platform::quitRequested()) return false;
    if (!options.frame)
      engine.Step(options.step);
    else if (!options.frame())
      return false;
  }
  return !engine::Platform::quitRequested();
}

void ScriptRunner::Pointer(PointerAction action, engine::Vector2 canvasPoint) {
  // A hook replaces the injected touch altogether; sending both would press twice.
  if (options.pointer) return options.pointer(action, canvasPoint);
  switch (action) {
    case PointerAction::Down:
      return engine::Input::InjectTouchDown(kFinger, canvasPoint);
    case PointerAction::Move:
      return engine::Input::InjectTouchMove(kFinger, canvasPoint);
    case PointerAction::Up:
      return engine::Input::InjectTouchUp(kFinger, canvasPoint);
  }
}

void ScriptRunner::BackKey(bool down) {
  if (options.backKey) return options.backKey(down);
  engine::Input::InjectKey(engine::Key::Back, down);
}

std::filesystem::path ScriptRunner::Output(const std::string& file) const {
  std::filesystem::path p(file);
  if (p.is_absolute() || options.outputDir.empty()) return p;
  return options.outputDir / p;
}

// `held` and the state of `pokes` are not reset here, so a second Run on the same runner carries
// on with them.
int ScriptRunner::Run(const Script& script) {
  // Set before the first command because a drop line resolves its relative file against it.
  scriptFolder = script.folder;
  for (const ScriptCommand& c : script.commands) {
    const std::string at = script.name + ":" + std::to_string(c.line) + ": ";
    std::string error;
    switch (RunCommand(c, at, error)) {
      case Outcome::Next:
        break;
      case Outcome::ScriptQuit:
        return 0;
      case Outcome::GameQuit:
        engine::Log::Message("Script " + at + "the game asked to quit; the script stops here");
        return 0;
      case Outcome::Failed:
        engine::Log::Error("Script " + at + error + " (\"" + c.text + "\")");
        return 1;
    }
  }
  return 0;
}

ScriptRunner::Outcome ScriptRunner::RunCommand(const ScriptCommand& c, const std::string& at, std::string& error) {
  using Kind = ScriptCommand::Kind;
  switch (c.kind) {
    case Kind::Wait:
      // With the default step, a wait of 0.5 s runs 30 frames.
      return Ran(Frames(FramesFor(c.seconds, options.step)));
    case Kind::Frames:
      return Ran(Frames(c.frames));
    case Kind::Tap:
    case Kind::Press:
    case Kind::Release:
    case Kind::Drag:
    case Kind::Poke:
      return Touch(c, error);
    case Kind::KeyBack: {
      BackKey(true);
      bool running = Frames(1);
      // The release is sent even when the game quit during the first frame, so the key is not left
      // down; the second frame is then skipped.
      BackKey(false);
      return Ran(running && Frames(1));
    }
    case Kind::KeyEnter:
    case Kind::KeyBackspace: {
      if (options.editKey) {
        options.editKey(c.kind == Kind::KeyEnter);
        // The hook presses and releases in one call, so both frames follow it. The command takes
        // two frames, as on the injected route below.
        return Ran(Frames(2));
      }
      const engine::Key key = c.kind == Kind::KeyEnter ? engine::Key::Return : engine::Key::Backspace;
      engine::Input::InjectKey(key, true);
      bool running = Frames(1);
      engine::Input::InjectKey(key, false);
      return Ran(running && Frames(1));
    }
    case Kind::Type:
      if (options.type)
        options.type(c.typed);
      else
        engine::Input::InjectText(c.typed);
      return Ran(Frames(1));
    case Kind::Compose:
      engine::Input::InjectComposition(c.typed, engine::Unicode::Length(c.typed));
      return Ran(Frames(1));
    case Kind::Drop: {
      // A window hands over an absolute path; a relative one is taken from
      // the script's folder (the working folder for a script given as text).
      std::error_code ec;
      std::filesystem::path file = c.file;
      if (file.is_relative() && !scriptFolder.empty()) file = scriptFolder / file;
      file = std::filesystem::absolute(file, ec);
      // If no absolute path can be formed, the file goes in as the script wrote it.
      engine::Input::InjectDropFile((ec ? std::filesystem::path(c.file) : file).string());
      return Ran(Frames(1));
    }
    case Kind::Resize:
    case Kind::Screenshot:
    case Kind::Dump:
      return Screen(c, at, error);
    case Kind::Quit:
      return Outcome::ScriptQuit;
  }
  return Outcome::Next;
}

// The finger is up on entry to everything but a release. Press sets `held` and release clears it;
// tap, drag and poke send their own Up before returning, even if the game quits half way.
ScriptRunner::Outcome ScriptRunner::Touch(const ScriptCommand& c, std::string& error) {
  using Kind = ScriptCommand::Kind;
  auto fail = [&](const std::string& what) {
    error = what;
    return Outcome::Failed;
  };
  // Handled before the check below, as the one command that needs a held press.
  if (c.kind == Kind::Release) {
    if (!held) return fail("nothing is pressed");
    Pointer(PointerAction::Up, *held);
    held.reset();
    return Ran(Frames(1));
  }
  if (held) return fail("a press is still held; release it first");
  bool running = true;
  switch (c.kind) {
    case Kind::Tap:
    case Kind::Press: {
      // Locate has already written the reason into `error`, so a failure returns without `fail`.
      auto p = Locate(c.target, error);
      if (!p) return Outcome::Failed;
      Pointer(PointerAction::Down, *p);
      running = Frames(1);
      if (c.kind == Kind::Tap) {
        Pointer(PointerAction::Up, *p);
        running = running && Frames(1);
      } else {
        // Keeps the point, not the object: the release lifts the finger here even if the object
        // has moved since.
        held = p;
      }
      break;
    }
    case Kind::Drag: {
      auto from = Locate(c.target, error);
      if (!from) return Outcome::Failed;
      // Both ends are found before the finger goes down, so a bad second target leaves no press
      // behind.
      auto to = Locate(c.to, error);
      if (!to) return Outcome::Failed;
      Pointer(PointerAction::Down, *from);
      running = Frames(1);
      // At least one move is made, even for a drag of 0 s. A drag of 0.1 s at 1/60 gives 6 moves
      // with t from 1/6 to 1, so the last one lands on `to`; with the down and up frames it takes
      // 8 frames.
      long long steps = std::max<long long>(1, FramesFor(c.seconds, options.step));
      for (long long i = 1; i <= steps && running; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Pointer(PointerAction::Move, *from + (*to - *from) * t);
        running = Frames(1);
      }
      Pointer(PointerAction::Up, *to);
      running = running && Frames(1);
      break;
    }
    case Kind::Poke: {
      const std::vector<engine::Vector2> controls = Controls();
      // With nothing to tap, the poke spends one frame instead of two and draws no random number.
      // It also keeps `size() - 1` below from wrapping.
      if (controls.empty()) return Ran(Frames(1));
      // The generator starts from options.seed, so the same seed and the same lists of controls
      // repeat the same choices.
      const engine::Vector2 p = controls[std::uniform_int_distribution<size_t>(0, controls.size() - 1)(pokes)];
      Pointer(PointerAction::Down, p);
      running = Frames(1);
      Pointer(PointerAction::Up, p);
      running = running && Frames(1);
      break;
    }
    default:
      break;
  }
  return Ran(running);
}

ScriptRunner::Outcome ScriptRunner::Screen(const ScriptCommand& c, const std::string& at, std::string& error) {
  using Kind = ScriptCommand::Kind;
  auto fail = [&](const std::string& what) {
    error = what;
    return Outcome::Failed;
  };
  switch (c.kind) {
    case Kind::Resize:
      // `held` is a canvas point found before the resize, and the layout may change under it.
      if (held) return fail("a press is still held; release it first");
      if (!options.resize) return fail("this run cannot change the screen's size");
      if (!options.resize(c.width, c.height, error)) return Outcome::Failed;
      // The hook's new size takes effect at the next frame, so one is run before the following
      // command.
      return Ran(Frames(1));
    case Kind::Screenshot: {
      std::filesystem::path file = Output(c.file);
      if (!options.screenshot) {
        engine::Log::Warning("Script " + at + "no renderer to take screenshots with; " + file.string() + " skipped");
        // A missing renderer is not a failure: the script goes on, and the same script can serve
        // runs with and without one.
        return Outcome::Next;
      }
      std::error_code ec;
      // The error code overload does not throw; a folder that could not be made is not reported at
      // this point.
      if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
      bool ok = false;
      std::string reason;
      try {
        ok = options.screenshot(file, reason);
      } catch (const std::exception& e) {
        reason = e.what();
      }
      if (!ok) return fail("screenshot " + file.string() + " failed: " + (reason.empty() ? "no reason given" : reason));
      return Outcome::Next;
    }
    case Kind::Dump:
      if (!engine::SceneDump::WriteFile(engine, Output(c.file), error)) return Outcome::Failed;
      return Outcome::Next;
    default:
      return Outcome::Next;
  }
}

}  // namespace app
