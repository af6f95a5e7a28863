#pragma once
// StaticState: one way back to a fresh start for everything of the engine
// and the game that lives outside the scene (a service's static fields, a
// component's single `instance`, the screen's size, the input's state).
//
// What a caller may rely on:
// - Each owner of such state registers, once, how it is put back as a fresh
//   process has it (LW_STATIC_RESET in its own .cpp); nobody else has to know
//   it exists.
// - ResetAll runs every registered reset: the game's first, then the
//   engine's beneath it, each layer in the order of the owners' names, so
//   the order is the same in every build.
// - Tests run it around every test, so no test leaks into the next however
//   they are ordered. The game itself never needs it.

#include <string>
#include <vector>

namespace engine {

class StaticState {
 public:
  enum class Layer { Game, Engine };

  // Adds `reset` under `owner`; returns true, for a namespace-scope constant.
  static bool Register(const char* owner, Layer layer, void (*reset)());
  static void ResetAll();
  // The owners registered, in the order ResetAll takes them.
  static std::vector<std::string> Owners();
};

}  // namespace engine

#define LW_STATIC_RESET_JOIN2(a, b) a##b
#define LW_STATIC_RESET_JOIN(a, b) LW_STATIC_RESET_JOIN2(a, b)
// Registers `fn` (a function or a capture-less lambda) as the reset of `owner`.
#define LW_STATIC_RESET(owner, layer, fn)                                              \
  namespace {                                                                          \
  [[maybe_unused]] const bool LW_STATIC_RESET_JOIN(lwStaticReset, __LINE__) =          \
      ::engine::StaticState::Register(owner, ::engine::StaticState::Layer::layer, fn); \
  }
