#pragma once
// ChildLockPopup: the grown-ups' gate, the popup "ChildLockPopup". It asks
// for three random digits written out as number words in the UI language
// ("Type the numbers: seven, two, nine"), so that only someone who reads can
// pass; only the right digits run what it guards (onSuccess).
//
// What a caller may rely on:
// - CallChildLock opens the gate and adds `success` to its onSuccess. It
//   opens nothing (and returns null) while screens are changing, without a
//   screen manager, when the template is missing or has no ChildLockPopup,
//   or while another gate is open.
// - The digits come from the engine's random source; the answer is kept
//   nowhere but in the popup: never logged, never in the scene dump, never
//   stored.
// - The third digit submits by itself. A right answer turns the input green,
//   runs onSuccess exactly once and closes the gate; from then on, and once
//   the gate is closing for any other reason (the back key), every key,
//   Clear and Submit is ignored.
// - A wrong answer (also a Submit with fewer digits) turns the input red and
//   empties it 0.5 s later, or at the next key, which then starts a fresh
//   input with its digit. One clearing is pending at a time.
// - Each frame the input's background fades back to defaultColor.

#include <functional>
#include <string>

#include "engine/math/Color.h"
#include "engine/scene/ActionList.h"
#include "engine/scene/Object.h"
#include "ui/UIPopup.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

namespace lw {

class ChildLockPopup : public UIPopup {
 public:
  static constexpr float kClearDelay = 0.5f;

  engine::Ref<engine::Text> problemText;
  engine::Ref<engine::Text> inputText;
  engine::Ref<engine::Image> inputTextBg;
  engine::Color defaultColor{0.97f, 0.95f, 0.9f, 1};
  engine::Color rightColor{0.55f, 0.85f, 0.45f, 1};
  engine::Color wrongColor{0.95f, 0.45f, 0.4f, 1};
  std::string dictionaryTag = "childlockheader";
  std::string firstEntry = "%entry1%";
  std::string secondEntry = "%entry2%";
  std::string thirdEntry = "%entry3%";
  engine::ActionList onSuccess;
  bool toClear = false;

  // Opens the gate over what is shown; `success` runs on the right answer.
  static ChildLockPopup* CallChildLock(std::function<void()> success);

  void Init() override;
  void KeyPress(int number);
  void Clear();
  void OnSubmit();
  void Finish();

  // The right answer has been given.
  bool solved() const { return isSolved; }
  // The digits typed so far, without the spaces between them.
  std::string typedDigits() const;

 protected:
  void Update() override;

 private:
  void SetProblem();
  bool TakesInput() const;
  void SetBackground(const engine::Color& colour);

  // Not a field of the type: the scene dump must never show it.
  std::string rightAnswer;
  bool isSolved = false;
};

}  // namespace lw
