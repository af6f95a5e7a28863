#include "app/StartScene.h"

#include "audio/AudioManager.h"
#include "core/SingleVovar.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Engine.h"
#include "packs/ThemePackController.h"

using namespace lw;

namespace app {

void BuildStartScene(engine::Engine& engine) {
  // Built whole before anything wakes: the catalogue and the audio service
  // must exist when the root's start-up reads the packs file and selects
  // the menu music.
  engine.BeginBuild();
  auto* root = engine::GameObject::Create("AppRoot");
  root->AddComponent<ThemePackController>();
  auto* audio = root->AddComponent<AudioManager>();
  // Track 0 plays in the menus, track 1 in the games.
  for (const char* music : {"Audio/music_menu", "Audio/music_game"})
    audio->AddTrack(engine::ResourceStore::Load<engine::AudioClip>(music));
  root->AddComponent<SingleVovar>();
  engine.EndBuild(root);
}

}  // namespace app
