// The game started twice, headless, on a fresh data folder: the launches are
// counted, the learning language is still to be chosen, and each start
// records one "openApp" with the system language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LaunchScenario, TwoHeadlessStartsCountTwoLaunches) {
  testsupport::ScratchDir data;
  const std::string folder = data.path().string();
  // The resource folder does not exist: the services start without content.
  const std::string command = std::string("\"") + LW_GAME_BINARY + "\" --headless --frames 5 --lang fr" +
                              " --data-dir \"" + folder + "/data\" --resources \"" + folder + "/resources\"" + " > \"" +
                              folder + "/log.txt\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::ifstream settingsFile(data.path() / "data" / "settings.json");
  const auto settings = nlohmann::json::parse(settingsFile, nullptr, false);
  ASSERT_FALSE(settings.is_discarded());
  EXPECT_EQ(settings.value("playcount", 0), 2);
  EXPECT_EQ(settings.value("learningLang", ""), "null");
  EXPECT_FALSE(settings.contains("sysLang"));
  EXPECT_EQ(Lines(data.path() / "data" / "analytics.jsonl"),
            (std::vector<std::string>{R"({"event":"openApp","parameters":{"language":"fr"}})",
                                      R"({"event":"openApp","parameters":{"language":"fr"}})"}));
}

}  // namespace
