#pragma once
// GameSettings: the word list of a game, and the base of the three game
// modes. It turns the selection of packs (`selectedPacks`, set by the pack
// grid before the game screen opens) into a shuffled list of words, fixes the
// game's language order, announces that the game is ready and starts the
// mode; then it gives the modes each word's texts, picture and spoken audio.
//
// What a caller may rely on:
// - `instance` is the most recently created game settings component; it
//   reads as empty once that one is destroyed.
// - `hasInit` is true from the end of Init until any game settings component
//   is destroyed. `onGameInit` is raised once at the end of Init and then
//   emptied: a component that needs the list checks `hasInit` first and
//   otherwise subscribes; a handler added after Init is never called by it.
// - Init always starts from an empty list: `gameParts` and `objectParts`
//   have the same length after every Init, also a second one.
// - A selection that matches no pack gives an empty list; readiness is still
//   announced and StartGame still runs. Every operation that takes an entry
//   is safe on an empty list or an index outside it: texts come back empty,
//   pictures as nothing, and sounds are not played.
// - A language index is a position in `languageOrder`, whose position 0 is
//   the learning language whenever one is chosen. An index outside 0..9 is
//   refused with a warning.
// - The word sounds never throw: a missing clip is one warning naming it,
//   and the game goes on.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "core/Word.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "packs/PackSelection.h"

namespace engine {
class GameObject;
class RectTransform;
class Sprite;
}  // namespace engine

namespace lw {

class ThemePack;

class GameSettings : public engine::Component {
 public:
  // One entry of the word list.
  struct Part {
    std::string id;         // the word's id
    std::string themePack;  // the id of the pack the word comes from
    Word word;

    Part() = default;
    // The pack's word at `index`.
    Part(const ThemePack& pack, int index);
    Part(std::string segmentId, std::string themePackName, Word wordContent);

    // One entry per word of the pack, in the pack's order.
    static std::vector<Part> ExtractFromThemePack(const ThemePack& pack);
    // The word's text for a language code.
    const std::string& GetWordString(const std::string& language) const;
  };

  static engine::Ref<GameSettings> instance;
  // Pack ids separated by ","; outlives game screens. The pack grid's
  // selection itself (PackSelection), under the game's own name.
  static inline std::string& selectedPacks = PackSelection::selectedPacks;
  static bool hasInit;
  static engine::Event<> onGameInit;

  std::vector<Part> gameParts;
  // One slot per entry of gameParts, for the scene object (a UI rectangle)
  // the mode makes for it.
  std::vector<engine::Ref<engine::GameObject>> objectParts;

  // The component's own UI rectangle.
  engine::RectTransform* rect() const { return rectTransform(); }
  // A copy of the current entry; an empty entry when the list is empty.
  Part currentPart() const;
  int currentIndex = 0;
  // The game's language order (ten codes once Init has run).
  std::vector<std::string> languageOrder;
  // The current entry's scene object, kept by the modes.
  engine::Ref<engine::GameObject> currentPartObject;

  // --- Building the list ------------------------------------------------------
  void Init();
  virtual void Init(const std::string& selectedPacks_);
  // Does nothing here; each mode builds its board.
  virtual void StartGame() {}
  // Shuffles gameParts in place: each position is swapped with one drawn
  // from the whole list.
  void ShuffleList();

  // --- Moving through the list ------------------------------------------------------
  // Next entry, back to 0 after the last; previous, to the last before the
  // first. Nothing on an empty list.
  virtual void NextPart();
  virtual void PreviousPart();

  // --- Texts, pictures and sounds of an entry -----------------------------------------
  // "pack/id" of the entry: the name of its picture and its clips; "" for
  // an index outside the list.
  std::string PackPlusId(int index) const;
  std::string GetWordString(int languageIndex) const;
  std::string GetWordString(int languageIndex, int wordIndex) const;
  // The UI dictionary's text of `key` in that language of the order.
  std::string GetFromDict(int languageIndex, const std::string& key) const;
  std::shared_ptr<engine::Sprite> GetWordSprite() const;
  std::shared_ptr<engine::Sprite> GetWordSprite(int index) const;
  void PlayWordAudio(int languageIndex);
  void PlayWordAudioUnique(int languageIndex);
  void PlayWordAudioCurrLang(int wordIndex);
  void PlayWordAudioUniqueCurrLang(int wordIndex);

  // The language code at that position of the order, or "" (with a warning)
  // for an index outside it.
  std::string LanguageAt(int languageIndex) const;
  bool IsWordIndex(int index) const { return index >= 0 && index < static_cast<int>(gameParts.size()); }

  // The game's language order for a learning language and a device
  // language: the learning language, the device language, then the rest by
  // the table's sort keys, sorted with adjacent swaps.
  static std::vector<std::string> BuildLanguageOrder(const std::string& learningLanguage,
                                                     const std::string& systemLanguage);
  // The ids of a selection: spaces removed, split at ",", empty pieces dropped.
  static std::vector<std::string> SplitSelection(const std::string& selection);

  // What the mode adds to the scene dump's "game" section (its state under
  // the names the scripted tests read); canvas positions there are object
  // centres as the runner's `tap X,Y` takes them.
  virtual void AddToDump(nlohmann::json& out) const;

  // No instance, nothing selected, not ready, no subscribers.
  static void ResetStaticsForTests();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SpeakWord(const std::string& name, int languageIndex);
};

}  // namespace lw
