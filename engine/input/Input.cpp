// Raw input state.
// [SECTION] state
// [SECTION] feeding and injection
// [SECTION] the frame update
// [SECTION] reading
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>

#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/CanvasSpace.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page's hidden text input (web/shell/textinput.js), where it has one.
EM_JS(void, lw_page_text_input_start, (int x, int y, int w, int h), {
  if (window.LW_TEXT_INPUT) window.LW_TEXT_INPUT.start(x, y, w, h);
});
EM_JS(void, lw_page_text_input_stop, (), {
  if (window.LW_TEXT_INPUT) window.LW_TEXT_INPUT.stop();
});
#endif

namespace engine {

// [SECTION] state ---------------------------------------------------------------------

namespace {

// Device ids of injected events: chosen far from what SDL hands out.
constexpr SDL_TouchID kInjectedTouchDevice = 0x4c57000001LL;
// Must differ from SDL_TOUCH_MOUSEID, since Apply drops mouse events carrying that id as mirrored
// fingers.
constexpr Uint32 kInjectedMouse = 0x4c5700;
// Apply takes readings with this id even when no accelerometer is open, so injected tilt works on
// machines without a sensor.
constexpr SDL_SensorID kInjectedSensor = 0x4c5701;
// Size of the key arrays, which are indexed by the Key value itself. Key::Backspace is the last at
// 7, so a new Key needs a larger count here and a case in both KeyOf and ScancodeOf.
constexpr int kKeyCount = 8;

// Ties a touch the game reads to the SDL device and finger ids that later events name it by. While
// one of the two end flags is set the phase still reads Began; the next Update turns the flag into
// Ended or Canceled.
struct TouchRecord {
  Touch touch;
  SDL_TouchID device = 0;
  SDL_FingerID finger = 0;
  bool endNextFrame = false;  // ended in the frame it began
  bool cancelNextFrame = false;
};

struct State {
  std::vector<SDL_Event> queue;
  // The working list that events change. `touches` is copied from it at the end of Update, so the
  // game reads a list that stays the same until the next Update.
  std::vector<TouchRecord> records;
  std::vector<Touch> touches;  // what the game reads this frame
  std::vector<PointerSample> samples;
  bool keyHeld[kKeyCount] = {};
  bool keyDown[kKeyCount] = {};
  bool keyUp[kKeyCount] = {};
  int width = 1280, height = 720;
  Vector3 acceleration{0, 0, 0};
  SDL_Sensor* sensor = nullptr;
  SDL_SensorID sensorId = -1;
  Vector2 mouse{0, 0};
  bool mouseSeen = false;
  bool mouseDown = false;
  std::vector<std::string> drops;  // the dropped files' names, in queue order
  std::vector<TextEdit> edits;
  bool textInput = false;
  Event<const std::string&> fileDropped;
};

// Created on first use, so callers need not care about the order in which statics of different
// source files are initialised.
State& S() {
  static State state;
  return state;
}

std::optional<Key> KeyOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
      return Key::Back;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    default:
      return std::nullopt;
  }
}

// Picks one scancode for keys that have two, such that KeyOf(ScancodeOf(key)) gives the key back.
// An injected Key::Back therefore travels as AC_BACK, not Escape.
SDL_Scancode ScancodeOf(Key key) {
  switch (key) {
    case Key::Back:
      return SDL_SCANCODE_AC_BACK;
    case Key::Return:
      return SDL_SCANCODE_RETURN;
    case Key::Space:
      return SDL_SCANCODE_SPACE;
    case Key::Left:
      return SDL_SCANCODE_LEFT;
    case Key::Right:
      return SDL_SCANCODE_RIGHT;
    case Key::Up:
      return SDL_SCANCODE_UP;
    case Key::Down:
      return SDL_SCANCODE_DOWN;
    case Key::Backspace:
      return SDL_SCANCODE_BACKSPACE;
  }
  return SDL_SCANCODE_UNKNOWN;
}

