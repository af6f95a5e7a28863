// The page's news of offline play, as the game reads it.
#include "app/Browser.h"

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/resources/RemoteStore.h"

namespace {

using engine::RemoteStore;

// RemoteStore keeps its state in statics shared by the whole process, so it is cleared before each
// test and again after it; otherwise files listed or kept here would show up in the next test.
class OfflineNews : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoteStore::Clear();
    // Both files lie in one folder, so AtHand on that folder depends on the two of them: it is
    // true once both are kept and false again as soon as one is let go.
    for (const char* f : {"ThemePacks/assets/sea/crab.png", "ThemePacks/assets/sea/fish.png"}) RemoteStore::List(f);
  }
  void TearDown() override { RemoteStore::Clear(); }
};

TEST_F(OfflineNews, TheNetworkTheKeptFilesAndTheKeepingsProgressAreTaken) {
  ASSERT_TRUE(app::TakeOfflineNews(
      R"({"online": false, "kept": ["ThemePacks/assets/sea/crab.png", "ThemePacks/assets/sea/fish.png"],
          "storeBytes": 3000000, "keptBytes": 1500000, "running": true, "failed": false})"));
  EXPECT_FALSE(RemoteStore::online());
  EXPECT_TRUE(RemoteStore::AtHand("ThemePacks/assets/sea/"));
  EXPECT_TRUE(RemoteStore::keepProgress().running);
  EXPECT_DOUBLE_EQ(RemoteStore::keepProgress().keptBytes, 1.5e6);

  // News without the network or the progress leaves them as they were.
  ASSERT_TRUE(app::TakeOfflineNews(R"({"unkept": ["ThemePacks/assets/sea/fish.png"]})"));
  EXPECT_FALSE(RemoteStore::online());
  EXPECT_FALSE(RemoteStore::AtHand("ThemePacks/assets/sea/")) << "the page let one go";
  EXPECT_TRUE(RemoteStore::keepProgress().running);
}

TEST_F(OfflineNews, MalformedNewsIsLeftAsideWholeWithOneWarning) {
  const char* cases[] = {
      "not json",
      "[]",
      R"({"online": "no"})",
      R"({"kept": "ThemePacks/assets/sea/crab.png"})",
      R"({"kept": [1], "online": false})",
      R"({"online": false, "storeBytes": -1})",
  };
  for (const char* news : cases) {
    // A new capture for each case, so the count of one warning belongs to this piece of news
    // alone.
    engine::LogCapture log;
    EXPECT_FALSE(app::TakeOfflineNews(news)) << news;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << news;
    // The last two cases carry a well-formed "online": false beside a bad field. The store still
    // being online shows that no part of the news was applied.
    EXPECT_TRUE(RemoteStore::online()) << news;
    EXPECT_FALSE(RemoteStore::Kept("ThemePacks/assets/sea/crab.png")) << news;
  }
}

}  // namespace
