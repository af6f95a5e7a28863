#pragma once
// SetThemePackAsset: a text and/or image that shows the current word of the
// running game (its text in one of the game's languages, its picture), and
// can speak it. Put it next to a UI text and/or a UI image in a template.
//
// What a caller may rely on:
// - It fills itself once: at creation when the word list is ready, else on
//   the list's readiness announcement (and it stops listening when
//   destroyed).
// - `languageIndex` is a position in the game's language order, 0..9; any
//   other value is a template error naming the object (logged once), and the
//   element shows nothing.
// - Every component of this class showing a picture counts it in
//   `usedSprites`; the last one destroyed hands it back to the asset cache.

#include <map>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "games/PictureUsers.h"
#include "games/WordListWait.h"

namespace engine {
class Sprite;
}

namespace lw {

class SetThemePackAsset : public engine::Component {
 public:
  int languageIndex = 0;
  std::shared_ptr<engine::Sprite> sprite;
  // Picture → how many of these components show it.
  static PictureUsers<> usedSprites;

  void SetAsset();
  // Speaks the current word in the language at `languageIndex`, one word at
  // a time.
  void PlaySound();

  static void ResetStaticsForTests() { usedSprites.clear(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool LanguageIndexValid() const;
  void ReleaseSprite();
  WordListWait ready;
  bool counted = false;
};

}  // namespace lw
