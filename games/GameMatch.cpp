#include "games/GameMatch.h"

#include <nlohmann/json.hpp>

#include "engine/platform/StaticState.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "games/MatchGamePart.h"

namespace lw {

engine::Ref<GameMatch> GameMatch::match;

void GameMatch::StartGame() {
  match = this;
  const bool empty = wordCount() == 0;
  if (engine::GameObject* shown = emptyState.Get()) shown->SetActive(empty);
  if (engine::GameObject* controls = playControls.Get()) controls->SetActive(!empty);
  CarouselGame::StartGame();
}

MatchGamePart* GameMatch::currentPage() const {
  engine::GameObject* part = PartObject(currentIndex);
  return part ? part->GetComponent<MatchGamePart>() : nullptr;
}

void GameMatch::SetPart(engine::GameObject& part, int wordIndex) {
  if (auto* page = part.GetComponent<MatchGamePart>()) page->Set(wordIndex, this);
}

void GameMatch::ShoutPart(engine::GameObject& part, float delay) {
  auto* page = part.GetComponent<MatchGamePart>();
  if (!page) return;
  // A delayed shout leaves movedSinceRest alone; only an immediate one uses it up.
  if (delay > 0) {
    page->Shout(delay);
    return;
  }
  // A single word slides out and comes back as the same page: it starts
  // over like any word that arrives.
  if (movedSinceRest && wordCount() == 1) page->Set(page->myPartIndex, this);
  // Cleared so that a second shout at rest speaks the word again without emptying a half-solved
  // page.
  movedSinceRest = false;
  page->Shout();
}

// An offset other than 0 counts as movement even without a running transition.
void GameMatch::AfterPagingStep(float, bool) { movedSinceRest = inTransition || currTransValue != 0; }

void GameMatch::AddToDump(nlohmann::json& out) const {
  CarouselGame::AddToDump(out);
  if (const MatchGamePart* page = currentPage()) {
    page->AddToDump(out);
    return;
  }
  // Without a page the same keys are written with empty values, so a reader of the dump need not
  // test for them.
  out["letters"] = nlohmann::json::array();
  out["slots"] = nlohmann::json::array();
  out["pins"] = nlohmann::json::array();
  out["solved"] = false;
}

LW_REGISTER_COMPONENT(GameMatch) {
  type.Base("CarouselGame").Field("emptyState", &GameMatch::emptyState).Field("playControls", &GameMatch::playControls);
}

LW_REGISTER_COMPONENT(GameMatchDragListener) { type.Base("CarouselDragListener"); }

LW_STATIC_RESET("GameMatch", Game, [] { GameMatch::ResetStaticsForTests(); })

}  // namespace lw
