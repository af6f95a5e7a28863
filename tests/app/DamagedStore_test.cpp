// The built game on a damaged copy of its packaged store, as a broken
// download or a hostile user would leave it: every picture, every clip,
// every font, or one template at a time, cut at three points or with a bit
// flipped. Each start must reach its main menu (unless the damaged template
// is the menu itself or the scene around it) without a crash, a hang or a
// sanitizer report, saying once per damaged file what is wrong with it.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quoted;

enum class Damage { CutEarly, CutMiddle, CutLate, FlipBit };

const char* DamageName(Damage d) {
  switch (d) {
    case Damage::CutEarly:
      return "CutEarly";
    case Damage::CutMiddle:
      return "CutMiddle";
    case Damage::CutLate:
      return "CutLate";
    case Damage::FlipBit:
      return "FlipBit";
  }
  return "?";
}

std::string Damaged(const std::string& bytes, Damage d) {
  switch (d) {
    case Damage::CutEarly:
      return bytes.substr(0, bytes.size() / 12);
    case Damage::CutMiddle:
      return bytes.substr(0, bytes.size() / 2);
    case Damage::CutLate:
      return bytes.substr(0, bytes.size() - std::max<size_t>(1, bytes.size() / 40));
    case Damage::FlipBit: {
      std::string out = bytes;
      if (!out.empty()) out[out.size() * 5 / 7] = static_cast<char>(out[out.size() * 5 / 7] ^ 0x20);
      return out;
    }
  }
  return bytes;
}

struct Case {
  const char* group;  // "pictures", "clips", "fonts" or a template's resource path
  Damage damage;
  bool reachesMenu;
  bool firstStart = false;  // no learning language yet: the language popup opens
  bool toPackMenu = false;  // a mode is tapped after the menu shows
};

std::string CaseName(const Case& c) {
  std::string name = c.group;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name + "_" + DamageName(c.damage);
}

void PrintTo(const Case& c, std::ostream* os) { *os << CaseName(c); }

// The files of the store a group damages.
std::vector<fs::path> FilesOf(const fs::path& store, const std::string& group) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(store)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    const std::string rel = fs::relative(entry.path(), store).generic_string();
    const bool wanted = group == "pictures" ? ext == ".png"
                        : group == "clips"  ? ext == ".ogg" || ext == ".wav"
                        : group == "fonts"  ? ext == ".ttf" || ext == ".otf" || ext == ".ttc"
                                            : rel == group + ".json";
    if (wanted) files.push_back(entry.path());
  }
  return files;
}

