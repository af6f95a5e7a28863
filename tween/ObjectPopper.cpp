/*
 * Plays short scale, move, fade, turn and shake animations on its object. Each Start method stores
 * its values and raises its own flag, and LateUpdate steps the raised ones against one shared
 * clock, _AnimationTime. An animation that is over lowers its flag and calls OnEnd, which waits
 * until no flag is left, calls the end action and destroys the component. The clock, the end
 * action and fields such as _startSize and _startPos are shared, so starting an animation while
 * another runs can affect both.
 */
#include "tween/ObjectPopper.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "tween/DovurIvere.h"

namespace lw {

using engine::Vector2;
using engine::Vector3;

namespace {
// The clamp matters on the last step, where the fraction can be above 1: the result stays in 0 to
// 1, so a stretch or move does not pass its end.
float Eased01(float f) { return engine::Mathf::Clamp01(DovurIvere::ExpoEaseOut(f)); }
}  // namespace

void ObjectPopper::Awake() { rect = gameObject()->rectTransform(); }

// An empty action leaves the stored one in place, so a move started without an action during a pop
// keeps the pop's. A new action replaces the old one, which is then not called.
void ObjectPopper::KeepEndAction(Delegates::Simple& onEndAction) {
  if (onEndAction) callbackEnd = std::move(onEndAction);
}

// A length of 0 (or less) counts as already over.
float ObjectPopper::Fraction(float duration) const { return duration > 0 ? _AnimationTime / duration : 1.0f; }

// With popOut the object grows from zero to scaleFactor on each axis, otherwise it shrinks from
// there to zero. The start size is set at once, so the object does not keep its old size until the
// next LateUpdate.
void ObjectPopper::StartPop(bool popOut, float lerpTime, float scaleFactor, Delegates::Simple onEndAction) {
  KeepEndAction(onEndAction);
  _startSize = popOut ? Vector3::zero() : Vector3::one() * scaleFactor;
  _endSize = popOut ? Vector3::one() * scaleFactor : Vector3::zero();
  _ScaleFactor = scaleFactor;
  _ScaleDuration = lerpTime;
  transform()->SetLocalScale(_startSize);
  _AnimationTime = 0;
  _Timer = true;
  _playPoP = true;
}

void ObjectPopper::StartStrech(Vector3 startsize, Vector3 endSize, Delegates::Simple onEndAction, float timeScale) {
  KeepEndAction(onEndAction);
  _ScaleDuration = timeScale;
  transform()->SetLocalScale(startsize);
  _startSize = transform()->localScale();
  _endSize = endSize;
  _AnimationTime = 0;
  _Timer = true;
  _playStrech = true;
}

// The points are local positions on the plane z = 0. Nothing moves here; the object first jumps to
// the path in the next LateUpdate.
void ObjectPopper::StartMove(Vector2 startPos, Vector2 endPos, Delegates::Simple onEndAction, float timeScale) {
  KeepEndAction(onEndAction);
  _MoveDurantion = timeScale;
  _startPos = Vector3(startPos.x, startPos.y, 0);
  _endPos = Vector3(endPos.x, endPos.y, 0);
  _AnimationTime = 0;
  _Timer = true;
  _playMove = true;
}

void ObjectPopper::StartUIFadeAlpha(bool turnVisible, float durationTime, Delegates::Simple onEndAction) {
  auto* group = GetComponent<engine::CanvasGroup>();
  // Nothing has been stored yet at this point, so a refused fade leaves a running animation and
  // its end action as they were. The action passed in is not kept.
  if (!group) {
    engine::Log::Warning("Need Canvas Group Component to fade. (" + gameObject()->Path() + ")");
    return;
  }
  KeepEndAction(onEndAction);
  // Holds exactly 0 or 1, which is why LateUpdate can compare it with 1.0f to choose between
  // fading in and out.
  _EndAlpha = turnVisible ? 1.0f : 0.0f;
  _GroupToFade = group;
  _FadeDuration = durationTime;
  _AnimationTime = 0;
  _Timer = true;
  _playFadeAlpha = true;
}

// The direction multiplies a full turn: 1 and -1 turn 360 degrees in opposite senses, and 2 turns
// 720.
void ObjectPopper::StartTurning(int direction, float durationTime, Delegates::Simple onEndAction) {
  KeepEndAction(onEndAction);
  _RotationDuration = durationTime;
  _turnDirection = direction;
  _Timer = true;
  _playTurn = true;
}

void ObjectPopper::StartShake(float intensity, float durationTime, Delegates::Simple onEndAction) {
  KeepEndAction(onEndAction);
  // Kept as the centre of the shake. LateUpdate offsets from this point and not from the last
  // shaken position, so the object does not drift away.
  _startPos = transform()->localPosition();
  _ShakeIntensity = intensity;
  _ShakeDuration = durationTime;
  _Timer = true;
  _playShake = true;
}

void ObjectPopper::LateUpdate() {
  engine::Transform* t = transform();
  // The clock moves once per frame, before the animations, so those running together see the same
  // time.
  if (_Timer) _AnimationTime += engine::Time::deltaTime;

  if (_playPoP) {
    perc = Fraction(_ScaleDuration);
    // popOut is not stored, so the direction is worked out from the end size. The same expression
    // built it in StartPop, so the exact comparison holds.
    const bool appearing = _endSize == Vector3::one() * _ScaleFactor;
    // Shrinking subtracts the eased part from the full size: with a factor of 1.2 and an eased
    // value of 0.25 the scale is 0.9.
    const float s = appearing ? _ScaleFactor * DovurIvere::BackEaseOut(perc)
                              : _ScaleFactor - _ScaleFactor * DovurIvere::BackEaseIn(perc);
    t->SetLocalScale(Vector3::one() * s);
    if (_AnimationTime > _ScaleDuration) {
      // The fraction is above 1 on this step, so the exact end size is written over the eased one.
      t->SetLocalScale(_endSize);
      // The flag must be lowered before OnEnd, which returns without doing anything while one is
      // still raised. The other animations keep the same order.
      _playPoP = false;
      _AnimationTime = _ScaleDuration;
      OnEnd();
    }
  }

  if (_playStrech) {
    perc = Fraction(_ScaleDuration);
    t->SetLocalScale(_startSize + (_endSize - _startSize) * Eased01(perc));
    if (_AnimationTime > _ScaleDuration) {
      _AnimationTime = _ScaleDuration;
      _playStrech = false;
      OnEnd();
    }
  }

  if (_playMove) {
    perc = Fraction(_MoveDurantion);
    Vector3 p = _startPos + (_endPos - _startPos) * Eased01(perc);
    p.z = 0;
    t->SetLocalPosition(p);
    if (_AnimationTime > _MoveDurantion) {
      _AnimationTime = _MoveDurantion;
      _playMove = false;
      OnEnd();
    }
  }

  if (_playFadeAlpha) {
    perc = Fraction(_FadeDuration);
    // If the group has gone, the fade writes nothing but keeps its time, so it still ends and
    // reaches OnEnd.
    if (engine::CanvasGroup* group = _GroupToFade.Get()) group->alpha = _EndAlpha == 1.0f ? perc : 1.0f - perc;
    if (_AnimationTime > _FadeDuration) {
      _AnimationTime = _FadeDuration;
      _playFadeAlpha = false;
      OnEnd();
    }
  }

  if (_playTurn) {
    perc = Fraction(_RotationDuration);
    // Sets the whole local rotation from zero, so an earlier tilt on x or y is replaced and not
    // added to.
    t->SetLocalEulerAngles(Vector3(0, 0, 360.0f * DovurIvere::ExpoEaseOut(perc) * static_cast<float>(_turnDirection)));
    if (_AnimationTime > _RotationDuration) {
      _AnimationTime = _RotationDuration;
      _playTurn = false;
      OnEnd();
    }
  }

  if (_playShake) {
    // A new random offset each frame, at most _ShakeIntensity long and on all three axes.
    t->SetLocalPosition(_startPos + engine::Random::insideUnitSphere() * _ShakeIntensity);
    if (_AnimationTime > _ShakeDuration) {
      t->SetLocalPosition(_startPos);
      _playShake = false;
      _AnimationTime = _ShakeDuration;
      OnEnd();
    }
  }
}

// Reached after each finished animation, but acts only once none is left: a 1-second pop with a
// 2-second move ends after the move. Destroy follows even if the end action starts something on
// this component, so a follow-up needs a component of its own.
void ObjectPopper::OnEnd() {
  if (IsDestroying()) return;
  if (_playPoP || _playStrech || _playMove || _playFadeAlpha || _playTurn || _playShake) return;
  _Timer = false;
  if (callbackEnd) engine::Engine::Guard(this, "popper end action", callbackEnd);
  engine::Destroy(this);
}

namespace {
// Throws instead of returning a default, so a bad argument stops the action before the Start
// method has changed anything.
Vector3 Vec3Arg(const nlohmann::json& j) {
  Vector3 v;
  if (!engine::FieldCodec<Vector3>::Read(j, v, {})) throw std::invalid_argument("expected [x, y, z], got " + j.dump());
  return v;
}
Vector2 Vec2Arg(const nlohmann::json& j) {
  Vector2 v;
  if (!engine::FieldCodec<Vector2>::Read(j, v, {})) throw std::invalid_argument("expected [x, y], got " + j.dump());
  return v;
}
}  // namespace

LW_REGISTER_COMPONENT(ObjectPopper) {
  type.Field("_FadeDuration", &ObjectPopper::_FadeDuration)
      .Field("_ScaleDuration", &ObjectPopper::_ScaleDuration)
      .Field("_MoveDurantion", &ObjectPopper::_MoveDurantion)
      .Field("_RotationDuration", &ObjectPopper::_RotationDuration)
      .Field("_ShakeDuration", &ObjectPopper::_ShakeDuration)
      .Field("_AnimationTime", &ObjectPopper::_AnimationTime)
      .Field("perc", &ObjectPopper::perc)
      .Field("_ShakeIntensity", &ObjectPopper::_ShakeIntensity)
      .Field("_EndAlpha", &ObjectPopper::_EndAlpha)
      .Field("_ScaleFactor", &ObjectPopper::_ScaleFactor)
      .Field("_startSize", &ObjectPopper::_startSize)
      .Field("_endSize", &ObjectPopper::_endSize)
      .Field("_startPos", &ObjectPopper::_startPos)
      .Field("_endPos", &ObjectPopper::_endPos)
      .Field("_Timer", &ObjectPopper::_Timer)
      .Field("_playPoP", &ObjectPopper::_playPoP)
      .Field("_playStrech", &ObjectPopper::_playStrech)
      .Field("_playMove", &ObjectPopper::_playMove)
      .Field("_playFadeAlpha", &ObjectPopper::_playFadeAlpha)
      .Field("_playTurn", &ObjectPopper::_playTurn)
      .Field("_playShake", &ObjectPopper::_playShake)
      .Field("_GroupToFade", &ObjectPopper::_GroupToFade)
      .Field("_turnDirection", &ObjectPopper::_turnDirection)
      // Arguments as in code, without the end action (a template has none).
      .Action("StartPop",
              [](ObjectPopper& p, const nlohmann::json& a) {
                // Arguments go by position, for example [true, 0.3, 1.2] for popOut, seconds and
                // scale. A missing entry makes at() throw.
                p.StartPop(a.at(0).get<bool>(), engine::NumberArg<float>(a.at(1)), engine::NumberArg<float>(a.at(2)));
              })
      .Action("StartStrech",
              [](ObjectPopper& p, const nlohmann::json& a) {
                // The duration comes after the end action in the parameter order, so nullptr has
                // to fill that place; KeepEndAction treats it as no action.
                p.StartStrech(Vec3Arg(a.at(0)), Vec3Arg(a.at(1)), nullptr, engine::NumberArg<float>(a.at(2)));
              })
      .Action("StartMove",
              [](ObjectPopper& p, const nlohmann::json& a) {
                p.StartMove(Vec2Arg(a.at(0)), Vec2Arg(a.at(1)), nullptr, engine::NumberArg<float>(a.at(2)));
              })
      .Action("StartUIFadeAlpha",
              [](ObjectPopper& p, const nlohmann::json& a) {
                p.StartUIFadeAlpha(a.at(0).get<bool>(), engine::NumberArg<float>(a.at(1)));
              })
      .Action("StartTurning",
              [](ObjectPopper& p, const nlohmann::json& a) {
                p.StartTurning(engine::NumberArg<int>(a.at(0)), engine::NumberArg<float>(a.at(1)));
              })
      .Action("StartShake",
              [](ObjectPopper& p, const nlohmann::json& a) {
                p.StartShake(engine::NumberArg<float>(a.at(0)), engine::NumberArg<float>(a.at(1)));
              })
      .Action("OnEnd", &ObjectPopper::OnEnd);
}

}  // namespace lw
