/*
 * Records the word and page before waiting for the word list, since SetAsset may run inside that
 * very call, and cancels the wait on destruction.
 */
#include "games/MatchRowController.h"

#include "games/GameSettings.h"
#include "games/MatchGamePart.h"

namespace lw {

void MatchRowController::Init(int index, MatchGamePart* part) {
  wordIndex = index;
  matchGamePart = part;
  ready.RunWhenReady([this] { SetAsset(); });
}

void MatchRowController::OnDestroy() { ready.Cancel(); }

GameSettings* MatchRowController::Game() const {
  if (const MatchGamePart* part = matchGamePart.Get())
    if (GameSettings* game = part->Game()) return game;
  return GameSettings::instance.Get();
}

}  // namespace lw
