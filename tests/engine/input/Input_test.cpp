// Raw input: touches and their phases, the mouse as a touch, keys, the
// accelerometer, and SDL events as the platform sends them.
#include "engine/input/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/EventSystem.h"
#include "engine/scene/Engine.h"

namespace {

using engine::Input;
using engine::Key;
using engine::TouchPhase;

// One step at 60 frames per second; tests advance time only by calling Frame(), so each event
// falls into a known frame.
constexpr float kFrame = 1.0f / 60.0f;

// The event system takes the engine by reference, so the engine has to be declared first: it is
// built before the event system and destroyed after it.
struct World {
  engine::Engine engine;
  engine::EventSystem events{engine};
  void Frame() { engine.Step(kFrame); }
};

// Joins the current touches as "id:Phase" in the order Input lists them, such as "0:Moved
// 1:Began", and gives an empty string when there are none. The name table is indexed by the
// phase's numeric value, so its order must match TouchPhase.
std::string Phases() {
  std::string out;
  for (auto& t : Input::touches()) {
    const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    if (!out.empty()) out += ' ';
    out += std::to_string(t.fingerId);
    out += ':';
    out += names[static_cast<int>(t.phase)];
  }
  return out;
}

TEST(Input, TouchesGoThroughTheirPhasesWithLowestFreeFingerIds) {
  World w;
  Input::InjectTouchDown(40, {100, 100});
  w.Frame();
  EXPECT_EQ(Phases(), "0:Began");
  Input::InjectTouchDown(41, {500, 100});
  Input::InjectTouchMove(40, {180, 100});
  w.Frame();
  EXPECT_EQ(Phases(), "0:Moved 1:Began");
  // Touches are injected in canvas units, but position and deltaPosition are in window pixels.
  // 1280 pixels over 2048 units is 0.625, so moving from 100 to 180 gives 80 * 0.625 = 50 pixels.
  EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, 80 * 0.625, 0.01) << "pixels moved this frame";
  EXPECT_NEAR(Input::GetTouch(0).canvasPosition.x, 180, 0.01);
  EXPECT_NEAR(Input::GetTouch(0).position.y, 720 - 100 * 0.625, 0.01) << "window pixels, y down";
  Input::InjectTouchUp(40, {180, 100});
  w.Frame();
  EXPECT_EQ(Phases(), "0:Ended 1:Stationary");
  // Finger 0 was shown as Ended in the frame before, so its id can be reused. The new touch is
  // listed after the older one, although its id is lower.
  Input::InjectTouchDown(42, {900, 100});
  w.Frame();
  EXPECT_EQ(Phases(), "1:Stationary 0:Began") << "finger id 0 is free again";
  Input::InjectTouchUp(41, {500, 100});
  Input::InjectTouchUp(42, {900, 100});
  // The first frame shows both touches as Ended and the second drops them, hence two steps before
  // the count is zero.
  w.Frame();
  w.Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

// The release is held back one frame so that game code polling once per frame sees the touch
// begin. The end still carries the last position, 130.
TEST(Input, ATouchThatBeginsAndEndsInOneFrameShowsBothPhases) {
  World w;
  Input::InjectTouchDown(1, {100, 100});
  Input::InjectTouchMove(1, {120, 100});
  Input::InjectTouchUp(1, {130, 100});
  w.Frame();
  EXPECT_EQ(Phases(), "0:Began");
  w.Frame();
  EXPECT_EQ(Phases(), "0:Ended");
  EXPECT_NEAR(Input::GetTouch(0).canvasPosition.x, 130, 0.01);
  w.Frame();
  EXPECT_EQ(Phases(), "");
}

TEST(Input, TheMouseIsATouchWhileItsLeftButtonIsDown) {
  World w;
  Input::InjectMouseMove({400, 400});
  w.Frame();
  EXPECT_EQ(Input::touchCount(), 0) << "hovering is not touching";
  EXPECT_TRUE(Input::mousePresent());
  Input::InjectMouseDown({400, 400});
  w.Frame();
  // The mouse has the id -1, which keeps it apart from fingers, whose ids count up from 0.
  EXPECT_EQ(Phases(), "-1:Began");
  Input::InjectMouseMove({480, 400});
  w.Frame();
  EXPECT_EQ(Phases(), "-1:Moved");
  Input::InjectMouseUp({480, 400});
  w.Frame();
  EXPECT_EQ(Phases(), "-1:Ended");
}

// Feeds three presses that must not become touches: two that SDL synthesises from the other
// device, and a right click. Counting the mirrored ones would make one physical press act twice.
TEST(Input, EventsThatSdlMirrorsBetweenMouseAndFingersCountOnce) {
  World w;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.which = SDL_TOUCH_MOUSEID;  // a finger SDL also reports as a mouse
  e.button.button = SDL_BUTTON_LEFT;
  Input::Feed(e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.touchId = SDL_MOUSE_TOUCHID;  // the mouse SDL also reports as a finger
  Input::Feed(f);
  SDL_Event right{};
  right.type = SDL_MOUSEBUTTONDOWN;
  // A real mouse id, so that only the button can be the reason this press is ignored.
  right.button.which = 0;
  right.button.button = SDL_BUTTON_RIGHT;
  Input::Feed(right);
  w.Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(w.events.Pointers().empty()) << "no pointer was pressed";
}

TEST(Input, EscapeAndTheAndroidBackKeyAreBack) {
  for (SDL_Scancode code : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
    World w;
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = code;
    Input::Feed(down);
    w.Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Back)) << SDL_GetScancodeName(code);
    EXPECT_TRUE(Input::GetKey(Key::Back));
    // Copied from the first press, so the repeat flag is the only difference between the two
    // events.
    SDL_Event repeat = down;
    repeat.key.repeat = 1;
    Input::Feed(repeat);
    w.Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Back)) << "a held key repeats without going down again";
    EXPECT_TRUE(Input::GetKey(Key::Back));
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    Input::Feed(up);
    w.Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Back));
    EXPECT_FALSE(Input::GetKey(Key::Back));
  }
}

