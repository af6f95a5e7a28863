// The windowed tests' program: it starts its own X server (Xvfb, on a free
// display number it picks itself), runs the tests against it, and stops it.
// Where Xvfb cannot start it says why and exits with kSkipped, which CTest
// reports as skipped; nothing else skips.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "window/WindowSupport.h"

namespace {

constexpr int kSkipped = 77;
constexpr int kStartSeconds = 20;

struct XServer {
  pid_t pid = -1;
  std::string display;  // ":N"
  std::string problem;  // why it did not start
};

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Xvfb tells the display it took on a pipe once it accepts clients.
XServer StartXvfb(const std::filesystem::path& log) {
  XServer server;
  int ready[2];
  if (pipe(ready) != 0) {
    server.problem = std::string("no pipe: ") + std::strerror(errno);
    return server;
  }
  const std::string fd = std::to_string(ready[1]);
  const std::string screen = windowtest::kScreenSize + std::string("x24");
  server.pid = fork();
  if (server.pid == 0) {
    // Xvfb ends with this program, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(ready[0]);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    std::fprintf(stderr, "cannot run Xvfb: %s\n", std::strerror(errno));
    _exit(127);
  }
  close(ready[1]);
  if (server.pid < 0) {
    server.problem = std::string("cannot fork: ") + std::strerror(errno);
    close(ready[0]);
    return server;
  }
  std::string number;
  bool ended = false;
  pollfd p{ready[0], POLLIN, 0};
  for (char c = 0; number.empty() || number.back() != '\n';) {
    if (poll(&p, 1, kStartSeconds * 1000) <= 0) break;
    if (read(ready[0], &c, 1) != 1) {
      ended = true;
      break;
    }
    number += c;
  }
  close(ready[0]);
  if (number.empty() || number.back() != '\n') {
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    server.pid = -1;
    server.problem = (ended ? std::string("Xvfb ended before it took a display: ")
                            : "Xvfb took no display within " + std::to_string(kStartSeconds) + " s: ") +
                     ReadAll(log);
    return server;
  }
  number.pop_back();
  server.display = ":" + number;
  return server;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("lw-xvfb-" + std::to_string(getpid()) + ".log");
  XServer server = StartXvfb(log);
  if (server.pid < 0) {
    std::printf(
        "SKIPPED: the windowed tests need an X server and Xvfb could not start one (tools/setup installs "
        "the Debian package xvfb): %s\n",
        server.problem.c_str());
    std::filesystem::remove(log);
    return kSkipped;
  }
  std::printf("Xvfb on display %s\n", server.display.c_str());
  setenv("DISPLAY", server.display.c_str(), 1);
  windowtest::PrepareEnvironment();
  int status = RUN_ALL_TESTS();
  // A filter that selects nothing is a mistake in the test's registration,
  // never a pass.
  if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::printf("No windowed test matches the filter %s\n", ::testing::GTEST_FLAG(filter).c_str());
    status = 1;
  }
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);
  std::error_code ec;
  std::filesystem::remove(log, ec);
  return status;
}
