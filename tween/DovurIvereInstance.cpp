// A running tween: setup, its steps, and reading and writing the animated
// properties.
// [SECTION] properties
// [SECTION] setup and steps
// [SECTION] registration
#include "tween/DovurIvereInstance.h"

#include <algorithm>
#include <climits>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"

namespace lw {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// [SECTION] properties -----------------------------------------------------------------

const char* PropertyName(NTPropType type) {
  switch (type) {
    case NTPropType::transformPosition:
      return "transformPosition";
    case NTPropType::transformRotation:
      return "transformRotation";
    case NTPropType::transformLocalScale:
      return "transformLocalScale";
    case NTPropType::uiTextColor:
      return "uiTextColor";
    case NTPropType::transformEulerAngles:
      return "transformEulerAngles";
    case NTPropType::rectAnchoredPosition:
      return "rectAnchoredPosition";
    case NTPropType::transformLocalPosition:
      return "transformLocalPosition";
  }
  return "an unknown property";
}

// Names the variant type that SetValue demands of both the start and the end value, for the error
// text in ProcessFrame. A new property needs a case here, in PropertyName, in GetValue and in
// SetValue; without the one in GetValue the tween does not start, and without the one in SetValue
// it ends at its first write.
const char* KindName(NTPropType type) {
  switch (type) {
    case NTPropType::transformPosition:
    case NTPropType::transformLocalScale:
    case NTPropType::transformEulerAngles:
    case NTPropType::transformLocalPosition:
      return "Vector3";
    case NTPropType::transformRotation:
      return "Quaternion";
    case NTPropType::uiTextColor:
      return "Color";
    case NTPropType::rectAnchoredPosition:
      return "Vector2";
  }
  return "nothing";
}

// The UI text whose colour uiTextColor animates.
bool ReadTextColor(const GameObject& target, Color& out) {
  const auto* text = target.GetComponent<engine::Text>();
  if (!text) return false;
  out = text->color;
  return true;
}
bool WriteTextColor(GameObject& target, const Color& c) {
  auto* text = target.GetComponent<engine::Text>();
  if (!text) return false;
  text->color = c;
  return true;
}

// Points pa and pb at the values inside a and b when both hold a T. get_if gives null for another
// kind and nothing is converted, so a Vector2 end value for a Vector3 position yields false.
template <class T>
bool Both(const NTPropValue& a, const NTPropValue& b, const T*& pa, const T*& pb) {
  pa = std::get_if<T>(&a);
  pb = std::get_if<T>(&b);
  return pa && pb;
}

// Runs the callbacks of one event: first the plain ones, then those with data, each list in the
// order added. A plain callback added last therefore still runs before one with data. Each call is
// guarded on its own, so a failing callback does not keep the next from running.
void CallAll(const engine::Object* where, const char* what, const std::vector<DovurIvereParams::TweenCallback>& plain,
             const std::vector<DovurIvereParams::TweenCallbackWParm>& withData, const std::vector<std::any>& data) {
  for (const auto& fn : plain)
    if (fn) engine::Engine::Guard(where, what, fn);
  for (size_t i = 0; i < withData.size(); ++i) {
    // An empty function is skipped but its index still counts, which keeps later callbacks matched
    // with their own data.
    if (!withData[i]) continue;
    const std::any parms = i < data.size() ? data[i] : std::any();
    engine::Engine::Guard(where, what, [&] { withData[i](parms); });
  }
}

}  // namespace

NTPropValue DovurIvereInstance::GetValue(NTPropType pType) const {
  GameObject* target = _targetObject.Get();
  if (!target) return {};
  engine::Transform* t = target->transform();
  switch (pType) {
    case NTPropType::transformPosition:
      return t->position();
    case NTPropType::transformRotation:
      return t->rotation();
    case NTPropType::transformLocalScale:
      return t->localScale();
    case NTPropType::uiTextColor: {
      Color c;
      if (!ReadTextColor(*target, c)) return {};
      return c;
    }
    case NTPropType::transformEulerAngles:
      return t->eulerAngles();
    case NTPropType::rectAnchoredPosition:
      if (auto* r = target->rectTransform()) return r->anchoredPosition();
      return {};
    case NTPropType::transformLocalPosition:
      return t->localPosition();
  }
  return {};
}

