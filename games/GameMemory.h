#pragma once
// GameMemory: the memory game, on the board rectangle of the screen
// "GameMemory" (a centre-anchored rectangle of fixed height; its cards are
// made beside it, under the same parent, as is the spawn point they fly from
// and back to). It deals boards of face-down picture pairs from the game's
// word list in four sizes, counts the pairs found, praises a cleared board
// and deals a new one of the same size.
//
// What a caller may rely on:
// - StartGame (run by Init once the word list is ready) loads the card
//   template and deals size `currentSetup` (1, 12 cards) at once, without
//   the loading text.
// - A deal never reads past the word list: a size the list cannot fill is
//   dealt at the largest smaller size it can (size 0 needs 3 words); a list
//   of 1 or 2 words deals one pair per word on the smallest board; an empty
//   list shows the `emptyState` object instead of cards, with the buttons
//   dimmed.
// - Rebuild is refused while `rebuilding`. A later deal fades the loading
//   text in over the old cards flying out, deals, and fades it out while the
//   new cards wait out their delay; at its end the asset cache is emptied
//   and the buttons show what they can do. The old board's cards all leave,
//   matched ones included.
// - RebuildPlus and RebuildMinus change the size by one when the new size
//   exists and the list can fill it, otherwise nothing. The buttons' alpha
//   says the same: 1 when a tap would act, `alphaValue` when not, both dim
//   while a board is dealt or won.
// - The last match plays the particles at 0.4 s, "very_good" in the UI
//   language at 0.6 s and deals the same size anew after
//   `winAnimationDuration`; a size the child picks meanwhile wins, and the
//   stale new deal and unlock are dropped.
// - Sounds never stop a routine or a callback: a missing clip is one
//   warning naming it.

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "core/ResourcesManager.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "games/GameSettings.h"

namespace engine {
class Image;
class Sprite;
class Template;
class Text;
}  // namespace engine

namespace lw {

class MemoryGamePart;

// A board size: `x` columns and `y` rows.
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

class GameMemory : public GameSettings {
 public:
  std::string partName = "MemoryGamePart";
  // Where cards fly in from and back to: a centre-anchored sibling of the board.
  engine::Ref<engine::GameObject> spawnPoint;
  std::shared_ptr<const engine::Template> partReference;
  // The cards of the current board, in dealing order.
  std::vector<engine::Ref<MemoryGamePart>> parts;
  std::vector<std::shared_ptr<engine::Sprite>> cardBackSprites;
  std::shared_ptr<engine::Sprite> cardFrontSprite;
  engine::Ref<MemoryGamePart> firstTurned, secondTurned;
  float entryAnimationSpeed = 2;
  float winAnimationDuration = 2;
  float alphaValue = 0.4f;
  std::vector<engine::Ref<engine::Image>> minusBtn, plusBtn;
  engine::Ref<engine::Text> loading;
  // Shown instead of a board when the word list is empty.
  engine::Ref<engine::GameObject> emptyState;
  float spacing = 0.1f;
  int currentSetup = 1;
  std::vector<Point> setups{{3, 2}, {4, 3}, {6, 4}, {8, 5}};
  int pairsRemaining = 0;
  bool rebuilding = false;

  // The running memory game, or null.
  static GameMemory* memory();

  void StartGame() override;
  // A new deal of the current size.
  void Rebuild();
  void Rebuild(int setup);
  void RebuildPlus();
  void RebuildMinus();
  void LockBoard();
  void UnlockBoard();
  void SetBoardLock(bool state);
  void UpdateBtnStates(bool state);
  void SetMinusAlpha(bool state);
  void SetPlusAlpha(bool state);
  // Called by the second card of a matching pair.
  void CardMatch();
  void PlayWinAnimation();
  void PlayWinAnimationParticles();
  void PlayWinAnimationAudio();
  // The word index of every card of a board with `uniques` pairs: the first
  // `uniques` words of a random order, each twice, in random order. A list
  // shorter than `uniques` gives one pair per word (with a warning).
  std::vector<int> GeneratePool(int uniques);

  // The number of words the list holds.
  int wordCount() const { return static_cast<int>(objectParts.size()); }
  // The size a deal of `setup` takes: `setup` itself when the list can fill
  // it, else the largest smaller one it can, else 0.
  int FittingSetup(int setup) const;
  // Whether the list can fill `setup`.
  bool CanFill(int setup) const;
  // The picture of word `index` as the cards show it: loaded once for the
  // coming deal, kept at the pixels the board's cards need
  // (MemoryGamePart::CardPicture), and counted as a user until the deal is
  // done; nothing (without a warning: the card names it) when there is none.
  std::shared_ptr<engine::Sprite> GetPicture(int index);

  // currentSetup, pairsRemaining, rebuilding and the board's cards (each
  // {"part", "word", "showing", "scaling", "position"}, the position a
  // canvas point).
  void AddToDump(nlohmann::json& out) const override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine RebuildRoutine(int setup);
  // A card made from the template once, kept asleep under an inactive
  // holder beside the board's own children: cards are copies of it, which
  // is many times quicker than building each from the template.
  engine::GameObject* CardPrototype();
  void Deal(int setup, const std::vector<int>& pool, const std::shared_ptr<engine::Sprite>& back);
  // The board of size `setup` cut into cells: the gaps between cards and a
  // card's width and height (canvas units); zero for a setup it does not have.
  struct Cells {
    engine::Vector2 gap, card;
  };
  Cells BoardCells(int setup);
  void SetLoadingAlpha(float alpha);
  void ReleasePreloaded();
  void PlayUiSound(const std::string& name, const std::string& language, AssetsPath folder);

  engine::Ref<engine::GameObject> prototypeHolder, prototype;
  // The coming deal's pictures, loaded while the loading text comes up.
  std::map<int, std::shared_ptr<engine::Sprite>> preloaded;
};

}  // namespace lw

namespace engine {
// A board size is written [columns, rows].
template <>
struct FieldCodec<lw::Point> {
  static bool Read(const nlohmann::json& j, lw::Point& v, const FieldContext&);
  static nlohmann::json Write(const lw::Point& v, const FieldContext&);
};
}  // namespace engine
