/*
 * Maps anchors to their template names and reads them back through one shared name table.
 */
#include "engine/ui/TextAnchor.h"

#include "engine/ui/EnumCodec.h"

namespace engine {

namespace {
// Must keep the enum's order, since the value is the index.
const char* const kNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                              "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}

const char* TextAnchorName(TextAnchor a) {
  int i = static_cast<int>(a);
  return i >= 0 && i < 9 ? kNames[i] : "UpperLeft";
}

bool FieldCodec<TextAnchor>::Read(const nlohmann::json& j, TextAnchor& v, const FieldContext&) {
  return ReadEnum(j, v, kNames);
}

}  // namespace engine