// Both edges are reported in the one frame while the held state is already false, so code that
// polls only GetKey would miss this tap. The edges last a single frame.
TEST(Input, APressAndReleaseBetweenTwoFramesIsStillSeenGoingDown) {
  World w;
  Input::InjectKey(Key::Back, true);
  Input::InjectKey(Key::Back, false);
  w.Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Back));
  EXPECT_TRUE(Input::GetKeyUp(Key::Back));
  EXPECT_FALSE(Input::GetKey(Key::Back));
  w.Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::Back));
}

TEST(Input, AccelerometerReadsZeroWithoutADeviceAndGravityUnitsWithOne) {
  World w;
  Input::OpenSensors();  // the test machine has none
  w.Frame();
  EXPECT_EQ(Input::acceleration().x, 0);
  EXPECT_EQ(Input::acceleration().z, 0);
  Input::InjectAcceleration({0.5f, -0.25f, -1});
  w.Frame();
  EXPECT_NEAR(Input::acceleration().x, 0.5, 1e-5);
  EXPECT_NEAR(Input::acceleration().y, -0.25, 1e-5);
  EXPECT_NEAR(Input::acceleration().z, -1, 1e-5);

  // Update events come from whichever sensors are open, so the reading must be matched by sensor
  // id. Without that check the 99 would replace the 0.5 injected above.
  SDL_Event stray{};
  stray.type = SDL_SENSORUPDATE;
  stray.sensor.which = 12345;  // some other sensor (a gyroscope)
  stray.sensor.data[0] = 99;
  Input::Feed(stray);
  w.Frame();
  EXPECT_NEAR(Input::acceleration().x, 0.5, 1e-5);
}

TEST(Input, AResizedWindowChangesTheCanvasHeight) {
  World w;
  // The canvas stays 2048 units wide and its height follows the window's shape: 720 * 2048 / 1280
  // = 1152, and after the resize 768 * 2048 / 1024 = 1536.
  EXPECT_NEAR(Input::canvasSize().y, 1152, 0.01);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 1024;
  e.window.data2 = 768;
  Input::Feed(e);
  w.Frame();
  EXPECT_NEAR(Input::canvasSize().y, 1536, 0.01);
  // Window y counts from the top and canvas y from the bottom, so window row 0 maps to the full
  // canvas height.
  EXPECT_NEAR(Input::ScreenToCanvas({512, 0}).y, 1536, 0.01);
}

}  // namespace
