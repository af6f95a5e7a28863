// Files the store lists but does not hold yet (a browser brings them on first
// need): how loads ask for them, the picture stand-ins, arrivals and failures.
#include "engine/resources/RemoteStore.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/resources/ResourceStore.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::RemoteStore;
using engine::ResourceStore;
using engine::Sprite;

// The store's root is a scratch folder with a single real file, and the fetcher brings nothing: it
// notes the name in `asked`. A test then plays the page's part itself, by putting a file in place
// and reporting it, or by reporting a failure.
class RemoteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot = ResourceStore::Root();
    root = dir.path() / "store";
    fs::create_directories(root / "Textures");
    std::ofstream(root / "Textures" / "here.txt") << "at hand";
    ResourceStore::SetRoot(root);
    RemoteStore::Clear();
    RemoteStore::SetFetcher([this](const std::string& file) { asked.push_back(file); });
    engine::Log::ResetOnce();
  }
  void TearDown() override {
    RemoteStore::Clear();
    // The fetcher holds a pointer to this fixture, so it has to be taken away before the fixture
    // is destroyed.
    RemoteStore::SetFetcher(nullptr);
    ResourceStore::SetRoot(savedRoot);
  }
  // The page brings `fixture` in as `file`.
  void Deliver(const std::string& fixture, const std::string& file) {
    // The file has to be in the store's folder before Arrived is called, because a waiting picture
    // takes its pixels from it during that call. Its folders are made first, since copy_file does
    // not create them.
    fs::create_directories((root / file).parent_path());
    fs::copy_file(testsupport::Fixture(fixture), root / file, fs::copy_options::overwrite_existing);
    RemoteStore::Arrived(file);
  }
  testsupport::ScratchDir dir;
  fs::path root, savedRoot;
  std::vector<std::string> asked;
};

