#include "packs/PackSelection.h"

#include "engine/platform/StaticState.h"

std::string PackSelection::selectedPacks;

void PackSelection::ResetStaticsForTests() { selectedPacks.clear(); }

LW_STATIC_RESET("PackSelection", Game, [] { PackSelection::ResetStaticsForTests(); })