bool DovurIvereInstance::SetValue(int index, float mult) {
  GameObject* target = _targetObject.Get();
  // The three lists are read with the same index, so it must fit each of them. A bad index or a
  // missing target gives false before anything is written.
  if (!target || index < 0 || index >= static_cast<int>(_parameters.property.size()) ||
      index >= static_cast<int>(startingValue.size()) || index >= static_cast<int>(endValue.size()))
    return false;
  const NTPropValue& a = startingValue[index];
  const NTPropValue& b = endValue[index];
  engine::Transform* t = target->transform();
  switch (_parameters.property[index]) {
    case NTPropType::transformPosition:
    case NTPropType::transformLocalScale:
    case NTPropType::transformLocalPosition: {
      const Vector3 *pa, *pb;
      if (!Both(a, b, pa, pb)) return false;
      // Unclamped, so an eased fraction beyond 1 goes past the end: from 0 to 10, a mult of 1.1
      // gives 11.
      const Vector3 v = Vector3::LerpUnclamped(*pa, *pb, mult);
      const NTPropType p = _parameters.property[index];
      if (p == NTPropType::transformPosition)
        t->SetPosition(v);
      else if (p == NTPropType::transformLocalScale)
        t->SetLocalScale(v);
      else
        t->SetLocalPosition(v);
      return true;
    }
    case NTPropType::rectAnchoredPosition: {
      const Vector2 *pa, *pb;
      auto* r = target->rectTransform();
      if (!r || !Both(a, b, pa, pb)) return false;
      r->SetAnchoredPosition(Vector2::LerpUnclamped(*pa, *pb, mult));
      return true;
    }
    case NTPropType::transformRotation: {
      const Quaternion *pa, *pb;
      if (!Both(a, b, pa, pb)) return false;
      t->SetRotation(Quaternion::Lerp(*pa, *pb, mult));
      return true;
    }
    case NTPropType::transformEulerAngles: {
      const Vector3 *pa, *pb;
      if (!Both(a, b, pa, pb)) return false;
      // Both ends become rotations before they are blended, so the path is that of
      // Quaternion::Lerp and not a count through the three angles.
      t->SetRotation(Quaternion::Lerp(Quaternion::Euler(*pa), Quaternion::Euler(*pb), mult));
      return true;
    }
    case NTPropType::uiTextColor: {
      const Color *pa, *pb;
      if (!Both(a, b, pa, pb)) return false;
      return WriteTextColor(*target, Color::Lerp(*pa, *pb, mult));
    }
  }
  return false;
}

// [SECTION] setup and steps ------------------------------------------------------------

bool DovurIvereInstance::Setup(GameObject* targetObject, float duration, const DovurIvereParams& parameters) {
  _targetObject = targetObject;
  _duration = duration;
  _parameters = parameters.storedParams;

  // Cleared first so that the switch leaves one flag set. Update, LateUpdate and FixedUpdate test
  // these flags, and a second one left over would step the tween from two of them.
  useUpdate = useLateUpdate = useFixedUpdate = useTimescaleInd = false;
  switch (_parameters.updateMode) {
    case DovurIvere::UpdateType::LateUpdate:
      useLateUpdate = true;
      break;
    case DovurIvere::UpdateType::FixedUpdate:
      useFixedUpdate = true;
      break;
    case DovurIvere::UpdateType::TimeScaleIndependentUpdate:
      useTimescaleInd = true;
      break;
    default:
      useUpdate = true;
      break;
  }

  // TimeNow chooses its clock from the flags set above, so it must not be called before the
  // switch. One reading serves both times: at 10 with a delay of 2, _born is 10 and the first
  // cycle starts at 12.
  const float now = TimeNow();
  _born = now;
  _started = now + _parameters.delay;

  const std::string where = "Tween '" + _parameters.id + "' of '" + (targetObject ? targetObject->Path() : "?") + "'";
  // SetValue pairs each property with the end value at the same index. Property adds to both lists
  // at once, but a record filled from JSON can have lists of different lengths.
  if (_parameters.propertyValue.size() != _parameters.property.size()) {
    engine::Log::Error(where + " has " + std::to_string(_parameters.property.size()) + " properties but " +
                       std::to_string(_parameters.propertyValue.size()) + " end values; not started");
    return false;
  }
  endValue = _parameters.propertyValue;
  startingValue.clear();
  for (NTPropType p : _parameters.property) {
    NTPropValue v = GetValue(p);
    if (std::holds_alternative<std::monostate>(v)) {
      const char* lacking = p == NTPropType::uiTextColor            ? ": the target has no UI text"
                            : p == NTPropType::rectAnchoredPosition ? ": the target has no UI rectangle"
                                                                    : "";
      engine::Log::Error(where + " cannot read the start value of " + PropertyName(p) + " (" +
                         std::to_string(static_cast<int>(p)) + ")" + lacking + "; not started");
      return false;
    }
    startingValue.push_back(v);
  }

  // Called at creation, before the delay has run, and only after each start value has been read. A
  // callback that moves the target therefore does not change where the tween starts from.
  CallAll(this, "tween start callback", _parameters.startCallback, _parameters.startCallbackP,
          _parameters.startCallbackPParam);
  return true;
}

