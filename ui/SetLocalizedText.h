#pragma once
// SetLocalizedText: a text that shows a dictionary word, in the UI language
// or in the learning language, and follows both as they change. Put it next
// to a UI text or a 3D text mesh in a template.
//
// What a caller may rely on:
// - It listens to both the UI-language and the learning-language
//   notification (whatever `learningLanguage` says) from its creation until
//   it is destroyed, and writes the word again on each.
// - While no learning language is chosen ("null"), a learning-language text
//   shows the UI language's word rather than the missing-word text.
// - Without a text or text mesh on its object it does nothing.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace lw {

class SetLocalizedText : public engine::Component {
 public:
  std::string key;
  bool learningLanguage = false;

  // Writes the word into the object's text and text mesh.
  void SetText();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::EventHandle uiHandle = 0;
  engine::EventHandle learningHandle = 0;
  bool subscribed = false;
};

}  // namespace lw
