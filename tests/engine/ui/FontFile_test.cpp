// Font files checked before the font library opens them: a cut or a flipped
// bit anywhere in a table is refused with its table named, and the font
// gives no face and one warning instead of glyphs that silently never draw.
#include "engine/ui/FontFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestSupport.h"
#include "engine/log/Log.h"
#include "engine/ui/Font.h"

namespace {

// The interface font's system package (tools/debian-packages installs it).
constexpr const char* kAndika = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Check(const std::string& bytes, std::string& reason) {
  return engine::CheckFontFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), reason);
}

TEST(FontFile, EveryCutAndFlipIsFoundAndTheWholeFileIsKept) {
  const std::string good = Read(kAndika);
  ASSERT_GT(good.size(), 10000u);
  std::string reason;
  EXPECT_TRUE(Check(good, reason)) << reason;
  struct Case {
    const char* what;
    size_t cut;     // keep this many bytes (0: all)
    size_t flipAt;  // flip a bit here (0: none)
    const char* says;
  } cases[] = {
      {"cut in the directory", 40, 0, "table directory"},
      {"cut at a third", good.size() / 3, 0, "cut short inside its"},
      {"cut at two thirds", good.size() * 2 / 3, 0, "cut short inside its"},
      {"cut a word short", good.size() - 4, 0, "cut short inside its"},
      {"a flip at the middle", 0, good.size() / 2, "damaged (the check sum does not match)"},
      {"a flip near the end", 0, good.size() - 10, "damaged (the check sum does not match)"},
      {"a flip in the version", 0, 1, "not a TrueType or OpenType font"},
  };
  for (const Case& c : cases) {
    std::string bytes = c.cut ? good.substr(0, c.cut) : good;
    if (c.flipAt) bytes[c.flipAt] = static_cast<char>(bytes[c.flipAt] ^ 0x10);
    reason.clear();
    EXPECT_FALSE(Check(bytes, reason)) << c.what;
    EXPECT_NE(reason.find(c.says), std::string::npos) << c.what << ": " << reason;
  }
  EXPECT_FALSE(Check("", reason));
}

TEST(FontFile, ADamagedFontFileOpensNothingWithOneWarning) {
  testsupport::ScratchDir dir;
  const std::string good = Read(kAndika);
  std::ofstream(dir.path() / "Cut.ttf", std::ios::binary) << good.substr(0, good.size() / 2);
  engine::LogCapture log;
  EXPECT_FALSE(engine::Font::FromFile(dir.path() / "Cut.ttf", 0));
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_TRUE(log.Contains("Font file Cut.ttf cannot be used: it is cut short", engine::LogLevel::Warning));
}

}  // namespace
