#pragma once
// Clip fields in templates and the dump: a clip is written as its resource
// path ("Audio/fx_pop") and read by loading that path from the resource
// store; null clears it. A path that does not load leaves the field alone
// (the store has logged why).

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
  static bool Read(const nlohmann::json& j, std::shared_ptr<AudioClip>& v, const FieldContext&) {
    if (j.is_null()) {
      v = nullptr;
      return true;
    }
    if (!j.is_string()) return false;
    auto clip = ResourceStore::Load<AudioClip>(j.get<std::string>());
    if (!clip) return false;
    v = std::move(clip);
    return true;
  }
  static nlohmann::json Write(const std::shared_ptr<AudioClip>& v, const FieldContext&) {
    if (!v) return nullptr;
    return v->path;
  }
};

}  // namespace engine
