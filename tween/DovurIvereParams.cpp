/*
 * Gathers the settings of a tween in one record, storedParams, through chained calls. A later call
 * replaces single values such as the delay or the id, while properties and callbacks add up.
 * Properties with their end values, and callbacks with their data, sit in parallel lists matched
 * by index, so both lists of a pair must grow in the same call.
 */
#include "tween/DovurIvereParams.h"

#include <utility>

namespace lw {

int DovurIvereParams::numberCount = 0;

namespace {
// Both arguments deduce T, so the entry must already have the list's exact element type. This is
// why the callers wrap the data array in std::any themselves.
template <class T>
void Append(std::vector<T>& list, T entry) {
  list.push_back(std::move(entry));
}
}  // namespace

DovurIvereParams::DovurIvereParams() { storedParams.id = "DovurIvere " + NextNumber(); }

DovurIvereParams DovurIvereParams::New() { return DovurIvereParams(); }

// Counting stops at kEndlessLoops, the largest int, so that numberCount cannot overflow; from then
// on the same number is returned.
std::string DovurIvereParams::NextNumber() {
  if (numberCount < kEndlessLoops) ++numberCount;
  return std::to_string(numberCount);
}

DovurIvereParams& DovurIvereParams::Delay(float p_delay) {
  storedParams.delay = p_delay;
  return *this;
}

DovurIvereParams& DovurIvereParams::Ease(DovurIvere::EaseType p_easeType) {
  storedParams.easeType = p_easeType;
  return *this;
}

DovurIvereParams& DovurIvereParams::Id(const std::string& p_id) {
  storedParams.id = "DovurIvere Object " + p_id;
  return *this;
}

DovurIvereParams& DovurIvereParams::Id(int p_intId) { return Id(std::to_string(p_intId)); }

// ProcessFrame ends a tween once its finished cycles exceed this count, so Loops(0) plays one
// cycle and Loops(2) plays three.
DovurIvereParams& DovurIvereParams::Loops(int p_loops) {
  storedParams.loops = p_loops < 0 ? kEndlessLoops : p_loops;
  return *this;
}

DovurIvereParams& DovurIvereParams::Loops(int p_loops, DovurIvere::LoopType p_loopType) {
  storedParams.loopType = p_loopType;
  return Loops(p_loops);
}

DovurIvereParams& DovurIvereParams::OnStart(TweenCallback p_function) {
  Append(storedParams.startCallback, std::move(p_function));
  return *this;
}
// The data is added even when the function is empty. The running tween skips that function by
// index, so later pairs still match.
DovurIvereParams& DovurIvereParams::OnStart(TweenCallbackWParm p_function, std::vector<std::any> p_funcParms) {
  Append(storedParams.startCallbackP, std::move(p_function));
  Append(storedParams.startCallbackPParam, std::any(std::move(p_funcParms)));
  return *this;
}
DovurIvereParams& DovurIvereParams::OnUpdate(TweenCallback p_function) {
  Append(storedParams.updateCallback, std::move(p_function));
  return *this;
}
DovurIvereParams& DovurIvereParams::OnUpdate(TweenCallbackWParm p_function, std::vector<std::any> p_funcParms) {
  Append(storedParams.updateCallbackP, std::move(p_function));
  Append(storedParams.updateCallbackPParam, std::any(std::move(p_funcParms)));
  return *this;
}
DovurIvereParams& DovurIvereParams::OnEndCycle(TweenCallback p_function) {
  Append(storedParams.endCycleCallback, std::move(p_function));
  return *this;
}
DovurIvereParams& DovurIvereParams::OnEndCycle(TweenCallbackWParm p_function, std::vector<std::any> p_funcParms) {
  Append(storedParams.endCycleCallbackP, std::move(p_function));
  Append(storedParams.endCycleCallbackPParam, std::any(std::move(p_funcParms)));
  return *this;
}
DovurIvereParams& DovurIvereParams::OnFinish(TweenCallback p_function) {
  Append(storedParams.finishCallback, std::move(p_function));
  return *this;
}
DovurIvereParams& DovurIvereParams::OnFinish(TweenCallbackWParm p_function, std::vector<std::any> p_funcParms) {
  Append(storedParams.finishCallbackP, std::move(p_function));
  Append(storedParams.finishCallbackPParam, std::any(std::move(p_funcParms)));
  return *this;
}

// Adding the same property twice keeps both entries; they are written in order, so the later one
// shows.
DovurIvereParams& DovurIvereParams::Property(NTPropType p_propName, NTPropValue p_endVal) {
  Append(storedParams.property, p_propName);
  Append(storedParams.propertyValue, p_endVal);
  return *this;
}

DovurIvereParams& DovurIvereParams::UpdateMode(DovurIvere::UpdateType p_updateType) {
  storedParams.updateMode = p_updateType;
  return *this;
}

}  // namespace lw
