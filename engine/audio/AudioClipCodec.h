#pragma once
// Clip fields in templates and the dump: a clip is written as its resource
// path ("Audio/fx_pop") and read by loading that path from the resource
// store; null clears it. A path that does not load reads as no clip, so a
// list of clips keeps its places: a damaged file has been named by its
// decoder, a missing one is named here once. A clip whose file is on its way
// (RemoteStore) reads as AudioClip::OnItsWay, written as its path.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
  static constexpr const char* kKind = "a clip path (\"Audio/fx_pop\")";
  static bool Read(const nlohmann::json& j, std::shared_ptr<AudioClip>& v, const FieldContext&) {
    if (j.is_null()) {
      v = nullptr;
      return true;
    }
    if (!j.is_string()) return false;
    const std::string& path = j.get_ref<const std::string&>();
    v = ResourceStore::Load<AudioClip>(path);
    if (!v && ResourceStore::OnItsWay(AssetKind::AudioClip, path)) v = AudioClip::OnItsWay(path);
    if (!v && !ResourceStore::Exists(AssetKind::AudioClip, path))
      Log::WarningOnce("clip-missing:" + path,
                       "Audio clip '" + path + "' is not in the resource store; it stays silent");
    return true;
  }
  static nlohmann::json Write(const std::shared_ptr<AudioClip>& v, const FieldContext&) {
    if (!v) return nullptr;
    return v->path;
  }
};

}  // namespace engine
