/*
 * Holds the frame clock's static values and their defaults, and passes Reset to the static-state
 * registration so the clock can return to them.
 */
#include "engine/time/Time.h"

#include "engine/platform/StaticState.h"

namespace engine {

float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
float Time::time = 0;
float Time::unscaledTime = 0;
float Time::realtimeSinceStartup = 0;
float Time::timeScale = 1;
float Time::fixedDeltaTime = 1.0f / 50.0f;
float Time::fixedTime = 0;
float Time::maximumDeltaTime = 1.0f / 3.0f;
long long Time::frameCount = 0;
double Time::timeExact = 0;
double Time::unscaledTimeExact = 0;

// Repeats the initialisers above, so a default changed there must be changed here too.
void Time::Reset() {
  deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = 0;
  timeScale = 1;
  fixedDeltaTime = 1.0f / 50.0f;
  fixedTime = 0;
  maximumDeltaTime = 1.0f / 3.0f;
  frameCount = 0;
  timeExact = unscaledTimeExact = 0;
}

}  // namespace engine

LW_STATIC_RESET("Time", Engine, [] { engine::Time::Reset(); })
