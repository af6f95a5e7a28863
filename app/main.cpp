// Little Words: the program entry. Everything else starts in app::RunApp.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Browser.h"
#include "engine/platform/Platform.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A write past the file size limit (ulimit -f) fails with EFBIG, which the
  // settings store and the analytics file handle, instead of killing the game.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::ParseCommandLine(args, error);
  if (!options) {
    std::fprintf(stderr, "littlewords: %s\n%s", error.c_str(), app::Usage());
    app::TellPageEnded(2);
    return 2;
  }
  if (options->help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("littlewords %s\n", engine::Platform::appVersion().c_str());
    return 0;
  }
  const int status = app::RunApp(*options);
  app::TellPageEnded(status);
  return status;
}
