/*
 * Translates actions fired from templates or code into calls on the audio, screen, settings and
 * platform services. The sound actions differ in the language and folder they pass on; the name is
 * then split by ParseSoundName and its parts go to AudioManager::NewSound. Actions that need the
 * screen manager fetch it through one checked lookup and skip their work when it is gone. The
 * state kept here is the static list of helpers, which Awake fills and which is pruned before each
 * use that depends on its entries being live.
 */
#include "ui/UIEventHelper.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "audio/Sound.h"
#include "core/Settings.h"
#include "core/StableHash.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "ui/ScreenManager.h"
#include "ui/UIBackground.h"

namespace lw {

std::vector<engine::Ref<UIEventHelper>> UIEventHelper::_instance;

namespace {

// Counts a manager that is already being destroyed as missing, so an action fired during teardown
// does not reach it. `action` serves just to name the caller in the warning; callers must test the
// result for null.
ScreenManager* Manager(const char* action) {
  ScreenManager* manager = ScreenManager::instance.Get();
  if (!manager || manager->IsDestroying()) {
    engine::Log::Warning(std::string(action) + ": there is no screen manager");
    return nullptr;
  }
  return manager;
}

}  // namespace

// Removes entries whose reference is empty or whose helper is being destroyed. remove_if keeps the
// survivors in order, and instance() relies on that when it takes the front as the oldest.
void UIEventHelper::Prune() {
  _instance.erase(std::remove_if(_instance.begin(), _instance.end(),
                                 [](const engine::Ref<UIEventHelper>& h) { return !h || h->IsDestroying(); }),
                  _instance.end());
}

// A derived class that overrides this without calling it never enters the list, so instance()
// cannot find it.
void UIEventHelper::Awake() {
  Prune();
  _instance.push_back(this);
}

// Pruning has to come first: otherwise front() could hand out a helper that is being destroyed.
UIEventHelper* UIEventHelper::instance() {
  Prune();
  if (_instance.empty()) {
    engine::Log::Error("UIEventHelper.instance: no UI action target is live");
    return nullptr;
  }
  return _instance.front().Get();
}

void UIEventHelper::ResetStaticsForTests() { _instance.clear(); }

// Example: "door open, loop,unique(a b)" gives the sound name "door open", loop true, interrupts
// false and the unique id AbsHash("ab").
UIEventHelper::SoundRequest UIEventHelper::ParseSoundName(const std::string& name) {
  SoundRequest request;
  const size_t comma = name.find(',');
  // With the comma at position 0 the text before it would be an empty clip name, so the whole
  // string is kept and the options stay at their defaults.
  if (comma == std::string::npos || comma == 0) {
    request.soundName = name;
    return request;
  }
  request.soundName = name.substr(0, comma);
  // The copy starts at the beginning of the name rather than at the comma. That cannot produce a
  // false option, because every marker begins with a comma and the text before the first one has
  // none.
  std::string options;
  options.reserve(name.size());
  for (char c : name)
    if (c != ' ') options += c;
  request.loop = options.find(specialSoundParams[0]) != std::string::npos;
  request.interrupts = options.find(specialSoundParams[1]) != std::string::npos;
  const size_t marker = options.find(specialSoundParams[2]);
  if (marker != std::string::npos) {
    // For "a,unique(b)" the marker is found at 1 and is 8 characters long, so the id starts at 9,
    // the bracket closes at 10 and the id is "b". Searching from `start` skips brackets earlier in
    // the name, as in "a(1),unique(b)".
    const size_t start = marker + specialSoundParams[2].size();
    const size_t close = options.find(')', start);
    if (close != std::string::npos) {
      const std::string id = options.substr(start, close - start);
      // The id has lost its spaces but the fallback name has not: "a b,unique()" hashes "a b",
      // while "a b,unique(a b)" hashes "ab".
      request.unique = StableHash::AbsHash(id.empty() ? request.soundName : id);
    }
  }
  return request;
}

// --- Sounds ----------------------------------------------------------------------------

void UIEventHelper::PlaySound(const std::string& name) { PlaySound(name, "", AssetsPath::Audio); }

// The language code is asked for at each call and not kept here, so a sound requested after a
// language change uses the new code.
void UIEventHelper::PlaySoundLocalized(const std::string& name) {
  PlaySound(name, ResourcesManager::currentLanguageCode(), AssetsPath::LocalizationAudio);
}

void UIEventHelper::PlaySoundLearning(const std::string& name) {
  PlaySound(name, Settings::learningLanguage(), AssetsPath::LocalizationAudio);
}

void UIEventHelper::PlaySoundPack(const std::string& name) { PlaySound(name, "", AssetsPath::ThemePacksAudio); }

void UIEventHelper::PlaySoundPackLocalized(const std::string& name) {
  PlaySound(name, ResourcesManager::currentLanguageCode(), AssetsPath::ThemePacksAudioLoc);
}

void UIEventHelper::PlaySoundPackLearning(const std::string& name) {
  PlaySound(name, Settings::learningLanguage(), AssetsPath::ThemePacksAudioLoc);
}

// Drops NewSound's result and lets its exceptions through to the caller; TryPlaySound is the
// variant that reports both as a bool.
void UIEventHelper::PlaySound(const std::string& name, const std::string& language, AssetsPath path) {
  const SoundRequest request = ParseSoundName(name);
  AudioManager::NewSound(request.soundName, path, true, language, request.loop, request.interrupts, request.unique);
}

// Catches MissingClipError alone; any other exception still reaches the caller. A null from
// NewSound becomes false without a warning from here.
bool UIEventHelper::TryPlaySound(const std::string& name, const std::string& language, AssetsPath path) {
  const SoundRequest request = ParseSoundName(name);
  try {
    return AudioManager::NewSound(request.soundName, path, true, language, request.loop, request.interrupts,
                                  request.unique) != nullptr;
  } catch (const MissingClipError& e) {
    // The key contains the clip's path, so each missing clip gets its own warning instead of the
    // first one silencing the rest.
    engine::Log::WarningOnce("missing-clip " + e.clipPath(), std::string("Sound: ") + e.what());
  }
  return false;
}

// --- Scenes, screens and popups -----------------------------------------------------------

void UIEventHelper::LoadLevel(const std::string& name) {
  // Without a running engine the request is dropped silently, unlike the screen actions, which
  // warn.
  if (engine::Engine::HasCurrent()) engine::Engine::Current().LoadScene(name);
}

void UIEventHelper::ChangeScreen(const std::string& name) {
  if (ScreenManager* manager = Manager("ChangeScreen")) manager->ChangeScreen(name, 0);
}

void UIEventHelper::ChangeScreenRight(const std::string& name) {
  if (ScreenManager* manager = Manager("ChangeScreenRight")) manager->ChangeScreen(name, 1);
}

void UIEventHelper::ChangeScreenLeft(const std::string& name) {
  if (ScreenManager* manager = Manager("ChangeScreenLeft")) manager->ChangeScreen(name, -1);
}

// Reaching the manager does not mean a popup stays open: one created while the manager is
// transitioning destroys itself in UIPopup::Awake.
void UIEventHelper::ShowPopup(const std::string& name) {
  if (ScreenManager* manager = Manager("ShowPopup")) manager->CreatePopup(name);
}

void UIEventHelper::ShowLoadGamePopup() {
  if (ScreenManager* manager = Manager("ShowLoadGamePopup")) manager->ShowLoadGamePopup();
}

// --- Languages, music, game mode ------------------------------------------------------------

void UIEventHelper::ChangeLanguage(const std::string& languageName) { ResourcesManager::SetLanguage(languageName); }

void UIEventHelper::ChangeLearningLanguage(const std::string& languageName) {
  Settings::SetLearningLanguage(languageName);
}

void UIEventHelper::ChangeBGM(int track) { AudioManager::ChangeBGM(track); }

// The two halves are independent: without a manager the theme still changes, and without a
// background the mode is still stored. One number serves both, so mode 2 also selects theme 2, and
// 0 the menu theme. The mode is stored without a range check.
void UIEventHelper::ChangeGameMode(int mode) {
  if (ScreenManager* manager = Manager("ChangeGameMode")) manager->selectedGameMode = mode;
  UIBackground* background = UIBackground::instance.Get();
  if (background && !background->IsDestroying())
    background->ChangeTheme(mode);
  else
    engine::Log::Warning("ChangeGameMode: there is no background to change the theme of");
}

// --- Leaving the game -----------------------------------------------------------------------

void UIEventHelper::OpenExternalLink(const std::string& link) { engine::Platform::OpenURL(link); }

void UIEventHelper::QQQ() { engine::Platform::Quit(); }

void UIEventHelper::Log(const std::string& text) { engine::Log::Message(text); }

LW_REGISTER_COMPONENT(UIEventHelper) {
  // PlaySound is overloaded, so its address alone would be ambiguous; the cast picks the
  // one-argument form. The strings are the names actions are looked up by, so renaming a method
  // must leave its string alone or the templates wired to it break.
  type.Action("PlaySound", static_cast<void (UIEventHelper::*)(const std::string&)>(&UIEventHelper::PlaySound))
      .Action("PlaySoundLocalized", &UIEventHelper::PlaySoundLocalized)
      .Action("PlaySoundLearning", &UIEventHelper::PlaySoundLearning)
      .Action("PlaySoundPack", &UIEventHelper::PlaySoundPack)
      .Action("PlaySoundPackLocalized", &UIEventHelper::PlaySoundPackLocalized)
      .Action("PlaySoundPackLearning", &UIEventHelper::PlaySoundPackLearning)
      .Action("LoadLevel", &UIEventHelper::LoadLevel)
      .Action("ChangeLanguage", &UIEventHelper::ChangeLanguage)
      .Action("ChangeLearningLanguage", &UIEventHelper::ChangeLearningLanguage)
      .Action("ChangeScreen", &UIEventHelper::ChangeScreen)
      .Action("ChangeScreenRight", &UIEventHelper::ChangeScreenRight)
      .Action("ChangeScreenLeft", &UIEventHelper::ChangeScreenLeft)
      .Action("ShowPopup", &UIEventHelper::ShowPopup)
      .Action("ShowLoadGamePopup", &UIEventHelper::ShowLoadGamePopup)
      .Action("ChangeBGM", &UIEventHelper::ChangeBGM)
      .Action("ChangeGameMode", &UIEventHelper::ChangeGameMode)
      .Action("OpenExternalLink", &UIEventHelper::OpenExternalLink)
      .Action("QQQ", &UIEventHelper::QQQ)
      .Action("Log", &UIEventHelper::Log);
}

// The list is static and outlives the helpers in it, so it is cleared along with the other
// registered static state.
LW_STATIC_RESET("UIEventHelper", Game, [] { UIEventHelper::ResetStaticsForTests(); })

}  // namespace lw
