/*
 * Fills the pack menu and starts a game with the pack or mix chosen there. Once the catalogue is
 * ready, Build puts the shipped packs and the mix on page 0 and only counts out pages for the own
 * packs; BuildPage makes those cells when ShowPage first needs them. PlayTheme turns the choice
 * into a comma-joined list in PackSelection, opens the loading popup and asks for the packs'
 * files. Apart from this, covers are requested before the menu appears, at a size read from the
 * cell template.
 */
#include "packs/ThemePackGrid.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"
#include "packs/PackSelection.h"
#include "packs/ThemePackController.h"
#include "packs/ThemePackGridElement.h"
#include "packs/ThemePackMix.h"
#include "ui/ScreenManager.h"
#include "ui/UIPopup.h"
#include "ui/UIScreen.h"

namespace lw {

namespace {

// A copy of the template `name` of "Objects/" under `parent` at scale 1, or
// null (with the loader's warning).
engine::GameObject* Place(const engine::Template* source, engine::GameObject* parent) {
  if (!source) return nullptr;
  engine::GameObject* object = engine::Instantiate(*source, parent);
  if (object) object->transform()->SetLocalScale({1, 1, 1});
  return object;
}

std::shared_ptr<const engine::Template> ObjectTemplate(const std::string& name) {
  const auto path = ResourcesManager::FullPath(AssetsPath::Objects, name);
  if (!path) return nullptr;
  return engine::Template::Load(*path);
}

// ThemePackGrid::CoverSide for the cell template `cell`: the rect of the
// object its packImage names, when that rect has a size of its own.
float CoverSideIn(const engine::Template* cell) {
  // Works on the template's JSON, so the size is known before any cell exists. The result is 0
  // when there is no size to use: no template, no picture path, a child that is not found, or a
  // rect without a fixed size.
  if (!cell) return 0;
  const nlohmann::json& root = cell->root();
  // packImage may hold the path itself or an object with a "path"; either way this ends up
  // pointing at the path inside the template's JSON, so it is valid only as long as the template
  // is.
  const nlohmann::json* picturePath = nullptr;
  if (const auto components = root.find("components"); components != root.end() && components->is_array())
    for (const nlohmann::json& component : *components)
      if (component.is_object() && component.value("type", "") == "ThemePackGridElement")
        if (const auto image = component.find("packImage"); image != component.end())
          picturePath = image->is_object() && image->contains("path") ? &(*image)["path"] : &*image;
  if (!picturePath || !picturePath->is_string()) return 0;
  const nlohmann::json* node = &root;
  const std::string path = picturePath->get<std::string>();
  // Goes down one child per part of the path. "Mask/Cover" gives "Mask" from 0 to 4, then "Cover"
  // from 5 to the end at 10; start becomes 11, past the size, and the loop ends with node at the
  // picture's object.
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, slash - start);
    const auto children = node->find("children");
    if (children == node->end() || !children->is_array()) return 0;
    const auto child = std::find_if(children->begin(), children->end(), [&](const nlohmann::json& c) {
      return c.is_object() && c.value("name", "") == name;
    });
    if (child == children->end()) return 0;
    node = &*child;
    start = slash + 1;
  }
  const auto rect = node->find("rect");
  if (rect == node->end() || !rect->is_object()) return 0;
  // With these keys the drawn size can depend on the parent, and sizeDelta alone would not tell
  // it.
  for (const char* key : {"stretch", "anchorMin", "anchorMax", "offsetMin", "offsetMax"})
    if (rect->contains(key)) return 0;
  const auto size = rect->find("sizeDelta");
  if (size == rect->end() || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
      !(*size)[1].is_number())
    return 0;
  // The longer side counts: a rect of 120 by 80 gives 120 times kSharpPixelsPerUnit.
  return std::max((*size)[0].get<float>(), (*size)[1].get<float>()) * engine::Sprite::kSharpPixelsPerUnit;
}

// The covers start decoding as soon as a mode is chosen on the main menu,
// while its sound and the slide to the pack menu run.
[[maybe_unused]] const engine::EventHandle coversAhead =
    UIScreen::PackMenuAhead().Subscribe([] { ThemePackGrid::LoadCoversAhead(); });

}  // namespace

