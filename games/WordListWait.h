#pragma once
// WordListWait: a component's wait for the running game's word list. A page
// or an element that needs the words fills itself at once when the list is
// ready, or else when the list announces that it is.
//
// What a caller may rely on:
// - RunWhenReady(fn) runs fn at once while the list is ready
//   (`GameSettings::hasInit`); otherwise it runs fn once, on the list's next
//   readiness announcement. Asking again while a wait is pending keeps the
//   first wait: fn never runs twice for one announcement.
// - Cancel() drops a pending wait; an owner calls it when it is destroyed,
//   so a callback never reaches a freed component. Cancelling with nothing
//   pending does nothing.
// - Waiting() is true only while the announcement is still to come: a list
//   that was torn down before announcing leaves no stale wait behind, and
//   the next RunWhenReady waits afresh.
// - A copy starts with no wait: a cloned component never shares (or
//   cancels) the original's subscription.

#include <functional>

#include "engine/scene/Event.h"

namespace lw {

class WordListWait {
 public:
  WordListWait() = default;
  WordListWait(const WordListWait&) {}
  WordListWait& operator=(const WordListWait&) { return *this; }

  void RunWhenReady(std::function<void()> fn);
  void Cancel();
  bool Waiting() const;

 private:
  engine::EventHandle handle = 0;
};

}  // namespace lw