TEST_F(RemoteStoreTest, AListedFileResolvesAndIsAskedForOnceWhateverLoadsIt) {
  RemoteStore::List("Localization/en/Audio/hello.ogg");
  // A listed file exists as far as the store is concerned, although nothing is on disk yet. Exists
  // and Load therefore differ: a caller may be told true here and still get nothing from the load
  // below.
  EXPECT_TRUE(ResourceStore::Exists(AssetKind::AudioClip, "Localization/en/Audio/hello"));
  EXPECT_FALSE(ResourceStore::Exists(AssetKind::Text, "Localization/en/Audio/hello")) << "only by its own extension";
  engine::LogCapture log;
  EXPECT_FALSE(ResourceStore::Load(AssetKind::AudioClip, "Localization/en/Audio/hello")) << "not until it is here";
  EXPECT_FALSE(ResourceStore::Load(AssetKind::AudioClip, "Localization/en/Audio/hello"));
  // Comparing the whole list checks two things: that the second load did not ask again, and that
  // the fetcher gets the full name with its extension, which the load itself left out.
  EXPECT_EQ(asked, std::vector<std::string>{"Localization/en/Audio/hello.ogg"});
  EXPECT_EQ(RemoteStore::pending(), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << "one line says it is on its way";
  EXPECT_TRUE(log.Contains("Localization/en/Audio/hello"));
  EXPECT_TRUE(ResourceStore::Load<engine::TextAsset>("Textures/here")) << "files at hand load as ever";
}

TEST_F(RemoteStoreTest, APictureStandsInAtItsSizeAndTakesThePixelsWhenTheFileComes) {
  RemoteStore::List("ThemePacks/assets/sea/crab.png", {8, 8});
  auto sprite = Sprite::Load("ThemePacks/assets/sea/crab");
  ASSERT_TRUE(sprite);
  EXPECT_TRUE(sprite->waiting());
  EXPECT_FALSE(sprite->missing());
  EXPECT_EQ(sprite->size(), (engine::Vector2{8, 8})) << "laid out at its final size from the start";
  const auto* blank = static_cast<const uint8_t*>(sprite->surface()->pixels);
  EXPECT_EQ(blank[3], 0) << "a stand-in draws nothing";
  EXPECT_EQ(Sprite::Load("ThemePacks/assets/sea/crab"), sprite) << "the stand-in is shared like any sprite";
  // Noted before the delivery, because the same object is changed in place: holders keep their
  // pointer, and the version is what tells them that the pixels are new.
  const auto version = sprite->version();

  Deliver("render/quadrants.png", "ThemePacks/assets/sea/crab.png");
  EXPECT_FALSE(sprite->waiting());
  EXPECT_NE(sprite->version(), version) << "renderers upload it again";
  // The surface is asked for again instead of reading through `blank`, since the arrival may have
  // put another surface in its place.
  const auto* px = static_cast<const uint8_t*>(sprite->surface()->pixels);
  EXPECT_EQ(px[0], 255) << "the upper-left quadrant of the picture is red";
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(RemoteStore::pending(), 0);
  EXPECT_FALSE(RemoteStore::Listed("ThemePacks/assets/sea/crab.png")) << "it is at hand now";
}

TEST_F(RemoteStoreTest, APictureNobodyHoldsAnyMoreLoadsFromItsFileLater) {
  RemoteStore::List("ThemePacks/assets/sea/crab.png", {8, 8});
  (void)Sprite::Load("ThemePacks/assets/sea/crab");
  ResourceStore::ReleaseAll();
  Deliver("render/quadrants.png", "ThemePacks/assets/sea/crab.png");
  auto sprite = Sprite::Load("ThemePacks/assets/sea/crab");
  ASSERT_TRUE(sprite);
  EXPECT_FALSE(sprite->waiting());
  EXPECT_EQ(sprite->size(), (engine::Vector2{8, 8}));
}

TEST_F(RemoteStoreTest, AFileThatCannotComeWarnsOnceAndIsThenMissing) {
  RemoteStore::List("ThemePacks/assets/sea/crab.png", {8, 8});
  auto sprite = Sprite::Load("ThemePacks/assets/sea/crab");
  // Started after the load, so that the warning about the file being on its way is not counted
  // with the one about the failure.
  engine::LogCapture log;
  RemoteStore::Failed("ThemePacks/assets/sea/crab.png", "HTTP 404");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("ThemePacks/assets/sea/crab.png"));
  EXPECT_TRUE(log.Contains("HTTP 404"));
  EXPECT_EQ(RemoteStore::pending(), 0) << "nothing waits for it any more";
  EXPECT_TRUE(sprite->waiting()) << "the stand-in stays blank";
  ResourceStore::ReleaseAll();
  EXPECT_FALSE(Sprite::Load("ThemePacks/assets/sea/crab")) << "now simply missing";
  EXPECT_EQ(asked.size(), 1u) << "not asked for again";
}

TEST_F(RemoteStoreTest, NewsOfFilesNobodyAskedForChangesNothing) {
  RemoteStore::List("a/one.ogg");
  // Nobody has asked for this file, so the report is passed over and the file stays listed. Only
  // the request below makes the same report count.
  RemoteStore::Arrived("a/one.ogg");
  RemoteStore::Failed("a/two.ogg", "whatever");
  EXPECT_TRUE(RemoteStore::Listed("a/one.ogg"));
  EXPECT_EQ(RemoteStore::pending(), 0);
  EXPECT_TRUE(RemoteStore::Request("a/one.ogg"));
  RemoteStore::Arrived("a/one.ogg");
  // The second report finds the file already settled; pending must stay at 0 and not be counted
  // down again.
  RemoteStore::Arrived("a/one.ogg");
  EXPECT_EQ(RemoteStore::pending(), 0);
  EXPECT_FALSE(RemoteStore::Request("a/one.ogg")) << "settled files are not listed";
}

TEST_F(RemoteStoreTest, AFileThatLandsUnaskedIsNoLongerListedAndOneAskedForArrives) {
  RemoteStore::List("ThemePacks/assets/sea_unlocked.png", {8, 8});
  RemoteStore::List("Textures/panel.png", {8, 8});
  // Just one of the two files is loaded, so one is awaited and the other unasked when both land.
  // Landed settles either kind, whereas Arrived passes over a file nobody asked for.
  auto waiting = Sprite::Load("ThemePacks/assets/sea_unlocked");
  ASSERT_TRUE(waiting && waiting->waiting());
  for (const char* file : {"ThemePacks/assets/sea_unlocked.png", "Textures/panel.png"}) {
    fs::create_directories((root / file).parent_path());
    fs::copy_file(testsupport::Fixture("render/quadrants.png"), root / file);
    RemoteStore::Landed(file);
  }
  EXPECT_FALSE(waiting->waiting()) << "the stand-in took its pixels";
  EXPECT_EQ(RemoteStore::pending(), 0);
  EXPECT_FALSE(RemoteStore::Listed("Textures/panel.png"));
  auto panel = Sprite::Load("Textures/panel");
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->waiting()) << "loaded from the file at once";
  EXPECT_EQ(asked, std::vector<std::string>{"ThemePacks/assets/sea_unlocked.png"}) << "only the one asked for";
}

