/*
 * Turns the stored own packs into ThemePacks, mounts their folders under the names the games load
 * from, and keeps the live catalogue in step with the store. AppendOwnPacks does the whole round:
 * it drops the old own packs and mounts, subscribes to the store, then mounts and adds each pack.
 * The subscription calls AppendOwnPacks again on every change, so it must be able to run
 * repeatedly on the same list.
 */
#include "packs/OwnPackCatalogue.h"

#include "core/ResourcesManager.h"
#include "engine/resources/ResourceStore.h"
#include "packs/ThemePackController.h"

namespace lw {

namespace {

// With {"en": "cat", "pt": "gato"} a question for "de" gives "cat"; with "pt" alone it gives
// "gato". The result refers into the map or to the static empty text, so it must not outlive the
// map.
const std::string& TextIn(const std::map<std::string, std::string>& texts, std::string_view code) {
  static const std::string none;
  if (const auto it = texts.find(std::string(code)); it != texts.end() && !it->second.empty()) return it->second;
  if (const auto en = texts.find("en"); en != texts.end() && !en->second.empty()) return en->second;
  for (const auto& [other, text] : texts)
    if (!text.empty()) return text;
  return none;
}

template <class Record>
void FillTexts(Record& record, const std::map<std::string, std::string>& texts) {
  record.pt = TextIn(texts, "pt");
  record.en = TextIn(texts, "en");
  record.es = TextIn(texts, "es");
  record.de = TextIn(texts, "de");
  record.fr = TextIn(texts, "fr");
  record.it = TextIn(texts, "it");
  record.ja = TextIn(texts, "ja");
  record.zh = TextIn(texts, "zh");
  record.zhHans = TextIn(texts, "zh-Hans");
  record.zhHant = TextIn(texts, "zh-Hant");
}

void MountPack(const OwnPack& pack) {
  const std::filesystem::path dir = OwnPacks::Folder() / pack.id;
  engine::ResourceStore::Mount("ThemePacks/assets/" + pack.id + "/", dir / "pictures");
  if (const std::string cover = pack.CoverWord(); !cover.empty())
    engine::ResourceStore::MountFile("ThemePacks/assets/" + pack.id + "_unlocked", dir / "pictures", cover);
  else
    engine::ResourceStore::Unmount("ThemePacks/assets/" + pack.id + "_unlocked");
  for (const std::string_view code : ResourcesManager::availableLanguages)
    engine::ResourceStore::Mount("ThemePacks/audio/" + std::string(code) + "/" + pack.id + "/",
                                 dir / "audio" / std::string(code));
}

// The live catalogue follows the store: one subscription, made again by
// each AppendOwnPacks (the store's subscribers may have been cleared).
engine::EventHandle followHandle = -1;

void FollowStore() {
  if (followHandle >= 0) OwnPacks::onChanged.Unsubscribe(followHandle);
  followHandle = OwnPacks::onChanged.Subscribe([] {
    ThemePackController* catalogue = ThemePackController::instance.Get();
    // A change raised before the catalogue is ready is passed over.
    if (!engine::IsLive(catalogue) || !ThemePackController::hasInit) return;
    AppendOwnPacks(catalogue->packList);
  });
}

}  // namespace

ThemePack OwnPackAsThemePack(const OwnPack& pack) {
  ThemePack out(pack.id, false);
  out.order = 1;
  out.own = true;
  FillTexts(out, pack.names);
  for (const OwnWord& word : pack.words) {
    if (!word.hasPicture) continue;
    Word w;
    w.id = word.id;
    FillTexts(w, word.texts);
    out.words.push_back(std::move(w));
  }
  // A pack of three words without one picture ends here with no words, and so counts as damaged
  // although its files are whole.
  out.damaged = pack.damaged || out.words.empty();
  return out;
}

void AppendOwnPacks(std::vector<ThemePack>& packs) {
  // Without this, each change in the store would add every own pack a second time.
  std::erase_if(packs, [](const ThemePack& pack) { return pack.own; });
  engine::ResourceStore::Unmount("ThemePacks/assets/" + std::string(OwnPacks::kIdPrefix));
  for (const std::string_view code : ResourcesManager::availableLanguages)
    engine::ResourceStore::Unmount("ThemePacks/audio/" + std::string(code) + "/" + OwnPacks::kIdPrefix);
  if (ResourcesManager::ownLanguageNames.empty()) ResourcesManager::ownLanguageNames.push_back(OwnPacks::kIdPrefix);
  FollowStore();
  for (const OwnPack& pack : OwnPacks::List()) {
    // A shipped pack keeps its id (the own prefix keeps them apart anyway).
    if (std::any_of(packs.begin(), packs.end(), [&](const ThemePack& p) { return p.id == pack.id; })) continue;
    MountPack(pack);
    packs.push_back(OwnPackAsThemePack(pack));
  }
}

}  // namespace lw
