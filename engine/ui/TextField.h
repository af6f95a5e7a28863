#pragma once
// TextField: a line of text a person types into. A tap focuses it; typing
// goes through the platform's text input (keyboard, input method, on-screen
// keyboard), so any script the fonts cover can be typed: Latin with
// diacritics, kana, Chinese characters.
//
// What a caller may rely on:
// - One field has the focus at a time; focusing one takes it from the other.
//   Text input is on exactly while a field has the focus.
// - The text is kept composed (NFC). An input method's composition shows
//   after the text, underlined (composeLine), until it commits or ends; it
//   is never part of `text`.
// - Backspace takes away the last grapheme (a letter with its accents is one);
//   while a composition shows, the input method handles it.
// - Enter finishes: the field loses the focus and onSubmit runs. A press
//   anywhere outside the field, its object disabled or destroyed, ends the
//   editing too, without onSubmit.
// - At most maxLength characters: typing beyond it is cut there and
//   onLimit runs once for that edit.
// - onTextChanged is raised after every change of `text`, with the new text.
// - The caret (a child image) stands after the text while focused, steady
//   (no blinking: what is shown only changes when the text does).

#include <string>

#include "engine/scene/ActionList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/scene/PointerEvents.h"

namespace engine {

class Text;
class Image;

class TextField : public Component, public IPointerClickHandler {
 public:
  std::string text;
  int maxLength = 40;
  Ref<Text> label;              // shows the text and the composition
  Ref<Image> caret;             // a child of the label, anchored at its left
  Ref<Image> composeLine;       // the composition's underline, likewise
  Ref<GameObject> placeholder;  // shown while the text and composition are empty
  ActionList onSubmit;
  ActionList onLimit;
  Event<const std::string&> onTextChanged;
  bool focused = false;  // read-only: shown in the scene dump

  static TextField* Focused();

  void OnPointerClick(PointerEvent& event) override;
  void Focus();
  // Ends the editing; the composition is dropped.
  void Blur();
  // Sets the text as if typed, without the limit's message.
  void SetText(const std::string& value);
  const std::string& composition() const { return composing; }

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Insert(const std::string& typed);
  void Refresh();
  void Changed();

  std::string composing;
};

}  // namespace engine
