#pragma once
// Routines: work that runs across frames, written as C++20 coroutines.
//
//   engine::Routine Blink(MyComponent* self) {
//     while (true) { self->Toggle(); co_await engine::Seconds{0.5f}; }
//   }
//   StartRoutine(Blink(this));
//
// A routine starts at once and runs until its first wait. It belongs to the
// component that started it: it ends when that component is destroyed or
// stops its routines, and it is never resumed on a destroyed component.
// Waits: NextFrame (the next frame, after Update), Seconds (scaled game time),
// RealSeconds (unscaled), Until (a predicate checked once a frame, after
// Update), EndOfFrame (after rendering), or another Routine (runs as a child
// and resumes the caller when it ends).

#include <exception>
#include <functional>
#include <utility>

#include "engine/time/Coroutine.h"

namespace engine {

struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
  float seconds;
};
struct RealSeconds {
  float seconds;
};
struct Until {
  std::function<bool()> predicate;
};

enum class RoutineWait { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, Child };

class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineWait wait = RoutineWait::None;
    double wakeTime = 0;              // Seconds / RealSeconds
    std::function<bool()> until;      // Until
    long long waitFrame = 0;          // frame in which the wait began
    int childId = 0;                  // Child: the routine being awaited
    Routine* pendingChild = nullptr;  // handed to the scheduler on suspend
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    struct Waiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(Handle) const noexcept {}
      void await_resume() const noexcept {}
    };
    Waiter await_transform(NextFrame);
    Waiter await_transform(EndOfFrame);
    Waiter await_transform(Seconds s);
    Waiter await_transform(RealSeconds s);
    Waiter await_transform(Until u);
    struct ChildWaiter {
      promise_type* parent;
      Routine* child;
      bool await_ready() const noexcept;
      void await_suspend(Handle) const noexcept;
      void await_resume() const noexcept {}
    };
    ChildWaiter await_transform(Routine&& child);
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle = std::exchange(other.handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle, {}); }
  bool Valid() const { return static_cast<bool>(handle); }

 private:
  explicit Routine(Handle h) : handle(h) {}
  void Destroy() {
    if (handle) handle.destroy();
    handle = {};
  }
  Handle handle;
};

// Identifies a started routine (0: none).
using RoutineId = int;

}  // namespace engine
