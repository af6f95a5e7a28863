// The animation test scene run by the real game, headless: the badge pops in
// on its timed event, the sprung card is dragged away by the script and comes
// back to its place, and the screenshots are written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"

namespace {

using testsupport::ObjectAt;
using testsupport::Quoted;

// Joins everything into one command string, which is why the paths are quoted. The output is
// appended for the failure message, and the exit status is returned.
int RunGame(const std::filesystem::path& out, std::string& output) {
  testsupport::CommandRun run = testsupport::RunGame(
      "--headless --resources " + Quoted(testsupport::Fixture("animation/resources")) + " --data-dir " +
      Quoted(out / "data") + " --script " + Quoted(testsupport::Fixture("animation/spring.script")) +
      " --screenshot-dir " + Quoted(out));
  output += run.output;
  return run.status;
}

// The object must have a "components" key, because nlohmann's operator[] on a const object does
// not add a missing one.
bool HasComponent(const nlohmann::json& object, const std::string& type) {
  for (auto& c : object["components"])
    if (c["type"] == type) return true;
  return false;
}

// The centre of an object's rectangle.
std::pair<double, double> Centre(const nlohmann::json& object) {
  // The rectangle is x, y, width, height: [100, 50, 200, 80] has its centre at (200, 90).
  const auto& r = object["rect"];
  return {r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2};
}

TEST(AnimationScene, TheDraggedCardSpringsBackAndTheBadgePopsIn) {
  testsupport::ScratchDir out;
  std::string output;
  // Stops the test here on failure, since the files read below come from this run.
  ASSERT_EQ(RunGame(out.path(), output), 0) << output;
  auto read = [&](const char* name) {
    std::ifstream in(out.path() / name);
    return nlohmann::json::parse(in);
  };
  // Three moments of one run. The card's home is measured in the first and not written down as
  // numbers, so the later checks do not depend on the layout.
  const nlohmann::json settled = read("settled.json"), released = read("released.json"), back = read("back.json");

  const nlohmann::json* badge = ObjectAt(settled, "Canvas/Badge");
  ASSERT_TRUE(badge);
  EXPECT_EQ((*badge)["scale"], nlohmann::json::parse("[1, 1, 1]")) << "popped in to exactly its size";
  EXPECT_FALSE(HasComponent(*badge, "ObjectPopper")) << "the popper removed itself";
  EXPECT_FALSE(ObjectAt(settled, "Canvas/BadgeTimer")) << "the timed event removed its object";

  const nlohmann::json* home = ObjectAt(settled, "Canvas/Card");
  ASSERT_TRUE(home);
  // The anchor object beside the card shows that the card was built with a spring.
  ASSERT_TRUE(ObjectAt(settled, "Canvas/Card (anchor)"));
  const auto [homeX, homeY] = Centre(*home);

  const nlohmann::json* away = ObjectAt(released, "Canvas/Card");
  ASSERT_TRUE(away);
  EXPECT_GT(Centre(*away).first - homeX, 600) << "dragged towards the right";

  const nlohmann::json* returned = ObjectAt(back, "Canvas/Card");
  ASSERT_TRUE(returned);
  EXPECT_NEAR(Centre(*returned).first, homeX, 0.05);
  EXPECT_NEAR(Centre(*returned).second, homeY, 0.05);

  // The size only shows that an image of some substance was written, not what is on it. A missing
  // file makes file_size throw, which fails the test too.
  for (const char* shot : {"pop-start.png", "settled.png", "released.png", "springing.png", "back.png"})
    EXPECT_GT(std::filesystem::file_size(out.path() / shot), 1000u) << shot;
}

}  // namespace
