#pragma once
// Input: the raw state of touches, keys and the accelerometer, as the game
// reads it during a frame. Platform events (SDL) are fed in as they arrive
// and take effect together at the start of the next frame, in the Input
// phase (the event system drives that, see EventSystem.h).
//
// - Touches: every finger on the screen, with a small finger id (the lowest
//   one free when the finger went down, so the first finger is 0), its phase
//   and position. The mouse counts as a touch with finger id -1 while its
//   left button is down. A touch that begins and ends within one frame still
//   shows as Began in that frame and as Ended in the next one.
// - Keys: Escape and the Android back key are both Key::Back.
// - The accelerometer: in units of gravity, zero where the device has none.
//
// - Text: what a keyboard or an input method types (SDL_TEXTINPUT), the
//   composition an input method shows before it commits (SDL_TEXTEDITING),
//   backspace (repeats included) and Enter, as one list of edits a frame in
//   arrival order, read by the focused text field. Text input is on only
//   between StartTextInput and StopTextInput.
// - A file dropped on the window (SDL_DROPFILE) raises onFileDropped with
//   its path during the frame's update; the name is copied and SDL's copy
//   freed when it is fed.
//
// Tests and the automation runner inject events through the same path: the
// Inject* functions build the SDL event a device would send and feed it.

#include <string>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/scene/Event.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;  // -1 for the mouse
  TouchPhase phase = TouchPhase::Began;
  Vector2 position;        // window pixels, origin upper-left
  Vector2 deltaPosition;   // window pixels moved during this frame
  Vector2 canvasPosition;  // canvas units, origin lower-left
};

enum class Key { Back, Return, Space, Left, Right, Up, Down, Backspace };

// One edit of a text being typed.
struct TextEdit {
  // Insert: `text` is committed. Compose: `text` is the input method's
  // composition so far (empty: it ended), `cursor` its caret in characters.
  // Backspace: one character before the caret goes. Submit: Enter.
  enum class Kind { Insert, Compose, Backspace, Submit } kind = Kind::Insert;
  std::string text;
  int cursor = 0;
};

// What the event system receives from Input, in arrival order.
struct PointerSample {
  // Leave: the mouse left the window.
  enum class Kind { Down, Move, Up, Cancel, Leave } kind = Kind::Move;
  int pointerId = -1;  // -1 the mouse, otherwise the touch's finger id
  Vector2 screenPosition;
};

class Input {
 public:
  // --- Fed by the platform ----------------------------------------------------
  // Queues an SDL event (mouse, finger, key, sensor, window size and
  // background events; others are ignored). Safe at any time on the main
  // thread; takes effect at the next Update.
  static void Feed(const SDL_Event& event);
  // The window size in the units of mouse coordinates (the app sets it at
  // start; window resize events keep it current). Default 1280x720.
  static void SetScreenSize(int width, int height);
  static int screenWidth();
  static int screenHeight();
  // The canvas is 2048 units wide; its height follows the window's aspect.
  static Vector2 canvasSize();
  static Vector2 ScreenToCanvas(Vector2 pixel);
  static Vector2 CanvasToScreen(Vector2 canvas);
  // Opens the first accelerometer SDL reports, if any (after SDL_Init).
  static void OpenSensors();
  static void CloseSensors();

  // Text input on (an input method may open, an on-screen keyboard show)
  // near `caretArea` (canvas units), or off. Safe without a window.
  static void StartTextInput(Rect caretArea);
  static void StopTextInput();
  static bool textInputActive();

  // --- Read by the game ----------------------------------------------------------
  // This frame's text edits, in arrival order (empty while text input is off).
  static const std::vector<TextEdit>& FrameTextEdits();
  // Raised in Update for each file dropped on the window, with its path.
  static Event<const std::string&>& onFileDropped();
  static int touchCount();
  static const Touch& GetTouch(int index);  // asserts on a bad index
  static const std::vector<Touch>& touches();
  static bool GetKeyDown(Key key);  // went down during this frame
  static bool GetKey(Key key);      // held
  static bool GetKeyUp(Key key);    // went up during this frame
  static Vector3 acceleration();
  // The mouse pointer, in window pixels (the last position reported).
  static Vector2 mousePosition();
  static bool mousePresent();

  // --- Injection (tests, automation runner) -----------------------------------------
  // `finger` is the injected finger's device id; the touch gets the lowest free
  // finger id when it goes down, like a real finger.
  static void InjectTouchDown(int finger, Vector2 canvasPoint);
  static void InjectTouchMove(int finger, Vector2 canvasPoint);
  static void InjectTouchUp(int finger, Vector2 canvasPoint);
  static void InjectMouseMove(Vector2 canvasPoint);
  static void InjectMouseDown(Vector2 canvasPoint);
  static void InjectMouseUp(Vector2 canvasPoint);
  static void InjectKey(Key key, bool down);
  // Committed text as SDL_TEXTINPUT events (split at character boundaries
  // into events that fit SDL's 32 bytes), and an input method's composition.
  static void InjectText(const std::string& utf8);
  static void InjectComposition(const std::string& utf8, int cursor);
  static void InjectDropFile(const std::string& path);
  // In units of gravity.
  static void InjectAcceleration(Vector3 acceleration);
  // The app going to the background: every touch is cancelled.
  static void InjectBackground();

  // --- Driven by the event system ----------------------------------------------------
  // Applies the events queued since the last frame; the pointer samples of
  // this frame are then in FrameSamples().
  static void Update();
  static const std::vector<PointerSample>& FrameSamples();
  // Back to the start state (no touches, nothing queued, default size).
  static void Reset();
};

}  // namespace engine