// SDL gives finger positions as fractions of the window, so x = 0.5 in a window 1280 wide is pixel
// 640. The size is the one in force when the event is applied, not when it was fed.
Vector2 PixelOfFinger(const SDL_TouchFingerEvent& f) {
  const State& s = S();
  return {f.x * static_cast<float>(s.width), f.y * static_cast<float>(s.height)};
}

// With ids 0 and 2 taken this gives 1. Ended touches hold their id until Update erases their
// record, so a finger going down in the same frame cannot share an id with one that just ended.
// The mouse's -1 never gets in the way, as the search starts at 0.
int LowestFreeFingerId() {
  std::set<int> used;
  for (auto& r : S().records) used.insert(r.touch.fingerId);
  int id = 0;
  while (used.count(id)) ++id;
  return id;
}

// Still on the screen: not ended, and no end waiting for the next frame.
bool Live(const TouchRecord& r) {
  return r.touch.phase != TouchPhase::Ended && r.touch.phase != TouchPhase::Canceled && !r.endNextFrame &&
         !r.cancelNextFrame;
}

// The mouse record stores device 0 and finger 0, so the fingerId test keeps it from being taken
// for a real finger with those ids. The result points into `records` and is invalid once a record
// is added.
TouchRecord* FindRecord(SDL_TouchID device, SDL_FingerID finger) {
  for (auto& r : S().records)
    if (r.touch.fingerId != -1 && r.device == device && r.finger == finger && Live(r)) return &r;
  return nullptr;
}

TouchRecord* MouseRecord() {
  for (auto& r : S().records)
    if (r.touch.fingerId == -1 && Live(r)) return &r;
  return nullptr;
}

void SetCanvas(Touch& t) { t.canvasPosition = Input::ScreenToCanvas(t.position); }

void Sample(PointerSample::Kind kind, int id, Vector2 pixel) { S().samples.push_back({kind, id, pixel}); }

// Starts a touch and its Down sample. A live touch with the same source is ended first, at its
// last known position, so that its Down is matched by an Up before the new Down arrives.
void TouchDown(SDL_TouchID device, SDL_FingerID finger, Vector2 pixel, bool isMouse) {
  State& s = S();
  TouchRecord* existing = isMouse ? MouseRecord() : FindRecord(device, finger);
  if (existing) {
    // A second down without an up in between: the first one was lost.
    existing->touch.phase = TouchPhase::Ended;
    Sample(PointerSample::Kind::Up, existing->touch.fingerId, existing->touch.position);
  }
  TouchRecord r;
  r.device = device;
  r.finger = finger;
  // Chosen while a replaced record is still in the list: if the lost finger had id 0 and no other
  // is down, the new touch gets 1.
  r.touch.fingerId = isMouse ? -1 : LowestFreeFingerId();
  r.touch.phase = TouchPhase::Began;
  r.touch.position = pixel;
  SetCanvas(r.touch);
  s.records.push_back(r);
  Sample(PointerSample::Kind::Down, r.touch.fingerId, pixel);
}

void TouchMove(TouchRecord* r, Vector2 pixel) {
  if (!r) return;
  Vector2 d = pixel - r->touch.position;
  // An event without movement leaves the phase as it is and sends no sample, so a finger resting
  // on the screen stays Stationary.
  if (d.x == 0 && d.y == 0) return;
  // Adds up over the frame: moves of 3 and then 4 pixels give a delta of 7. Update sets it back to
  // zero.
  r->touch.deltaPosition = r->touch.deltaPosition + d;
  r->touch.position = pixel;
  SetCanvas(r->touch);
  // Began outlasts moves in the same frame; otherwise the game could miss the start of a touch
  // that moved at once.
  if (r->touch.phase != TouchPhase::Began) r->touch.phase = TouchPhase::Moved;
  Sample(PointerSample::Kind::Move, r->touch.fingerId, pixel);
}

