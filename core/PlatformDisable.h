#pragma once
// Hides its object on every platform that `enableWhen` does not list: at
// creation the platform the app runs on is compared with each entry; with no
// match the object is deactivated (an empty list always deactivates it).
//
// In templates the platforms are written by name ("Android", "IPhonePlayer")
// or by number.

#include <vector>

#include "engine/platform/Platform.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace lw {

class PlatformDisable : public engine::Component {
 public:
  std::vector<engine::RuntimePlatform> enableWhen;

 protected:
  void Awake() override;
};

}  // namespace lw

namespace engine {
// A platform by its name ("LinuxPlayer") or its number; written by name.
template <>
struct FieldCodec<RuntimePlatform> {
  static bool Read(const nlohmann::json& j, RuntimePlatform& v, const FieldContext&);
  static nlohmann::json Write(const RuntimePlatform& v, const FieldContext&) { return Platform::PlatformName(v); }
};
}  // namespace engine
