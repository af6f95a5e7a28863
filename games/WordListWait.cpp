/*
 * Keeps at most one subscription to onGameInit, where handle 0 means none.
 */
#include "games/WordListWait.h"

#include <utility>

#include "games/GameSettings.h"

namespace lw {

void WordListWait::RunWhenReady(std::function<void()> fn) {
  if (GameSettings::hasInit) {
    if (fn) fn();
    return;
  }
  if (Waiting()) return;
  handle = GameSettings::onGameInit.Subscribe([this, fn = std::move(fn)] {
    // Cleared before fn runs, so Waiting() is already false inside fn.
    handle = 0;
    if (fn) fn();
  });
}

void WordListWait::Cancel() {
  if (Waiting()) GameSettings::onGameInit.Unsubscribe(handle);
  handle = 0;
}

bool WordListWait::Waiting() const { return handle != 0 && GameSettings::onGameInit.IsSubscribed(handle); }

}  // namespace lw
