#pragma once
// LanguagePopup: the popup in which the child or a parent chooses the
// learning language among six. At the first start (no learning language
// yet, "null") the screen manager opens it over the main menu: the dimmer
// is full at once, the close button is hidden, and it cannot be left
// without a choice.
//
// What a caller may rely on:
// - The marker of the learning language is shown alone: pinPt, pinEs, pinDe,
//   pinFr, pinIt for their codes, none for "null", pinEn for "en" and every
//   other code (the four East Asian codes learn with the English marker).
// - Change(code) is taken once per popup (`locked` afterwards). The first
//   choice stores the language and closes the popup 0.5 s later (the
//   delayed call "End"); a later one stores it at once, stops every button
//   of the popup 0.1 s later and runs the popup's back action 1.1 s after
//   the tap. A code that is not one of the ten languages is refused with a
//   warning.
// - TryEnd closes the popup only when a learning language is set; the
//   template wires the back key (onBack) and the close button to it.

#include <string>

#include "engine/scene/Object.h"
#include "engine/time/Routine.h"
#include "ui/UIPopup.h"

namespace lw {

class LanguagePopup : public UIPopup {
 public:
  engine::Ref<engine::GameObject> pinPt, pinEn, pinEs, pinDe, pinFr, pinIt;
  engine::Ref<engine::GameObject> exitBtn;
  // A choice was made: further ones are ignored.
  bool locked = false;

  void Change(const std::string& langId);
  void UpdatePins(const std::string& langId);
  void TryEnd();
  // After a later choice: locked, the buttons stopped after 0.1 s, the back
  // action 1 s after that.
  engine::Routine BackAfterPlay();

  // Full at once at the first start, else the popup's ordinary dim.
  void BeginDim() override;

 protected:
  // The popup's creation step, then the pins and, at the first start, the
  // close button hidden.
  void Awake() override;
};

}  // namespace lw