TEST_F(RemoteStoreTest, AFolderIsAskedForWholeOrOnlyItsOwnFiles) {
  for (const char* f :
       {"ThemePacks/audio/en/sea.ogg", "ThemePacks/audio/en/sea/crab.ogg", "ThemePacks/audio/en/sea/fish.ogg",
        "ThemePacks/audio/es/sea.ogg", "ThemePacks/audio/english.ogg"})
    RemoteStore::List(f);
  // With false, files in deeper folders are left out, so sea.ogg is taken while sea/crab.ogg and
  // sea/fish.ogg are not. The next call takes those two and skips sea.ogg, already on its way. The
  // slash at the end of the prefix keeps audio/english.ogg out.
  EXPECT_EQ(RemoteStore::RequestFolder("ThemePacks/audio/en/", false), 1);
  EXPECT_EQ(asked, std::vector<std::string>{"ThemePacks/audio/en/sea.ogg"});
  EXPECT_EQ(RemoteStore::RequestFolder("ThemePacks/audio/en/"), 2) << "only the ones not asked for yet";
  EXPECT_EQ(RemoteStore::RequestFolder("ThemePacks/audio/en/"), 0);
  EXPECT_EQ(RemoteStore::pending(), 3);
}

TEST_F(RemoteStoreTest, TheListIsReadFromThePagesFile) {
  std::ofstream(dir.path() / "remote.json")
      << R"({ "files": { "ThemePacks/assets/sea/crab.png": [512, 256], "ThemePacks/audio/en/sea.ogg": [] } })";
  // The list gives each file its width and height, or an empty pair of brackets where there is no
  // size to tell, as for sound. Both kinds end up listed.
  ASSERT_TRUE(RemoteStore::LoadList(dir.path() / "remote.json"));
  auto crab = RemoteStore::Find("ThemePacks/assets/sea/crab.png");
  ASSERT_TRUE(crab);
  EXPECT_EQ(crab->width, 512);
  EXPECT_EQ(crab->height, 256);
  EXPECT_TRUE(RemoteStore::Listed("ThemePacks/audio/en/sea.ogg"));

  std::ofstream(dir.path() / "broken.json") << "{ not json";
  engine::LogCapture log;
  EXPECT_FALSE(RemoteStore::LoadList(dir.path() / "broken.json"));
  EXPECT_FALSE(RemoteStore::LoadList(dir.path() / "absent.json"));
  // One warning for the file that does not parse and one for the file that is not there.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
}

