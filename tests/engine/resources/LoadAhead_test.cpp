// Loads asked ahead run on the store's loading thread and are taken by the
// Load that asks for them: once, with what the loader logged written then,
// failures remembered as a direct load remembers them, nothing left behind
// by ReleaseAll.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/resources/LoadingThread.h"
#include "engine/resources/ResourceStore.h"

namespace {

using engine::AssetKind;
using engine::ResourceStore;

struct Made : engine::Asset {
  std::thread::id by;
};

// Each test gets its own directory with four small files. They hold just their own names, not
// pictures: CountingLoader ignores the file it is given, so they need only exist for the store to
// find them.
class LoadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.path() / "res";
    std::filesystem::create_directories(root);
    for (const char* name : {"a", "b", "c", "bad"}) std::ofstream(root / (std::string(name) + ".png")) << name;
    ResourceStore::SetRoot(root);
    engine::Log::ResetOnce();
  }
  // The counting loader captures the fixture, so it must be replaced before the fixture goes away.
  // Releasing first keeps Made objects from staying in the store under the sprite kind, where
  // later code expects real sprites.
  void TearDown() override {
    ResourceStore::ReleaseAll();
    engine::Sprite::RegisterLoader();  // the real picture loader again
  }

  // A picture loader that says what it made and where; "bad" fails.
  void CountingLoader(bool anyThread, int pauseMs = 0) {
    ResourceStore::Loader loader = [this, pauseMs](const std::filesystem::path&,
                                                   const std::string& path) -> std::shared_ptr<engine::Asset> {
      if (pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      // The count goes up before the asset is made or the message logged. A test that has seen the
      // count rise therefore knows that a load has begun, not that it has finished, and the Load
      // that follows has to cope with both.
      ++calls;
      if (path == "bad") {
        engine::Log::Warning("cannot make " + path);
        return nullptr;
      }
      engine::Log::Warning("made " + path);
      auto made = std::make_shared<Made>();
      made->by = std::this_thread::get_id();
      return made;
    };
    // The third argument is the loader for the loading thread. Passing null there leaves the kind
    // loadable directly but not ahead.
    ResourceStore::SetLoader(AssetKind::Sprite, loader, anyThread ? loader : nullptr);
  }
  // Polls for up to 500 * 10 ms, five seconds, and then reports failure, so a load that never
  // starts fails the test and does not hang it.
  bool WaitForCalls(int n) {
    for (int i = 0; i < 500 && calls < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return calls >= n;
  }

  testsupport::ScratchDir dir;
  std::filesystem::path root;
  // Atomic because the loading thread raises it while the test thread reads it.
  std::atomic<int> calls{0};
};

TEST_F(LoadAheadTest, TheLoadTakesWhatWasMadeOnTheLoadingThreadAndLogsItThen) {
  CountingLoader(true);
  engine::LogCapture log;
  ResourceStore::LoadAhead(AssetKind::Sprite, "a");
  ASSERT_TRUE(WaitForCalls(1));
  EXPECT_FALSE(log.Contains("made a")) << "nothing is written from the loading thread";
  auto a = std::dynamic_pointer_cast<Made>(ResourceStore::Load(AssetKind::Sprite, "a"));
  ASSERT_TRUE(a);
  EXPECT_NE(a->by, std::this_thread::get_id());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count("made a", engine::LogLevel::Warning), 1);
  EXPECT_EQ(a->path, "a");
  // Loaded, missing and refused resources are not asked again.
  for (const char* path : {"a", "missing", "../a"}) ResourceStore::LoadAhead(AssetKind::Sprite, path);
  EXPECT_EQ(ResourceStore::aheadCount(), 0);
  EXPECT_EQ(ResourceStore::Load(AssetKind::Sprite, "a"), a);
  EXPECT_EQ(calls, 1);
}

TEST_F(LoadAheadTest, AFailureAheadIsAFailureOnceAsADirectLoadWouldBe) {
  CountingLoader(true);
  engine::LogCapture log;
  ResourceStore::LoadAhead(AssetKind::Sprite, "bad");
  ASSERT_TRUE(WaitForCalls(1));
  // The first Load takes the failure made ahead and the second is answered from memory, so the
  // loader has run once in all and its warning appears once.
  EXPECT_FALSE(ResourceStore::Load(AssetKind::Sprite, "bad"));
  EXPECT_FALSE(ResourceStore::Load(AssetKind::Sprite, "bad"));
  ResourceStore::LoadAhead(AssetKind::Sprite, "bad");
  EXPECT_EQ(ResourceStore::aheadCount(), 0) << "a file known not to load is not asked again";
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count("cannot make bad", engine::LogLevel::Warning), 1);
}

