#include "engine/settings/SettingsStore.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "engine/log/Log.h"

using engine::SettingsStore;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void TearDown() override { SettingsStore::CloseForTests(); }
  testsupport::ScratchDir dir;
};

TEST_F(SettingsStoreTest, ValuesSurviveARestart) {
  SettingsStore::Open(dir.path());
  SettingsStore::SetInt("playcount", 3);
  SettingsStore::SetString("learningLang", "de");
  SettingsStore::Open(dir.path());  // as a new process would
  EXPECT_EQ(SettingsStore::GetInt("playcount"), 3);
  EXPECT_EQ(SettingsStore::GetString("learningLang"), "de");
  EXPECT_EQ(SettingsStore::GetInt("missing", 7), 7);
  EXPECT_EQ(SettingsStore::GetString("playcount", "x"), "x") << "an int is not a string";
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideAndDefaultsApply) {
  const char* bad[] = {"{\"playcount\": 3", "", "[1,2]", "{\"a\": 1.5}", "\xff\xfe garbage"};
  for (const char* text : bad) {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    std::ofstream(dir.path() / "settings.json") << text;
    engine::LogCapture log;
    SettingsStore::Open(dir.path());
    EXPECT_FALSE(SettingsStore::HasKey("playcount")) << text;
    EXPECT_TRUE(log.Contains("moved aside", engine::LogLevel::Warning)) << text;
    EXPECT_EQ(ReadFile(dir.path() / "settings.json.corrupt"), text) << "the bad file is kept for a developer";
    SettingsStore::SetInt("playcount", 1);
    SettingsStore::Open(dir.path());
    EXPECT_EQ(SettingsStore::GetInt("playcount"), 1) << "a fresh file replaces it";
  }
}

// A writer killed at a random moment in a burst of writes leaves a file that
// is the old one or the new one, never a torn or empty one.
TEST_F(SettingsStoreTest, WriterKilledMidBurstLeavesAWholeFile) {
  auto payload = [](int n) { return std::string(static_cast<size_t>(2000 * (n % 5 + 1)), 'a' + n % 26); };
  for (int attempt = 0; attempt < 6; ++attempt) {
    std::filesystem::remove_all(dir.path());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine::Log::SetEchoToStderr(false);
      SettingsStore::Open(dir.path());
      for (int n = 0;; ++n) {
        SettingsStore::SetString("k", payload(n));
        SettingsStore::SetInt("n", n);
      }
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * attempt));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    auto file = dir.path() / "settings.json";
    if (!std::filesystem::exists(file)) continue;  // killed before the first write landed
    auto j = nlohmann::json::parse(ReadFile(file), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "torn file on attempt " << attempt;
    ASSERT_TRUE(j.contains("k"));
    int n = j.value("n", -1);
    std::string k = j["k"].get<std::string>();
    EXPECT_TRUE(k == payload(n + 1) || k == payload(n)) << "n=" << n;
  }
}

TEST(SettingsStoreFolder, FollowsXdgDataHome) {
  EXPECT_EQ(SettingsStore::DefaultFolder("/data", "/home/kid"), std::filesystem::path("/data/littlewords"));
  EXPECT_EQ(SettingsStore::DefaultFolder("", "/home/kid"), std::filesystem::path("/home/kid/.local/share/littlewords"));
  EXPECT_EQ(SettingsStore::DefaultFolder("relative", "/home/kid"),
            std::filesystem::path("/home/kid/.local/share/littlewords"));
}

}  // namespace