void ThemePackGrid::Start() {
  if (ThemePackController::hasInit) {
    Build();
    return;
  }
  waiting = true;
  // The handler holds this, so OnDestroy has to withdraw it while the grid still waits. Clearing
  // waiting first marks the handle as spent, as the event drops its handlers after the
  // announcement.
  readyHandle = ThemePackController::onControllerInit.Subscribe([this] {
    waiting = false;
    Build();
  });
}

void ThemePackGrid::OnDestroy() {
  if (waiting) ThemePackController::onControllerInit.Unsubscribe(readyHandle);
  waiting = false;
}

void ThemePackGrid::LoadCoversAhead() {
  const ThemePackController* catalogue = ThemePackController::instance.Get();
  if (!engine::IsLive(catalogue)) return;
  // Each cover is decoded and reduced to the size its cell draws it at on
  // the loading thread: the whole pictures never wait there all at once.
  const float side = CoverSide();
  // Hidden packs get no cell and own packs sit on later pages, so page 0 needs the cover of
  // neither.
  for (const ThemePack& pack : catalogue->packList)
    if (!pack.hidden && !pack.own)
      ResourcesManager::LoadReducedAhead(AssetsPath::ThemePacksAssets, pack.id + "_unlocked", side);
  // And what each cell and the mix are drawn with.
  for (const char* cell : {"ThemePackGridElement", "ThemePackMix"})
    if (const auto path = ResourcesManager::FullPath(AssetsPath::Objects, cell))
      engine::Template::LoadPicturesAhead(*path);
}

// The temporary pointer lives until the whole expression is done, so the template outlasts the
// call that reads it.
float ThemePackGrid::CoverSide() { return CoverSideIn(ObjectTemplate("ThemePackGridElement").get()); }

void ThemePackGrid::Build() {
  // Build is also a registered action; a second run would add a second set of cells under the same
  // parent.
  if (built) return;
  built = true;
  engine::GameObject* parent = gameObject()->childCount() > 0 ? gameObject()->GetChild(0) : nullptr;
  if (!parent) {
    engine::Log::Warning("ThemePackGrid: '" + gameObject()->Path() +
                         "' has no child to hold the packs; they go under it");
    parent = gameObject();
  }
  // Kept for BuildPage, which puts the cells of later pages under the same object.
  rect = parent;
  const ThemePackController* catalogue = ThemePackController::instance.Get();
  // A copy, so the grid's list does not change when the catalogue is built again. Without a live
  // catalogue it is empty and only the mix is placed.
  packList = engine::IsLive(catalogue) ? catalogue->packList : std::vector<ThemePack>{};
  packRects.clear();
  elements.clear();

  // Held through the loop, as each ordinary cell is copied from it.
  const auto elementTemplate = ObjectTemplate("ThemePackGridElement");
  ownPacks.clear();
  // Page 0 must exist before the loop adds to it; the number of other pages is known only once the
  // own packs are gathered.
  pageObjects.assign(1, {});
  for (const ThemePack& pack : packList) {
    if (pack.hidden) continue;
    if (pack.own) {
      ownPacks.push_back(pack);
      continue;
    }
    ThemePackGridElement* element = nullptr;
    if (pack.id.rfind("special", 0) == 0) {
      // A special pack uses the object set in specialObj instead of a template copy; when that
      // object is not live, the pack gets no cell.
      engine::GameObject* special = specialObj.Get();
      if (!engine::IsLive(special)) continue;
      element = special->GetComponent<ThemePackGridElement>();
      if (!element) {
        engine::Log::Warning("ThemePackGrid: the special element '" + special->Path() +
                             "' has no ThemePackGridElement");
        continue;
      }
      special->SetActive(true);
    } else {
      engine::GameObject* object = Place(elementTemplate.get(), parent);
      if (!object) continue;
      object->name = pack.id;
      element = object->GetComponent<ThemePackGridElement>();
      if (!element) {
        engine::Log::Warning("ThemePackGrid: the template 'Objects/ThemePackGridElement' has no ThemePackGridElement");
        // The copy is already under the parent and would take up a place in the grid without
        // showing a pack.
        engine::Destroy(object);
        continue;
      }
    }
    element->Init(pack, this);
    elements.emplace_back(element);
    packRects.push_back(element->packAsset);
    // pageObjects is what ShowPage switches on and off, so an object left out of it would stay
    // visible on other pages.
    pageObjects[0].emplace_back(element->gameObject());
  }
  engine::Log::EndKind("pack-cover", "packs without a cover");
  // Page 0 plus the own packs' pages, rounded up. If a page had 6 cells, 0 own packs would give 1
  // + 5 / 6 = 1, 6 would give 1 + 11 / 6 = 2 and 7 would give 1 + 12 / 6 = 3.
  pageCount = 1 + (static_cast<int>(ownPacks.size()) + kPageCells - 1) / kPageCells;
  // Growing the list keeps what page 0 has gathered.
  pageObjects.resize(static_cast<size_t>(pageCount));
  pageBuilt.assign(static_cast<size_t>(pageCount), false);
  pageBuilt[0] = true;
  page = 0;
  if (engine::GameObject* button = pageButton.Live()) button->SetActive(pageCount > 1);

  // Placed after the loop because the mix is initialised with the packRects gathered there. If its
  // template or component is missing, the method ends early and the packs stay in place.
  engine::GameObject* mixObject = Place(ObjectTemplate("ThemePackMix").get(), parent);
  if (!mixObject) return;
  mixObject->name = "ThemePackMix";
  mixObject->transform()->SetAsLastSibling();
  ThemePackMix* found = mixObject->GetComponent<ThemePackMix>();
  if (!found) {
    engine::Log::Warning("ThemePackGrid: the template 'Objects/ThemePackMix' has no ThemePackMix");
    return;
  }
  mix = found;
  found->Init(packRects, this);
  pageObjects[0].emplace_back(mixObject);
}

