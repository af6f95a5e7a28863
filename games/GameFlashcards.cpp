#include "games/GameFlashcards.h"

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "games/FlashcardsGamePart.h"
#include "games/FlashcardsLetterController.h"

namespace lw {

engine::Ref<GameFlashcards> GameFlashcards::flashcards;

void GameFlashcards::StartGame() {
  // Set before the base class starts, so that whatever it runs already finds this game here.
  flashcards = this;
  inputCooldown = 0;
  const bool empty = wordCount() == 0;
  if (engine::GameObject* e = emptyState.Get()) e->SetActive(empty);
  if (engine::GameObject* c = playControls.Get()) c->SetActive(!empty);
  CarouselGame::StartGame();
}

void GameFlashcards::SetPart(engine::GameObject& part, int wordIndex) {
  if (auto* card = part.GetComponent<FlashcardsGamePart>()) card->Set(wordIndex);
}

void GameFlashcards::ShoutPart(engine::GameObject& part, float delay) {
  auto* card = part.GetComponent<FlashcardsGamePart>();
  if (!card) return;
  // A delay of zero or less speaks at once instead of scheduling a call.
  if (delay > 0)
    card->Shout(delay);
  else
    card->Shout();
}

void GameFlashcards::IdleStep(float dt) {
  if (!hasInit || wordCount() == 0) return;
  // The time is tested before dt is added, so the turn comes one call after the limit is reached:
  // with steps of 0.5 s, the 20th call brings the timer to 10 and the 21st turns the page.
  if (inputCooldown >= kIdleSeconds) {
    inputCooldown = 0;
    NextPart();
  } else {
    inputCooldown += dt;
  }
}

void GameFlashcards::AfterPagingStep(float dt, bool) {
  // Here the paging step never ends the frame's work early: the idle step
  // runs in every frame.
  IdleStep(dt);
}

void GameFlashcards::AddToDump(nlohmann::json& out) const {
  CarouselGame::AddToDump(out);
  out["inputCooldown"] = inputCooldown;
  nlohmann::json letters = nlohmann::json::array();
  if (const engine::GameObject* current = PartObject(currentIndex))
    if (const auto* card = current->GetComponent<FlashcardsGamePart>())
      if (const FlashcardsLetterController* row = card->letterController.Get())
        for (const auto& ref : row->letters) {
          const engine::GameObject* letter = ref.Get();
          // Letters on their way out after a rebuild are left out of the dump.
          if (!letter || letter->IsDestroying()) continue;
          nlohmann::json entry;
          const auto* text = letter->GetComponentInChildren<engine::Text>(true);
          entry["text"] = text ? text->text : "";
          const std::string sound = FlashcardsLetterController::SoundOf(*letter);
          // A silent character is written as null, which sets it apart from a letter with a clip.
          entry["sound"] = sound.empty() ? nlohmann::json(nullptr) : nlohmann::json("alphabet/" + sound);
          if (auto r = engine::Canvas::CanvasRectOf(letter)) entry["center"] = {r->center().x, r->center().y};
          letters.push_back(std::move(entry));
        }
  out["letters"] = letters;
}

LW_REGISTER_COMPONENT(GameFlashcards) {
  type.Base("CarouselGame")
      .Field("inputCooldown", &GameFlashcards::inputCooldown)
      .Field("emptyState", &GameFlashcards::emptyState)
      .Field("playControls", &GameFlashcards::playControls)
      .Action("ResetInputCD", &GameFlashcards::ResetInputCD);
}

LW_REGISTER_COMPONENT(GameFlashcardsDragListener) { type.Base("CarouselDragListener"); }

}  // namespace lw
