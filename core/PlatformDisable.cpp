/*
 * Reads platforms from template data and deactivates an object at creation when its list lacks the
 * running platform.
 */
#include "core/PlatformDisable.h"

#include "engine/scene/GameObject.h"

namespace engine {

bool FieldCodec<RuntimePlatform>::Read(const nlohmann::json& j, RuntimePlatform& v, const FieldContext&) {
  // The order is the number format of the templates: 3 means Android because it stands fourth
  // here. Moving an entry changes what existing templates mean.
  static constexpr RuntimePlatform kAll[] = {RuntimePlatform::LinuxPlayer,  RuntimePlatform::WindowsPlayer,
                                             RuntimePlatform::OSXPlayer,    RuntimePlatform::Android,
                                             RuntimePlatform::IPhonePlayer, RuntimePlatform::WebGLPlayer};
  if (j.is_string()) {
    for (RuntimePlatform p : kAll)
      if (j.get<std::string>() == Platform::PlatformName(p)) {
        v = p;
        return true;
      }
    // An unknown name, including one in other letter case, is refused and leaves v untouched.
    return false;
  }
  if (j.is_number_integer()) {
    int n = -1;
    if (!ReadNumber(j, n) || n < 0 || n >= static_cast<int>(std::size(kAll))) return false;
    v = kAll[n];
    return true;
  }
  return false;
}

}  // namespace engine

namespace lw {

void PlatformDisable::Awake() {
  const engine::RuntimePlatform current = engine::Platform::platform();
  // One match is enough; the object then stays as it was.
  for (engine::RuntimePlatform platform : enableWhen)
    if (platform == current) return;
  gameObject()->SetActive(false);
}

LW_REGISTER_COMPONENT(PlatformDisable) { type.Field("enableWhen", &PlatformDisable::enableWhen); }

}  // namespace lw
