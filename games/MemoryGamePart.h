#pragma once
// MemoryGamePart: one card of the memory game, made from the template
// "Objects/MemoryGamePart". It waits out its `delay`, flies from the spawn
// point to its place on the board (and back out when the board is dealt
// anew), turns about the vertical axis when tapped and speaks its word when
// it lands face up, and scales away once its pair is found.
//
// What a caller may rely on:
// - Set prepares a fresh card: its word, picture and tint, its board place
//   (the anchored position it had before Set) and its start at the spawn
//   point, face down. A word without a picture logs "Missing part: " with
//   the word's "pack/id" once, keeps the template's picture and is tinted
//   from magenta.
// - Turn (the card's tap) does nothing while the card turns, shows its face,
//   leaves the board, or while two cards are turned; otherwise the card
//   becomes the game's first or second turned card and turns face up.
// - A turn always runs forward, face up at 180 degrees and face down at 360
//   (= 0); no turn is left hanging: a card told to turn face down while it
//   still lies face down ends its turn at once. The anchor grows by up to
//   `scaleMult` during a turn (1.15 times at 90 and 270 degrees); the face
//   shows exactly while 90 <= angle <= 270, the back exactly while
//   angle <= 90 or angle >= 270.
// - A card that lands face up speaks its word (not unique), unless it
//   completes a pair: then both cards scale away and the game counts the
//   match. A mismatch turns both cards back 0.5 s after the second landed.
// - Deactivate sends the card back to the spawn point, where it destroys
//   itself; a matched card that is deactivated is destroyed once it has
//   scaled away. Nothing of a card outlives it: its picture count in
//   `usedSprites` is lowered when it is destroyed, and the picture is handed
//   back to the asset cache when no card shows it any more.
// - Values are written to the scene only when they change.

#include <map>
#include <memory>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "games/PictureUsers.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Sprite;
}  // namespace engine

namespace lw {

class GameMemory;

class MemoryGamePart : public engine::Component {
 public:
  // How many live cards show each word picture.
  static PictureUsers<const engine::Sprite*> usedSprites;

  std::shared_ptr<engine::Sprite> sprite;  // this card's word picture
  engine::Ref<GameMemory> game;

  // --- On the template -------------------------------------------------------------
  engine::Ref<engine::Image> partImage;   // the word picture
  engine::Ref<engine::Image> frontImage;  // the face background: the front sprite, tinted
  engine::Ref<engine::Image> backImage;   // the card back: the board's back sprite
  engine::Ref<engine::GameObject> frontGO, backGO;
  // Turns about the vertical axis and grows during a turn.
  engine::Ref<engine::GameObject> rotationAnchor;
  // Flight: progress 0..1 to a position fraction (clamped to 0..1).
  engine::AnimationCurve animationCurve;
  // Turn speed factor by the fraction 0..1 of the current half-turn.
  engine::AnimationCurve rotationCurve;
  // A matched card's scale while its scale progress runs from 1 to 0.
  engine::AnimationCurve scaleCurve;
  float angularVelocity = 270;  // degrees per second, before the curve
  float scaleVelocity = 2;      // scale progress lost per second
  float scaleMult = 0.15f;      // extra size at the middle of a turn
  float delay = 0.5f;           // seconds waited after creation before moving

  // --- State -----------------------------------------------------------------------
  engine::Ref<engine::GameObject> spawnPoint;  // copied from the game
  float animationSpeed = 2;
  int part = -1;              // index of the card's word in the word list
  float initProgression = 0;  // 0 at the spawn point, 1 in place
  float scaleProgression = 1;
  bool entering = false;
  bool showing = false;
  bool turning = false;
  bool scaling = false;
  float timeSkip = 0;              // head start on the flight curve
  engine::Vector2 targetPosition;  // the board place (anchored position)

  // The card's own rectangle.
  engine::RectTransform* rect() const;

  void Set(GameMemory* gameMemory, int partIndex, engine::GameObject* spawnPointObj,
           std::shared_ptr<engine::Sprite> front, std::shared_ptr<engine::Sprite> back, float myTimeSkip,
           float animSpeed);
  void Activate();
  void Deactivate();
  // The tap.
  void Turn();
  bool canTurn() const;
  // Face up or face down without taking part in an attempt.
  void Show();
  void Hide();
  void OnEndTurn();
  // The delayed turn-back of a mismatch.
  void OnEndTurnDelay();
  // Speaks the card's word, at most once at a time.
  void PlaySound();

  // The rotation anchor's angle about the vertical axis, 0..360.
  float turnAngle() const;

  // Magenta for no picture (or one that could not be loaded); otherwise the
  // picture's main colour: every 32nd pixel that is more than 0.9 opaque,
  // summed from (1, 1, 1), normalised, squared and normalised again, which
  // strengthens the leading channel.
  static engine::Color GetPredominantColor(const std::shared_ptr<engine::Sprite>& sprite);
  // One more, or one fewer, user of a picture in `usedSprites`; the last
  // one gone hands the picture back to the asset cache. Cards count their
  // own; the game counts the pictures it loads for a coming deal.
  static void CountPicture(const std::shared_ptr<engine::Sprite>& picture);
  static void ReleasePicture(const std::shared_ptr<engine::Sprite>& picture);
  // GetPredominantColor, read once per picture while the picture lives.
  static engine::Color PictureColour(const std::shared_ptr<engine::Sprite>& picture);
  // The picture for cards whose longer side is `cardSide` canvas units: a
  // copy with the pixels a screen 1440 lines high shows of it (Sprite::
  // Reduced), its colour read from the full picture; the full one goes back
  // to the asset cache unless something else holds it.
  static std::shared_ptr<engine::Sprite> CardPicture(const std::shared_ptr<engine::Sprite>& full, float cardSide);

  // No picture counted.
  static void ResetStaticsForTests();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::RectTransform* AnchorRect() const;
  void Fly(float dt);
  void StepTurn(float dt);
  void WriteAngle(float degrees);
  void ShowSides(float degrees);
  void SpeakWord();

  // The main colour of pictures read before, while they live.
  struct KnownColour {
    engine::Color colour;
    std::weak_ptr<void> life;
  };
  static std::map<const engine::Sprite*, KnownColour> pictureColours;

  engine::RectTransform* myRect = nullptr;
  // The anchor's angle as last written, with the rotation written for it:
  // turns read their angle back from here, since a quaternion does not
  // keep whole turns.
  float angle = 0;
  engine::Quaternion writtenRotation = engine::Quaternion::identity();
};

}  // namespace lw
