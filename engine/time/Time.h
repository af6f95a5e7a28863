#pragma once
// The frame clock. Game code reads time only from here; the engine advances
// it once a frame (and per fixed step), tests advance it by hand through
// Engine::Step. Inside FixedUpdate, deltaTime is the fixed step.

namespace engine {

class Time {
 public:
  static float deltaTime;             // scaled, seconds of this frame
  static float unscaledDeltaTime;     // seconds of this frame, ignoring timeScale
  static float time;                  // scaled seconds since start (at this frame's beginning)
  static float unscaledTime;          // unscaled seconds since start
  static float realtimeSinceStartup;  // unscaled seconds, same clock as unscaledTime
  static float timeScale;             // 1 is normal speed, 0 pauses scaled time
  static float fixedDeltaTime;        // the fixed step, default 1/50 s
  static float fixedTime;             // scaled time of the current fixed step
  static float maximumDeltaTime;      // a longer frame counts as this long
  static long long frameCount;        // frames stepped so far

  // Double-precision scaled and unscaled clocks for exact waits.
  static double timeExact;
  static double unscaledTimeExact;

  // Back to the start-of-process state (tests).
  static void Reset();
};

}  // namespace engine
