/*
 * Opens the gate, builds its question and checks the digits typed against the answer. Init calls
 * SetProblem, which draws the digits and fills the number words into the question; KeyPress then
 * collects digits and calls OnSubmit, which either finishes the gate or schedules a clearing. The
 * typed digits live only in the input text, with spaces between them for display, so they are
 * counted and compared with the spaces removed. TakesInput guards KeyPress, OnSubmit and Finish.
 */
#include "menus/ChildLockPopup.h"

#include <algorithm>

#include "core/LanguageManager.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/ScreenManager.h"

namespace lw {

namespace {

constexpr const char* kPopupName = "ChildLockPopup";
constexpr int kDigits = 3;

std::string WithoutSpaces(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
  // An empty placeholder is found at every position, so the loop below would never end.
  if (placeholder.empty()) return;
  // The search resumes after the inserted value, so a value that contains the placeholder is not
  // replaced again.
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

ChildLockPopup* ChildLockPopup::CallChildLock(std::function<void()> success) {
  ScreenManager* manager = ScreenManager::instance.Get();
  if (!engine::IsLive(manager)) {
    engine::Log::Warning("CallChildLock: there is no screen manager; the lock does not open");
    return nullptr;
  }
  // A gate that is already closing does not count as open, so a new one may follow it.
  for (const auto& open : manager->popups)
    if (auto* gate = dynamic_cast<ChildLockPopup*>(open.Get()); engine::IsLive(gate) && !gate->closing) {
      engine::Log::Message("CallChildLock: a lock is open already");
      return nullptr;
    }
  UIPopup* popup = manager->CreatePopup(kPopupName);
  if (!popup) return nullptr;  // during a screen change, or no template (the manager said which)
  auto* gate = dynamic_cast<ChildLockPopup*>(popup);
  if (!gate) {
    engine::Log::Warning("CallChildLock: the popup 'ChildLockPopup' has no ChildLockPopup; it is closed at once");
    // The popup is already on screen at this point, so it has to be removed before reporting
    // failure.
    engine::Destroy(popup->gameObject());
    return nullptr;
  }
  if (success) gate->onSuccess.Add(std::move(success));
  return gate;
}

void ChildLockPopup::Init() {
  UIPopup::Init();
  SetBackground(defaultColor);
  SetProblem();
}

void ChildLockPopup::SetProblem() {
  int digits[kDigits];
  rightAnswer.clear();
  // Digits 7, 2, 9 make the answer "729", while the question gets the dictionary words for the
  // keys "7", "2" and "9". Leading zeros and repeated digits are possible, which is why the answer
  // is kept as a string.
  for (int& d : digits) {
    d = engine::Random::Range(0, 10);
    rightAnswer += static_cast<char>('0' + d);
  }
  std::string question = LanguageManager::GetWord(dictionaryTag);
  ReplaceAll(question, firstEntry, LanguageManager::GetWord(std::to_string(digits[0])));
  ReplaceAll(question, secondEntry, LanguageManager::GetWord(std::to_string(digits[1])));
  ReplaceAll(question, thirdEntry, LanguageManager::GetWord(std::to_string(digits[2])));
  if (engine::Text* text = problemText.Get(); engine::IsLive(text)) text->text = question;
  if (engine::Text* input = inputText.Get(); engine::IsLive(input)) input->text.clear();
}

bool ChildLockPopup::TakesInput() const { return !isSolved && !closing && !IsDestroying(); }

std::string ChildLockPopup::typedDigits() const {
  const engine::Text* input = inputText.Get();
  return engine::IsLive(input) ? WithoutSpaces(input->text) : std::string();
}

void ChildLockPopup::SetBackground(const engine::Color& colour) {
  if (engine::Image* bg = inputTextBg.Get(); engine::IsLive(bg)) bg->color = colour;
}

// Pressing 7, 2, 9 builds "7", "7  2" and "7  2  9"; without spaces these count as 1, 2 and 3
// digits, and the third reaches the answer's length and submits.
void ChildLockPopup::KeyPress(int number) {
  if (!TakesInput() || number < 0 || number > 9) return;
  if (toClear) {
    // The pending clearing is cancelled first, or it would later wipe the digit typed now.
    CancelInvoke("Clear");
    Clear();
  }
  engine::Text* input = inputText.Get();
  if (!engine::IsLive(input)) return;
  const size_t typed = WithoutSpaces(input->text).size();
  const char digit = static_cast<char>('0' + number);
  if (typed == 0)
    input->text += digit;
  else if (typed < rightAnswer.size())
    input->text.append("  ").push_back(digit);
  SetBackground(defaultColor);
  if (WithoutSpaces(input->text).size() >= rightAnswer.size()) OnSubmit();
}

// After a right answer the clearing is still scheduled, but Clear returns early once isSolved is
// set, so the digits stay visible while the popup closes.
void ChildLockPopup::OnSubmit() {
  if (!TakesInput()) return;
  if (typedDigits() == rightAnswer) {
    SetBackground(rightColor);
    Finish();
  } else {
    SetBackground(wrongColor);
  }
  // One clearing pending at a time: a second wrong submit restarts it.
  CancelInvoke("Clear");
  toClear = true;
  Invoke("Clear", kClearDelay, [this] { Clear(); });
}

void ChildLockPopup::Clear() {
  if (isSolved) return;
  if (engine::Text* input = inputText.Get(); engine::IsLive(input)) input->text.clear();
  toClear = false;
}

void ChildLockPopup::Finish() {
  if (!TakesInput()) return;
  // Set before the callbacks run, so a callback that leads back to Finish is ignored and onSuccess
  // is not run again.
  isSolved = true;
  onSuccess.Invoke();
  End();
}

void ChildLockPopup::Update() {
  engine::Image* bg = inputTextBg.Get();
  if (!engine::IsLive(bg)) return;
  // Covers a share of the remaining distance each frame: a 0.02 s frame moves the colour 2% of the
  // way, so the fade slows as it nears defaultColor.
  const engine::Color next = engine::Color::Lerp(bg->color, defaultColor, engine::Time::deltaTime);
  if (!(next == bg->color)) bg->color = next;
}

LW_REGISTER_COMPONENT(ChildLockPopup) {
  type.Base("UIPopup")
      .Field("problemText", &ChildLockPopup::problemText)
      .Field("inputText", &ChildLockPopup::inputText)
      .Field("inputTextBg", &ChildLockPopup::inputTextBg)
      .Field("defaultColor", &ChildLockPopup::defaultColor)
      .Field("rightColor", &ChildLockPopup::rightColor)
      .Field("wrongColor", &ChildLockPopup::wrongColor)
      .Field("dictionaryTag", &ChildLockPopup::dictionaryTag)
      .Field("firstEntry", &ChildLockPopup::firstEntry)
      .Field("secondEntry", &ChildLockPopup::secondEntry)
      .Field("thirdEntry", &ChildLockPopup::thirdEntry)
      .Field("onSuccess", &ChildLockPopup::onSuccess)
      .Field("toClear", &ChildLockPopup::toClear)
      .Action("KeyPress", &ChildLockPopup::KeyPress)
      .Action("Clear", &ChildLockPopup::Clear)
      .Action("OnSubmit", &ChildLockPopup::OnSubmit)
      .Action("Finish", &ChildLockPopup::Finish);
}

}  // namespace lw
