#pragma once
// ThemePackGrid: the grid of "PackMenu" in which the child picks what to
// play. Before its first frame it makes one element per pack of the
// catalogue, in catalogue order, under its first child (whose layout in the
// screen template arranges them), and the mix last.
//
// What a caller may rely on:
// - Hidden packs have no element. A pack whose id begins with "special" is
//   shown by `specialObj` (activated) when that is set and carries a grid
//   element, else it has none.
// - The mix ("Objects/ThemePackMix") is always the last child of `rect`.
// - A catalogue that is not ready yet builds the grid when it announces
//   itself. Missing templates are skipped with a warning: no pack element
//   without "Objects/ThemePackGridElement", no mix without its template.
// - A family's own packs come on pages of their own after it, fifteen cells
//   a page in the shipped page's place (cells of the same size), reached by
//   `pageButton` (shown only when there are such pages), which goes round
//   the pages. A page's cells are built when it is first shown, so own packs
//   cost the grid's first frame nothing but their count.
// - PlayTheme(id) selects the pack (the mix, "all", selects every pack),
//   shows the load popup and switches to the game music. It does nothing
//   while a load popup is up (a second pack cannot overwrite the first),
//   and changes no music when no load popup could be shown. Without the
//   network only packs at hand play (ResourcesManager::PackAtHand): the mix
//   takes those alone, and with none of them the offline card shows instead.
// - ShowOfflineCard opens the popup "OfflinePopup" (this pack needs the
//   network), one at a time, never over a load popup.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "packs/ThemePack.h"

namespace engine {
class RectTransform;
}

namespace lw {

class ThemePackGridElement;
class ThemePackMix;

class ThemePackGrid : public engine::Component {
 public:
  // The id PlayTheme takes for the mix.
  static constexpr const char* kMixId = "all";
  // The popup that says a pack needs the network.
  static constexpr const char* kOfflineCard = "OfflinePopup";

  std::vector<ThemePack> packList;
  // The pictures of the created elements, in creation order.
  std::vector<engine::Ref<engine::GameObject>> packRects;
  // The grid's first child: the parent of every element.
  engine::Ref<engine::GameObject> rect;
  engine::Ref<engine::GameObject> specialObj;
  // The elements made, in order, and the mix.
  std::vector<engine::Ref<ThemePackGridElement>> elements;
  engine::Ref<ThemePackMix> mix;
  // The page shown (0: the shipped packs and the mix), and how many there are.
  int page = 0;
  int pageCount = 1;
  engine::Ref<engine::GameObject> pageButton;
  static constexpr int kPageCells = 15;

  void PlayTheme(const std::string& id);
  void ShowOfflineCard();
  // Starts decoding the covers the grid shows (ResourcesManager::
  // LoadReducedAhead) and the pictures its cells are drawn with, for a grid
  // about to be built: the slide or the cover that leads to it runs meanwhile.
  static void LoadCoversAhead();
  // The side, in pixels, a cell asks its cover at (ThemePackGridElement::
  // ReloadSprites), known before any cell is built: the picture's own size
  // in the cell's template when it does not follow the cell's; else 0.
  static float CoverSide();
  // Builds the grid (once).
  void Build();
  // Shows the next page (after the last, the first again).
  void NextPage();
  void ShowPage(int index);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool built = false;
  std::vector<ThemePack> ownPacks;                                        // the packs of pages 1 and on
  std::vector<std::vector<engine::Ref<engine::GameObject>>> pageObjects;  // per page, once built
  std::vector<bool> pageBuilt;
  void BuildPage(int index);
  engine::EventHandle readyHandle = 0;
  bool waiting = false;
};

}  // namespace lw
