// The game as a desktop application, installed as the README says: what
// ./run builds, then the README's `cmake --install` line, into a scratch
// prefix and from this build tree (for build/release), with the icons made
// afresh so only that build can have made them. The install puts the
// binary, the resource store, the desktop file, the AppStream metainfo and
// the icons in their standard places; the metainfo and the desktop file pass
// their validators; the installed game, started from elsewhere, finds its
// resources relative to its binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quoted;

// Runs a command line through the shell and gathers what it prints. The added "2>&1" folds stderr
// into the output, so log lines and validator messages can be searched together; in a "cd / &&
// game" line it applies to the last command only. The pipe is read to its end before pclose, since
// a child with more to say than the pipe holds would otherwise wait for a reader.
testsupport::CommandRun Shell(const std::string& command) {
  testsupport::CommandRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int raw = pclose(pipe);
  // A child ended by a signal has no exit code. The -1 lies outside the 0 to 255 an exit can give,
  // so a crash fails the tests' checks for 0.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of `file` (whitespace trimmed, a shell comment dropped) that
// begin with `start`, unindented ones only: the commands ./run and the README
// give at their top level.
std::vector<std::string> CommandsStarting(const fs::path& file, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(ReadText(file));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start, 0) != 0) continue;
    line = line.substr(0, line.find(" #"));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    out.push_back(line);
  }
  return out;
}

// `command` with every `from` replaced by `to`.
std::string Replaced(std::string command, const std::string& from, const std::string& to) {
  for (size_t at = command.find(from); at != std::string::npos; at = command.find(from, at + to.size()))
    command.replace(at, from.size(), to);
  return command;
}

class DesktopInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix = new testsupport::ScratchDir;
    const fs::path source = LW_SOURCE_DIR;
    // ./run's own build of build/release, then the README's install line.
    const std::vector<std::string> builds = CommandsStarting(source / "run", "cmake --build build/release");
    const std::vector<std::string> installs = CommandsStarting(source / "README.md", "cmake --install build/release");
    if (builds.size() != 1 || installs.size() != 1) {
      install.output = "./run should build build/release once and the README install it once; found " +
                       std::to_string(builds.size()) + " and " + std::to_string(installs.size());
      return;
    }
    // Each of this suite's tests runs it in a process of its own, and CTest
    // runs them side by side: one at a time builds in the tree.
    const std::string lockFile = (fs::path(LW_BUILD_DIR) / "desktop-install.lock").string();
    const int lock = open(lockFile.c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    struct Unlock {
      int fd;
      ~Unlock() {
        if (fd >= 0) close(fd);
      }
    } unlock{lock};
    std::error_code ec;
    fs::remove_all(fs::path(LW_BUILD_DIR) / "desktop" / "icons", ec);
    auto here = [&](const std::string& command) {
      const std::string tree = Replaced(command, "build/release", Quoted(LW_BUILD_DIR));
      return Replaced(Replaced(tree, "~/.local", Quoted(prefix->path())), "cmake ", Quoted(LW_CMAKE_COMMAND) + " ");
    };
    const testsupport::CommandRun built = Shell(here(builds[0]));
    if (built.status != 0) {
      install = built;
      return;
    }
    install = Shell(here(installs[0]));
  }
  static void TearDownTestSuite() {
    delete prefix;
    prefix = nullptr;
  }
  void SetUp() override { ASSERT_EQ(install.status, 0) << install.output; }
  static fs::path Installed(const std::string& relative) { return prefix->path() / relative; }
  static std::string Id() { return engine::Platform::appId(); }

  static testsupport::ScratchDir* prefix;
  static testsupport::CommandRun install;
};
testsupport::ScratchDir* DesktopInstall::prefix = nullptr;
testsupport::CommandRun DesktopInstall::install;