class DamagedStore : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedStore, StartsWithOneLinePerDamagedFile) {
  const Case c = GetParam();
  testsupport::ScratchDir dir;
  const fs::path store = dir.path() / "resources";
  // A copy of the store made of links; damaged files are written anew.
  for (const auto& entry : fs::recursive_directory_iterator(LW_RESOURCES_DIR)) {
    const fs::path to = store / fs::relative(entry.path(), LW_RESOURCES_DIR);
    if (entry.is_directory()) {
      fs::create_directories(to);
      continue;
    }
    std::error_code ec;
    fs::create_hard_link(entry.path(), to, ec);
    if (ec) fs::copy_file(entry.path(), to);
  }
  const std::vector<fs::path> files = FilesOf(store, c.group);
  ASSERT_FALSE(files.empty()) << c.group;
  // Lines naming each damaged file, by its resource path ("Textures/panel");
  // a line names a file by that path in quotes, or by its file name where
  // no other damaged file has that name (fonts are named by file).
  std::map<std::string, int> linesNaming;
  std::map<std::string, int> sameName;
  std::map<std::string, std::string> fileNameOf;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << Damaged(bytes, c.damage);
    fs::path resource = fs::relative(file, store);
    resource.replace_extension();
    linesNaming[resource.generic_string()] = 0;
    fileNameOf[resource.generic_string()] = file.filename().string();
    ++sameName[file.filename().string()];
  }

  fs::create_directories(dir.path() / "data");
  if (!c.firstStart) std::ofstream(dir.path() / "data" / "settings.json") << R"({"learningLang": "en"})";
  // The screenshot draws the texts, which opens the fonts.
  std::string script = "frames 2\nwait 2\nscreenshot start.png\ndump start.json\n";
  if (c.toPackMenu) script += "tap MainMenu/Buttons/Spelling\nwait 2\ndump packs.json\n";
  std::ofstream(dir.path() / "start.script") << script << "quit\n";
  const auto started = std::chrono::steady_clock::now();
  const testsupport::CommandRun run = testsupport::RunGame(
      "--headless --size 1280x720 --resources " + Quoted(store) + " --data-dir " + Quoted(dir.path() / "data") +
      " --script " + Quoted(dir.path() / "start.script") + " --screenshot-dir " + Quoted(dir.path()));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  RecordProperty("seconds", std::to_string(seconds));

  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* word : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
    EXPECT_EQ(run.output.find(word), std::string::npos) << run.output;
  EXPECT_LT(seconds, 30) << "a start that takes this long is a hang";

  const nlohmann::json dump = testsupport::ReadJson(dir.path() / "start.json");
  ASSERT_TRUE(dump.is_object()) << "the script ran to its dump: " << run.output;
  if (c.reachesMenu) {
    EXPECT_EQ(dump["services"]["ui"]["currentScreen"], "MainMenu") << run.output;
    EXPECT_EQ(dump["services"]["ui"]["transitioning"], false);
    // A cut popup opens nothing; a flipped one may still build (the first
    // start's language popup then shows over the menu, as it should).
    if (c.damage != Damage::FlipBit || !c.firstStart) {
      EXPECT_EQ(dump["services"]["ui"]["popupsCount"], 0) << run.output;
    }
  }
  if (c.toPackMenu) {
    // The pack menu cannot be built: the menu stays and takes taps again.
    const nlohmann::json packs = testsupport::ReadJson(dir.path() / "packs.json");
    ASSERT_TRUE(packs.is_object()) << run.output;
    EXPECT_EQ(packs["services"]["ui"]["transitioning"], false);
    if (packs["services"]["ui"]["currentScreen"] == "MainMenu") {
      const nlohmann::json* menu = testsupport::ObjectAt(packs, "Main/Canvas/Screens/MainMenu");
      ASSERT_TRUE(menu);
      for (const auto& component : (*menu)["components"]) {
        if (component["type"] == "UIScreen") {
          EXPECT_EQ(component["fields"]["allowInput"], true);
        }
      }
    }
  }

  // Every warning or error names one damaged file, and no file is named
  // twice. A flipped bit in a template can leave JSON that still builds with
  // a few complaints (a name that no longer matches, say): those only need
  // to stay few.
  const bool templateFlip = c.damage == Damage::FlipBit && std::string(c.group).find('/') != std::string::npos;
  std::istringstream lines(run.output);
  int complaints = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("warning: ", 0) != 0 && line.rfind("error: ", 0) != 0) continue;
    ++complaints;
    bool named = false;
    for (auto& [resource, count] : linesNaming) {
      const std::string& name = fileNameOf[resource];
      const bool names = line.find("'" + resource + "'") != std::string::npos ||
                         (sameName[name] == 1 && line.find(" " + name + " ") != std::string::npos);
      if (names) {
        ++count;
        named = true;
        break;
      }
    }
    if (!templateFlip) {
      EXPECT_TRUE(named) << "a line that names no damaged file: " << line;
    }
  }
  if (templateFlip) {
    EXPECT_LE(complaints, 60) << run.output;
  } else {
    EXPECT_GT(complaints, 0) << "nothing said that a file is damaged";
    for (const auto& [resource, count] : linesNaming)
      EXPECT_LE(count, 1) << resource << " named more than once:\n" << run.output;
  }
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const Damage all[] = {Damage::CutEarly, Damage::CutMiddle, Damage::CutLate, Damage::FlipBit};
  for (Damage d : all) {
    for (const char* group : {"pictures", "clips", "fonts"}) cases.push_back({group, d, true});
    // The menu itself, and the scene that holds the screen manager, cannot
    // show the menu once damaged; everything else must.
    cases.push_back({"Scenes/Main", d, false});
    cases.push_back({"Screens/MainMenu", d, false});
    cases.push_back({"Screens/PackMenu", d, true, false, true});
    cases.push_back({"Popups/LanguagePopup", d, true, true});
    cases.push_back({"Utils/ScreenDimmer", d, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DamagedStore, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