TEST_F(LoadAheadTest, AKindWithNoLoaderForTheLoadingThreadIsNeverLoadedAhead) {
  CountingLoader(false);
  ResourceStore::LoadAhead(AssetKind::Sprite, "a");
  EXPECT_EQ(ResourceStore::aheadCount(), 0);
  auto a = std::dynamic_pointer_cast<Made>(ResourceStore::Load(AssetKind::Sprite, "a"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->by, std::this_thread::get_id());
}

// A load asked ahead and not yet started is made by the Load itself; one
// under way is waited for; ReleaseAll, and ReleaseUnused the second time
// after they were asked, forget the rest and wait for none.
TEST_F(LoadAheadTest, LoadsNotDoneAreWaitedForOrMadeAtOnceAndReleasingForgetsTheRest) {
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "ReleaseAll" : "ReleaseUnused");
    // Both rounds share one fixture, so the counter starts again; what the store holds is dropped
    // at the end of the loop body.
    calls = 0;
    // The pause keeps the loading thread busy with an early request, so that later ones are likely
    // still queued when \"c\" is asked for. The checks hold whichever way that race goes.
    CountingLoader(true, 30);
    for (const char* path : {"a", "b", "c"}) ResourceStore::LoadAhead(AssetKind::Sprite, path);
    EXPECT_EQ(ResourceStore::aheadCount(), 3);
    auto c = std::dynamic_pointer_cast<Made>(ResourceStore::Load(AssetKind::Sprite, "c"));
    ASSERT_TRUE(c);
    EXPECT_EQ(ResourceStore::aheadCount(), 2);
    if (all)
      ResourceStore::ReleaseAll();
    else {
      ResourceStore::ReleaseUnused();
      EXPECT_EQ(ResourceStore::aheadCount(), 2) << "the screen they are for may be built after the first release";
      ResourceStore::ReleaseUnused();
    }
    EXPECT_EQ(ResourceStore::aheadCount(), 0);
    // Longer than the 30 ms pause, so a load that was already running at the release gets counted
    // before the number is noted.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a load under way ends
    const int before = calls;
    // Three at most: \"c\" ran once, and \"a\" and \"b\" may each have run ahead before being
    // forgotten.
    EXPECT_LE(before, 3);
    auto b = std::dynamic_pointer_cast<Made>(ResourceStore::Load(AssetKind::Sprite, "b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->by, std::this_thread::get_id()) << "forgotten, so loaded here";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The one added call is the direct load of \"b\". A forgotten request that still ran on the
    // loading thread would raise the count further during the sleep.
    EXPECT_EQ(calls, before + 1) << "what was not started never runs";
    // The next round expects three queued requests, and anything still loaded would not be queued
    // again.
    ResourceStore::ReleaseAll();
  }
}

// Compares width * 4 bytes of each row and skips the padding up to the pitch, which may differ
// between equal pictures. A failed ASSERT leaves just this helper, so the calling test goes on to
// its next check.
void ExpectSamePixels(const engine::Sprite& x, const engine::Sprite& y, const std::string& what) {
  ASSERT_TRUE(x.surface() && y.surface()) << what;
  ASSERT_EQ(x.width(), y.width()) << what;
  ASSERT_EQ(x.height(), y.height()) << what;
  const SDL_Surface *a = x.surface(), *b = y.surface();
  for (int row = 0; row < a->h; ++row)
    ASSERT_EQ(std::memcmp(static_cast<const char*>(a->pixels) + row * a->pitch,
                          static_cast<const char*>(b->pixels) + row * b->pitch, static_cast<std::size_t>(a->w) * 4),
              0)
        << what << ", row " << row;
}

// The real picture loader ahead, plain or prepared: the same picture as a
// direct load, and the same when reduced, whether by the half it was decoded
// with or beyond it.
TEST_F(LoadAheadTest, APictureLoadedAheadIsThePictureLoadedDirectlyAtEverySize) {
  engine::Sprite::RegisterLoader();
  ResourceStore::SetRoot(testsupport::Fixture("render"));
  // This pointer keeps the directly loaded picture alive through the ReleaseAll calls below, as
  // the reference for every round.
  auto direct = ResourceStore::Load<engine::Sprite>("scene-640x360");
  ASSERT_TRUE(direct && direct->surface());
  for (const bool prepare : {false, true})
    for (const float side : {0.0f, 700.0f, 320.0f, 200.0f, 100.0f, 3.0f}) {
      const std::string what = std::string(prepare ? "prepared, " : "") + "needed side " + std::to_string(side);
      // Without this the store could answer with the picture it already holds, and nothing would
      // be loaded ahead. The check that ahead differs from direct confirms that a new object was
      // made.
      ResourceStore::ReleaseAll();
      ResourceStore::LoadAhead(AssetKind::Sprite, "scene-640x360", prepare);
      auto ahead = ResourceStore::Load<engine::Sprite>("scene-640x360");
      ASSERT_TRUE(ahead && ahead != direct) << what;
      ExpectSamePixels(*ahead, *direct, what);
      const auto fromAhead = engine::Sprite::Reduced(ahead, side), fromDirect = engine::Sprite::Reduced(direct, side);
      ExpectSamePixels(*fromAhead, *fromDirect, what);
      EXPECT_EQ(fromAhead->pixelsPerUnit, fromDirect->pixelsPerUnit) << what;
      // Reduced may return its argument when no halving fits. Both pictures must agree on that
      // too, not only on the pixels.
      EXPECT_EQ(fromAhead == ahead, fromDirect == direct) << what;
      // A second reduction of the same sprite, after one to another size, must not be answered
      // with the result kept from the first.
      ExpectSamePixels(*engine::Sprite::Reduced(ahead, 100), *engine::Sprite::Reduced(direct, 100),
                       what + ", then reduced again");
    }
}

TEST(LoadingThreadTest, WhatIsReleasedThereIsFreedThereOnce) {
  std::atomic<int> freed{0};
  std::thread::id where;
  auto share = std::shared_ptr<int>(new int(1), [&](int* p) {
    where = std::this_thread::get_id();
    delete p;
    // Raised last, after the thread id is stored. The id is a plain variable, and reading it is
    // sound because the test first sees this atomic count change.
    ++freed;
  });
  // Moved, so the test keeps no reference and the loading thread drops the last one, which runs
  // the deleter there.
  engine::LoadingThread::Release(std::move(share));
  for (int i = 0; i < 500 && freed == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(freed, 1);
  EXPECT_NE(where, std::this_thread::get_id());
  engine::LoadingThread::Stop();
  EXPECT_EQ(freed, 1);
}

}  // namespace
