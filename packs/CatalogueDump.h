#pragma once
// The pack catalogue's lines of the scene dump's "core" section, added to
// what CoreServicesDump gives:
//   packIds     the catalogue's pack ids in order
//   hasInit     whether the catalogue is ready
//   hasSpecial  whether it holds a special pack

#include <nlohmann/json.hpp>

namespace lw {

void AddCatalogueDump(nlohmann::json& core);

}  // namespace lw
