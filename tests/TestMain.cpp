// Test program entry: pins SDL to its headless drivers and keeps the engine's
// log quiet on stderr unless LW_TEST_VERBOSE is set, so test output stays
// readable while log captures still see every line.
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  engine::Log::SetEchoToStderr(std::getenv("LW_TEST_VERBOSE") != nullptr);
  // No test ever starts a browser or a software centre.
  engine::Platform::ResetLinksForTests();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