// Ends a touch at `pixel`. Going through TouchMove first puts the last stretch into deltaPosition
// and sends a Move sample ahead of the Up when the position differs.
void TouchUp(TouchRecord* r, Vector2 pixel, bool cancel) {
  if (!r) return;
  TouchMove(r, pixel);
  if (r->touch.phase == TouchPhase::Began) {
    // Let the game see the touch begin before it ends.
    (cancel ? r->cancelNextFrame : r->endNextFrame) = true;
  } else {
    r->touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
  }
  // Sent at once even when the phase change waits a frame. A quick tap thus gives Down and Up
  // samples in one frame, while the touch list shows Began now and Ended in the next frame. No
  // second Up follows then.
  Sample(cancel ? PointerSample::Kind::Cancel : PointerSample::Kind::Up, r->touch.fingerId, r->touch.position);
}

// Changes the state by one event. Update calls it in arrival order, and the order matters: a
// resize affects how the finger events after it are turned into pixels.
void Apply(const SDL_Event& e) {
  State& s = S();
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // a finger SDL mirrors as a mouse
      s.mouse = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      s.mouseSeen = true;
      // With the left button held, motion moves the mouse's touch, which sends its own sample.
      // Without it there is no touch to move, so only a hover sample goes out.
      if (TouchRecord* r = MouseRecord())
        TouchMove(r, s.mouse);
      else
        Sample(PointerSample::Kind::Move, -1, s.mouse);
      return;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      s.mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      s.mouseSeen = true;
      s.mouseDown = true;
      TouchDown(0, 0, s.mouse, true);
      return;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      s.mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      s.mouseDown = false;
      // After the background case has cancelled the mouse's touch no live record is left, and the
      // late button release sends nothing.
      if (TouchRecord* r = MouseRecord()) TouchUp(r, s.mouse, false);
      return;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse SDL mirrors as a finger
      TouchDown(e.tfinger.touchId, e.tfinger.fingerId, PixelOfFinger(e.tfinger), false);
      return;
    case SDL_FINGERMOTION:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      if (TouchRecord* r = FindRecord(e.tfinger.touchId, e.tfinger.fingerId)) TouchMove(r, PixelOfFinger(e.tfinger));
      return;
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      if (TouchRecord* r = FindRecord(e.tfinger.touchId, e.tfinger.fingerId))
        TouchUp(r, PixelOfFinger(e.tfinger), false);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      auto key = KeyOf(e.key.keysym.scancode);
      // A back key can arrive with a scancode KeyOf does not list, so the key symbol is tried as
      // well.
      if (!key && e.key.keysym.sym == SDLK_AC_BACK) key = Key::Back;
      if (!key) return;
      int k = static_cast<int>(*key);
      // Editing keys repeat while held, as in any text field.
      if (e.type == SDL_KEYDOWN && s.textInput && (*key == Key::Backspace || *key == Key::Return))
        s.edits.push_back({*key == Key::Backspace ? TextEdit::Kind::Backspace : TextEdit::Kind::Submit, {}, 0});
      if (e.type == SDL_KEYDOWN) {
        // Repeats have already added their text edit above; leaving here makes GetKeyDown true
        // only for the first press, not for each repeat.
        if (e.key.repeat) return;
        s.keyDown[k] = true;
        s.keyHeld[k] = true;
      } else {
        s.keyUp[k] = true;
        s.keyHeld[k] = false;
      }
      return;
    }
    // Whether text input is on is checked when the event is applied, not when it is fed. Text
    // queued before StopTextInput but not yet applied is dropped.
    case SDL_TEXTINPUT:
      if (s.textInput) s.edits.push_back({TextEdit::Kind::Insert, std::string(e.text.text), 0});
      return;
    case SDL_TEXTEDITING:
      if (s.textInput) s.edits.push_back({TextEdit::Kind::Compose, std::string(e.edit.text), e.edit.start});
      return;
    case SDL_DROPFILE:
      // Feed stored one name for each queued drop event, so the front name belongs to this event.
      // It is copied and removed before the handlers run, which leaves the list consistent if one
      // of them feeds another drop.
      if (!s.drops.empty()) {
        std::string path = s.drops.front();
        s.drops.erase(s.drops.begin());
        s.fileDropped.Raise(path);
      }
      return;
    case SDL_SENSORUPDATE:
      // Other sensors also report through this event type; only the opened accelerometer and
      // injected readings pass.
      if (e.sensor.which != kInjectedSensor && (!s.sensor || e.sensor.which != s.sensorId)) return;
      // SDL reports m/s² pointing away from the ground; the game reads units
      // of gravity pointing towards it (lying face up: (0, 0, -1)).
      s.acceleration = {-e.sensor.data[0] / SDL_STANDARD_GRAVITY, -e.sensor.data[1] / SDL_STANDARD_GRAVITY,
                        -e.sensor.data[2] / SDL_STANDARD_GRAVITY};
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        Input::SetScreenSize(e.window.data1, e.window.data2);
      } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
        // Tells the event system that hovering is over. A held mouse touch is not ended by this.
        Sample(PointerSample::Kind::Leave, -1, s.mouse);
      }
      return;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      // No more events may come for these fingers and keys, so all are let go here. When the
      // second of the two background events follows, nothing is live or held any more and it
      // changes nothing.
      for (auto& r : s.records)
        if (Live(r)) TouchUp(&r, r.touch.position, true);
      s.mouseDown = false;
      for (int k = 0; k < kKeyCount; ++k)
        if (s.keyHeld[k]) {
          s.keyHeld[k] = false;
          s.keyUp[k] = true;
        }
      return;
    default:
      return;
  }
}

}  // namespace