void ThemePackGrid::BuildPage(int index) {
  // Page 0 is refused because Build fills it itself.
  if (index <= 0 || index >= pageCount || pageBuilt[static_cast<size_t>(index)]) return;
  // Marked before any cell is made, so a page is attempted once, even if the parent is gone or a
  // copy fails.
  pageBuilt[static_cast<size_t>(index)] = true;
  engine::GameObject* parent = rect.Live();
  if (!parent) return;
  const auto elementTemplate = ObjectTemplate("ThemePackGridElement");
  auto& objects = pageObjects[static_cast<size_t>(index)];
  // Own packs begin on page 1: with 6 cells to a page, page 2 would start at own pack (2 - 1) * 6
  // = 6 and run to 11 or to the last one.
  const size_t first = static_cast<size_t>(index - 1) * kPageCells;
  for (size_t i = first; i < std::min(ownPacks.size(), first + kPageCells); ++i) {
    engine::GameObject* object = Place(elementTemplate.get(), parent);
    if (!object) continue;
    object->name = ownPacks[i].id;
    ThemePackGridElement* element = object->GetComponent<ThemePackGridElement>();
    if (!element) {
      engine::Destroy(object);
      continue;
    }
    element->Init(ownPacks[i], this);
    elements.emplace_back(element);
    objects.emplace_back(object);
  }
  engine::Log::EndKind("pack-cover", "packs without a cover");
  // A page short of cells keeps the cells' size: empty places fill it.
  while (static_cast<int>(objects.size()) < kPageCells) {
    engine::GameObject* spacer = engine::GameObject::CreateUI("Spacer", parent);
    objects.emplace_back(spacer);
  }
  // The new cells were added behind the mix, so it is moved to the end again.
  if (ThemePackMix* blender = mix.Live()) blender->transform()->SetAsLastSibling();
}

