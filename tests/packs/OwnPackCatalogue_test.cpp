/*
 * Checks that a player's own pack reaches the game's catalogue and that its files resolve through
 * the same folders as the shipped packs. The fixture writes one pack to a scratch store before the
 * controller loads, with one word that can be played and one that cannot. The test then reads the
 * controller's list, changes the store and reads the list again without a second Init, so a change
 * has to reach the catalogue by itself.
 */
#include "packs/OwnPackCatalogue.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/CoreTestSupport.h"
#include "core/ResourcesManager.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "packs/OwnPackSupport.h"
#include "packs/ThemePackController.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;

class OwnPackCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.PutFixture("ThemePacks/packs.xml", "resources/ThemePacks/packs.xml");
    OwnPacks::Open(data.path());
    // The name is given in German only, so the English name the test reads can come only from the
    // fallback.
    id = OwnPacks::CreatePack({{"de", "Zuhause"}}).id;
    pictured = OwnPacks::AddWord(id, {{"en", "cat"}, {"ja", "ねこ"}}).id;
    // This word stays without a picture, so the store holds two words and the catalogue is
    // expected to show one.
    OwnPacks::AddWord(id, {{"en", "no picture yet"}});
    EXPECT_TRUE(OwnPacks::SavePicture(id, pictured, testsupport::MakePng(40, 40, 200, 100, 0)));
    EXPECT_TRUE(OwnPacks::SaveClip(id, pictured, "ja", testsupport::ShortClip()));
    EXPECT_TRUE(OwnPacks::SaveClip(id, pictured, "en", testsupport::WordClip()));
  }
  testsupport::CoreStatics statics;
  testsupport::ResourceRoot root;
  testsupport::ScratchDir data;
  engine::Engine engine;
  std::string id, pictured;
};

TEST_F(OwnPackCatalogueTest, OwnPacksFollowTheShippedOnesAndPlayOnlyWordsWithAPicture) {
  auto* controller = engine::GameObject::Create("Catalogue")->AddComponent<ThemePackController>();
  ThemePackController::Init();
  // Fatal on purpose: back() on an empty list is undefined.
  ASSERT_FALSE(controller->packList.empty());
  // This reference is used only until the store changes; the later checks call back() afresh,
  // because the list may be rebuilt by then.
  const ThemePack& own = controller->packList.back();
  EXPECT_EQ(own.id, id);
  EXPECT_TRUE(own.own);
  EXPECT_FALSE(own.damaged);
  EXPECT_EQ(own.en, "Zuhause") << "a name missing in a language reads as the one there is";
  ASSERT_EQ(own.words.size(), 1u) << "a word without a picture is not played yet";
  EXPECT_EQ(own.words[0].de, "cat") << "a text missing in a language reads as the English one";
  EXPECT_EQ(own.words[0].ja, "ねこ");
  EXPECT_TRUE(controller->GetState(id));
  EXPECT_NE(controller->GetAvailablePackIDs().find(id), std::string::npos) << "in the mix";

  // Its pictures, cover and clips load through the folders the games use;
  // a Japanese clip is its own, not the English one the shipped packs borrow.
  EXPECT_TRUE(ResourcesManager::Load<engine::Sprite>(AssetsPath::ThemePacksAssets, id + "/" + pictured));
  EXPECT_TRUE(ResourcesManager::Load<engine::Sprite>(AssetsPath::ThemePacksAssets, id + "/" + pictured + "_thumb"));
  EXPECT_TRUE(ResourcesManager::Load<engine::Sprite>(AssetsPath::ThemePacksAssets, id + "_unlocked"));
  // The same "ja:" prefix gives two outcomes: an own pack's path stays under ja, while the shipped
  // animals/cat goes to en.
  EXPECT_EQ(ResourcesManager::FullPath(AssetsPath::ThemePacksAudioLoc, "ja:" + id + "/" + pictured),
            "ThemePacks/audio/ja/" + id + "/" + pictured);
  EXPECT_EQ(ResourcesManager::FullPath(AssetsPath::ThemePacksAudioLoc, "ja:animals/cat"),
            "ThemePacks/audio/en/animals/cat");
  EXPECT_EQ(engine::ResourceStore::Resolve(engine::AssetKind::AudioClip, "ThemePacks/audio/ja/" + id + "/" + pictured),
            OwnPacks::ClipPath(id, pictured, "ja"));

  // The live catalogue follows the store.
  ASSERT_TRUE(OwnPacks::DeleteWord(id, pictured));
  // The word left over has no picture, so the pack still exists in the store but has nothing to
  // play.
  EXPECT_TRUE(controller->packList.back().damaged) << "nothing left to play: greyed";
  EXPECT_FALSE(controller->GetState(id));
  EXPECT_EQ(controller->GetAvailablePackIDs().find(id), std::string::npos) << "not in the mix";
  const std::string second = OwnPacks::CreatePack({{"en", "Second"}}).id;
  EXPECT_EQ(controller->packList.back().id, second);
  ASSERT_TRUE(OwnPacks::DeletePack(second));
  EXPECT_NE(controller->packList.back().id, second);
}

}  // namespace
