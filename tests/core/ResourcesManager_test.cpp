/*
 * Checks how ResourcesManager builds paths, caches assets, keeps reduced pictures, chooses the UI
 * language and asks for files ahead. A load turns folder, name and language into a full path,
 * looks in the cache and only then asks the asset source. FakeStore replaces that source where the
 * paths and the number of requests matter; other tests put files into a ResourceRoot and use the
 * real store. The manager's state is static, so every test holds a CoreStatics. The last two tests
 * drive RemoteStore by hand, listing files and then marking them as arrived, failed or kept.
 */
#include "core/ResourcesManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/CoreTestSupport.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/resources/RemoteStore.h"
#include "engine/settings/SettingsStore.h"

using namespace lw;

using engine::AssetKind;
using engine::SystemLanguage;

namespace {

// Stands in for the resource store: counts what the cache asks for and
// serves made-up assets for the paths it is told about.
struct FakeStore {
  // Two paths may share one asset, which the Unload test uses. Tests that need real pixels put a
  // Sprite in here directly.
  std::map<std::string, std::shared_ptr<engine::Asset>> assets;
  // Every request in the order it came, including those that found nothing.
  std::vector<std::string> asked;

  // The installed source holds a pointer to this object, so the object must stay where it is and
  // must outlive every load that goes through it.
  FakeStore() {
    ResourcesManager::SetAssetSourceForTests([this](AssetKind kind, const std::string& path) {
      asked.push_back(path);
      auto it = assets.find(path);
      // An asset of another kind is answered like a missing path.
      if (it == assets.end() || it->second->kind != kind) return std::shared_ptr<engine::Asset>();
      return it->second;
    });
  }
  // The object is a TextAsset whatever kind it is labelled with. That is enough for tests that
  // only compare pointers or kinds.
  std::shared_ptr<engine::Asset> Add(const std::string& path, AssetKind kind = AssetKind::Sprite) {
    auto asset = std::make_shared<engine::TextAsset>();
    asset->path = path;
    asset->kind = kind;
    assets[path] = asset;
    return asset;
  }
  int TimesAsked(const std::string& path) const {
    int n = 0;
    // The comparison counts as 0 or 1, so the sum is the number of matching requests.
    for (const auto& p : asked) n += p == path;
    return n;
  }
};

class ResourcesManagerTest : public ::testing::Test {
 protected:
  testsupport::CoreStatics statics;
};

TEST_F(ResourcesManagerTest, TheLanguageTableKeepsItsParallelLists) {
  EXPECT_EQ(ResourcesManager::LanguageIndex("pt"), 0);
  EXPECT_EQ(ResourcesManager::LanguageIndex("zh-Hant"), 9);
  // Codes are compared with their case: "zh-hant" is not "zh-Hant".
  EXPECT_EQ(ResourcesManager::LanguageIndex("zh-hant"), -1);
  EXPECT_EQ(ResourcesManager::LanguageIndex(""), -1);
  // Sorting the languages by their order key gives the game's language order.
  std::vector<std::pair<int, std::string_view>> sorted;
  // Pairs compare by their first member, the order key, so the sort puts "en" from index 1 ahead
  // of "pt" from index 0.
  for (int i = 0; i < ResourcesManager::kLanguageCount; ++i)
    sorted.emplace_back(ResourcesManager::availableLanguagesOrder[i], ResourcesManager::availableLanguages[i]);
  std::sort(sorted.begin(), sorted.end());
  std::string order;
  for (auto& [key, code] : sorted) order += std::string(code) + " ";
  EXPECT_EQ(order, "en es pt de fr it ja zh zh-Hans zh-Hant ");
  // Indexes 6 to 9 are ja, zh, zh-Hans and zh-Hant.
  for (int i = 0; i < ResourcesManager::kLanguageCount; ++i)
    EXPECT_EQ(ResourcesManager::languageUsesExtendedChars[i], i >= 6) << ResourcesManager::availableLanguages[i];
  // Before any Init or SetLanguage the UI language is index 0, "pt". Later tests that set no
  // language count on this.
  EXPECT_EQ(ResourcesManager::currentLanguage(), 0);
  EXPECT_EQ(ResourcesManager::currentLanguageCode(), "pt");
}

TEST_F(ResourcesManagerTest, FolderPatternsTakeTheAssetLanguage) {
  struct Case {
    AssetsPath folder;
    int language;
    const char* expected;
  };
  // The language only matters for folders with a language part: Audio stays "Audio/" for any
  // index, while LocalizationRoot with 3 becomes "Localization/de/". Indexes 6 to 9 have no
  // folders of their own and use "en".
  const Case cases[] = {
      {AssetsPath::Root, 3, ""},
      {AssetsPath::Localization, 3, "Localization/"},
      {AssetsPath::LocalizationRoot, 3, "Localization/de/"},
      {AssetsPath::LocalizationAudio, 2, "Localization/es/Audio/"},
      {AssetsPath::LocalizationTextures, 4, "Localization/fr/Textures/"},
      {AssetsPath::LocalizationAudio, 6, "Localization/en/Audio/"},  // ja takes the English folders
      {AssetsPath::LocalizationTextures, 9, "Localization/en/Textures/"},
      {AssetsPath::Audio, 2, "Audio/"},
      {AssetsPath::Textures, 2, "Textures/"},
      {AssetsPath::Screens, 2, "Screens/"},
      {AssetsPath::Popups, 2, "Popups/"},
      {AssetsPath::ThemePacks, 2, "ThemePacks/"},
      {AssetsPath::ThemePacksAssets, 2, "ThemePacks/assets/"},
      {AssetsPath::ThemePacksAudio, 2, "ThemePacks/audio/"},
      {AssetsPath::ThemePacksAudioLoc, 5, "ThemePacks/audio/it/"},
      {AssetsPath::ThemePacksAudioLoc, 8, "ThemePacks/audio/en/"},
      {AssetsPath::ThemePacksAudioLoc, -1, "ThemePacks/audio/pt/"},  // the UI language
      {AssetsPath::Objects, 2, "Objects/"},
      {AssetsPath::Utils, 2, "Utils/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResourcesManager::GetPath(c.folder, c.language), c.expected)
        << static_cast<int>(c.folder) << " " << c.language;
}

TEST_F(ResourcesManagerTest, LoadReadsTheFullPathWithTheLanguagePrefixRule) {
  // French is none of the languages asked for or prefixed below, so "fr" in a path shows that the
  // UI language was used.
  ResourcesManager::SetLanguage("fr");
  struct Case {
    AssetsPath folder;
    const char* name;
    int language;
    const char* path;
  };
  // ":es::cat:" leaves the two pieces "es" and "cat", so it loads cat in Spanish even though
  // French is the UI language. "es:cat:big" leaves three, so the whole text is taken as a name
  // under "fr". "ES" is not a known code because case counts.
  const Case cases[] = {
      {AssetsPath::ThemePacksAssets, "cat", -1, "ThemePacks/assets/cat"},
      {AssetsPath::ThemePacks, "packs", -1, "ThemePacks/packs"},
      {AssetsPath::ThemePacksAudioLoc, "cat", -1, "ThemePacks/audio/fr/cat"},
      {AssetsPath::ThemePacksAudioLoc, "cat", 3, "ThemePacks/audio/de/cat"},
      // A known prefix wins over the asked language...
      {AssetsPath::ThemePacksAudioLoc, "es:cat", -1, "ThemePacks/audio/es/cat"},
      {AssetsPath::ThemePacksAudioLoc, "es:cat", 3, "ThemePacks/audio/es/cat"},
      {AssetsPath::ThemePacksAudioLoc, "ja:cat", -1, "ThemePacks/audio/en/cat"},
      // ...empty pieces are dropped...
      {AssetsPath::ThemePacksAudioLoc, ":es::cat:", -1, "ThemePacks/audio/es/cat"},
      // ...and anything else is a name, colon included.
      {AssetsPath::ThemePacksAudioLoc, "xx:cat", -1, "ThemePacks/audio/fr/xx:cat"},
      {AssetsPath::ThemePacksAudioLoc, "es:cat:big", -1, "ThemePacks/audio/fr/es:cat:big"},
      {AssetsPath::ThemePacksAudioLoc, "ES:cat", -1, "ThemePacks/audio/fr/ES:cat"},
      // A language index past the table means the UI language.
      {AssetsPath::LocalizationAudio, "hello", 12, "Localization/fr/Audio/hello"},
  };
  for (const auto& c : cases) {
    // A new store each round starts with an empty list of requests. Three rows lead to the same
    // "ThemePacks/audio/es/cat" and each still reaches the store, because a failed load is not
    // served from the cache.
    FakeStore store;
    engine::LogCapture log;
    EXPECT_EQ(ResourcesManager::Load(AssetKind::Sprite, c.folder, c.name, c.language), nullptr);
    ASSERT_EQ(store.asked.size(), 1u) << c.name;
    EXPECT_EQ(store.asked[0], c.path) << c.name << " " << c.language;
    // Only index 12 may warn. The -1 rows use the UI language too, but as the ordinary default and
    // without a message.
    EXPECT_EQ(c.language >= ResourcesManager::kLanguageCount, log.Contains("past the table", engine::LogLevel::Warning))
        << c.name;
  }
}

TEST_F(ResourcesManagerTest, LoadByLanguageCodeFallsBackToTheUiLanguage) {
  ResourcesManager::SetLanguage("it");
  FakeStore store;
  (void)ResourcesManager::Load<engine::TextAsset>(AssetsPath::LocalizationAudio, "hello", std::string("de"));
  (void)ResourcesManager::Load<engine::TextAsset>(AssetsPath::LocalizationAudio, "hello", std::string("zh-Hans"));
  (void)ResourcesManager::Load<engine::TextAsset>(AssetsPath::LocalizationAudio, "hello", std::string("xx"));
  // "de" has its own folder, "zh-Hans" shares the English one, and the unknown "xx" falls back to
  // the Italian set above.
  EXPECT_EQ(store.asked, (std::vector<std::string>{"Localization/de/Audio/hello", "Localization/en/Audio/hello",
                                                   "Localization/it/Audio/hello"}));
}

TEST_F(ResourcesManagerTest, TheCacheAsksTheStoreOncePerPathAndAgainAfterClear) {
  FakeStore store;
  const auto cat = store.Add("ThemePacks/assets/cat");
  auto first = ResourcesManager::Load(AssetKind::Sprite, AssetsPath::ThemePacksAssets, "cat");
  auto second = ResourcesManager::Load(AssetKind::Sprite, AssetsPath::ThemePacksAssets, "cat");
  EXPECT_EQ(first, cat);
  EXPECT_EQ(second, cat);
  // Two loads, one request: the second was answered from the cache.
  EXPECT_EQ(store.TimesAsked("ThemePacks/assets/cat"), 1);

  ResourcesManager::UnloadUnusedAssets();  // leaves the cache alone
  (void)ResourcesManager::Load(AssetKind::Sprite, AssetsPath::ThemePacksAssets, "cat");
  EXPECT_EQ(store.TimesAsked("ThemePacks/assets/cat"), 1);

  ResourcesManager::Clear();
  EXPECT_TRUE(ResourcesManager::loadedAssets().empty());
  // The store hands out the same object again, so the pointer cannot tell a new request from a
  // cached one. The count of 2 below does.
  EXPECT_EQ(ResourcesManager::Load(AssetKind::Sprite, AssetsPath::ThemePacksAssets, "cat"), cat);
  EXPECT_EQ(store.TimesAsked("ThemePacks/assets/cat"), 2);
}

TEST_F(ResourcesManagerTest, APathThatFailedIsTriedAgain) {
  FakeStore store;
  EXPECT_EQ(ResourcesManager::Load(AssetKind::Sprite, AssetsPath::ThemePacksAssets, "dog"), nullptr);
  // The failed load leaves an entry with a null asset. The key is there, but it does not count as
  // a hit.
  ASSERT_EQ(ResourcesManager::loadedAssets().count("ThemePacks/assets/dog"), 1u);
  EXPECT_EQ(ResourcesManager::loadedAssets().at("ThemePacks/assets/dog"), nullptr);

  const auto dog = store.Add("ThemePacks/assets/dog");
  EXPECT_EQ(ResourcesManager::Load(AssetKind::Sprite, AssetsPath::ThemePacksAssets, "dog"), dog);
  // One request failed and one succeeded. The next load finds the asset in the cache, so the count
  // stays at 2.
  EXPECT_EQ(store.TimesAsked("ThemePacks/assets/dog"), 2);
  (void)ResourcesManager::Load(AssetKind::Sprite, AssetsPath::ThemePacksAssets, "dog");
  EXPECT_EQ(store.TimesAsked("ThemePacks/assets/dog"), 2);
}

TEST_F(ResourcesManagerTest, AnAssetCachedAsAnotherKindYieldsNothing) {
  FakeStore store;
  const auto sprite = store.Add("ThemePacks/assets/cat", AssetKind::Sprite);
  ASSERT_EQ(ResourcesManager::Load(AssetKind::Sprite, AssetsPath::ThemePacksAssets, "cat"), sprite);
  // The path is in the cache, but as a sprite. The answer is null without a new request, and the
  // sprite's entry is not replaced.
  EXPECT_EQ(ResourcesManager::Load<engine::TextAsset>(AssetsPath::ThemePacksAssets, "cat"), nullptr);
  EXPECT_EQ(ResourcesManager::loadedAssets().at("ThemePacks/assets/cat"), sprite);
  EXPECT_EQ(store.TimesAsked("ThemePacks/assets/cat"), 1);
}

TEST_F(ResourcesManagerTest, UnloadOfAnAssetHeldTwiceDropsOneEntry) {
  FakeStore store;
  const auto shared = store.Add("Textures/star", AssetKind::Sprite);
  // The same object under a second path, so the cache will hold it twice.
  store.assets["Textures/star-copy"] = shared;
  (void)ResourcesManager::Load(AssetKind::Sprite, AssetsPath::Textures, "star");
  (void)ResourcesManager::Load(AssetKind::Sprite, AssetsPath::Textures, "star-copy");
  ASSERT_EQ(ResourcesManager::loadedAssets().size(), 2u);

  // Unload finds the entry by the asset and not by its path, and drops one entry per call. Which
  // of the two goes first is left open, so only the remaining asset is checked.
  ResourcesManager::Unload(shared);
  ASSERT_EQ(ResourcesManager::loadedAssets().size(), 1u);
  EXPECT_EQ(ResourcesManager::loadedAssets().begin()->second, shared);
  ResourcesManager::Unload(shared);
  EXPECT_TRUE(ResourcesManager::loadedAssets().empty());

  // Nothing to unload: the empty entries of failed loads stay.
  (void)ResourcesManager::Load(AssetKind::Sprite, AssetsPath::Textures, "missing");
  // The entry of "missing" holds null as well, so a plain search for the given pointer would match
  // it. Unload(nullptr) must leave it alone.
  ResourcesManager::Unload(nullptr);
  EXPECT_EQ(ResourcesManager::loadedAssets().size(), 1u);
}

TEST_F(ResourcesManagerTest, LoadsThroughTheResourceStoreAndReleasesThere) {
  testsupport::ResourceRoot root;
  testsupport::UseFixtureContent(root);
  const auto packs = ResourcesManager::Load<engine::TextAsset>(AssetsPath::ThemePacks, "packs");
  ASSERT_NE(packs, nullptr);
  EXPECT_NE(packs->text.find("<ThemePackList>"), std::string::npos);
  // Asks the store afresh on each call, so the same lambda shows the state before and after
  // Unload.
  auto inStore = [] {
    for (const auto& path : engine::ResourceStore::LoadedPaths())
      if (path == "ThemePacks/packs") return true;
    return false;
  };
  EXPECT_TRUE(inStore());
  // Both the cache entry here and the one in the store go, even though packs still holds the
  // asset.
  ResourcesManager::Unload(packs);
  EXPECT_FALSE(inStore());
  EXPECT_TRUE(ResourcesManager::loadedAssets().empty());
}

TEST_F(ResourcesManagerTest, AReducedPictureLetsTheFullOneGoOnlyWhenNobodyElseHoldsIt) {
  FakeStore store;
  // In the first round only the cache and full hold the picture once the fake store has let go. In
  // the second, made is a further holder.
  for (const bool heldElsewhere : {false, true}) {
    auto made = engine::Sprite::Solid(64, 64, {10, 200, 30, 255}, "ThemePacks/assets/leaf");
    store.assets["ThemePacks/assets/leaf"] = made;
    // A weak pointer adds no share, so it can tell whether the picture was really freed.
    std::weak_ptr<engine::Sprite> watch = made;
    if (!heldElsewhere) made.reset();
    auto full = ResourcesManager::Load<engine::Sprite>(AssetsPath::ThemePacksAssets, "leaf");
    ASSERT_TRUE(full);
    // This has to come before KeepReduced, since the map's share would count as somebody else
    // holding the picture.
    store.assets.clear();  // served; the fake store keeps no share of its own
    auto kept = ResourcesManager::KeepReduced(full, 20);
    ASSERT_TRUE(kept);
    // The size is halved as long as the result is still large enough: 64 becomes 32, and 16 would
    // be under the 20 asked for.
    EXPECT_EQ(kept->width(), 32);
    EXPECT_EQ(ResourcesManager::loadedAssets().count("ThemePacks/assets/leaf"), heldElsewhere ? 1u : 0u)
        << (heldElsewhere ? "someone else draws the full picture: the cache keeps it" : "only the copy is drawn");
    // One halving would give 32, less than 64, so the very same picture comes back and no copy is
    // made.
    EXPECT_EQ(ResourcesManager::KeepReduced(full, 64), full) << "no halving leaves enough";
    full.reset();
    // With full gone, nothing holds the picture in the first round. In the second, made still
    // does.
    EXPECT_EQ(watch.expired(), !heldElsewhere);
    // Drops what the first round left in the cache, so the second one starts by asking the store.
    ResourcesManager::Clear();
  }
}

TEST_F(ResourcesManagerTest, APictureLoadedReducedIsDecodedOnceForEveryVisitUntilClear) {
  FakeStore store;
  store.assets["ThemePacks/assets/cover"] =
      engine::Sprite::Solid(64, 64, {10, 200, 30, 255}, "ThemePacks/assets/cover");
  const auto first = ResourcesManager::LoadReduced(AssetsPath::ThemePacksAssets, "cover", 20);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 32);
  // From here on the store cannot serve the cover, so a second decoding would yield nothing.
  // Getting the same pointer shows that the copy itself was kept.
  store.assets.clear();  // the full picture is let go once nobody draws it
  EXPECT_EQ(ResourcesManager::LoadReduced(AssetsPath::ThemePacksAssets, "cover", 20), first)
      << "kept for the next visit";
  EXPECT_EQ(store.TimesAsked("ThemePacks/assets/cover"), 1);
  ResourcesManager::Clear();
  // Clear drops the reduced copies too. The store is asked once more, has nothing to give, and the
  // count goes to 2.
  EXPECT_FALSE(ResourcesManager::LoadReduced(AssetsPath::ThemePacksAssets, "cover", 20)) << "asked again after Clear";
  EXPECT_EQ(store.TimesAsked("ThemePacks/assets/cover"), 2);
}

// A cover asked ahead at the side its cell draws it: the loading thread
// makes the copy LoadReduced would make, from the file as it was when asked
// (the store is pointed at an empty folder before it is taken), and the whole
// picture is never cached. The copy outlives the Clear that comes with the
// change of screen it was asked for, not a second. One loaded whole
// meanwhile is reduced from that one. One that cannot be made is loaded as
// any other (a broken one says why, once).
TEST_F(ResourcesManagerTest, APictureAskedAheadReducedComesAsItsCopyAndNeverWhole) {
  testsupport::ResourceRoot root;
  testsupport::ScratchDir empty;
  // Remembered so that the lambda below can switch between the folder with the pictures and the
  // empty one.
  const std::filesystem::path full = engine::ResourceStore::Root();
  // The sprite loads in this test go through the real store, so the loader has to be registered
  // before them.
  engine::Sprite::RegisterLoader();
  root.Put("ThemePacks/assets/scene.png", testsupport::ReadFile(testsupport::Fixture("render/scene-640x360.png")));
  root.Put("ThemePacks/assets/broken.png", "not a picture");
  engine::LogCapture log;
  // The whole picture could be held in two places, the manager's cache and the store's own list,
  // and either one counts.
  auto cached = [](const std::string& path) {
    const auto paths = engine::ResourceStore::LoadedPaths();
    return ResourcesManager::loadedAssets().count(path) > 0 || std::count(paths.begin(), paths.end(), path) > 0;
  };
  // Asked, then `clears` Clear calls, then taken with nothing left on disk.
  auto askedAndTaken = [&](int clears) {
    engine::ResourceStore::SetRoot(full);
    // Two calls, because a copy asked ahead outlives one Clear. What an earlier round left behind
    // must not answer this one.
    ResourcesManager::Clear();
    ResourcesManager::Clear();
    ResourcesManager::LoadReducedAhead(AssetsPath::ThemePacksAssets, "scene", 100);
    for (int i = 0; i < clears; ++i) ResourcesManager::Clear();
    // With the root on the empty folder, a picture can only come from the load that was asked
    // ahead. The full folder is put back before returning, for the loads that follow.
    engine::ResourceStore::SetRoot(empty.path());
    auto taken = ResourcesManager::LoadReduced(AssetsPath::ThemePacksAssets, "scene", 100);
    engine::ResourceStore::SetRoot(full);
    return taken;
  };

  const auto kept = askedAndTaken(0);
  ASSERT_TRUE(kept && kept->surface());
  EXPECT_FALSE(cached("ThemePacks/assets/scene")) << "only the copy was kept";
  // The files are readable again at this point, so it is the equal pointer that shows the copy was
  // reused and not made anew.
  EXPECT_EQ(ResourcesManager::LoadReduced(AssetsPath::ThemePacksAssets, "scene", 100), kept)
      << "kept for the next visit";
  EXPECT_TRUE(askedAndTaken(1)) << "asked as the cover closes, taken after the change of screen";
  EXPECT_FALSE(askedAndTaken(2)) << "nobody took it";

  // Loaded whole meanwhile (a game's cover, on the way back from the game):
  // reduced from that one, as without a loading thread, and cached while
  // it is drawn.
  ResourcesManager::Clear();
  ResourcesManager::Clear();
  ResourcesManager::LoadReducedAhead(AssetsPath::ThemePacksAssets, "scene", 100);
  // Loads the whole picture through the store after the copy was asked for and before it is taken.
  const auto drawnWhole = engine::ResourceStore::Load<engine::Sprite>("ThemePacks/assets/scene");
  ASSERT_TRUE(drawnWhole);
  // The comparison is by pointer: LoadReduced has to return the very copy that Reduced gives for
  // this whole picture and side, not another one with equal pixels.
  EXPECT_EQ(ResourcesManager::LoadReduced(AssetsPath::ThemePacksAssets, "scene", 100),
            engine::Sprite::Reduced(drawnWhole, 100));
  EXPECT_TRUE(cached("ThemePacks/assets/scene"));

  // The same reduction made without the load ahead, as the measure for size, scale and pixels of
  // the copy kept from the first round.
  const auto direct =
      engine::Sprite::Reduced(engine::ResourceStore::Load<engine::Sprite>("ThemePacks/assets/scene"), 100);
  ASSERT_TRUE(direct && direct->surface());
  ASSERT_EQ(kept->width(), direct->width());
  ASSERT_EQ(kept->height(), direct->height());
  // 640 is halved to 320 and then 160, and a further 80 would be under 100. The height is already
  // down to 90, so the shorter side does not stop the halving.
  EXPECT_EQ(kept->width(), 160);
  EXPECT_EQ(kept->pixelsPerUnit, direct->pixelsPerUnit);
  // Compared row by row over width times four bytes, so any padding at the end of a row plays no
  // part.
  for (int row = 0; row < kept->height(); ++row)
    ASSERT_EQ(std::memcmp(kept->RowBytes(row), direct->RowBytes(row), static_cast<std::size_t>(kept->width()) * 4), 0)
        << "row " << row;

  // One file exists but cannot be decoded, the other does not exist. Both must end in null,
  // although a load ahead was asked for first.
  for (const char* name : {"broken", "nothere"}) {
    ResourcesManager::LoadReducedAhead(AssetsPath::ThemePacksAssets, name, 100);
    EXPECT_FALSE(ResourcesManager::LoadReduced(AssetsPath::ThemePacksAssets, name, 100)) << name;
  }
  const char* broken = "ThemePacks/assets/broken";
  // Warnings and errors are added up, so the level is left open. What is fixed is one message in
  // total for the load ahead and the ordinary load that follows it.
  EXPECT_EQ(log.Count(broken, engine::LogLevel::Warning) + log.Count(broken, engine::LogLevel::Error), 1)
      << "said once, not again for the load ahead";
}

TEST_F(ResourcesManagerTest, NamesFromContentNeverLeaveTheResourceFolder) {
  testsupport::ResourceRoot root;
  // A file that really exists at the top of the resource folder. From "Localization/es/Audio/"
  // three steps up lead to it, so null for that name means it was refused and not merely not
  // found.
  root.Put("secret.txt", "not for the game");
  root.Put("Localization/es/Audio/x.txt", "fine");
  // The names cover a plain climb, one behind a language prefix, one with a backslash and one
  // hidden behind other path pieces. Each must also log that it was refused.
  for (const char* name : {"../../secret", "es:../../../secret", "..\\secret", "a/./../../secret"}) {
    engine::LogCapture log;
    EXPECT_EQ(ResourcesManager::Load<engine::TextAsset>(AssetsPath::LocalizationAudio, name), nullptr) << name;
    EXPECT_TRUE(log.Contains("refused", engine::LogLevel::Warning)) << name;
  }
  // A name that looks absolute is still a name inside the folder.
  EXPECT_EQ(ResourcesManager::Load<engine::TextAsset>(AssetsPath::LocalizationAudio, "/etc/passwd"), nullptr);
  // The name is appended to the folder as it stands, so its leading slash only doubles the
  // separator and the path still begins with "Localization/".
  EXPECT_EQ(ResourcesManager::FullPath(AssetsPath::LocalizationAudio, "/etc/passwd"),
            "Localization/pt/Audio//etc/passwd");
  // The counterpart: an ordinary name with a prefix still loads, so the refusals above are not due
  // to the prefix.
  EXPECT_NE(ResourcesManager::Load<engine::TextAsset>(AssetsPath::LocalizationAudio, "es:x"), nullptr);
}

TEST_F(ResourcesManagerTest, AnUnknownFolderLoadsNothing) {
  FakeStore store;
  engine::LogCapture log;
  // Values 15 and -1 name no folder. Unlike a load that fails in the store, these send no request
  // and leave no null entry in the cache. Each logs one error.
  EXPECT_EQ(ResourcesManager::Load(AssetKind::Text, static_cast<AssetsPath>(15), "x"), nullptr);
  EXPECT_EQ(ResourcesManager::Load(AssetKind::Text, static_cast<AssetsPath>(-1), "x"), nullptr);
  EXPECT_TRUE(store.asked.empty());
  EXPECT_TRUE(ResourcesManager::loadedAssets().empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

TEST_F(ResourcesManagerTest, SetLanguageWritesOrDeletesSysLang) {
  struct Case {
    SystemLanguage device;
    const char* code;
    const char* storedAfter;  // nullptr: not stored
  };
  // The code is stored only if it differs from the one the device itself stands for. A Korean
  // device counts as "en", so choosing "en" stores nothing and choosing "pt" does. Chinese stands
  // for "zh", which is not "zh-Hant", so that choice is stored.
  const Case cases[] = {
      {SystemLanguage::French, "fr", nullptr},
      {SystemLanguage::English, "fr", "fr"},
      {SystemLanguage::Korean, "en", nullptr},  // a device language outside the ten counts as "en"
      {SystemLanguage::Korean, "pt", "pt"},
      {SystemLanguage::ChineseTraditional, "zh-Hant", nullptr},
      {SystemLanguage::Chinese, "zh-Hant", "zh-Hant"},
  };
  for (const auto& c : cases) {
    engine::SettingsStore::DeleteAll();
    // An old value none of the rows expects, so that both a deletion and an overwriting can be
    // seen.
    engine::SettingsStore::SetString("sysLang", "de");
    engine::Platform::SetSystemLanguageOverride(c.device);
    ResourcesManager::SetLanguage(c.code);
    EXPECT_EQ(ResourcesManager::currentLanguageCode(), c.code);
    // The index and the code are read separately and must name the same language.
    EXPECT_EQ(ResourcesManager::availableLanguages[static_cast<std::size_t>(ResourcesManager::currentLanguage())],
              c.code);
    if (c.storedAfter)
      EXPECT_EQ(engine::SettingsStore::GetString("sysLang"), c.storedAfter) << c.code;
    else
      EXPECT_FALSE(engine::SettingsStore::HasKey("sysLang")) << c.code;
  }
}

TEST_F(ResourcesManagerTest, EverySetLanguageIsAnnouncedOnce) {
  engine::Platform::SetSystemLanguageOverride(SystemLanguage::English);
  int calls = 0;
  ResourcesManager::onLanguageUpdate.Subscribe([&] { ++calls; });
  ResourcesManager::SetLanguage("de");
  EXPECT_EQ(calls, 1);
  // Choosing the language already in use is announced as well, so subscribers cannot take a call
  // as proof of a change.
  ResourcesManager::SetLanguage("de");
  EXPECT_EQ(calls, 2);
}

TEST_F(ResourcesManagerTest, ACodeOutsideTheTenChangesNothing) {
  engine::Platform::SetSystemLanguageOverride(SystemLanguage::English);
  // Spanish differs from the English device, so sysLang is stored. This gives the refused codes
  // below a setting that they must leave as it is.
  ResourcesManager::SetLanguage("es");
  int calls = 0;
  // Subscribed only after the switch to Spanish, so the count covers nothing but the refused
  // codes.
  ResourcesManager::onLanguageUpdate.Subscribe([&] { ++calls; });
  // "EN" and "zh-hans" fail on their case alone. "null" is the value the learning language has
  // before one is chosen, and it is not accepted as a UI language.
  for (const char* code : {"xx", "", "EN", "zh-hans", "null"}) {
    engine::LogCapture log;
    ResourcesManager::SetLanguage(code);
    EXPECT_TRUE(log.Contains("is not one of the ten", engine::LogLevel::Warning)) << code;
    EXPECT_EQ(ResourcesManager::currentLanguageCode(), "es");
    EXPECT_EQ(ResourcesManager::currentLanguage(), 2);
    EXPECT_EQ(engine::SettingsStore::GetString("sysLang"), "es");
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(ResourcesManagerTest, TheSystemLanguageMapsToItsCodeOrEnglish) {
  const std::pair<SystemLanguage, const char*> cases[] = {
      {SystemLanguage::Portuguese, "pt"},
      {SystemLanguage::English, "en"},
      {SystemLanguage::Spanish, "es"},
      {SystemLanguage::German, "de"},
      {SystemLanguage::French, "fr"},
      {SystemLanguage::Italian, "it"},
      {SystemLanguage::Japanese, "ja"},
      {SystemLanguage::Chinese, "zh"},
      {SystemLanguage::ChineseSimplified, "zh-Hans"},
      {SystemLanguage::ChineseTraditional, "zh-Hant"},
      {SystemLanguage::Korean, "en"},
      {SystemLanguage::Russian, "en"},
      {SystemLanguage::Other, "en"},
  };
  for (const auto& [device, code] : cases) {
    engine::Platform::SetSystemLanguageOverride(device);
    EXPECT_EQ(ResourcesManager::GetSystemLanguage(), code);
    // Nothing is stored here under sysLang, so the stored language follows the device from row to
    // row.
    EXPECT_EQ(ResourcesManager::GetStoredSystemLanguage(), code);
  }
}

TEST_F(ResourcesManagerTest, InitOnAKoreanDeviceSpeaksEnglishAndForgetsSysLang) {
  testsupport::ResourceRoot root;
  testsupport::UseFixtureContent(root);
  // An old choice that must not win: Init goes by the device, which gives "en", and then removes
  // the entry because it equals the device's own code.
  engine::SettingsStore::SetString("sysLang", "fr");
  engine::Platform::SetSystemLanguageOverride(SystemLanguage::Korean);
  ResourcesManager::Init();
  EXPECT_EQ(ResourcesManager::currentLanguageCode(), "en");
  EXPECT_EQ(ResourcesManager::currentLanguage(), 1);
  EXPECT_FALSE(engine::SettingsStore::HasKey("sysLang"));
  EXPECT_TRUE(LanguageManager::ready());
  // Init also reads the dictionary, and words come in the language it has just chosen.
  EXPECT_EQ(LanguageManager::GetWord("title"), "Little Words");
}

TEST_F(ResourcesManagerTest, AChosenUiLanguageIsNotKeptAcrossStarts) {
  testsupport::ResourceRoot root;
  engine::Platform::SetSystemLanguageOverride(SystemLanguage::German);
  ResourcesManager::Init();
  ResourcesManager::SetLanguage("it");
  // The choice does reach the settings, so the result after the second Init is not due to a value
  // that was never written.
  EXPECT_EQ(engine::SettingsStore::GetString("sysLang"), "it");
  // The next start: statics fresh, the settings kept.
  ResourcesManager::ResetStaticsForTests();
  LanguageManager::ResetStaticsForTests();
  ResourcesManager::Init();
  // The stored "it" is still there when Init runs, but the German device decides, and sysLang is
  // deleted again.
  EXPECT_EQ(ResourcesManager::currentLanguageCode(), "de");
  EXPECT_FALSE(engine::SettingsStore::HasKey("sysLang"));
}

}  // namespace

// In a browser the packs' pictures and all speech come on first need; the
// game asks for them ahead by language and by pack.
TEST(ResourcesManagerFetchAhead, AsksForTheSpeechOfALanguageAndThePicturesAndWordsOfPacks) {
  testsupport::CoreStatics statics;
  engine::RemoteStore::Clear();
  std::vector<std::string> asked;
  // Only writes down what is asked for. No file comes by itself, so each one stays under way until
  // Arrived or Failed is called for it.
  engine::RemoteStore::SetFetcher([&](const std::string& file) { asked.push_back(file); });
  for (const char* f :
       {"Localization/en/Audio/gamemode1.ogg", "Localization/de/Audio/gamemode1.ogg", "ThemePacks/audio/en/sea.ogg",
        "ThemePacks/audio/en/sea/crab.ogg", "ThemePacks/audio/de/sea/crab.ogg", "ThemePacks/assets/sea/crab.png",
        "ThemePacks/assets/sea/1_thumb.png", "ThemePacks/assets/farm/cow.png"})
    engine::RemoteStore::List(f);

  // The rows build on one another, since a file under way is not asked for twice. "ja" brings the
  // English speech and the word "sea.ogg" directly in the audio folder, but not "sea/crab.ogg",
  // which belongs to a pack. In "sea,../farm,,.." only "sea" is usable, so the farm picture is
  // first asked for in the last row, and there without the pictures of sea.
  struct Case {
    std::function<void()> fetch;
    std::vector<std::string> wanted;
  } cases[] = {
      {[] { ResourcesManager::FetchLanguageAhead("ja"); },  // East Asian languages speak from the English folders
       {"Localization/en/Audio/gamemode1.ogg", "ThemePacks/audio/en/sea.ogg"}},
      {[] { ResourcesManager::FetchLanguageAhead("fr"); }, {}},
      {[] { ResourcesManager::FetchLanguageAhead("not a code"); }, {}},
      {[] { ResourcesManager::FetchPacksAhead("sea,../farm,,..", "de"); },
       {"ThemePacks/assets/sea/1_thumb.png", "ThemePacks/assets/sea/crab.png", "ThemePacks/audio/de/sea/crab.ogg"}},
      {[] { ResourcesManager::FetchPacksAhead("sea,farm", "en"); },  // sea's pictures are on their way already
       {"ThemePacks/assets/farm/cow.png", "ThemePacks/audio/en/sea/crab.ogg"}},
  };
  for (auto& c : cases) {
    asked.clear();
    c.fetch();
    // Sorted because the order of the requests is not part of what is checked. The wanted lists
    // are written in sorted order.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, c.wanted);
  }
  EXPECT_TRUE(ResourcesManager::fetching());
  for (const char* f :
       {"Localization/en/Audio/gamemode1.ogg", "ThemePacks/audio/en/sea.ogg", "ThemePacks/assets/sea/1_thumb.png",
        "ThemePacks/assets/sea/crab.png", "ThemePacks/audio/de/sea/crab.ogg", "ThemePacks/assets/farm/cow.png"})
    engine::RemoteStore::Arrived(f);
  // Seven files were asked for and six have arrived. The English "sea/crab.ogg" is still under
  // way.
  EXPECT_TRUE(ResourcesManager::fetching());
  engine::RemoteStore::Failed("ThemePacks/audio/en/sea/crab.ogg", "offline");
  EXPECT_FALSE(ResourcesManager::fetching()) << "a file that cannot come holds nothing up";
  engine::RemoteStore::Clear();
  // The fetcher refers to the local list asked, so it must be taken out before the test returns.
  engine::RemoteStore::SetFetcher(nullptr);
}

// Offline, a pack plays only with its pictures and its words in both the
// learning and the UI language kept on the device.
TEST(ResourcesManagerFetchAhead, OfflineAPackIsAtHandWithItsPicturesAndItsWordsInBothLanguages) {
  testsupport::CoreStatics statics;
  engine::RemoteStore::Clear();
  // Learning German with the default UI language "pt" means a pack needs its words in these two
  // languages.
  Settings::SetLearningLanguage("de");
  ASSERT_EQ(ResourcesManager::currentLanguageCode(), "pt");
  const std::vector<std::string> sea = {"ThemePacks/assets/sea/crab.png", "ThemePacks/audio/de/sea/crab.ogg",
                                        "ThemePacks/audio/pt/sea/crab.ogg"};
  for (const std::string& f : sea) engine::RemoteStore::List(f);
  engine::RemoteStore::List("ThemePacks/assets/farm/cow.png");
  engine::RemoteStore::List("ThemePacks/audio/en/sea/crab.ogg");  // neither language: never needed
  // The farm picture is listed and not kept, yet this does not matter while there is a connection.
  EXPECT_TRUE(ResourcesManager::PackAtHand("farm")) << "online, every pack";
  engine::RemoteStore::SetOnline(false);
  // Each round keeps all files of sea but one. With missing = 1 the picture and the Portuguese
  // word are kept and the German word is not, which is enough to rule the pack out.
  for (std::size_t missing = 0; missing < sea.size(); ++missing) {
    std::vector<std::string> kept = sea;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(missing));
    // Takes back what the round before kept. Otherwise the file missing now would still count as
    // kept from then.
    engine::RemoteStore::SetKept(sea, false);
    engine::RemoteStore::SetKept(kept);
    EXPECT_FALSE(ResourcesManager::PackAtHand("sea")) << "without " << sea[missing];
  }
  engine::RemoteStore::SetKept(sea);
  EXPECT_TRUE(ResourcesManager::PackAtHand("sea"));
  // Its picture is listed but was never kept, so without a connection the pack cannot be played.
  EXPECT_FALSE(ResourcesManager::PackAtHand("farm"));
  EXPECT_TRUE(ResourcesManager::PackAtHand("toys")) << "a pack with nothing to come is all here";
  // All files of sea are kept at this point, so the answer is down to the name: one with a path
  // step is not accepted as a pack.
  EXPECT_FALSE(ResourcesManager::PackAtHand("../sea"));
  engine::RemoteStore::Clear();
}