// [SECTION] feeding and injection ----------------------------------------------------------

void Input::Feed(const SDL_Event& event) {
  // Doubles as the filter: types not listed never enter the queue, so an event handled in Apply
  // must be listed here too.
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      // Many motions a frame: keep the last one (the mouse has no finger to lose).
      auto& q = S().queue;
      // Only neighbouring motions merge, so the order around other events is kept: move A, move B,
      // button down, move C becomes move B, button down, move C.
      if (!q.empty() && q.back().type == SDL_MOUSEMOTION) {
        q.back() = event;
        return;
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_SENSORUPDATE:
    case SDL_WINDOWEVENT:
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      break;
    case SDL_DROPFILE:
      // SDL hands over a copy of the name that the receiver frees; a drop of
      // text or the end of a drop carries no file.
      if (!event.drop.file) return;
      // The queued event still holds the pointer freed on the next line. Apply must take the name
      // from `drops` and never read the event's `file`.
      S().drops.emplace_back(event.drop.file);
      SDL_free(event.drop.file);
      break;
    default:
      return;
  }
  S().queue.push_back(event);
}

// May be called again while text input is on, for instance to move the caret area; SDL is then
// given the new rectangle.
void Input::StartTextInput(Rect caretArea) {
  State& s = S();
  s.textInput = true;
  // Canvas y grows upwards and window y downwards, so the area's top edge (y + height) gives the
  // upper-left pixel, and the corner at y gives the lower-right one.
  const Vector2 a = CanvasToScreen({caretArea.x, caretArea.y + caretArea.height});
  const Vector2 b = CanvasToScreen({caretArea.x + caretArea.width, caretArea.y});
  // At least one pixel each way: in a window 1280 wide a canvas unit is 1280 / 2048 = 0.625
  // pixels, so a caret one unit wide would otherwise be cut to 0.
  SDL_Rect r{static_cast<int>(a.x), static_cast<int>(a.y), std::max(1, static_cast<int>(b.x - a.x)),
             std::max(1, static_cast<int>(b.y - a.y))};
  SDL_SetTextInputRect(&r);
  SDL_StartTextInput();
#ifdef __EMSCRIPTEN__
  lw_page_text_input_start(r.x, r.y, r.w, r.h);
#endif
}