float DovurIvereInstance::TimeNow() const {
  if (useTimescaleInd) return engine::Time::realtimeSinceStartup;
  if (useFixedUpdate) return engine::Time::fixedTime;
  return engine::Time::time;
}

// The time-scale-independent mode is stepped here too; it differs from the normal one only in the
// clock that TimeNow reads.
void DovurIvereInstance::Update() {
  if (useUpdate || useTimescaleInd) ProcessFrame();
}
void DovurIvereInstance::LateUpdate() {
  if (useLateUpdate) ProcessFrame();
}
void DovurIvereInstance::FixedUpdate() {
  if (useFixedUpdate) ProcessFrame();
}

// Stops a tween that cannot write one of its properties. It logs and destroys the tween's object
// without the finish callbacks, and the caller must return at once, as ProcessFrame does.
void DovurIvereInstance::End(const std::string& why) {
  engine::Log::Error("Tween '" + _parameters.id + "' ended: " + why);
  engine::Destroy(gameObject());
}

void DovurIvereInstance::ProcessFrame() {
  // Once either is marked for destruction a step does nothing, so a finished tween cannot call its
  // finish callbacks twice.
  if (IsDestroying() || gameObject()->IsDestroying()) return;
  GameObject* target = _targetObject.Get();
  if (!target || target->IsDestroying()) {
    // The target went with its screen: end quietly, no callbacks.
    engine::Destroy(gameObject());
    return;
  }
  const float now = TimeNow();
  // Waiting is measured from _born, but the first write already counts the time since _started:
  // with a start at 12 and a duration of 4, a first write at 13 gives a fraction of 0.25.
  if (!pastDelay) {
    if (now - _born >= _parameters.delay) pastDelay = true;
    return;
  }

  // A duration of 0 or less counts as finished, which also avoids dividing by zero. The clamp
  // applies to the linear fraction only; the eased value may still leave the range 0 to 1.
  const float fraction = _duration <= 0 ? 1.0f : std::clamp((now - _started) / _duration, 0.0f, 1.0f);
  const float eased = DovurIvere::Ease(_parameters.easeType, fraction);
  // Properties are written in the order added. One that fails ends the tween, though those before
  // it have already been written in this step.
  for (int i = 0; i < static_cast<int>(_parameters.property.size()); ++i)
    if (!SetValue(i, eased)) {
      const NTPropType p = _parameters.property[i];
      End(std::string("property ") + PropertyName(p) + " needs " + KindName(p) +
          " start and end values and a target that has it");
      return;
    }

  if (fraction >= 1.0f) {
    // Stops at INT_MAX so that the count cannot overflow. With loops at that same value the test
    // below is never true, which makes the tween endless; with loops at 2 it is true at the third
    // finished cycle.
    if (_loopsComplete < INT_MAX) ++_loopsComplete;
    if (_loopsComplete > _parameters.loops) {
      CallAll(this, "tween finish callback", _parameters.finishCallback, _parameters.finishCallbackP,
              _parameters.finishCallbackPParam);
      engine::Destroy(gameObject());
      return;
    }
    // Advanced by the duration and not set to now, so no time is lost between cycles: a cycle from
    // 12 to 16 that is seen to end at 16.5 makes the next one start at 16.
    _started += _duration;
    // After the swap the next cycle runs back from the old end values. Without it the next cycle
    // begins again at the same start values.
    if (_parameters.loopType == DovurIvere::LoopType::Yoyo) std::swap(startingValue, endValue);
    CallAll(this, "tween end-of-cycle callback", _parameters.endCycleCallback, _parameters.endCycleCallbackP,
            _parameters.endCycleCallbackPParam);
  }

  // Comes after the properties are written, so callbacks see the new values. On a step that ends a
  // cycle it follows the end-of-cycle callbacks, and the finishing step returns before it.
  CallAll(this, "tween update callback", _parameters.updateCallback, _parameters.updateCallbackP,
          _parameters.updateCallbackPParam);
}

// [SECTION] registration ---------------------------------------------------------------

}  // namespace lw

