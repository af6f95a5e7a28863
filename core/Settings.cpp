/*
 * Holds the learning language in memory, mirrors it to the settings store and raises an event when
 * it is set. Init sends the stored value through SetLearningLanguage as well, so subscribers
 * present at start-up hear it like a later change.
 */
#include "core/Settings.h"

#include "core/ResourcesManager.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/settings/SettingsStore.h"

namespace lw {

engine::Event<> Settings::onLearningLanguageUpdate;

namespace {

constexpr const char* kKey = "learningLang";
constexpr const char* kNone = "null";

// Created on first use, so it does not depend on the order in which source files initialise their
// statics.
std::string& LearningLanguage() {
  static std::string code = kNone;
  return code;
}

}  // namespace

const std::string& Settings::learningLanguage() { return LearningLanguage(); }

std::string Settings::storedLearningLanguage() { return engine::SettingsStore::GetString(kKey, kNone); }

void Settings::Init() {
  // A value stored as another kind than text reads as absent: the current
  // value ("null" at the first start) is stored over it.
  const std::string stored = engine::SettingsStore::GetString(kKey, LearningLanguage());
  if (stored != kNone && !ResourcesManager::IsLanguageCode(stored))
    engine::Log::Warning("Settings: the stored learning language \"" + stored +
                         "\" is none of the ten language codes; it is kept as it is");
  SetLearningLanguage(stored);
}

void Settings::SetLearningLanguage(const std::string& code) {
  LearningLanguage() = code;
  engine::SettingsStore::SetString(kKey, code);
  // Raised last: a subscriber that asks for the language already finds the new code.
  onLearningLanguageUpdate.Raise();
}

void Settings::ResetStaticsForTests() {
  LearningLanguage() = kNone;
  onLearningLanguageUpdate.Clear();
}

LW_STATIC_RESET("Settings", Game, [] { Settings::ResetStaticsForTests(); })

}  // namespace lw