void Input::StopTextInput() {
  State& s = S();
  if (!s.textInput) return;
  s.textInput = false;
  SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
  lw_page_text_input_stop();
#endif
}

bool Input::textInputActive() { return S().textInput; }
const std::vector<TextEdit>& Input::FrameTextEdits() { return S().edits; }
Event<const std::string&>& Input::onFileDropped() { return S().fileDropped; }

void Input::SetScreenSize(int width, int height) {
  // Keeps the last usable size when a window reports none. FingerEvent divides by these values, so
  // they must stay above zero.
  if (width <= 0 || height <= 0) return;
  S().width = width;
  S().height = height;
}
int Input::screenWidth() { return S().width; }
int Input::screenHeight() { return S().height; }
Vector2 Input::canvasSize() { return {CanvasSpace::kWidth, CanvasSpace::Height(S().width, S().height)}; }
Vector2 Input::ScreenToCanvas(Vector2 pixel) { return CanvasSpace::FromScreen(pixel, S().width, S().height); }
Vector2 Input::CanvasToScreen(Vector2 canvas) { return CanvasSpace::ToScreen(canvas, S().width, S().height); }

// Does nothing if a sensor is already open. Without the sensor subsystem or an accelerometer it
// returns quietly, and acceleration() stays zero unless readings are injected.
void Input::OpenSensors() {
  State& s = S();
  if (s.sensor) return;
  if (!SDL_WasInit(SDL_INIT_SENSOR) && SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    s.sensor = SDL_SensorOpen(i);
    if (s.sensor) {
      s.sensorId = SDL_SensorGetInstanceID(s.sensor);
      Log::Message(std::string("Accelerometer: ") + (SDL_SensorGetName(s.sensor) ? SDL_SensorGetName(s.sensor) : "?"));
    }
    // The search ends at the first accelerometer even if it could not be opened; later ones are
    // not tried.
    return;
  }
}

// The pointer must be cleared, because Update polls the sensor whenever it is set. acceleration()
// keeps the last reading.
void Input::CloseSensors() {
  State& s = S();
  if (s.sensor) SDL_SensorClose(s.sensor);
  s.sensor = nullptr;
  s.sensorId = -1;
}

namespace {
// Divides by the window size to get the fractions SDL uses, which PixelOfFinger multiplies out
// again. Fractions of a pixel survive, unlike with the mouse events below.
SDL_Event FingerEvent(Uint32 type, int finger, Vector2 canvasPoint) {
  Vector2 pixel = Input::CanvasToScreen(canvasPoint);
  SDL_Event e{};
  e.tfinger.type = type;
  e.tfinger.timestamp = SDL_GetTicks();
  e.tfinger.touchId = kInjectedTouchDevice;
  e.tfinger.fingerId = finger;
  e.tfinger.x = pixel.x / static_cast<float>(Input::screenWidth());
  e.tfinger.y = pixel.y / static_cast<float>(Input::screenHeight());
  e.tfinger.pressure = 1;
  return e;
}
// SDL's mouse coordinates are whole pixels, so the canvas point is rounded to the nearest one and
// mousePosition() may differ slightly from the point given.
SDL_Event MouseButtonEvent(Uint32 type, Vector2 canvasPoint) {
  Vector2 pixel = Input::CanvasToScreen(canvasPoint);
  SDL_Event e{};
  e.button.type = type;
  e.button.timestamp = SDL_GetTicks();
  e.button.which = kInjectedMouse;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(std::lround(pixel.x));
  e.button.y = static_cast<Sint32>(std::lround(pixel.y));
  return e;
}
}  // namespace

