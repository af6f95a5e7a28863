#pragma once
// What a script run in a real window needs of it: the mouse and the back key
// as a person at the desktop works them, a new window size as a window
// manager gives it, and what the window shows.
//
// What a caller may rely on:
// - On X11 with the XTEST extension (any X server, Xvfb included) the mouse
//   and the keys go in through the X server: the game receives them from
//   SDL exactly as from real devices, window position and focus included.
//   Every call returns once the server has sent the events on. The mouse
//   starts beside the window when there is room: make this before the
//   window is shown.
// - Elsewhere (another video driver, no XTEST) they are pushed into SDL's
//   event queue as the devices' events instead; throughTheServer() is false
//   and how() says why.
// - Capture reads the window's pixels back from the X server: what the
//   person sees, not what the renderer meant to show. Null, with an error,
//   where there is no X server to ask.
// - Resize returns once the window has the new size and SDL has seen it
//   (its events wait in SDL's queue for the next frame), or with an error
//   after two seconds.
// - The X libraries are loaded when this is made, not linked: the game
//   needs none of this to run.

#include <memory>
#include <string>

#include "engine/math/Vector.h"

struct SDL_Surface;
struct SDL_Window;

namespace app {

class WindowAutomation {
 public:
  explicit WindowAutomation(SDL_Window* window_);
  ~WindowAutomation();
  WindowAutomation(const WindowAutomation&) = delete;
  WindowAutomation& operator=(const WindowAutomation&) = delete;

  bool throughTheServer() const;
  // One line for the log: which way input goes, and why.
  const std::string& how() const { return description; }

  // The pointer to a point in window coordinates (those of mouse events).
  void MoveMouse(engine::Vector2 windowPoint);
  void LeftButton(bool down);
  void BackKey(bool down);
  // Enter or Backspace, pressed and released.
  void EditKey(bool enter);
  // Types the text on the keyboard: letters, digits and spaces as key
  // presses through the X server (with Shift for capitals), so the game's
  // text input receives them as from a keyboard; any other character (and
  // every character without the server) as SDL's text-input event.
  void Type(const std::string& text);
  bool Resize(int width, int height, std::string& error);
  // What the window shows, as RGB pixels; the caller frees it.
  SDL_Surface* Capture(std::string& error);

  struct X11;  // the X server's side, when there is one

 private:
  SDL_Window* window;
  std::unique_ptr<X11> x11;
  std::string description;
  engine::Vector2 mouse;  // where the pushed mouse is (without the server)
};

}  // namespace app
