#pragma once
// The menus as the scene dump's "services" section shows them:
//   toys       the main menu's floating pictures, each
//              { "position": [x, y], "visible": bool, "awake": bool }:
//              its place in canvas units (origin lower-left, as the
//              runner's tap and drag take it), whether it is switched on,
//              and whether it has a body that is still moving
//   toysShown  the pictures are shown and can be grabbed (null: none)
//   drags      drags in progress
//   offset     the scrolling strip's anchored x (null: no strip)
//   xMin, xMax where the strip may rest
//   childLock  null, or the open lock: { "input": the digits typed as
//              shown, "solved", "toClear", "closing" } (never its answer)

#include <nlohmann/json.hpp>

namespace lw {

nlohmann::json MenuServicesDump();

}  // namespace lw
