#pragma once
// DovurIvereParams: the fluent description of a tween, handed to
// DovurIvere::Create.
//
//   DovurIvere::Create(holder, 0.5f, DovurIvereParams::New()
//       .Property(NTPropType::rectAnchoredPosition, engine::Vector2{x, 0})
//       .Ease(DovurIvere::EaseType::ExpoEaseOut));
//
// Every method but New and NextNumber changes storedParams and returns the
// same builder. A tween copies the whole record when it is created, so a
// builder can be extended or reused afterwards without touching running
// tweens. Constructing a builder uses up the next number for its default id
// "DovurIvere N", even when Id later renames it.

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "tween/DovurIvere.h"

namespace lw {

class DovurIvereParams {
 public:
  using TweenCallback = std::function<void()>;
  // Receives the data array given with the callback (a std::vector<std::any>
  // inside the std::any).
  using TweenCallbackWParm = std::function<void(const std::any& p_callbackData)>;

  struct StoredParams {
    float delay = 0;  // seconds between creation and the first cycle
    DovurIvere::EaseType easeType = DovurIvere::EaseType::Linear;
    std::string id;  // name of the tween's object
    int loops = 0;   // cycles after the first; 2147483647 repeats without end
    DovurIvere::LoopType loopType = DovurIvere::LoopType::Restart;
    // Entry i of each ...PParam list is the data of entry i of the matching
    // ...P list.
    std::vector<TweenCallback> endCycleCallback;
    std::vector<TweenCallbackWParm> endCycleCallbackP;
    std::vector<std::any> endCycleCallbackPParam;
    std::vector<TweenCallback> startCallback;
    std::vector<TweenCallbackWParm> startCallbackP;
    std::vector<std::any> startCallbackPParam;
    std::vector<TweenCallback> finishCallback;
    std::vector<TweenCallbackWParm> finishCallbackP;
    std::vector<std::any> finishCallbackPParam;
    std::vector<TweenCallback> updateCallback;
    std::vector<TweenCallbackWParm> updateCallbackP;
    std::vector<std::any> updateCallbackPParam;
    // The properties in the order added, and the end value of each.
    std::vector<NTPropType> property;
    std::vector<NTPropValue> propertyValue;
    DovurIvere::UpdateType updateMode = DovurIvere::UpdateType::Update;
  };

  static constexpr int kEndlessLoops = 2147483647;

  DovurIvereParams();

  StoredParams storedParams;
  // Numbers handed out so far; 0 when the process starts, never reset.
  static int numberCount;

  // A fresh builder with the defaults.
  static DovurIvereParams New();
  // Adds 1 to numberCount and returns it as decimal text.
  static std::string NextNumber();

  DovurIvereParams& Delay(float p_delay);
  DovurIvereParams& Ease(DovurIvere::EaseType p_easeType);
  // The id becomes "DovurIvere Object " followed by the text or number.
  DovurIvereParams& Id(const std::string& p_id);
  DovurIvereParams& Id(const char* p_id) { return Id(std::string(p_id)); }
  DovurIvereParams& Id(int p_intId);
  // A negative count repeats without end. The one-argument form keeps the
  // loop type.
  DovurIvereParams& Loops(int p_loops);
  DovurIvereParams& Loops(int p_loops, DovurIvere::LoopType p_loopType);

  // Each event has a plain list and a with-data list; the data array is kept
  // whole and handed to the callback as one value.
  DovurIvereParams& OnStart(TweenCallback p_function);
  DovurIvereParams& OnStart(TweenCallbackWParm p_function, std::vector<std::any> p_funcParms);
  DovurIvereParams& OnUpdate(TweenCallback p_function);
  DovurIvereParams& OnUpdate(TweenCallbackWParm p_function, std::vector<std::any> p_funcParms);
  DovurIvereParams& OnEndCycle(TweenCallback p_function);
  DovurIvereParams& OnEndCycle(TweenCallbackWParm p_function, std::vector<std::any> p_funcParms);
  DovurIvereParams& OnFinish(TweenCallback p_function);
  DovurIvereParams& OnFinish(TweenCallbackWParm p_function, std::vector<std::any> p_funcParms);

  // The end value must be of the property's kind (see NTPropType); one of
  // another kind is reported when the tween first writes, and ends it.
  DovurIvereParams& Property(NTPropType p_propName, NTPropValue p_endVal);
  DovurIvereParams& UpdateMode(DovurIvere::UpdateType p_updateType);
};

}  // namespace lw
