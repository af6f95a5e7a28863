// The settings file's bounds: one bad string costs only its key, and only a
// regular file of at most limits::kSettingsFileBytes is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/settings/SettingsStore.h"

using engine::SettingsStore;

namespace {

class SettingsLimitsTest : public ::testing::Test {
 protected:
  void TearDown() override { SettingsStore::CloseForTests(); }
  void Write(const std::string& text) { std::ofstream(dir.path() / "settings.json", std::ios::binary) << text; }
  testsupport::ScratchDir dir;
};

// One invalid UTF-8 value or an escaped lone surrogate used to set the whole
// file aside as 'not a JSON object': the learning language and the launch
// count were lost.
TEST_F(SettingsLimitsTest, ABadStringDropsOnlyItsKeyWithOneWarningNamingIt) {
  struct Case {
    const char* what;
    std::string value;  // as written in the file, quotes included
    const char* says;
  };
  const Case cases[] = {
      {"invalid UTF-8", "\"ab\xff\xfe\"", "holds invalid UTF-8"},
      {"a cut sequence", "\"ab\xC3\"", "holds invalid UTF-8"},
      {"an encoded surrogate", "\"\xED\xA0\x80\"", "holds invalid UTF-8"},
      {"an escaped lone surrogate", "\"\\ud800\"", "holds a lone surrogate (\\ud800)"},
      {"an escaped lone low surrogate", "\"x\\udc00y\"", "holds a lone surrogate (\\udc00)"},
      {"a raw control character", "\"a\tb\"", "holds a control character"},
  };
  for (const auto& c : cases) {
    Write("{\"learningLang\": \"de\", \"name\": " + c.value +
          ", \"playcount\": 7, \"emoji\": \"\xF0\x9F\x90\xB1 \\ud83d\\udc31\"}");
    engine::LogCapture log;
    SettingsStore::Open(dir.path());
    EXPECT_EQ(SettingsStore::GetString("learningLang"), "de") << c.what;
    EXPECT_EQ(SettingsStore::GetInt("playcount"), 7) << c.what;
    EXPECT_EQ(SettingsStore::GetString("emoji"), "\xF0\x9F\x90\xB1 \xF0\x9F\x90\xB1") << c.what;
    EXPECT_FALSE(SettingsStore::HasKey("name")) << c.what;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << c.what;
    EXPECT_TRUE(log.Contains(std::string("the value of 'name' ") + c.says, engine::LogLevel::Warning)) << c.what;
    EXPECT_FALSE(log.Contains("moved aside")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.json.corrupt")) << c.what;
  }
}

TEST_F(SettingsLimitsTest, ABadKeyIsDroppedAndTheOthersKept) {
  Write("{\"a\xff\": 1, \"playcount\": 2}");
  engine::LogCapture log;
  SettingsStore::Open(dir.path());
  EXPECT_EQ(SettingsStore::GetInt("playcount"), 2);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("holds invalid UTF-8"));
}

TEST_F(SettingsLimitsTest, TextThatIsNotJsonSaysWhyWhenSetAside) {
  Write("{\"playcount\": 3,,}");
  engine::LogCapture log;
  SettingsStore::Open(dir.path());
  EXPECT_TRUE(log.Contains("could not be read (not JSON: ", engine::LogLevel::Warning));
  EXPECT_TRUE(log.Contains("moved aside as settings.json.corrupt"));
}

TEST_F(SettingsLimitsTest, AFileJustUnderTheSizeLimitIsReadJustOverIsSetAside) {
  const std::string head = "{\"playcount\": 4, \"pad\": \"", tail = "\"}";
  Write(head + std::string(engine::limits::kSettingsFileBytes - head.size() - tail.size(), 'x') + tail);
  SettingsStore::Open(dir.path());
  EXPECT_EQ(SettingsStore::GetInt("playcount"), 4);
  SettingsStore::CloseForTests();
  Write(head + std::string(engine::limits::kSettingsFileBytes - head.size() - tail.size() + 1, 'x') + tail);
  engine::LogCapture log;
  SettingsStore::Open(dir.path());
  EXPECT_FALSE(SettingsStore::HasKey("playcount"));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("settings.json could not be read (it is larger than 1 MB); moved aside"));
}

// A FIFO hung the start; a link to /dev/zero was read without a bound.
TEST_F(SettingsLimitsTest, AFifoOrADeviceIsNeverReadAndIsSetAside) {
  struct Case {
    const char* what;
    const char* says;
  };
  for (const Case& c : {Case{"fifo", "it is not a regular file (a FIFO)"},
                        Case{"zero", "it is not a regular file (a character device)"}}) {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    const auto file = dir.path() / "settings.json";
    if (std::string(c.what) == "fifo")
      ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    else
      std::filesystem::create_symlink("/dev/zero", file);
    engine::LogCapture log;
    const auto before = std::chrono::steady_clock::now();
    SettingsStore::Open(dir.path());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << c.what;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << c.what;
    EXPECT_TRUE(log.Contains(c.says)) << c.what;
    // The next change writes a regular file in its place.
    SettingsStore::SetInt("playcount", 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) << c.what;
    SettingsStore::Open(dir.path());
    EXPECT_EQ(SettingsStore::GetInt("playcount"), 1) << c.what;
  }
}

// "moved aside" was said even when the rename failed.
TEST_F(SettingsLimitsTest, ASetAsideThatFailsSaysSo) {
  Write("not json");
  // Every name it could be moved to is a folder: the rename fails.
  std::filesystem::create_directories(dir.path() / "settings.json.corrupt" / "x");
  for (int n = 1; n < 100; ++n)
    std::filesystem::create_directories(dir.path() / ("settings.json.corrupt." + std::to_string(n)) / "x");
  engine::LogCapture log;
  SettingsStore::Open(dir.path());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_FALSE(log.Contains("moved aside as"));
  EXPECT_TRUE(log.Contains("it could not be moved aside either ("));
}

}  // namespace
