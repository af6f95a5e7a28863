#pragma once
// ConfirmPopup: the popup "ConfirmPopup", a question for grown-ups with a
// big yes and a big no ("Delete the pack "Grandma"?").
//
// What a caller may rely on:
// - Ask opens it with the dictionary text of `questionKey`, "%name%" in it
//   replaced by `name`; it returns null (and opens nothing) where a popup
//   cannot open (a screen change, no manager, no template).
// - Yes runs `onYes` exactly once and closes the popup; No, the back key and
//   the cross close it and nothing happens.

#include <functional>
#include <string>

#include "engine/scene/ActionList.h"
#include "engine/scene/Object.h"
#include "ui/UIPopup.h"

namespace engine {
class Text;
}

namespace lw {

class ConfirmPopup : public UIPopup {
 public:
  engine::Ref<engine::Text> question;
  engine::ActionList onYes;

  static ConfirmPopup* Ask(const std::string& questionKey, const std::string& name, std::function<void()> yes);

  void Yes();
  void No();

 private:
  bool answered = false;
};

}  // namespace lw