namespace engine {

// A property value in the dump: [x, y], [x, y, z], a rotation as Euler
// degrees {"euler": [x, y, z]}, a colour {"color": [r, g, b, a]}. Templates
// can give positions as [x, y] or [x, y, z].
template <>
struct FieldCodec<lw::NTPropValue> {
  // The array length picks the kind: [1, 2] is read as a Vector2 and [1, 2, 3] as a Vector3. Other
  // input, null included, gives false. Each value goes into a local first, so v changes only on
  // success.
  static bool Read(const nlohmann::json& j, lw::NTPropValue& v, const FieldContext& ctx) {
    if (j.is_array() && j.size() == 2) {
      Vector2 p;
      if (!FieldCodec<Vector2>::Read(j, p, ctx)) return false;
      v = p;
      return true;
    }
    if (j.is_array() && j.size() == 3) {
      Vector3 p;
      if (!FieldCodec<Vector3>::Read(j, p, ctx)) return false;
      v = p;
      return true;
    }
    return false;
  }
  static nlohmann::json Write(const lw::NTPropValue& v, const FieldContext& ctx) {
    if (auto* p = std::get_if<Vector2>(&v)) return FieldCodec<Vector2>::Write(*p, ctx);
    if (auto* p = std::get_if<Vector3>(&v)) return FieldCodec<Vector3>::Write(*p, ctx);
    if (auto* p = std::get_if<Quaternion>(&v)) return {{"euler", FieldCodec<Quaternion>::Write(*p, ctx)}};
    if (auto* p = std::get_if<Color>(&v)) return {{"color", FieldCodec<Color>::Write(*p, ctx)}};
    return nullptr;
  }
};

// The parameters a tween runs with; callbacks are code and show only as
// counts.
template <>
struct FieldCodec<lw::DovurIvereParams::StoredParams> {
  using P = lw::DovurIvereParams::StoredParams;
  // Works on a copy, so one bad field leaves v untouched even if earlier fields were read. Keys
  // that are absent keep the value v already had.
  static bool Read(const nlohmann::json& j, P& v, const FieldContext& ctx) {
    if (!j.is_object()) return false;
    P out = v;
    // The field's own type selects the codec. A missing key counts as success; only a key whose
    // value cannot be read gives false.
    auto take = [&](const char* key, auto& field) {
      if (!j.contains(key)) return true;
      return FieldCodec<std::decay_t<decltype(field)>>::Read(j[key], field, ctx);
    };
    if (!take("delay", out.delay) || !take("easeType", out.easeType) || !take("id", out.id) ||
        !take("loops", out.loops) || !take("loopType", out.loopType) || !take("property", out.property) ||
        !take("propertyValue", out.propertyValue) || !take("updateMode", out.updateMode))
      return false;
    v = std::move(out);
    return true;
  }
  static nlohmann::json Write(const P& v, const FieldContext& ctx) {
    auto count = [](size_t plain, size_t withData) { return static_cast<int>(plain + withData); };
    return {{"delay", v.delay},
            {"easeType", static_cast<int>(v.easeType)},
            {"id", v.id},
            {"loops", v.loops},
            {"loopType", static_cast<int>(v.loopType)},
            {"property", FieldCodec<std::vector<lw::NTPropType>>::Write(v.property, ctx)},
            {"propertyValue", FieldCodec<std::vector<lw::NTPropValue>>::Write(v.propertyValue, ctx)},
            {"updateMode", static_cast<int>(v.updateMode)},
            {"startCallbacks", count(v.startCallback.size(), v.startCallbackP.size())},
            {"updateCallbacks", count(v.updateCallback.size(), v.updateCallbackP.size())},
            {"endCycleCallbacks", count(v.endCycleCallback.size(), v.endCycleCallbackP.size())},
            {"finishCallbacks", count(v.finishCallback.size(), v.finishCallbackP.size())}};
  }
};

}  // namespace engine

namespace lw {

// Placed after the FieldCodec specialisations because C++ needs an explicit specialisation
// declared before the first use that would instantiate it, and _parameters, startingValue and
// endValue are built on those types.
LW_REGISTER_COMPONENT(DovurIvereInstance) {
  type.Field("_targetObject", &DovurIvereInstance::_targetObject)
      .Field("_duration", &DovurIvereInstance::_duration)
      .Field("_loopsComplete", &DovurIvereInstance::_loopsComplete)
      .Field("_parameters", &DovurIvereInstance::_parameters)
      .Field("_born", &DovurIvereInstance::_born)
      .Field("_started", &DovurIvereInstance::_started)
      .Field("useUpdate", &DovurIvereInstance::useUpdate)
      .Field("useLateUpdate", &DovurIvereInstance::useLateUpdate)
      .Field("useFixedUpdate", &DovurIvereInstance::useFixedUpdate)
      .Field("useTimescaleInd", &DovurIvereInstance::useTimescaleInd)
      .Field("pastDelay", &DovurIvereInstance::pastDelay)
      .Field("startingValue", &DovurIvereInstance::startingValue)
      .Field("endValue", &DovurIvereInstance::endValue);
}

}  // namespace lw
