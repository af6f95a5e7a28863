/*
 * Checks how the store turns a path without an extension into a file, shares what it loaded and
 * turns away paths that leave its folder. A fixture builds a small tree in a scratch folder, with
 * a file outside the root and a link leading to it; a second fixture extends it with a folder
 * mounted under a prefix. The root, the mounts and the loaded assets are static state of the
 * store, so setup has to run in order: files first, then the root, then the mounts.
 */
#include "engine/resources/ResourceStore.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/log/Log.h"

using engine::AssetKind;
using engine::ResourceStore;
using engine::TextAsset;

namespace {

class ResourceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.path() / "res";
    std::filesystem::create_directories(root / "Localization");
    std::ofstream(root / "Localization" / "dictionary.xml") << "<words/>";
    std::ofstream(root / "notes.txt") << "hello";
    std::ofstream(dir.path() / "secret.txt") << "outside";
    // The link's own name is harmless and lies inside the root; only following it shows that it
    // leads outside. It covers the case that looking at the path's text alone would let through.
    std::filesystem::create_symlink(dir.path() / "secret.txt", root / "leak.txt");
    ResourceStore::SetRoot(root);
    engine::Log::ResetOnce();
  }
  void TearDown() override { ResourceStore::ReleaseAll(); }
  testsupport::ScratchDir dir;
  std::filesystem::path root;
};

TEST_F(ResourceStoreTest, LoadsByKindExtensionsAndShares) {
  auto dict = ResourceStore::Load<TextAsset>("Localization/dictionary");
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->text, "<words/>");
  EXPECT_EQ(ResourceStore::Load<TextAsset>("Localization/dictionary"), dict);
  EXPECT_FALSE(ResourceStore::Load<TextAsset>("Localization/missing"));
  // notes.txt is there and would load as text; the kind asked for decides which extensions are
  // tried.
  EXPECT_FALSE(ResourceStore::Load(AssetKind::Template, "notes")) << "templates are .json only";
}

TEST_F(ResourceStoreTest, ReleaseUnusedKeepsWhatIsStillHeld) {
  auto held = ResourceStore::Load<TextAsset>("notes");
  (void)ResourceStore::Load<TextAsset>("Localization/dictionary");
  // The dictionary's result was dropped, so the store is its last holder and lets it go; `held`
  // keeps the notes loaded.
  ResourceStore::ReleaseUnused();
  EXPECT_EQ(ResourceStore::LoadedPaths(), std::vector<std::string>{"notes"});
  ResourceStore::Release(held);
  EXPECT_TRUE(ResourceStore::LoadedPaths().empty());
  EXPECT_EQ(held->text, "hello") << "a user keeps its share";
}

TEST_F(ResourceStoreTest, RefusesPathsLeavingTheRootWithOneWarning) {
  // The paths fail for different reasons: climbing out directly or by way of a folder, starting at
  // the system's root, following a link outside, or a form that is not accepted. \"./notes\" would
  // lead to a real file inside the root and is refused nevertheless.
  const char* refused[] = {"../secret", "Localization/../../secret", "/etc/passwd", "leak", "./notes", "a\\b"};
  for (const char* path : refused) {
    engine::LogCapture log;
    EXPECT_FALSE(ResourceStore::Load(AssetKind::Text, path)) << path;
    // Asked a second time so that the count of 1 below shows the warning is not repeated.
    EXPECT_FALSE(ResourceStore::Load(AssetKind::Text, path)) << path;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << path;
    EXPECT_TRUE(log.Contains(path)) << "the warning names the path";
  }
}

}  // namespace

namespace {

// A folder mounted under a prefix (a family's own pack in the data folder):
// its paths read from it alone, with the root's refusals.
class MountedFolderTest : public ResourceStoreTest {
 protected:
  void SetUp() override {
    // The base setup has to come first: it fills in `root` and sets it in the store, and the lines
    // below build on both.
    ResourceStoreTest::SetUp();
    mounted = dir.path() / "data" / "own-1";
    std::filesystem::create_directories(mounted / "pictures");
    std::ofstream(mounted / "pictures" / "w1.txt") << "mounted word";
    std::ofstream(mounted / "pictures" / "w2.txt") << "cover word";
    std::ofstream(mounted / "pack.txt") << "beside the pictures";
    std::filesystem::create_symlink(dir.path() / "secret.txt", mounted / "pictures" / "leak.txt");
    std::filesystem::create_directories(root / "Packs" / "own-1");
    // The same path also exists under the root with another text, so a test can tell by the text
    // which of the two was read.
    std::ofstream(root / "Packs" / "own-1" / "w1.txt") << "shipped copy";
    ResourceStore::Mount("Packs/own-1/", mounted / "pictures");
    ResourceStore::MountFile("Packs/own-1_cover", mounted / "pictures", "w2");
  }
  std::filesystem::path mounted;
};

TEST_F(MountedFolderTest, PathsUnderThePrefixReadTheMountedFolderOnly) {
  auto word = ResourceStore::Load<TextAsset>("Packs/own-1/w1");
  ASSERT_TRUE(word);
  EXPECT_EQ(word->text, "mounted word") << "the mount wins over the root";
  auto cover = ResourceStore::Load<TextAsset>("Packs/own-1_cover");
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->text, "cover word");
  EXPECT_TRUE(ResourceStore::Load<TextAsset>("notes")) << "the rest of the root is untouched";
}

TEST_F(MountedFolderTest, PathsThatLeaveTheMountedFolderAreRefused) {
  engine::LogCapture log;
  for (const char* path : {"Packs/own-1/../own-1/w1", "Packs/own-1/../../notes", "Packs/own-1/leak",
                           "Packs/own-1//etc/passwd", "Packs/own-1/./w1"})
    EXPECT_FALSE(ResourceStore::Load<TextAsset>(path)) << path;
  // pack.txt does exist, but one level above the mounted folder, so the path finds nothing.
  EXPECT_FALSE(ResourceStore::Load<TextAsset>("Packs/own-1/pack")) << "only the mounted folder, not its parent";
  EXPECT_GE(log.Count("refused", engine::LogLevel::Warning), 4);
}

TEST_F(MountedFolderTest, RemountingLetsGoOfWhatWasLoadedAndUnmountingFallsBackToTheRoot) {
  auto before = ResourceStore::Load<TextAsset>("Packs/own-1_cover");
  ASSERT_TRUE(before);
  // `before` is still held, so the old text could be shared again if mounting did not drop what
  // was loaded under this path.
  ResourceStore::MountFile("Packs/own-1_cover", mounted / "pictures", "w1");
  auto after = ResourceStore::Load<TextAsset>("Packs/own-1_cover");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->text, "mounted word") << "a new cover word is read at once";
  // Given without the slash, the name takes away both the folder's mount and the cover's. The
  // first path then falls back to the root's copy, while the cover has no file there and finds
  // nothing.
  ResourceStore::Unmount("Packs/own-1");
  auto shipped = ResourceStore::Load<TextAsset>("Packs/own-1/w1");
  ASSERT_TRUE(shipped);
  EXPECT_EQ(shipped->text, "shipped copy");
  EXPECT_FALSE(ResourceStore::Load<TextAsset>("Packs/own-1_cover"));
  EXPECT_TRUE(ResourceStore::Mounts().empty());
}

}  // namespace
