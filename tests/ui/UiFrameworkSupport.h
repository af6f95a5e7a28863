#pragma once
// What the UI framework's tests share: the statics of the core services and
// of the UI framework put back, the small templates of tests/fixtures/ui as
// the resource store, and a scene like the game's: a root canvas with the
// screen manager filling it (and, where asked, the background), on a fixed
// step of 1/60 s.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "core/CoreTestSupport.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/platform/Platform.h"
#include "engine/render/Screen.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "menus/LoadGamePopup.h"
#include "ui/ScreenDimmer.h"
#include "ui/ScreenManager.h"
#include "ui/UIBackground.h"
#include "ui/UIEventHelper.h"
#include "ui/UIPopup.h"
#include "ui/UIScreen.h"

using namespace lw;

namespace testsupport {

// The same one reset as ResetCoreStatics: there is one for everything.
inline void ResetUiStatics() { engine::StaticState::ResetAll(); }

// Resets at construction and destruction; the store is a folder of the
// test's own holding the templates of tests/fixtures/ui and the fixture
// dictionary and packs file (tests add clips to it).
class UiStatics {
 public:
  UiStatics() {
    ResetCoreStatics();
    ResetUiStatics();
    const std::filesystem::path from = Fixture("ui");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
      if (entry.is_regular_file())
        resources.Put(std::filesystem::relative(entry.path(), from).generic_string(), ReadFile(entry.path()));
    UseFixtureContent(resources);
    engine::Random::InitState(7);
    savedW = engine::Screen::width();
    savedH = engine::Screen::height();
    engine::Screen::SetSize(1080, 720);
  }
  ~UiStatics() {
    ResetUiStatics();
    ResetCoreStatics();
    engine::Screen::SetSize(savedW, savedH);
  }
  UiStatics(const UiStatics&) = delete;
  UiStatics& operator=(const UiStatics&) = delete;

  ResourceRoot resources;

 private:
  int savedW = 0, savedH = 0;
};

constexpr float kStep = 1.0f / 60.0f;

class UiFrameworkTest : public ::testing::Test {
 protected:
  // Builds the canvas with the manager (not started yet). With
  // `withBackground` a background with its paper and stains' parent too.
  void BuildScene(bool withBackground = false) {
    // The event system started input afresh: it takes the screen's size.
    engine::Input::SetScreenSize(engine::Screen::width(), engine::Screen::height());
    canvasObject = engine::GameObject::CreateUI("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    if (withBackground) {
      auto* bg = engine::GameObject::Create("Background", canvasObject);
      engine::GameObject::Create("PaperContainer", bg);
      engine::GameObject::Create("Blobs", bg);
      background = bg->AddComponent<UIBackground>();
    }
    auto* screens = engine::GameObject::CreateUI("Screens", canvasObject);
    screens->rectTransform()->Stretch();
    manager = screens->AddComponent<ScreenManager>();
    manager->transitionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  }
  // Builds the scene and runs the first frame (the manager starts).
  void StartScene(bool firstStart = false, bool withBackground = false) {
    if (!firstStart) Settings::SetLearningLanguage("en");
    BuildScene(withBackground);
    Step();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
  }
  // Steps whole frames until `seconds` of game time have passed.
  void Seconds(float seconds) { Step(static_cast<int>(std::lround(seconds / kStep))); }
  // A finger pressed at the centre of `object` in one frame and lifted in
  // the next, as the script runner taps.
  void Tap(const engine::GameObject* object) {
    Press(object);
    Release();
  }
  void Press(const engine::GameObject* object) {
    ASSERT_TRUE(object);
    auto r = engine::Canvas::CanvasRectOf(object);
    ASSERT_TRUE(r) << object->Path() << " is not on the canvas";
    pressedAt = r->center();
    engine::Input::InjectTouchDown(0, pressedAt);
    Step();
  }
  void Release() {
    engine::Input::InjectTouchUp(0, pressedAt);
    Step();
  }
  void PressBack() {
    engine::Input::InjectKey(engine::Key::Back, true);
    Step();
    engine::Input::InjectKey(engine::Key::Back, false);
  }

  std::string ScreenName() const {
    UIScreen* s = manager->currentScreen.Get();
    return s ? s->gameObject()->name : "";
  }
  UIPopup* Popup(int index) const {
    return index < static_cast<int>(manager->popups.size()) ? manager->popups[static_cast<size_t>(index)].Get()
                                                            : nullptr;
  }
  ScreenDimmer* dimmer() const { return manager->dimmer.Get(); }

  UiStatics statics;
  engine::LogCapture log;
  engine::Engine engine;
  engine::EventSystem events{engine};
  engine::GameObject* canvasObject = nullptr;
  ScreenManager* manager = nullptr;
  UIBackground* background = nullptr;
  engine::Vector2 pressedAt;
};

}  // namespace testsupport
