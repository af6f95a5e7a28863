#pragma once
// A structural check of a font file (TrueType, OpenType or a collection of
// them) before the font library opens it: the library reads tables lazily,
// so a cut or a flipped bit would otherwise show only as missing glyphs,
// without a word.
//
// What a caller may rely on: true when every table of every face lies inside
// the file and its check sum matches; false with `reason` (a few words
// naming the table) otherwise. It reads nothing outside `data`.

#include <cstddef>
#include <string>

namespace engine {

bool CheckFontFile(const unsigned char* data, std::size_t size, std::string& reason);

}  // namespace engine