// Like the other injections this only queues; the touch shows after the next Update. A down and an
// up injected before the same Update make a tap that begins in one frame and ends in the next.
void Input::InjectTouchDown(int finger, Vector2 canvasPoint) { Feed(FingerEvent(SDL_FINGERDOWN, finger, canvasPoint)); }
void Input::InjectTouchMove(int finger, Vector2 canvasPoint) {
  Feed(FingerEvent(SDL_FINGERMOTION, finger, canvasPoint));
}
void Input::InjectTouchUp(int finger, Vector2 canvasPoint) { Feed(FingerEvent(SDL_FINGERUP, finger, canvasPoint)); }
void Input::InjectMouseDown(Vector2 canvasPoint) { Feed(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, canvasPoint)); }
void Input::InjectMouseUp(Vector2 canvasPoint) { Feed(MouseButtonEvent(SDL_MOUSEBUTTONUP, canvasPoint)); }

void Input::InjectMouseMove(Vector2 canvasPoint) {
  Vector2 pixel = CanvasToScreen(canvasPoint);
  SDL_Event e{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.timestamp = SDL_GetTicks();
  e.motion.which = kInjectedMouse;
  e.motion.x = static_cast<Sint32>(std::lround(pixel.x));
  e.motion.y = static_cast<Sint32>(std::lround(pixel.y));
  Feed(e);
}

void Input::InjectKey(Key key, bool down) {
  SDL_Event e{};
  e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = ScancodeOf(key);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  Feed(e);
}

void Input::InjectText(const std::string& utf8) {
  // SDL splits long input into events of at most 31 bytes, never inside a
  // character; so does this.
  constexpr size_t kMax = sizeof(SDL_TextInputEvent::text) - 1;
  size_t at = 0;
  while (at < utf8.size()) {
    // The loop below steps back while the cut would fall on a UTF-8 continuation byte (10xxxxxx).
    // If a three-byte character starts at offset 30, the first try at 31 moves back to 30, and the
    // whole character goes into the next event. Stopping at `at + 1` makes each round advance even
    // on malformed text.
    size_t end = std::min(utf8.size(), at + kMax);
    while (end > at + 1 && end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    // Zeroed, and at most 31 of the 32 bytes are filled, so the text always ends in a null.
    SDL_Event e{};
    e.text.type = SDL_TEXTINPUT;
    e.text.timestamp = SDL_GetTicks();
    std::memcpy(e.text.text, utf8.data() + at, end - at);
    Feed(e);
    at = end;
  }
}

void Input::InjectComposition(const std::string& utf8, int cursor) {
  constexpr size_t kMax = sizeof(SDL_TextEditingEvent::text) - 1;
  SDL_Event e{};
  e.edit.type = SDL_TEXTEDITING;
  e.edit.timestamp = SDL_GetTicks();
  // A composition must fit one event, since each one replaces the last. Longer text is cut at a
  // character boundary and the rest is dropped, not sent in a second event as InjectText does.
  size_t n = std::min(utf8.size(), kMax);
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(e.edit.text, utf8.data(), n);
  e.edit.start = cursor;
  e.edit.length = 0;
  Feed(e);
}

void Input::InjectDropFile(const std::string& path) {
  SDL_Event e{};
  e.drop.type = SDL_DROPFILE;
  e.drop.timestamp = SDL_GetTicks();
  // Feed releases the name with SDL_free, so it must come from SDL's allocator.
  e.drop.file = SDL_strdup(path.c_str());
  Feed(e);
}

void Input::InjectAcceleration(Vector3 a) {
  SDL_Event e{};
  e.sensor.type = SDL_SENSORUPDATE;
  e.sensor.timestamp = SDL_GetTicks();
  e.sensor.which = kInjectedSensor;
  // The reverse of the conversion in Apply: an injected z of -1 becomes +9.80665 here and is read
  // back as -1.
  e.sensor.data[0] = -a.x * SDL_STANDARD_GRAVITY;
  e.sensor.data[1] = -a.y * SDL_STANDARD_GRAVITY;
  e.sensor.data[2] = -a.z * SDL_STANDARD_GRAVITY;
  Feed(e);
}

void Input::InjectBackground() {
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  e.common.timestamp = SDL_GetTicks();
  Feed(e);
}

// [SECTION] the frame update ------------------------------------------------------------------

void Input::Update() {
  State& s = S();
  s.samples.clear();
  s.edits.clear();
  std::fill(std::begin(s.keyDown), std::end(s.keyDown), false);
  std::fill(std::begin(s.keyUp), std::end(s.keyUp), false);

  // Last frame's ended touches go; the rest stand still until moved.
  s.records.erase(std::remove_if(s.records.begin(), s.records.end(),
                                 [](const TouchRecord& r) {
                                   return r.touch.phase == TouchPhase::Ended || r.touch.phase == TouchPhase::Canceled;
                                 }),
                  s.records.end());
  // Must come after the erase. A touch whose end was put off turns Ended here and has to stay in
  // the list for this frame; in the other order it would vanish before the game saw it end.
  for (auto& r : s.records) {
    r.touch.deltaPosition = {0, 0};
    if (r.endNextFrame || r.cancelNextFrame) {
      r.touch.phase = r.cancelNextFrame ? TouchPhase::Canceled : TouchPhase::Ended;
      r.endNextFrame = r.cancelNextFrame = false;
    } else {
      r.touch.phase = TouchPhase::Stationary;
    }
  }

  // The device is polled before the queue is applied, so a reading injected for this frame wins
  // over the real one. On the next frame a successful poll replaces it again.
  if (s.sensor) {
    float data[3] = {0, 0, 0};
    if (SDL_SensorGetData(s.sensor, data, 3) == 0) {
      SDL_Event e{};
      e.sensor.type = SDL_SENSORUPDATE;
      e.sensor.which = s.sensorId;
      std::copy(data, data + 3, e.sensor.data);
      Apply(e);
    }
  }
  // Swapped out first, so a file-drop handler that feeds or injects events does not disturb the
  // loop; those events wait for the next frame.
  std::vector<SDL_Event> queue;
  queue.swap(s.queue);
  for (const SDL_Event& e : queue) Apply(e);

  // Copied only after all events are applied. A file-drop handler, which runs during the loop
  // above, still sees last frame's touches.
  s.touches.clear();
  for (auto& r : s.records) s.touches.push_back(r.touch);
}

const std::vector<PointerSample>& Input::FrameSamples() { return S().samples; }

// Replaces the whole state with a fresh one, so a new field is reset without further work, and
// whatever must survive has to be saved and put back as the sensor is.
void Input::Reset() {
  State& s = S();
  SDL_Sensor* sensor = s.sensor;
  SDL_SensorID sensorId = s.sensorId;
  // Has to happen before the flag is lost: StopTextInput returns early when the flag is off, so
  // SDL's text input would stay on.
  if (s.textInput) SDL_StopTextInput();
  s = State{};
  s.sensor = sensor;  // an open device stays open
  s.sensorId = sensorId;
}

// [SECTION] reading ---------------------------------------------------------------------------

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

const Touch& Input::GetTouch(int index) {
  assert(index >= 0 && index < touchCount() && "Input::GetTouch: no touch with that index");
  return S().touches[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return S().touches; }
// A press and release within one frame set both GetKeyDown and GetKeyUp while GetKey is already
// false, so code looking only at GetKey misses quick taps.
bool Input::GetKeyDown(Key key) { return S().keyDown[static_cast<int>(key)]; }
bool Input::GetKey(Key key) { return S().keyHeld[static_cast<int>(key)]; }
bool Input::GetKeyUp(Key key) { return S().keyUp[static_cast<int>(key)]; }
Vector3 Input::acceleration() { return S().acceleration; }
Vector2 Input::mousePosition() { return S().mouse; }
// Turns true with the first mouse motion or left press and stays so until Reset, even when the
// pointer leaves the window.
bool Input::mousePresent() { return S().mouseSeen; }

}  // namespace engine

LW_STATIC_RESET("Input", Engine, [] { engine::Input::Reset(); })
