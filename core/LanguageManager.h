#pragma once
// The UI dictionary: every interface text is looked up by a key, in a table
// per language read once at start-up from "Localization/dictionary".
//
// What a caller may rely on:
// - A lookup never fails: a key (or a language) that no table holds gives
//   the missing-word text, the language code then the key in square brackets
//   ("en[play]"), so a forgotten entry shows up on screen and in screenshots.
// - "es:title" looks up "title" in Spanish whatever the UI language; a prefix
//   that is not one of the ten codes is part of the key.
// - A word id that occurs twice in the dictionary takes the texts of its last
//   occurrence; backslash-n in a dictionary text is a line break.
// - A dictionary that is missing, malformed or not of the expected form
//   leaves every table empty (one error in the log names the file and the
//   line); `ready` becomes true all the same.

#include <map>
#include <string>
#include <string_view>

#include "core/SerializableDict.h"

namespace lw {

class LanguageManager {
 public:
  // Language code → (key → text).
  static const std::map<std::string, SerializableDictStrStr>& loadedLanguages();
  // The language code goes in front of the missing-word text.
  static constexpr bool embeedLanguageOnMissingWords = true;
  // False until Init has finished.
  static bool ready();

  // Reads the dictionary, then `ready` is true. Called by ResourcesManager::Init
  // before the UI language is first set.
  static void Init();

  // The text of `key` in the UI language, or in the language its prefix names.
  static std::string GetWord(const std::string& key);
  // The text in the language at that index of the language table; a
  // negative index means the UI language, one past the table too (with a
  // warning).
  static std::string GetWord(int languageIndex, const std::string& key);
  // The text in the language of that code.
  static std::string GetWord(const std::string& languageCode, const std::string& key);

  // A letter's plain form, naming the sound of a letter: "ñ" → "ns",
  // "ä" → "at", "ö" → "ot", "ü" → "ut", "ç" → "cs" (the whole text, these
  // five lower-case letters only); anything else loses its non-spacing marks
  // ("é" → "e", "Ñ" → "N"). Text that is not UTF-8 comes back unchanged.
  static std::string RemoveDiacritics(const std::string& text);

  // No tables, not ready.
  static void ResetStaticsForTests();

 private:
  static void LoadDictionary();
};

}  // namespace lw
