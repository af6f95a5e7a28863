#pragma once
// Small helpers shared by tests: paths of fixtures and a scratch folder that
// is removed when the test ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

inline std::filesystem::path Fixture(const std::string& relative) {
  return std::filesystem::path(LW_TEST_FIXTURES) / relative;
}

// A fresh empty folder per test, deleted afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    for (auto& c : name)
      if (c == '/') c = '_';
    static int counter = 0;  // two scratch folders in one test stay apart
    path_ = std::filesystem::temp_directory_path() /
            ("lw-test-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A path in single quotes for a shell command line (built by appending: g++ 12
// warns falsely about "'" + text in release builds).
inline std::string Quoted(const std::filesystem::path& p) {
  std::string out(1, '\'');
  out += p.string();
  out += '\'';
  return out;
}

struct CommandRun {
  int status = -1;     // the exit status, -1 if it did not exit normally
  std::string output;  // stdout and stderr together
};

// Runs the built game with `arguments` (already quoted) and collects its output.
inline CommandRun RunGame(const std::string& arguments) {
  const std::string command = Quoted(LW_GAME_BINARY) + " " + arguments + " 2>&1";
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// A JSON file (a scene dump, the settings); discarded if it does not parse.
inline nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

// The dump entry of the object at `path`, or null.
inline const nlohmann::json* ObjectAt(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

}  // namespace testsupport
