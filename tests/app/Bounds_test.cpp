// The built game bounded by design: on a store made hostile (a picture
// bomb for a cover, a long WAV file for the menu's music, words thousands of
// characters long, thousands of packs) it reaches its pack menu in bounded
// time and memory; with no room to write a file (ulimit -f 0) it plays on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quoted;

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  Put32(png,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// One RGBA pixel whose pixel data inflates to `size` bytes of zeros.
std::string PngBomb(uint64_t size) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
  std::string idat;
  std::vector<unsigned char> zeros(1 << 20, 0), buffer(1 << 16);
  for (uint64_t fed = 0; fed <= size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(zeros.size(), size - fed));
    const int flush = fed + n >= size ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
    fed += n;
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&z);
  std::string png = "\x89PNG\r\n\x1a\n", ihdr;
  Put32(ihdr, 1);
  Put32(ihdr, 1);
  ihdr += {8, 6, 0, 0, 0};
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", idat);
  Chunk(png, "IEND", "");
  return png;
}

// A WAV file of 8 channels of 8-bit samples at 2000 Hz: `bytes` of data,
// under ten minutes, converted whole it took SDL a buffer of some 100 times
// its size.
std::string SlowWav(uint32_t bytes) {
  std::string out = "RIFF";
  const auto put16 = [&](unsigned v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
  };
  const auto put32 = [&](uint32_t v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  put32(36 + bytes);
  out += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(8);
  put32(2000);
  put32(16000);
  put16(8);
  put16(8);
  out += "data";
  put32(bytes);
  out += std::string(bytes, '\x80');
  return out;
}

// The store's packs file with every word's English text `length` long and
// `extra` packs more after the real ones.
std::string HostilePacks(const fs::path& original, int length, int extra) {
  std::ifstream in(original, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string longWord(static_cast<size_t>(length), 'a');
  std::string out;
  for (size_t at = 0;;) {
    const size_t open = text.find("<en>", at);
    if (open == std::string::npos) {
      out += text.substr(at);
      break;
    }
    const size_t close = text.find("</en>", open);
    out += text.substr(at, open + 4 - at) + longWord;
    at = close;
  }
  std::string packs;
  for (int i = 0; i < extra; ++i) {
    packs += "<ThemePack id=\"extra" + std::to_string(i) + "\"";
    for (const char* code : {"pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"})
      packs += std::string(" ") + code + "=\"x\"";
    packs += "/>\n";
  }
  out.insert(out.rfind("</ThemePackList>"), packs);
  return out;
}

struct Measured {
  int status = -1;
  std::string output;
  long peakMegabytes = 0;
  double seconds = 0;
};

// The high-water mark of a process's memory in MB (VmHWM), 0 when it cannot
// be read.
long HighWaterMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
  return 0;
}

// Runs a shell command line, the shell replaced by the program it runs; its
// peak memory is that program's own. The kernel's account of a child
// (wait4's ru_maxrss) starts from the copy of this test program the fork
// made, which in the shuffled run of every test is larger than the game, so
// the program's own mark is read while it runs.
Measured RunMeasured(const std::string& command) {
  Measured m;
  const auto started = std::chrono::steady_clock::now();
  int out[2];
  if (pipe(out) != 0) return m;
  const pid_t pid = fork();
  if (pid < 0) return m;
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::atomic<bool> ended = false;
  std::atomic<long> peak = 0;
  std::thread watcher([&] {
    std::string self;
    std::getline(std::ifstream("/proc/self/comm"), self);
    while (!ended) {
      // Only once the fork's copy of this program has become the command.
      std::string comm;
      std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), comm);
      if (!comm.empty() && comm != self) peak = std::max(peak.load(), HighWaterMegabytes(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) m.output.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int raw = 0;
  // Its last mark, read before it is reaped.
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  peak = std::max(peak.load(), HighWaterMegabytes(pid));
  ended = true;
  watcher.join();
  rusage usage{};
  if (wait4(pid, &raw, 0, &usage) != pid) return m;
  m.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  m.peakMegabytes = peak;
  return m;
}

fs::path CopyStore(const fs::path& to) {
  for (const auto& entry : fs::recursive_directory_iterator(LW_RESOURCES_DIR)) {
    const fs::path at = to / fs::relative(entry.path(), LW_RESOURCES_DIR);
    if (entry.is_directory()) {
      fs::create_directories(at);
      continue;
    }
    std::error_code ec;
    fs::create_hard_link(entry.path(), at, ec);
    if (ec) fs::copy_file(entry.path(), at);
  }
  return to;
}

void Replace(const fs::path& file, const std::string& bytes) {
  fs::remove(file);
  std::ofstream(file, std::ios::binary) << bytes;
}

// Before: the bomb cost 1.6 GB, the WAV 1 GB, the words 43 s and 547 MB,
// the packs 17 s and 706 MB and 10,021 log lines.
TEST(Bounds, AHostileStoreReachesThePackMenuInBoundedTimeAndMemory) {
  testsupport::ScratchDir dir;
  const fs::path store = CopyStore(dir.path() / "resources");
  Replace(store / "ThemePacks" / "assets" / "animals_unlocked.png", PngBomb(uint64_t{1536} * 1024 * 1024));
  Replace(store / "Audio" / "music_menu.ogg", SlowWav(9 * 1024 * 1024));
  Replace(store / "ThemePacks" / "packs.xml",
          HostilePacks(fs::path(LW_RESOURCES_DIR) / "ThemePacks" / "packs.xml", 20000, 10000));
  fs::create_directories(dir.path() / "data");
  std::ofstream(dir.path() / "data" / "settings.json") << R"({"learningLang": "en"})";
  std::ofstream(dir.path() / "start.script")
      << "frames 2\nwait 2\ntap MainMenu/Buttons/Flashcards\nwait 3\ndump packs.json\nquit\n";
  const Measured run = RunMeasured(Quoted(LW_GAME_BINARY) + " --headless --size 1280x720 --resources " + Quoted(store) +
                                   " --data-dir " + Quoted(dir.path() / "data") + " --script " +
                                   Quoted(dir.path() / "start.script") + " --screenshot-dir " + Quoted(dir.path()));
  RecordProperty("peakMegabytes", std::to_string(run.peakMegabytes));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_LT(run.seconds, 60) << run.output;
  // The sanitizer build starts in some 350 MB; each fault alone took a
  // gigabyte or more.
  EXPECT_LT(run.peakMegabytes, 900) << run.output;
  const nlohmann::json dump = testsupport::ReadJson(dir.path() / "packs.json");
  ASSERT_TRUE(dump.is_object()) << run.output;
  EXPECT_EQ(dump["services"]["ui"]["currentScreen"], "PackMenu") << run.output;
  // Each fault says so in a line or a few, not one a pack.
  int lines = 0;
  for (size_t at = 0; (at = run.output.find('\n', at)) != std::string::npos; ++at) ++lines;
  EXPECT_LT(lines, 400) << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find("inflates to more than its header needs"), std::string::npos) << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find("the catalogue holds at most 200 packs"), std::string::npos);
  EXPECT_NE(run.output.find("characters long (at most 64)"), std::string::npos);
}

// `ulimit -f 0` killed the game with SIGXFSZ at its first write; now the
// write fails and the store says so.
TEST(Bounds, NoRoomToWriteAFileIsAWriteErrorNotASignal) {
  testsupport::ScratchDir dir;
  fs::create_directories(dir.path() / "data");
  std::ofstream(dir.path() / "start.script") << "frames 2\nwait 1\nquit\n";
  std::ofstream(dir.path() / "run.sh") << "ulimit -f 0\nexec " << Quoted(LW_GAME_BINARY)
                                       << " --headless --size 640x480 --resources " << Quoted(LW_RESOURCES_DIR)
                                       << " --data-dir " << Quoted(dir.path() / "data") << " --script "
                                       << Quoted(dir.path() / "start.script") << "\n";
  const Measured run = RunMeasured("bash " + Quoted(dir.path() / "run.sh"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("File size limit exceeded"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("settings are kept in memory until a write works"), std::string::npos) << run.output;
}

}  // namespace
