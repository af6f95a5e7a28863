#pragma once
// ObjectPopper: a one-use animator. Add it to an object, call one or more
// Start operations, and it pops, stretches, moves, fades, turns or shakes the
// object; when everything it was asked to do has ended it calls its end
// action once and removes itself, leaving the object at its last values.
//
// What a caller may rely on:
// - All animations share one clock (scaled time, advanced after all
//   per-frame work). Pop, stretch, move and fade start it from 0; turn and
//   shake join it where it is. When an animation ends, the clock is set back
//   to that animation's length.
// - A pop ends at exactly its end size and a shake at its resting place;
//   stretch, move, fade and turn end on the value of their last step, just
//   past the end (the curve is then within 0.1% of its end).
// - A Start operation given an end action replaces the stored one; one
//   without keeps it.
// - Fading an object without a CanvasGroup logs "Need Canvas Group Component
//   to fade." and changes nothing: such a popper never ends by itself.

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "tween/Delegates.h"

namespace engine {
class CanvasGroup;
class RectTransform;
}  // namespace engine

namespace lw {

class ObjectPopper : public engine::Component {
 public:
  // The game's own field names, kept as they are (templates set them by name).
  // NOLINTBEGIN(bugprone-reserved-identifier)
  float _FadeDuration = 0;
  float _ScaleDuration = 0;  // pop and stretch
  float _MoveDurantion = 0;
  float _RotationDuration = 0;
  float _ShakeDuration = 0;
  float _AnimationTime = 0;  // the shared clock
  float perc = 0;            // the last fraction computed
  float _ShakeIntensity = 0;
  float _EndAlpha = 0;     // 1 fading in, 0 fading out
  float _ScaleFactor = 0;  // full size of a pop
  engine::Vector3 _startSize;
  engine::Vector3 _endSize;
  engine::Vector3 _startPos;  // start of a move; resting place of a shake
  engine::Vector3 _endPos;
  bool _Timer = false;
  bool _playPoP = false;
  bool _playStrech = false;
  bool _playMove = false;
  bool _playFadeAlpha = false;
  bool _playTurn = false;
  bool _playShake = false;
  engine::Ref<engine::CanvasGroup> _GroupToFade;
  // NOLINTEND(bugprone-reserved-identifier)
  engine::RectTransform* rect = nullptr;  // the object's own, taken at creation (none on a non-UI object)
  int _turnDirection = 1;
  Delegates::Simple callbackEnd;

  // With popOut the object grows from 0 to scaleFactor, else it swells a
  // little and shrinks from scaleFactor to 0.
  void StartPop(bool popOut, float lerpTime, float scaleFactor, Delegates::Simple onEndAction = nullptr);
  // Scales from startsize to endSize over timeScale seconds.
  void StartStrech(engine::Vector3 startsize, engine::Vector3 endSize, Delegates::Simple onEndAction, float timeScale);
  // Moves the local position from startPos to endPos (depth 0) over
  // timeScale seconds.
  void StartMove(engine::Vector2 startPos, engine::Vector2 endPos, Delegates::Simple onEndAction, float timeScale);
  void StartUIFadeAlpha(bool turnVisible, float durationTime, Delegates::Simple onEndAction = nullptr);
  // One full turn about the axis into the screen; direction +1 or -1.
  void StartTurning(int direction, float durationTime, Delegates::Simple onEndAction = nullptr);
  // Random offsets of up to `intensity` around the current local position.
  void StartShake(float intensity, float durationTime, Delegates::Simple onEndAction = nullptr);
  // Ends the popper once nothing runs any more.
  void OnEnd();

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void KeepEndAction(Delegates::Simple& onEndAction);
  float Fraction(float duration) const;
};

}  // namespace lw
