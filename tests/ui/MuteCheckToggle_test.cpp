// The on-screen mute switch: built from a template, it shows the stored
// state before its first frame, and a tap on its pressable element toggles
// the music and the "muted" mark.
#include "ui/MuteCheckToggle.h"

#include <gtest/gtest.h>

#include "audio/AudioServiceTestSupport.h"
#include "engine/settings/SettingsStore.h"
#include "engine/templates/Template.h"
#include "engine/ui/Image.h"
#include "ui/DynamicUI.h"

using namespace lw;

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Adds a toggle built from template text, and a simulated tap, to the audio fixture.
class MuteCheckToggleTest : public testsupport::AudioServiceTest {
 protected:
  // The caller's component list is inserted into a fixed template whose child "Muted" carries the
  // mark. The result is null if the object cannot be made or has no toggle.
  MuteCheckToggle* BuildToggle(const std::string& components) {
    const auto source = engine::Template::Parse(R"({ "name": "Mute", "rect": { "sizeDelta": [120, 120] },
        "components": [ )" + components + R"( ],
        "children": [ { "name": "Muted", "components": [ { "type": "Image" } ] } ] })",
                                                "MuteButton");
    engine::GameObject* object = engine::Instantiate(*source);
    return object ? object->GetComponent<MuteCheckToggle>() : nullptr;
  }
  static void Tap(DynamicUI& element) {
    engine::PointerEvent event;
    // Entering comes first because a release counts as a tap only over the element. The event has
    // no travel, so it stays below the drag limit.
    element.OnPointerEnter(event);
    element.OnPointerDown(event);
    element.OnPointerUp(event);
  }
  static constexpr const char* kToggle =
      R"({ "type": "DynamicUI" }, { "type": "MuteCheckToggle", "img": { "path": "Muted", "component": "Image" } })";
};

TEST_F(MuteCheckToggleTest, ShowsTheStoredStateAndATapTogglesTheMusic) {
  // Stored before BuildRoot so that the setting is already there when the audio manager is built.
  engine::SettingsStore::SetInt("mutePP", 1);
  AudioManager* manager = BuildRoot();
  MuteCheckToggle* toggle = BuildToggle(kToggle);
  ASSERT_TRUE(toggle);
  ASSERT_TRUE(toggle->img);
  Frames(1);
  EXPECT_EQ(MuteCheckToggle::instance.Get(), toggle);
  EXPECT_TRUE(toggle->img->enabled()) << "muted from the start";

  Tap(*toggle->GetComponent<DynamicUI>());
  EXPECT_FALSE(AudioManager::mute);
  EXPECT_EQ(engine::SettingsStore::GetInt("mutePP", -1), 0);
  EXPECT_FALSE(toggle->img->enabled());
  Frames(2);
  // The volume rises by 1/64 a frame from silence, so two frames give 2/64.
  EXPECT_FLOAT_EQ(manager->bgm[0]->volume(), 2.0f / 64) << "the music fades up";

  // The second tap has to undo all of it: the flag, the stored value and the mark.
  Tap(*toggle->GetComponent<DynamicUI>());
  EXPECT_TRUE(AudioManager::mute);
  EXPECT_EQ(engine::SettingsStore::GetInt("mutePP", -1), 1);
  EXPECT_TRUE(toggle->img->enabled());
}

TEST_F(MuteCheckToggleTest, UnmutedTheMarkIsHidden) {
  BuildRoot();
  // Nothing is stored in this test, and the default is not muted.
  MuteCheckToggle* toggle = BuildToggle(kToggle);
  Frames(1);
  EXPECT_FALSE(toggle->img->enabled());
}

TEST_F(MuteCheckToggleTest, WithoutAPressableElementItOnlyShowsTheState) {
  engine::SettingsStore::SetInt("mutePP", 1);
  BuildRoot();
  // Capturing starts after BuildRoot, so the warning found below comes from building or running
  // the toggle.
  LogCapture log;
  MuteCheckToggle* toggle =
      BuildToggle(R"({ "type": "MuteCheckToggle", "img": { "path": "Muted", "component": "Image" } })");
  Frames(1);
  EXPECT_TRUE(log.Contains("has no DynamicUI", LogLevel::Warning));
  EXPECT_TRUE(toggle->img->enabled());
}

TEST_F(MuteCheckToggleTest, AToggleWithoutAMarkStillToggles) {
  BuildRoot();
  // No "img" is given: the tap must switch the music without touching a mark.
  MuteCheckToggle* toggle = BuildToggle(R"({ "type": "DynamicUI" }, { "type": "MuteCheckToggle" })");
  Frames(1);
  Tap(*toggle->GetComponent<DynamicUI>());
  EXPECT_TRUE(AudioManager::mute);
}

}  // namespace
