/*
 * Defines the one selection string shared program-wide and registers the function that empties it.
 */
#include "packs/PackSelection.h"

#include "engine/platform/StaticState.h"

namespace lw {

std::string PackSelection::selectedPacks;

void PackSelection::ResetStaticsForTests() { selectedPacks.clear(); }

LW_STATIC_RESET("PackSelection", Game, [] { PackSelection::ResetStaticsForTests(); })

}  // namespace lw
