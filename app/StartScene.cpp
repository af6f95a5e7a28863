#include "app/StartScene.h"

#include "core/SingleVovar.h"
#include "engine/scene/Engine.h"
#include "packs/ThemePackController.h"

namespace app {

void BuildStartScene(engine::Engine& engine) {
  // Built whole before anything wakes: the catalogue must exist when the
  // root's start-up reads the packs file into it.
  engine.BeginBuild();
  auto* root = engine::GameObject::Create("AppRoot");
  root->AddComponent<ThemePackController>();
  root->AddComponent<SingleVovar>();
  engine.EndBuild(root);
}

}  // namespace app
