#pragma once
// The starting scene: the persistent app root, which carries the theme pack
// catalogue and brings up the game's services as it wakes.

namespace engine {
class Engine;
}

namespace app {

// Builds the starting scene into `engine` and wakes it.
void BuildStartScene(engine::Engine& engine);

}  // namespace app
