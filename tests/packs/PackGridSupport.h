#pragma once
// What the pack grid's tests share: the game's own pack menu and grid
// templates on the fixture catalogue (animals, food and a special pack),
// the audio service with the pack names and the blender's sound, covers for
// the two plain packs, and the fixture game screens behind the load popup.
#include <gtest/gtest.h>

#include <string>

#include "audio/AudioManager.h"
#include "audio/AudioServiceTestSupport.h"
#include "audio/Sound.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/Engine.h"
#include "games/GameSettings.h"
#include "packs/RectShake.h"
#include "packs/ThemePackController.h"
#include "packs/ThemePackGrid.h"
#include "packs/ThemePackGridElement.h"
#include "packs/ThemePackMix.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace testsupport {

inline std::string GameContent(const std::string& relative) { return ReadFile(Fixture("../../content/" + relative)); }

class PackGridTest : public UiFrameworkTest {
 protected:
  void SetUp() override {
    engine::AudioDevice::OpenHeadless();
    for (const char* path : {"Screens/PackMenu.json", "Objects/ThemePackGridElement.json", "Objects/ThemePackMix.json",
                             "Popups/LoadGamePopup.json"})
      statics.resources.Put(path, GameContent(path));
    const std::string dot = ReadFile(Fixture("render/dot.png"));
    for (const char* cover : {"animals", "food"})
      statics.resources.Put(std::string("ThemePacks/assets/") + cover + "_unlocked.png", dot);
    for (const char* clip : {"Audio/music_menu", "Audio/music_game"})
      statics.resources.Put(std::string(clip) + ".wav", ConstantWav(48000));
    BuildAppRoot(engine, {"Audio/music_menu", "Audio/music_game"});
    // The pack names in the UI language, half a second each; the blender's
    // sound.
    for (const std::string& clip : {NameClip("animals"), NameClip("food"), std::string("Audio/fx_shake")})
      statics.resources.Put(clip + ".wav", ConstantWav(24000));
    BeforePackMenu();
    StartScene();
    manager->selectedGameMode = 2;
    manager->ChangeScreen("PackMenu", 0);
    Step();  // the grid builds before its first frame
  }
  void TearDown() override { engine::AudioDevice::Close(); }
  // A test's chance to change the catalogue or the templates first.
  virtual void BeforePackMenu() {}

  // Where a pack's spoken name comes from.
  static std::string NameClip(const std::string& id) {
    return "ThemePacks/audio/" + ResourcesManager::currentLanguageCode() + "/" + id;
  }
  ThemePackGrid* Grid() const { return engine.FindObjectOfType<ThemePackGrid>(); }
  ThemePackGridElement* Element(const std::string& id) const {
    for (auto& e : Grid()->elements)
      if (e && e->id == id) return e.Get();
    return nullptr;
  }
  ThemePackMix* Mix() const { return Grid()->mix.Get(); }
  engine::GameObject* MixButton() const { return Mix()->gameObject()->Find("Mix"); }
  // Sounds started with that clip path.
  static int Started(const std::string& clip) {
    int n = 0;
    for (const auto& sound : AudioManager::sounds)
      if (sound && sound->clipPath == clip) ++n;
    return n;
  }
  static int Track() { return AudioManager::instance->currentBgm; }
};

}  // namespace testsupport