// Offline, a folder is at hand only when every file of it still listed is
// kept by the page; online, every folder is.
TEST_F(RemoteStoreTest, OfflineAFolderIsAtHandOnlyWhenEveryFileStillToComeIsKept) {
  for (const char* f :
       {"ThemePacks/assets/sea/crab.png", "ThemePacks/assets/sea/fish.png", "ThemePacks/assets/seaside/sand.png",
        "ThemePacks/audio/en/sea.ogg", "ThemePacks/audio/en/sea/crab.ogg"})
    RemoteStore::List(f);
  const std::string sea = "ThemePacks/assets/sea/";
  EXPECT_TRUE(RemoteStore::online()) << "the network counts as there until the page says otherwise";
  EXPECT_TRUE(RemoteStore::AtHand(sea));
  // AtHand is true here because of the network alone: none of the folder's files is kept.
  // KeptFolder leaves the network out of account.
  EXPECT_FALSE(RemoteStore::KeptFolder(sea));

  // The counter is compared with its value from just before, so what earlier steps added to it
  // does not matter.
  const int before = RemoteStore::changes();
  engine::LogCapture log;
  RemoteStore::SetOnline(false);
  EXPECT_EQ(RemoteStore::changes(), before + 1);
  RemoteStore::SetOnline(false);
  EXPECT_EQ(RemoteStore::changes(), before + 1) << "no news, no change";
  EXPECT_EQ(log.Count(engine::LogLevel::Message), 1);

  struct Case {
    const char* what;
    std::vector<std::string> kept;
    bool seaAtHand;
  } cases[] = {
      {"nothing kept", {}, false},
      {"one of two", {"ThemePacks/assets/sea/crab.png"}, false},
      {"a folder whose name only begins alike", {"ThemePacks/assets/seaside/sand.png"}, false},
      {"both", {"ThemePacks/assets/sea/crab.png", "ThemePacks/assets/sea/fish.png"}, true},
  };
  for (const Case& c : cases) {
    // SetKept adds to what is known or, with false, takes away from it; it does not replace the
    // whole set. So the three files are cleared first, and each case starts with nothing kept.
    RemoteStore::SetKept(
        {"ThemePacks/assets/sea/crab.png", "ThemePacks/assets/sea/fish.png", "ThemePacks/assets/seaside/sand.png"},
        false);
    RemoteStore::SetKept(c.kept);
    EXPECT_EQ(RemoteStore::AtHand(sea), c.seaAtHand) << c.what;
  }

  // A file that arrived is in the store's folder: it no longer counts.
  RemoteStore::SetKept({"ThemePacks/assets/sea/crab.png"}, false);
  // The last case left both files kept and crab.png has just been taken back, so the folder falls
  // short by that one file.
  EXPECT_FALSE(RemoteStore::AtHand(sea));
  // Asked for first, because the arrival of a file nobody wanted would change nothing. Once
  // crab.png has arrived it is no longer listed, and fish.png, still kept from the last case, is
  // the only one left to count.
  RemoteStore::Request("ThemePacks/assets/sea/crab.png");
  Deliver("render/quadrants.png", "ThemePacks/assets/sea/crab.png");
  EXPECT_TRUE(RemoteStore::AtHand(sea));

  // Only the folder's own files when asked so.
  EXPECT_FALSE(RemoteStore::AtHand("ThemePacks/audio/en/"));
  // sea.ogg lies in the folder itself and sea/crab.ogg one level deeper. Keeping the first is
  // enough with false, but not for the whole folder.
  RemoteStore::SetKept({"ThemePacks/audio/en/sea.ogg"});
  EXPECT_TRUE(RemoteStore::AtHand("ThemePacks/audio/en/", false));
  EXPECT_FALSE(RemoteStore::AtHand("ThemePacks/audio/en/"));

  RemoteStore::SetOnline(true);
  EXPECT_TRUE(RemoteStore::AtHand("ThemePacks/audio/en/"));
}

TEST_F(RemoteStoreTest, KeepingEveryFileGoesToTheKeeperOnceWhileItRuns) {
  EXPECT_FALSE(RemoteStore::KeepAll()) << "no keeper: nothing to ask";
  int asks = 0;
  RemoteStore::SetKeeper([&] { ++asks; });
  EXPECT_TRUE(RemoteStore::KeepAll());
  EXPECT_EQ(asks, 1);
  const int before = RemoteStore::changes();
  // KeepAll looks at `running` to decide whether to call the keeper. While it is true, KeepAll
  // still answers true but makes no second call, so the result does not tell whether a new keeping
  // was started.
  RemoteStore::SetKeepProgress({.storeBytes = 2e6, .keptBytes = 5e5, .running = true});
  EXPECT_EQ(RemoteStore::changes(), before + 1);
  EXPECT_TRUE(RemoteStore::KeepAll());
  EXPECT_EQ(asks, 1) << "a keeping that runs is not started again";
  RemoteStore::SetKeepProgress({.storeBytes = 2e6, .keptBytes = 1e6, .running = false, .failed = true});
  // `failed` does not bar a new try: with `running` false again, the keeper is called a second
  // time.
  EXPECT_TRUE(RemoteStore::KeepAll());
  EXPECT_EQ(asks, 2) << "one that stopped short may start again";
  EXPECT_DOUBLE_EQ(RemoteStore::keepProgress().keptBytes, 1e6);
}

}  // namespace
