// Test program entry: pins SDL to its headless drivers and keeps the engine's
// log quiet on stderr unless LW_TEST_VERBOSE is set, so test output stays
// readable while log captures still see every line, and resets every static
// around each test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StaticState.h"

namespace {

// Every test starts and ends with the statics of the engine and the game as
// a fresh process has them, so none leaks into the next in any order.
class FreshStatics : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { engine::StaticState::ResetAll(); }
  void OnTestEnd(const ::testing::TestInfo&) override { engine::StaticState::ResetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  engine::Log::SetEchoToStderr(std::getenv("LW_TEST_VERBOSE") != nullptr);
  // No test ever starts a browser or a software centre.
  engine::Platform::ResetLinksForTests();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatics);
  return RUN_ALL_TESTS();
}
