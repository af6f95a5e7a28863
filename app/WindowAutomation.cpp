/*
 * Drives a real SDL window as a user would, with mouse, keys, text and size, and reads its pixels
 * back. The constructor picks one of two routes and names it in `description`: XTEST requests to
 * the X server, or events pushed onto SDL's own queue when the X route cannot be set up. The other
 * methods follow that choice through `x11`, which is null on the SDL route. MoveMouse has to come
 * before LeftButton, which takes no position of its own. Input and capture requests to the server
 * run inside Guarded, so a refused one is counted instead of ending the process.
 */
#include "app/WindowAutomation.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__) && __has_include(<X11/Xlib.h>)
// Needs both SDL's X11 driver and the Xlib headers at build time; otherwise the SDL route is the
// one compiled in.
#define LW_WINDOW_X11 1
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

namespace app {

namespace {

// How long Resize waits for the window to reach its new size.
constexpr Uint32 kResizeWaitMs = 2000;

// Rounds to the nearest pixel, halves away from zero: 10.5 becomes 11.
int Round(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

#ifdef LW_WINDOW_X11

// libX11 (which SDL has loaded already) and libXtst, looked up by name.
// Neither is let go: the display keeps XTEST's own hooks until SDL closes it.
struct WindowAutomation::X11 {
  void* xlib = nullptr;
  void* xtst = nullptr;
  // Borrowed from SDL, which opened it and closes it.
  Display* display = nullptr;
  Window window = 0;
  // Set once the first key has asked for the focus, so later keys do not ask again.
  bool focused = false;

  // decltype ties each pointer to Xlib's own declaration. The XTEST ones further down are spelt
  // out by hand, because no XTEST header is included.
  decltype(&::XSync) Sync = nullptr;
  decltype(&::XSetErrorHandler) SetErrorHandler = nullptr;
  decltype(&::XGetWindowAttributes) GetWindowAttributes = nullptr;
  decltype(&::XTranslateCoordinates) TranslateCoordinates = nullptr;
  decltype(&::XGetImage) GetImage = nullptr;
  decltype(&::XKeysymToKeycode) KeysymToKeycode = nullptr;
  decltype(&::XSetInputFocus) SetInputFocus = nullptr;
  Bool (*QueryExtension)(Display*, int*, int*, int*, int*) = nullptr;
  int (*FakeMotion)(Display*, int screen, int x, int y, unsigned long delay) = nullptr;
  int (*FakeButton)(Display*, unsigned int button, Bool press, unsigned long delay) = nullptr;
  int (*FakeKey)(Display*, unsigned int keycode, Bool press, unsigned long delay) = nullptr;

  // The cast accepts whatever symbol is found, so the name and the pointer's type must agree; the
  // compiler cannot check it.
  template <typename F>
  static bool Find(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    return out != nullptr;
  }

  // Empty when every function was found, else what is missing.
  std::string Load() {
    // `display` must be set before this is called, as the extension query at the end talks to the
    // server.
    xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return "libX11 is not there";
    if (!Find(xlib, "XSync", Sync) || !Find(xlib, "XSetErrorHandler", SetErrorHandler) ||
        !Find(xlib, "XGetWindowAttributes", GetWindowAttributes) ||
        !Find(xlib, "XTranslateCoordinates", TranslateCoordinates) || !Find(xlib, "XGetImage", GetImage) ||
        !Find(xlib, "XKeysymToKeycode", KeysymToKeycode) || !Find(xlib, "XSetInputFocus", SetInputFocus))
      return "libX11 lacks a function";
    xtst = SDL_LoadObject("libXtst.so.6");
    if (!xtst) return "libXtst is not there";
    if (!Find(xtst, "XTestQueryExtension", QueryExtension) || !Find(xtst, "XTestFakeMotionEvent", FakeMotion) ||
        !Find(xtst, "XTestFakeButtonEvent", FakeButton) || !Find(xtst, "XTestFakeKeyEvent", FakeKey))
      return "libXtst lacks a function";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!QueryExtension(display, &event, &error, &major, &minor)) return "the X server has no XTEST extension";
    return {};
  }

  // The X error handler is process-wide: a refused request here is
  // counted, not fatal, and the one before is put back.
  static int& Errors() {
    static int errors = 0;
    return errors;
  }
  static int CountError(Display*, XErrorEvent*) {
    ++Errors();
    return 0;
  }
  // Requests are sent without waiting, so their errors arrive later. The Sync waits until the
  // server has dealt with them while CountError is still installed; without it a refusal would
  // reach the previous handler. Calls must not be nested, since an inner one would reset the
  // count.
  template <typename F>
  bool Guarded(F&& requests) {
    Errors() = 0;
    auto previous = SetErrorHandler(CountError);
    requests();
    Sync(display, False);
    SetErrorHandler(previous);
    return Errors() == 0;
  }

  // Returns a new surface that the caller must free, or null with `error` set. The XImage is
  // destroyed on every path.
  SDL_Surface* Capture(std::string& error) {
    XImage* image = nullptr;
    const bool ok = Guarded([&] {
      XWindowAttributes a;
      // The size is asked from the server, not from SDL, because XGetImage refuses an area
      // reaching outside the window.
      if (GetWindowAttributes(display, window, &a))
        image = GetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                         AllPlanes, ZPixmap);
    });
    if (!ok || !image) {
      if (image) XDestroyImage(image);
      error = "the X server would not give the window's pixels (is all of it on the screen?)";
      return nullptr;
    }
    // 32 bits a pixel with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, the layout
    // the loop packs by hand.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, image->width, image->height, 32, SDL_PIXELFORMAT_RGB888);
    if (!out) {
      XDestroyImage(image);
      error = SDL_GetError();
      return nullptr;
    }
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    for (int y = 0; y < image->height; ++y) {
      // The pitch is in bytes and may exceed the width times four, so the row is found with byte
      // arithmetic before the cast.
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
      for (int x = 0; x < image->width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        row[x] = (red(p) << 16) | (green(p) << 8) | blue(p);
      }
    }
    XDestroyImage(image);
    return out;
  }

