#pragma once
// ThemePackGridElement: one pack of the pack grid ("Objects/ThemePackGridElement"):
// the pack's cover and, in its speech balloon, its name. A tap speaks the
// name and starts the game with the pack (through the grid's PlayTheme).
// ThemePackSpecial is the form for "special" packs.
//
// What a caller may rely on:
// - Init takes the pack: its id, the tap, the cover ("<id>_unlocked" from
//   the pack pictures), the name in the UI language, the balloon closed
//   with its first opening 0.5 to 0.7 s away, then the pack shown.
// - A missing cover, button, name text or pack version is skipped with a
//   warning; the element still works with what it has.
// - Its balloon does not open by itself while a shaker (`shake`) lives on
//   its picture.
// - A family's own pack shows `ownMark` (a small house on its cover). A
//   damaged one is greyed: a tap neither speaks nor plays.
// - OnExecute speaks the pack's name ("<id>,unique(59)": never two pack
//   names at once; a missing clip is one warning) and then plays the pack.
//   A pack that cannot be played now (no network, its files not all kept on
//   the device: ResourcesManager::PackAtHand) is neither spoken nor played:
//   the grid shows the offline card instead.
// - `cloudMark` (a quiet cloud on the cover) shows exactly while the pack
//   cannot be played now, and follows each change of the network or of the
//   files kept.

#include <string>

#include "engine/scene/Object.h"
#include "packs/PackBalloon.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace lw {

class RectShake;
class ThemePack;
class ThemePackGrid;

class ThemePackGridElement : public PackBalloon {
 public:
  std::string id;
  engine::Ref<engine::Button> buttontUI;
  engine::Ref<ThemePackGrid> grid;
  engine::Ref<engine::GameObject> packVersion;
  engine::Ref<engine::Image> packImage;
  engine::Ref<engine::Text> packName;
  // The picture's rectangle, handed to the mix.
  engine::Ref<engine::GameObject> packAsset;
  engine::Ref<RectShake> shake;
  engine::Ref<engine::GameObject> cloudMark;
  // The pack can be played now (as the mark last showed it).
  bool atHand = true;
  engine::Ref<engine::GameObject> ownMark;
  bool own = false;
  bool greyed = false;

  virtual void Init(const ThemePack& pack, ThemePackGrid* gridRef);
  virtual void ReloadSprites();
  virtual void ShowPack();
  void UpdateState();
  void UpdateCloud();
  void OnExecute();

 protected:
  void Awake() override;
  void Update() override;
  bool BaloonMayOpen() const override;

 private:
  bool clickHooked = false;
  int seenChanges = -1;
};

// The element of a "special" pack: a ready-made object in the screen that
// keeps the look its template gives it, and whose balloon sways the other
// way.
class ThemePackSpecial : public ThemePackGridElement {
 public:
  void ReloadSprites() override {}
  void ShowPack() override {}
  float CalcWind(float pos) const override { return -ThemePackGridElement::CalcWind(pos); }
};

}  // namespace lw
