/*
 * Runs SettingsStore against real files in a scratch folder and looks at the values, the log and
 * the files left behind. The store is static and writes on each change, so opening the folder
 * again replaces what is in memory with what reached the disk, which stands in for a restart.
 * Damaged files are written by hand before Open. Two tests fork, one to get the number of a
 * process that has ended, the other to kill a writer at work.
 */
#include "engine/settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "engine/log/Log.h"

using engine::SettingsStore;

namespace {

// Reads the bytes unchanged. A file that cannot be opened also gives an empty string, so check
// that it exists where the difference matters.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  // The store outlives the test object, so it is closed here, before the scratch folder member is
  // destroyed.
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
  // Cut short, empty, valid JSON that is not an object (an array, a string), and bytes that are
  // not text.
  const char* bad[] = {"{\"playcount\": 3", "", "[1,2]", "\"text\"", "\xff\xfe garbage"};
  for (const char* text : bad) {
    // Also clears the settings.json.corrupt of the round before, so that each bad file can take
    // that name.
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

// One value of an unexpected kind loses only itself: the learning language
// and the launch count survive a damaged "mutePP".
TEST_F(SettingsStoreTest, AValueOfAnotherKindDropsOnlyThatKey) {
  struct Case {
    const char* value;
  } cases[] = {{"true"}, {"1.5"}, {"null"}, {"[1]"}, {"{\"a\": 1}"}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    // The damaged value stands between two good ones, which shows that reading goes on after it.
    std::ofstream(dir.path() / "settings.json")
        << R"({"learningLang": "de", "mutePP": )" << c.value << R"(, "playcount": 4})";
    engine::LogCapture log;
    SettingsStore::Open(dir.path());
    EXPECT_EQ(SettingsStore::GetString("learningLang"), "de") << c.value;
    EXPECT_EQ(SettingsStore::GetInt("playcount"), 4) << c.value;
    EXPECT_FALSE(SettingsStore::HasKey("mutePP")) << c.value;
    EXPECT_TRUE(log.Contains("'mutePP'", engine::LogLevel::Warning)) << c.value;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.json.corrupt")) << c.value;
  }
}

// Values are clamped, not wrapped: 2147483648 is one more than INT_MAX and reads as INT_MAX.
// 18446744073709551615 fits only an unsigned 64-bit number; taken as a signed one it would be -1.
TEST_F(SettingsStoreTest, WholeNumbersBeyondTheIntRangeReadAsTheNearestInt) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"2147483647", INT_MAX},
               {"2147483648", INT_MAX},
               {"9223372036854775807", INT_MAX},
               {"18446744073709551615", INT_MAX},
               {"-2147483649", INT_MIN},
               {"-9223372036854775808", INT_MIN},
               {"-7", -7}};
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on file before Open
    // reads it.
    std::ofstream(dir.path() / "settings.json") << R"({"playcount": )" << c.text << "}";
    SettingsStore::Open(dir.path());
    EXPECT_EQ(SettingsStore::GetInt("playcount"), c.expected) << c.text;
  }
}

TEST_F(SettingsStoreTest, OpeningRemovesTemporaryFilesOfWritersThatDied) {
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  // _exit skips the exit handlers and stream buffers that the child copied from the test runner.
  if (dead == 0) _exit(0);
  // Until it is waited for, an ended child still holds its process number and would look alive.
  waitpid(dead, nullptr, 0);
  const auto tmp = [&](long pid) { return dir.path() / ("settings.json.tmp." + std::to_string(pid)); };
  // This process has written nothing yet, so a file under its own number can only be a leftover
  // and goes too. The parent is the live process here.
  for (long pid : {static_cast<long>(dead), static_cast<long>(getpid()), static_cast<long>(getppid())})
    std::ofstream(tmp(pid)) << "{\"half";
  std::ofstream(dir.path() / "notes.tmp.1") << "not ours";
  SettingsStore::Open(dir.path());
  EXPECT_FALSE(std::filesystem::exists(tmp(dead)));
  EXPECT_FALSE(std::filesystem::exists(tmp(getpid())));
  EXPECT_TRUE(std::filesystem::exists(tmp(getppid()))) << "a live process may still be writing it";
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "notes.tmp.1"));
}