  // A channel of the window's visual, scaled to 8 bits whatever its depth.
  struct Channel {
    unsigned long mask;
    int shift = 0;
    unsigned long top = 1;
    // Finds the mask's lowest bit and its largest value: 0xF800 gives shift 11 and top 31. An
    // empty mask returns early, as the search would not end; top stays 1, so the division below
    // still works and the channel reads 0.
    explicit Channel(unsigned long m) : mask(m) {
      if (!mask) return;
      while (!((mask >> shift) & 1)) ++shift;
      top = mask >> shift;
    }
    Uint32 operator()(unsigned long pixel) const {
      // Adding half of top rounds to the nearest value. With top 31, 16 becomes (4080 + 15) / 31 =
      // 132 and 31 becomes 255; with top 255 a value stays as it is.
      return static_cast<Uint32>((((pixel & mask) >> shift) * 255 + top / 2) / top);
    }
  };
};

#else

// Without X11 the struct is never made.
struct WindowAutomation::X11 {};

#endif

// `x11` is set once everything has loaded. An early return leaves it null and the reason in
// `description`, and the object then works through SDL's queue.
WindowAutomation::WindowAutomation(SDL_Window* window_) : window(window_) {
#ifdef LW_WINDOW_X11
  SDL_SysWMinfo info;
  // SDL compares this version with its own before it fills the struct, so it has to be set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) {
    description = std::string("SDL's event queue (no window system information: ") + SDL_GetError() + ")";
    return;
  }
  if (info.subsystem != SDL_SYSWM_X11) {
    description = "SDL's event queue (the window is not on an X server)";
    return;
  }
  auto x = std::make_unique<X11>();
  // Load needs the display, so both handles are copied before it.
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  const std::string missing = x->Load();
  if (!missing.empty()) {
    description = "SDL's event queue (" + missing + ")";
    return;
  }
  x11 = std::move(x);
  description = "the X server (XTEST)";
  // The mouse starts resting beside the window (a corner of the screen it
  // leaves free), so that nothing is under it until the script moves it.
  x11->Guarded([&] {
    XWindowAttributes a;
    int left = 0, top = 0;
    Window child = 0;
    if (!x11->GetWindowAttributes(x11->display, x11->window, &a) ||
        !x11->TranslateCoordinates(x11->display, x11->window, a.root, 0, 0, &left, &top, &child))
      return;
    // `left` and `top` are the window's corner on the root window. At 200,100 the screen's corner
    // 0,0 is free and the mouse goes there; at 0,0 the window covers it and the mouse stays put.
    // Screen -1 means the one the pointer is on.
    if (left > 0 || top > 0) x11->FakeMotion(x11->display, -1, 0, 0, CurrentTime);
  });
#else
  description = "SDL's event queue (this build knows no X server)";
#endif
}