void ThemePackGrid::ShowPage(int index) {
  if (!built || index < 0 || index >= pageCount) return;
  // Comes before the switching below, so that new cells are covered by it.
  BuildPage(index);
  page = index;
  // Objects destroyed in the meantime are skipped. The mix belongs to page 0 and is hidden with
  // it.
  for (size_t p = 0; p < pageObjects.size(); ++p)
    for (auto& object : pageObjects[p])
      if (engine::GameObject* o = object.Live()) o->SetActive(static_cast<int>(p) == index);
}

void ThemePackGrid::NextPage() {
  // Wraps round: from page 2, the last of three, (2 + 1) % 3 gives page 0.
  if (pageCount > 1) ShowPage((page + 1) % pageCount);
}

void ThemePackGrid::PlayTheme(const std::string& id) {
  ScreenManager* manager = ScreenManager::instance.Get();
  if (!engine::IsLive(manager)) {
    engine::Log::Warning("ThemePackGrid: no screen manager to start '" + id + "' with");
    return;
  }
  if (manager->loadGamePopupExists()) return;  // one game at a time
  std::string selection = id;
  if (id == kMixId) {
    const ThemePackController* catalogue = ThemePackController::instance.Get();
    selection = engine::IsLive(catalogue) ? catalogue->GetAvailablePackIDs() : "";
    // Without the network the mix is made of the packs kept on the device.
    std::string atHand;
    // Splits the list at its commas and joins what is at hand: "a,b,c" with b not at hand becomes
    // "a,c".
    for (std::size_t start = 0; start <= selection.size();) {
      const std::size_t comma = std::min(selection.find(',', start), selection.size());
      const std::string pack = selection.substr(start, comma - start);
      if (!pack.empty() && ResourcesManager::PackAtHand(pack)) atHand += (atHand.empty() ? "" : ",") + pack;
      start = comma + 1;
    }
    // Tells a catalogue with nothing to play from one whose packs are all out of reach; only the
    // second brings up the card.
    if (atHand.empty() && !selection.empty()) {
      ShowOfflineCard();
      return;
    }
    selection = atHand;
  } else if (!ResourcesManager::PackAtHand(id)) {
    ShowOfflineCard();
    return;
  }
  // Stored before the popup is asked for, so the choice is in place when it opens.
  PackSelection::selectedPacks = selection;
  manager->ShowLoadGamePopup();
  if (!manager->loadGamePopupExists()) return;  // no cover: the menus' music stays
  AudioManager::ChangeBGM(1);
  // Where pictures and speech come over the network (a browser), the packs'
  // files are asked for now; the closed cover waits for them.
  ResourcesManager::FetchPacksAhead(PackSelection::selectedPacks, Settings::learningLanguage());
  ResourcesManager::FetchPacksAhead(PackSelection::selectedPacks, ResourcesManager::currentLanguageCode());
}

void ThemePackGrid::ShowOfflineCard() {
  ScreenManager* manager = ScreenManager::instance.Get();
  if (!engine::IsLive(manager) || manager->loadGamePopupExists()) return;
  // Keeps repeated taps from stacking cards. A card that is already closing does not count, so a
  // new one can replace it.
  for (const auto& open : manager->popups)
    if (const UIPopup* popup = open.Get();
        engine::IsLive(popup) && !popup->closing && popup->gameObject()->name == kOfflineCard)
      return;
  engine::Log::Message("No network: the pack menu shows the offline card");
  manager->CreatePopup(kOfflineCard);
}

LW_REGISTER_COMPONENT(ThemePackGrid) {
  type.Field("packRects", &ThemePackGrid::packRects)
      .Field("rect", &ThemePackGrid::rect)
      .Field("specialObj", &ThemePackGrid::specialObj)
      .Field("elements", &ThemePackGrid::elements)
      .Field("mix", &ThemePackGrid::mix)
      .Field("page", &ThemePackGrid::page)
      .Field("pageCount", &ThemePackGrid::pageCount)
      .Field("pageButton", &ThemePackGrid::pageButton)
      .Action("NextPage", &ThemePackGrid::NextPage)
      .Action("PlayTheme", &ThemePackGrid::PlayTheme)
      .Action("ShowOfflineCard", &ThemePackGrid::ShowOfflineCard)
      .Action("Build", &ThemePackGrid::Build);
}

}  // namespace lw
