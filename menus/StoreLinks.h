#pragma once
// StoreLinks: the two store addresses, this game's page and its maker's
// page, read from the resource "StoreLinks" at the top of the resource store
// (StoreLinks.json), a file a distributor may edit:
//
//   { "gamePage": "appstream://org.littlewords.LittleWords",
//     "makerPage": "https://..." }
//
// What a caller may rely on:
// - The file is read once, at the first question. A missing or malformed
//   file, or a missing key, warns once naming the file; then the game's page
//   is its software-centre page ("appstream://" and the app id) and the
//   maker's page is empty.
// - An address the platform would refuse to open (not https, http or
//   appstream) is dropped with a warning and reads as empty.
// - An empty address means the store button for it is not shown.

#include <string>

namespace lw {

class StoreLinks {
 public:
  static const std::string& gamePage();
  static const std::string& makerPage();

  // Read again at the next question.
  static void ResetStaticsForTests();
};

}  // namespace lw