// Defined here because destroying the unique_ptr needs the complete X11 type.
WindowAutomation::~WindowAutomation() = default;

bool WindowAutomation::throughTheServer() const { return x11 != nullptr; }

void WindowAutomation::MoveMouse(engine::Vector2 windowPoint) {
  // Kept on both routes, though LeftButton reads it on the SDL route alone.
  mouse = windowPoint;
#ifdef LW_WINDOW_X11
  if (x11) {
    x11->Guarded([&] {
      XWindowAttributes a;
      int rootX = 0, rootY = 0;
      Window child = 0;
      // XTEST moves the pointer in root coordinates, so the window point is translated at each
      // move; this stays right if the window has been moved.
      if (!x11->GetWindowAttributes(x11->display, x11->window, &a) ||
          !x11->TranslateCoordinates(x11->display, x11->window, a.root, Round(windowPoint.x), Round(windowPoint.y),
                                     &rootX, &rootY, &child))
        return;
      x11->FakeMotion(x11->display, -1, rootX, rootY, CurrentTime);
    });
    return;
  }
#endif
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(window);
  e.motion.x = Round(windowPoint.x);
  e.motion.y = Round(windowPoint.y);
  SDL_PushEvent(&e);
}

// On the X route the button acts wherever the pointer is. On the SDL route the event carries the
// point of the last MoveMouse.
void WindowAutomation::LeftButton(bool down) {
#ifdef LW_WINDOW_X11
  if (x11) {
    x11->Guarded([&] { x11->FakeButton(x11->display, Button1, down ? True : False, CurrentTime); });
    return;
  }
#endif
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = Round(mouse.x);
  e.button.y = Round(mouse.y);
  SDL_PushEvent(&e);
}

namespace {
void PushText(SDL_Window* window, const std::string& text) {
  SDL_Event e{};
  e.text.type = SDL_TEXTINPUT;
  e.text.windowID = SDL_GetWindowID(window);
  // Leaves room for the ending zero, which the zeroed event already holds. Longer text is cut by
  // bytes, which is why Type sends one character at a time.
  const size_t n = std::min(text.size(), sizeof(e.text.text) - 1);
  std::memcpy(e.text.text, text.data(), n);
  SDL_PushEvent(&e);
}
}  // namespace

// Sends press and release together, so the caller has no frame between them, unlike BackKey.
void WindowAutomation::EditKey(bool enter) {
#ifdef LW_WINDOW_X11
  if (x11) {
    x11->Guarded([&] {
      if (!x11->focused) x11->SetInputFocus(x11->display, x11->window, RevertToParent, CurrentTime);
      x11->focused = true;
      const KeyCode code = x11->KeysymToKeycode(x11->display, enter ? XK_Return : XK_BackSpace);
      // Zero means the keyboard layout has no key for the symbol, and nothing is sent.
      if (!code) return;
      x11->FakeKey(x11->display, code, True, CurrentTime);
      x11->FakeKey(x11->display, code, False, CurrentTime);
    });
    return;
  }
#endif
  for (const bool down : {true, false}) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = enter ? SDL_SCANCODE_RETURN : SDL_SCANCODE_BACKSPACE;
    e.key.keysym.sym = enter ? SDLK_RETURN : SDLK_BACKSPACE;
    SDL_PushEvent(&e);
  }
}

