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
  EXPECT_FALSE(ResourceStore::Load(AssetKind::Template, "notes")) << "templates are .json only";
}

TEST_F(ResourceStoreTest, ReleaseUnusedKeepsWhatIsStillHeld) {
  auto held = ResourceStore::Load<TextAsset>("notes");
  (void)ResourceStore::Load<TextAsset>("Localization/dictionary");
  ResourceStore::ReleaseUnused();
  EXPECT_EQ(ResourceStore::LoadedPaths(), std::vector<std::string>{"notes"});
  ResourceStore::Release(held);
  EXPECT_TRUE(ResourceStore::LoadedPaths().empty());
  EXPECT_EQ(held->text, "hello") << "a user keeps its share";
}

TEST_F(ResourceStoreTest, RefusesPathsLeavingTheRootWithOneWarning) {
  const char* refused[] = {"../secret", "Localization/../../secret", "/etc/passwd", "leak", "./notes", "a\\b"};
  for (const char* path : refused) {
    engine::LogCapture log;
    EXPECT_FALSE(ResourceStore::Load(AssetKind::Text, path)) << path;
    EXPECT_FALSE(ResourceStore::Load(AssetKind::Text, path)) << path;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << path;
    EXPECT_TRUE(log.Contains(path)) << "the warning names the path";
  }
}

}  // namespace
