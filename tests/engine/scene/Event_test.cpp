#include "engine/scene/Event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/log/Log.h"

namespace {

// One failing subscriber (of the catalogue's "ready" call, say) must not
// leave the ones after it waiting for ever.
TEST(Event, AHandlerThatThrowsIsLoggedAndTheLaterOnesStillRun) {
  engine::Event<int> event;
  std::vector<int> called;
  event.Subscribe([&](int v) { called.push_back(v); });
  event.Subscribe([](int) { throw std::runtime_error("the grid is gone"); });
  event.Subscribe([](int) { throw 7; });
  event.Subscribe([&](int v) { called.push_back(v * 10); });
  engine::LogCapture log;
  event.Raise(4);
  EXPECT_EQ(called, (std::vector<int>{4, 40}));
  EXPECT_TRUE(log.Contains("the grid is gone", engine::LogLevel::Error));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_EQ(event.Count(), 4) << "a failing handler stays subscribed";
}

}  // namespace