// Splits UTF-8 text into characters and sends them in order. Continuation bytes have the top bits
// 10, so for "é" (C3 A9) the A9 joins the C3 and n is 2.
void WindowAutomation::Type(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    // One character's bytes.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    const std::string character = text.substr(i, n);
    i += n;
#ifdef LW_WINDOW_X11
    const char c = character[0];
    // ASCII letters, digits and the space can be typed as keys. Other characters may need
    // modifiers that depend on the layout, so they go in as SDL text events even on the X route.
    const bool plain = n == 1 && (std::isalnum(static_cast<unsigned char>(c)) || c == ' ');
    if (x11 && plain) {
      x11->Guarded([&] {
        if (!x11->focused) x11->SetInputFocus(x11->display, x11->window, RevertToParent, CurrentTime);
        x11->focused = true;
        // The key is looked up by its lower-case symbol and a capital is made with Shift: "A"
        // sends Shift down, a down, a up, Shift up. Letting Shift go last keeps it from affecting
        // the next character.
        const KeySym sym = c == ' ' ? XK_space : static_cast<KeySym>(std::tolower(static_cast<unsigned char>(c)));
        const KeyCode code = x11->KeysymToKeycode(x11->display, sym);
        const KeyCode shift = x11->KeysymToKeycode(x11->display, XK_Shift_L);
        const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
        if (!code) return;
        if (capital && shift) x11->FakeKey(x11->display, shift, True, CurrentTime);
        x11->FakeKey(x11->display, code, True, CurrentTime);
        x11->FakeKey(x11->display, code, False, CurrentTime);
        if (capital && shift) x11->FakeKey(x11->display, shift, False, CurrentTime);
      });
      // Skips PushText below, which would enter the character a second time.
      continue;
    }
#endif
    PushText(window, character);
  }
}

// Back is the Escape key on both routes. Press and release are separate calls, so the caller can
// run a frame while the key is down.
void WindowAutomation::BackKey(bool down) {
#ifdef LW_WINDOW_X11
  if (x11) {
    x11->Guarded([&] {
      // Keys go to the window with the focus, which a window manager would
      // have given this one.
      if (!x11->focused) x11->SetInputFocus(x11->display, x11->window, RevertToParent, CurrentTime);
      x11->focused = true;
      const KeyCode code = x11->KeysymToKeycode(x11->display, XK_Escape);
      if (code) x11->FakeKey(x11->display, code, down ? True : False, CurrentTime);
    });
    return;
  }
#endif
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
}

// Asks for the size, then polls until SDL and, on the X route, the server both report it. On a
// timeout it returns false and `error` gives both sizes.
bool WindowAutomation::Resize(int width, int height, std::string& error) {
  SDL_SetWindowSize(window, width, height);
  const Uint32 start = SDL_GetTicks();
  // The shown size starts as the one asked for, so without an X server that half of the test
  // passes and SDL's word decides.
  int w = 0, h = 0, shownW = width, shownH = height;
  for (;;) {
#ifdef LW_WINDOW_X11
    // The X server's own word for the size: SDL may take the new one
    // before the window has it.
    if (x11)
      x11->Guarded([&] {
        XWindowAttributes a;
        if (x11->GetWindowAttributes(x11->display, x11->window, &a)) {
          shownW = a.width;
          shownH = a.height;
        }
      });
#endif
    // Lets SDL take in the window's pending events, without which its idea of the size may not
    // change; they stay queued for the game.
    SDL_PumpEvents();
    SDL_GetWindowSize(window, &w, &h);
    if (w == width && h == height && shownW == width && shownH == height) return true;
    // The unsigned difference stays right even if the tick counter wraps. It is tested after the
    // sizes, so at least one comparison is made.
    if (SDL_GetTicks() - start > kResizeWaitMs) break;
    SDL_Delay(2);
  }
  error = "the window did not take the size " + std::to_string(width) + "x" + std::to_string(height) + " (it is " +
          std::to_string(shownW) + "x" + std::to_string(shownH) + ", SDL says " + std::to_string(w) + "x" +
          std::to_string(h) + ")";
  return false;
}

// Reading back works on the X route alone; the SDL route gives null with a reason. A surface
// returned belongs to the caller.
SDL_Surface* WindowAutomation::Capture(std::string& error) {
#ifdef LW_WINDOW_X11
  if (x11) return x11->Capture(error);
#endif
  error = "there is no X server to read the window back from";
  return nullptr;
}

}  // namespace app
