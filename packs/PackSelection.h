#pragma once
// PackSelection: the packs the child picked on the pack grid, kept below the
// games so the grid can set it and a game can read it (as
// `GameSettings::selectedPacks`, the same string).
//
// What a caller may rely on: pack ids separated by ","; "" until a pack is
// picked; it outlives game screens and scene loads.

#include <string>

namespace lw {

class PackSelection {
 public:
  static std::string selectedPacks;

  // The empty selection of a fresh start.
  static void ResetStaticsForTests();
};

}  // namespace lw
