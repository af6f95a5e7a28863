#pragma once
// Small helpers shared by tests: paths of fixtures and a scratch folder that
// is removed when the test ends.
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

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

}  // namespace testsupport