// A folder that refuses writes (here: the temporary file's name is taken by
// a folder) warns at the first change only, and once more when writes work.
TEST_F(SettingsStoreTest, AFailingWriteWarnsOnceAndSaysWhenWritingWorksAgain) {
  SettingsStore::Open(dir.path());
  // Made after Open, since Open removes temporary files that carry this process's number.
  const auto blocker = dir.path() / ("settings.json.tmp." + std::to_string(getpid()));
  std::filesystem::create_directories(blocker);
  engine::LogCapture log;
  for (int i = 1; i <= 5; ++i) SettingsStore::SetInt("playcount", i);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_EQ(SettingsStore::GetInt("playcount"), 5) << "the values live on in memory";
  std::filesystem::remove(blocker);
  // From here on the log should hold one line, from the first write that works; the second adds
  // none.
  log.Clear();
  SettingsStore::SetInt("playcount", 6);
  SettingsStore::SetInt("playcount", 7);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  EXPECT_EQ(log.Entries().size(), 1u);
  EXPECT_TRUE(log.Contains("again"));
  SettingsStore::Open(dir.path());
  EXPECT_EQ(SettingsStore::GetInt("playcount"), 7);
}

// A writer killed at a random moment in a burst of writes leaves a file that
// is the old one or the new one, never a torn or empty one.
TEST_F(SettingsStoreTest, WriterKilledMidBurstLeavesAWholeFile) {
  // Neighbouring payloads differ in both length and letter: 0 gives 2000 times 'a', 1 gives 4000
  // times 'b', and 5 is back to 2000, with 'f'.
  auto payload = [](int n) { return std::string(static_cast<size_t>(2000 * (n % 5 + 1)), 'a' + n % 26); };
  for (int attempt = 0; attempt < 6; ++attempt) {
    std::filesystem::remove_all(dir.path());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine::Log::SetEchoToStderr(false);
      SettingsStore::Open(dir.path());
      for (int n = 0;; ++n) {
        // The order matters for the check below: "k" is always written before the "n" that goes
        // with it.
        SettingsStore::SetString("k", payload(n));
        SettingsStore::SetInt("n", n);
      }
      _exit(0);
    }
    // Waits 20, 35, 50 and so on up to 95 ms, to hit different points of the burst.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * attempt));
    kill(pid, SIGKILL);
    int status = 0;
    // Returns once the writer is gone, so the file can no longer change while it is read.
    waitpid(pid, &status, 0);
    auto file = dir.path() / "settings.json";
    if (!std::filesystem::exists(file)) continue;  // killed before the first write landed
    // With exceptions off, torn text gives a discarded value that the next line can report.
    auto j = nlohmann::json::parse(ReadFile(file), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "torn file on attempt " << attempt;
    ASSERT_TRUE(j.contains("k"));
    int n = j.value("n", -1);
    std::string k = j["k"].get<std::string>();
    // Killed between the two setters, the file holds the new "k" with the old "n", hence n + 1;
    // killed after both, they match. After the very first write "n" is missing and reads as -1,
    // and "k" is payload(0).
    EXPECT_TRUE(k == payload(n + 1) || k == payload(n)) << "n=" << n;
  }
}

// The first argument counts only if it is an absolute path; empty or relative, it gives way to
// .local/share under the home folder.
TEST(SettingsStoreFolder, FollowsXdgDataHome) {
  EXPECT_EQ(SettingsStore::DefaultFolder("/data", "/home/kid"), std::filesystem::path("/data/littlewords"));
  EXPECT_EQ(SettingsStore::DefaultFolder("", "/home/kid"), std::filesystem::path("/home/kid/.local/share/littlewords"));
  EXPECT_EQ(SettingsStore::DefaultFolder("relative", "/home/kid"),
            std::filesystem::path("/home/kid/.local/share/littlewords"));
}

}  // namespace
