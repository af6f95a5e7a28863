// The limits table's own readers: a regular file under its limit is read,
// over it or of another kind is refused with the reason; the analytics file
// keeps its last lines.
#include "engine/platform/Limits.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

namespace {

namespace limits = engine::limits;

// A size that is a whole number of units is written with that unit, so 64 * kKiB reads "64 KB".
// 1234567 is a multiple of neither 1024 nor 1024 * 1024, so it is spelled out in bytes with its
// digits grouped in threes.
TEST(Limits, SizesAndCountsReadAsPeopleWriteThem) {
  EXPECT_EQ(limits::Bytes(limits::kSettingsFileBytes), "1 MB");
  EXPECT_EQ(limits::Bytes(64 * limits::kKiB), "64 KB");
  EXPECT_EQ(limits::Bytes(1234567), "1,234,567 bytes");
  EXPECT_EQ(limits::Count(9990), "9,990");
  EXPECT_EQ(limits::Count(7), "7");
}

TEST(Limits, ARegularFileJustUnderItsLimitIsReadJustOverIsRefused) {
  testsupport::ScratchDir dir;
  const auto file = dir.path() / "f";
  std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
  std::vector<char> bytes;
  std::string why;
  // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
  EXPECT_TRUE(engine::ReadRegularFile(file, 1000, bytes, why));
  EXPECT_EQ(bytes.size(), 1000u);
  EXPECT_FALSE(engine::ReadRegularFile(file, 999, bytes, why));
  EXPECT_EQ(why, "it is larger than 999 bytes");
  // The vector still held the 1000 bytes of the first call, so this shows that a refusal also
  // clears the output.
  EXPECT_TRUE(bytes.empty());
}

TEST(Limits, AFifoADeviceOrAFolderIsNeverRead) {
  testsupport::ScratchDir dir;
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero");
  std::vector<char> bytes;
  std::string why;
  // No process has the FIFO open for writing, so a plain blocking open would hang here, and
  // /dev/zero below would never reach an end.
  EXPECT_FALSE(engine::ReadRegularFile(dir.path() / "fifo", limits::kMiB, bytes, why));
  EXPECT_EQ(why, "it is not a regular file (a FIFO)");
  EXPECT_FALSE(engine::ReadRegularFile(dir.path() / "zero", limits::kMiB, bytes, why));
  // The path is a symbolic link, yet the reason names the device: the kind is judged on the link's
  // target.
  EXPECT_EQ(why, "it is not a regular file (a character device)");
  EXPECT_FALSE(engine::ReadRegularFile(dir.path(), limits::kMiB, bytes, why));
  EXPECT_EQ(why, "it is not a regular file (a folder)");
  EXPECT_FALSE(engine::ReadRegularFile(dir.path() / "missing", limits::kMiB, bytes, why));
  EXPECT_EQ(why.rfind("cannot be read: ", 0), 0u) << why;
}

// analytics.jsonl gained a line a launch and was never trimmed.
TEST(Limits, TheAnalyticsFileKeepsItsLastLines) {
  testsupport::ScratchDir dir;
  engine::Platform::SetDataFolder(dir.path());
  {
    // The inner scope closes the stream, so the 5000 lines are on disk before the first event is
    // added.
    std::ofstream out(dir.path() / "analytics.jsonl");
    for (int i = 0; i < 5000; ++i) out << "{\"event\":\"old" << i << "\"}\n";
  }
  engine::LogCapture log;
  engine::Platform::AnalyticsEvent("openApp", {{"n", "1"}});
  engine::Platform::AnalyticsEvent("openApp", {{"n", "2"}});
  // The data folder is static state that outlives the test, so it is set back.
  engine::Platform::SetDataFolder({});
  std::ifstream in(dir.path() / "analytics.jsonl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), static_cast<size_t>(limits::kAnalyticsLines));
  // 5000 old lines and 2 new ones make 5002. Keeping the last K drops the first 5002 - K, so with
  // a K of 1000 the first line left would be old4002.
  EXPECT_EQ(lines[0], "{\"event\":\"old" + std::to_string(5000 - limits::kAnalyticsLines + 2) + "\"}");
  EXPECT_EQ(lines[lines.size() - 2], R"({"event":"openApp","parameters":{"n":"1"}})");
  EXPECT_EQ(lines.back(), R"({"event":"openApp","parameters":{"n":"2"}})");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

}  // namespace
