#pragma once
// The learning language: the language the child is learning, in which words
// are spelled and spoken first. Stored under "learningLang" and announced on
// every change.
//
// What a caller may rely on: `learningLanguage()` is "null" (the four
// letters) until a language has been chosen; every SetLearningLanguage stores
// the code at once and then raises onLearningLanguageUpdate, also when the
// code did not change.

#include <string>

#include "engine/scene/Event.h"

namespace lw {

class Settings {
 public:
  // "null" until one is chosen.
  static const std::string& learningLanguage();
  // What Init restores, read from the settings before it has run (the same
  // as learningLanguage() once it has).
  static std::string storedLearningLanguage();
  static engine::Event<> onLearningLanguageUpdate;

  // Restores the stored learning language, or stores and announces "null" at
  // the first start. The app root's second start-up step.
  static void Init();
  // Sets, stores and announces the learning language.
  static void SetLearningLanguage(const std::string& code);

  // Back to "null", no subscribers.
  static void ResetStaticsForTests();
};

}  // namespace lw
