/*
 * Counts down by the scaled frame time and, at zero or below, invokes the action list and then
 * destroys the object that carries it.
 */
#include "tween/TimedEvent.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"

namespace lw {

TimedEvent* TimedEvent::Create(const engine::ActionList& evt, float executeTime) {
  engine::GameObject* object = engine::GameObject::Create("TimedEvent");
  auto* timed = object->AddComponent<TimedEvent>();
  timed->action = evt;
  timed->time = executeTime;
  return timed;
}

// Loaded here and not in Create, which assigns the time only after AddComponent.
void TimedEvent::Start() { currentTime = time; }

void TimedEvent::Update() {
  currentTime -= engine::Time::deltaTime;
  if (currentTime > 0) return;
  action.Invoke();
  engine::Destroy(gameObject());
}

LW_REGISTER_COMPONENT(TimedEvent) {
  type.Field("action", &TimedEvent::action)
      .Field("time", &TimedEvent::time)
      .Field("currentTime", &TimedEvent::currentTime);
}

}  // namespace lw
