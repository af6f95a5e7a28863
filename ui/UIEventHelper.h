#pragma once
// UIEventHelper: the UI action target. Controls in screen and popup
// templates are wired to its actions (every screen and popup is one, through
// UIScreenBase), and code calls the same actions through `instance()`:
// sounds (with options written into the sound name), screens and popups,
// the music track, the UI and learning languages, the game mode, links and
// quitting.
//
// Sound names with options: "name,loop", "name,int", "name,unique(id)" in
// any order and combination (see ParseSoundName). A name without a comma, or
// one that begins with a comma, is played whole, without options.
//
// What a caller may rely on:
// - Every live helper is in `_instance`, in the order they were created;
//   destroyed ones are dropped the next time a helper is created or
//   `instance()` is read. `instance()` is the first live one; with none it
//   logs an error and gives nothing.
// - A missing sound clip makes the sound actions throw (the audio service's
//   error), which ends the calling action; the engine logs it.
// - Screen, popup and game-mode actions without a screen manager (or
//   background) warn and do nothing.
//
// Derived screens and popups override Awake and call their base's Awake
// first, so the chain of creation steps runs from this class down.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/ResourcesManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace lw {

class UIEventHelper : public engine::Component {
 public:
  // Every live helper, oldest first (destroyed ones linger until pruned).
  static std::vector<engine::Ref<UIEventHelper>> _instance;
  // The first live helper, or null (with an error in the log).
  static UIEventHelper* instance();
  // The option markers of sound names, in this order.
  static constexpr std::array<std::string_view, 3> specialSoundParams{",loop", ",int", ",unique("};

  // What a sound name with options asks for.
  struct SoundRequest {
    std::string soundName;  // the clip's name, as written before the first comma
    bool loop = false;
    bool interrupts = false;
    int unique = -1;  // -1: not unique
  };
  // Reads the options out of a sound name. The sound name is the text before
  // the first comma (spaces kept); the options are read from the whole name
  // with every space removed: ",loop" loops, ",int" interrupts, ",unique(x)"
  // gives the id StableHash::AbsHash(x), or the hash of the sound name when
  // x is empty; without the closing ")" the sound is not unique.
  static SoundRequest ParseSoundName(const std::string& name);

  // --- Sounds ------------------------------------------------------------------
  void PlaySound(const std::string& name);               // Audio/
  void PlaySoundLocalized(const std::string& name);      // Localization/<UI language>/Audio/
  void PlaySoundLearning(const std::string& name);       // Localization/<learning language>/Audio/
  void PlaySoundPack(const std::string& name);           // ThemePacks/audio/
  void PlaySoundPackLocalized(const std::string& name);  // ThemePacks/audio/<UI language>/
  void PlaySoundPackLearning(const std::string& name);   // ThemePacks/audio/<learning language>/
  // Starts the sound `name` (with its options) from `path`, in `language` (a
  // language code; empty for none, that is the UI language's folder).
  void PlaySound(const std::string& name, const std::string& language, AssetsPath path);
  // The same for the games and menus, which never stop for a missing clip:
  // false (with one warning naming the clip for the whole run) when the clip
  // is missing or not audio, or when the sound was refused (its unique id is
  // held); true when it started.
  bool TryPlaySound(const std::string& name, const std::string& language, AssetsPath path);

  // --- Scenes, screens and popups -------------------------------------------------
  void LoadLevel(const std::string& name);
  void ChangeScreen(const std::string& name);       // direction 0: at once
  void ChangeScreenRight(const std::string& name);  // direction 1
  void ChangeScreenLeft(const std::string& name);   // direction -1
  void ShowPopup(const std::string& name);
  void ShowLoadGamePopup();

  // --- Languages, music, game mode ------------------------------------------------
  void ChangeLanguage(const std::string& languageName);
  void ChangeLearningLanguage(const std::string& languageName);
  void ChangeBGM(int track);
  // The screen manager's selectedGameMode, then the background's theme.
  void ChangeGameMode(int mode);

  // --- Leaving the game ---------------------------------------------------------------
  // Hands an http or https link to the platform (browser or store); never
  // through a shell.
  void OpenExternalLink(const std::string& link);
  // Quits the application.
  void QQQ();
  // Writes the text to the debug log.
  void Log(const std::string& text);

  // No live helpers.
  static void ResetStaticsForTests();

 protected:
  // Drops destroyed helpers from `_instance`, then appends this one.
  void Awake() override;

 private:
  static void Prune();
};

}  // namespace lw
