#pragma once
// A family's own packs in the catalogue: after the shipped packs, in the
// store's order, each read as a ThemePack the games play like any other.
//
// What a caller may rely on:
// - AppendOwnPacks adds one ThemePack per own pack (`own` set), and mounts
//   its folder in the resource store: its pictures under
//   "ThemePacks/assets/<id>/", its cover (the cover word's picture) as
//   "ThemePacks/assets/<id>_unlocked", its clips under
//   "ThemePacks/audio/<code>/<id>/" for every one of the ten codes.
// - Only words with a picture are played; a text missing in a language reads
//   as the English one, else the first there is; a name the same way.
// - A damaged pack, or one without a word to play, is `damaged`: shown
//   greyed in the pack grid, never played, never in the mix.
// - Every change in the store (OwnPacks::onChanged) brings the live
//   catalogue up to date; grids built later show it.

#include <vector>

#include "packs/OwnPacks.h"
#include "packs/ThemePack.h"

namespace lw {

// The pack as the catalogue holds it.
ThemePack OwnPackAsThemePack(const OwnPack& pack);
// Adds the own packs of the store to `packs` (dropping own packs already in
// it) and mounts their folders.
void AppendOwnPacks(std::vector<ThemePack>& packs);

}  // namespace lw
