#pragma once
// MatchGamePart: one page of the letter-match game. It shows the word's
// picture and the word in the second and third languages of the game's
// order, builds the row of slots (MatchLetterController) and the shuffled
// pins below it (MatchPinController), tests where a released pin lands,
// stamps an accepted pin into its slot with a burst of stars, and once the
// last slot is filled speaks the word and asks the game for the next one.
//
// What a caller may rely on:
// - Set(index, game) fills a fresh page for word `index` of the game.
// - A released pin counts only on the slot it lands on: the slot of the row
//   nearest to it (on x and y), within half the row's slot pitch of that
//   slot's centre (and never farther than `acceptRange`), and only when that
//   slot is free and wants the pin's letter. The pin then can no longer be
//   dragged, flies into the slot over `stampTime`, and the stars burst over
//   `starsTime`. Anywhere else, on a wrong slot or between slots, it springs
//   back. Either way its letter is spoken, and the same letter never twice
//   at once. A tap (a release without a drag) only speaks the letter.
// - After the stamp of the word's last slot: 0.5 s, the word is spoken with
//   the pop, then `shoutDuration` + 1 s later the game turns to the next
//   word. A word without targets is never solved by itself.
// - Stamp routines belong to the page: any number run at once, and a page
//   destroyed mid-stamp stops them without touching anything else; sounds
//   are one-shots and never stop the page for a missing clip.
// - Every page showing a picture counts it in `usedSprites`; the last one
//   destroyed hands it back to the asset cache.

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/time/Routine.h"
#include "games/PictureUsers.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Template;
class Text;
}  // namespace engine

namespace lw {

class GameSettings;
class MatchLetterController;
class MatchPinController;

class MatchGamePart : public engine::Component {
 public:
  static PictureUsers<> usedSprites;
  std::shared_ptr<engine::Sprite> sprite;
  engine::Ref<GameSettings> game;
  int myPartIndex = 0;
  float shoutDuration = 0.5f;
  float shoutScale = 1.1f;
  float acceptRange = 300;
  engine::Ref<engine::Image> partImage;
  engine::Ref<engine::Text> partFirstText, partSecondText;
  engine::Ref<MatchLetterController> letterController;
  engine::Ref<MatchPinController> pinController;
  engine::Ref<engine::GameObject> obj;
  engine::Ref<engine::GameObject> paint;
  // The targets in slot order (lower case); a filled slot's entry is "".
  std::vector<std::string> letters;
  std::vector<engine::Ref<engine::GameObject>> lettersRects;
  engine::AnimationCurve stampRepositionAnim;
  float stampTime = 0.3f;
  engine::AnimationCurve stampScale;
  float starsTime = 0.2f;
  engine::AnimationCurve starsScale, starsOpacity;
  float animValue = -1;

  void Set(int index, GameSettings* gameReference);
  // Shout() after `delay` seconds (a delayed call named "Shout").
  void Shout(float delay);
  // Cancels a pending delayed "Shout", speaks the current word and pops.
  void Shout();
  void PlaySound(int languageIndex);
  // "alphabet/<letter>" in the learning language, unique per letter.
  void PlayLetterSound(const std::string& letter);
  void OnReleasePin(engine::RectTransform* pinTransform, const std::string& letter);
  // The target (an index into `letters`) that a pin let go at `world` lands
  // on, free or filled; -1 when it lands on no target slot.
  int TargetAt(engine::Vector3 world) const;
  engine::Routine PinAnimation(engine::RectTransform* letter, engine::RectTransform* pin, bool last);

  // Targets there were, and whether every one is filled (false for a word
  // without targets).
  bool solved() const;
  // The language the page's letters are spoken in: the learning language,
  // or while none is chosen the first language of the game's order.
  std::string LetterLanguage() const { return LetterLanguageOf(Game()); }
  static std::string LetterLanguageOf(const GameSettings* game);
  // The game this page belongs to (the running one if the page has none).
  GameSettings* Game() const;
  // The template `name` of the Objects folder; nothing (with a warning from
  // the loader) when it is missing.
  static std::shared_ptr<const engine::Template> LoadObject(const std::string& name);
  // The page's state for the scene dump: `letters`, `slots` (letter, filled,
  // canvas centre) and `pins` (letter, placed, canvas centre), `solved`.
  void AddToDump(nlohmann::json& out) const;

  static void ResetStaticsForTests() { usedSprites.clear(); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ReleaseSprite();
  bool counted = false;
};

}  // namespace lw