TEST_F(DesktopInstall, EveryPartGoesToItsStandardPlace) {
  const std::string id = Id();
  for (const std::string& file :
       {std::string("bin/littlewords"), "share/applications/" + id + ".desktop",
        "share/metainfo/" + id + ".metainfo.xml", "share/icons/hicolor/scalable/apps/" + id + ".svg",
        "share/icons/hicolor/256x256/apps/" + id + ".png", "share/icons/hicolor/48x48/apps/" + id + ".png",
        std::string("share/littlewords/resources/Scenes/Main.json"),
        std::string("share/littlewords/resources/StoreLinks.json"),
        std::string("share/littlewords/resources/Localization/dictionary.xml")})
    EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;
  EXPECT_TRUE((fs::status(Installed("bin/littlewords")).permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST_F(DesktopInstall, TheMetainfoAndTheDesktopFilePassTheirValidators) {
  const fs::path metainfo = Installed("share/metainfo/" + Id() + ".metainfo.xml");
  // With --no-net the validator leaves web addresses unchecked, so the result does not depend on a
  // connection.
  const testsupport::CommandRun appstream = Shell("appstreamcli validate --no-net " + Quoted(metainfo));
  EXPECT_EQ(appstream.status, 0) << appstream.output;
  const fs::path desktop = Installed("share/applications/" + Id() + ".desktop");
  const testsupport::CommandRun entry = Shell("desktop-file-validate " + Quoted(desktop));
  EXPECT_EQ(entry.status, 0) << entry.output;
  // The text is searched as well as the status, so a reported error fails the test even if the
  // tool ends with 0.
  EXPECT_EQ(entry.output.find("error"), std::string::npos) << entry.output;

  // They name each other, the binary and the icon as installed.
  const std::string meta = ReadText(metainfo), launcher = ReadText(desktop);
  EXPECT_NE(meta.find("<id>" + Id() + "</id>"), std::string::npos);
  EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + Id() + ".desktop</launchable>"), std::string::npos);
  // The match stops after the version's closing quote, so other attributes may follow it in the
  // tag.
  EXPECT_NE(meta.find("<release version=\"" + engine::Platform::appVersion() + "\""), std::string::npos);
  // The newlines on both sides make this a whole-line match: "TryExec=littlewords" or
  // "Exec=littlewords --headless" would not satisfy it.
  EXPECT_NE(launcher.find("\nExec=littlewords\n"), std::string::npos);
  EXPECT_NE(launcher.find("\nIcon=" + Id() + "\n"), std::string::npos);
}

TEST_F(DesktopInstall, TheInstalledGameFindsItsResourcesFromItsBinary) {
  const std::string game = Quoted(Installed("bin/littlewords"));
  // Started from another folder, with no --resources.
  const testsupport::CommandRun validate = Shell("cd / && " + game + " --validate");
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_NE(validate.output.find("no errors"), std::string::npos) << validate.output;
  // Thirty frames bound the run, and --data-dir keeps what the game saves inside the scratch
  // prefix, away from the user's own data.
  const testsupport::CommandRun play =
      Shell("cd / && " + game + " --headless --frames 30 --data-dir " + Quoted(prefix->path() / "data"));
  EXPECT_EQ(play.status, 0) << play.output;
  EXPECT_EQ(play.output.find("Warning"), std::string::npos) << play.output;
  EXPECT_EQ(play.output.find("No starting scene"), std::string::npos) << play.output;
}

TEST_F(DesktopInstall, HelpAndVersionAnswerAndEnd) {
  const std::string game = Quoted(Installed("bin/littlewords"));
  const testsupport::CommandRun version = Shell(game + " --version");
  EXPECT_EQ(version.status, 0);
  // The whole output is compared, stderr included, so even one extra log line before or after the
  // version fails.
  EXPECT_EQ(version.output, "littlewords " + engine::Platform::appVersion() + "\n");
  const testsupport::CommandRun help = Shell(game + " --help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--version", "--resources DIR", "--data-dir DIR", "--headless", "--fullscreen"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

}  // namespace
