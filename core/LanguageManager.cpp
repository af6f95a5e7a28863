/*
 * Turns one dictionary of words into a key-to-text table per language and answers text lookups
 * from those tables. ResourcesManager supplies the dictionary asset, the language codes and the
 * current UI language. The lookups by plain key and by index settle on a language code and end in
 * the overload that takes one, which alone reads the tables. Until Init has run there are no
 * tables, so a lookup gives the missing-word text. Stripping diacritics is separate from all this
 * and uses no shared state.
 */
#include "core/LanguageManager.h"

#include <utf8proc.h>

#include <array>
#include <vector>

#include "core/ResourcesManager.h"
#include "core/Serialization.h"
#include "core/Word.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"

namespace lw {

namespace {

struct State {
  std::map<std::string, SerializableDictStrStr> loadedLanguages;
  bool ready = false;
};

// Built on first use, so it exists even if another file's static initialisation asks for it early.
State& S() {
  static State state;
  return state;
}

// The order the tables are filled in.
constexpr std::array<std::string_view, 10> kFillOrder{"en", "pt", "es", "de",      "fr",
                                                      "it", "ja", "zh", "zh-Hans", "zh-Hant"};

// Splits and leaves out empty pieces: "es::title" gives "es" and "title", while "es:" gives "es"
// alone.
std::vector<std::string> NonEmptyPieces(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t at = text.find(separator, start);
    const std::size_t end = at == std::string::npos ? text.size() : at;
    if (end > start) pieces.push_back(text.substr(start, end - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return pieces;
}

}  // namespace

const std::map<std::string, SerializableDictStrStr>& LanguageManager::loadedLanguages() { return S().loadedLanguages; }

bool LanguageManager::ready() { return S().ready; }

void LanguageManager::Init() {
  LoadDictionary();
  S().ready = true;
}

void LanguageManager::LoadDictionary() {
  const auto asset = ResourcesManager::Load<engine::TextAsset>(AssetsPath::Localization, "dictionary");
  const std::string source = ResourcesManager::FullPath(AssetsPath::Localization, "dictionary").value_or("dictionary");
  if (!asset) {
    engine::Log::Warning("LanguageManager: the dictionary " + source +
                         " is missing or cannot be read; every text shows its key");
    return;
  }
  // A rejected document is logged (with its line) by DecodeXML and leaves
  // every table empty: half a dictionary would hide which texts are wrong.
  if (auto words = Serialization::DecodeXML<std::vector<Word>>(asset->text, source)) {
    // Done before the tables are filled, since they take their texts from these words.
    for (Word& word : *words) word.ReplaceSpecial();
    for (std::string_view code : kFillOrder) {
      // The index operator creates the table on first use. Set runs in document order, which is
      // why a repeated id ends up with its last texts.
      SerializableDictStrStr& table = S().loadedLanguages[std::string(code)];
      for (const Word& word : *words) table.Set(word.id, word.GetWordString(code));
    }
  }
  // The tables were filled from the decoded words, so the asset's raw text need not stay in the
  // cache.
  ResourcesManager::Unload(asset);
}

std::string LanguageManager::GetWord(const std::string& key) {
  if (key.find(':') != std::string::npos) {
    const auto pieces = NonEmptyPieces(key, ':');
    // Needs exactly two pieces and a known code. "a:b:c" or "note:title" falls through and is
    // looked up whole, colon included.
    if (pieces.size() == 2 && ResourcesManager::IsLanguageCode(pieces[0])) return GetWord(pieces[0], pieces[1]);
  }
  return GetWord(ResourcesManager::currentLanguageCode(), key);
}

std::string LanguageManager::GetWord(int languageIndex, const std::string& key) {
  // With ten languages the valid indices are 0 to 9; 10 is logged once and then treated like -1.
  if (languageIndex >= ResourcesManager::kLanguageCount) {
    engine::Log::WarningOnce(
        "word-language-index:" + std::to_string(languageIndex),
        "GetWord: language index " + std::to_string(languageIndex) + " is past the table; the UI language is used");
    languageIndex = -1;
  }
  if (languageIndex < 0) return GetWord(ResourcesManager::currentLanguageCode(), key);
  return GetWord(std::string(ResourcesManager::availableLanguages[static_cast<std::size_t>(languageIndex)]), key);
}

std::string LanguageManager::GetWord(const std::string& languageCode, const std::string& key) {
  const auto table = S().loadedLanguages.find(languageCode);
  if (table != S().loadedLanguages.end())
    if (const std::string* text = table->second.Find(key)) return *text;
  if (embeedLanguageOnMissingWords) return languageCode + "[" + key + "]";
  return "[" + key + "]";
}

std::string LanguageManager::RemoveDiacritics(const std::string& text) {
  // These compare the whole text, so "ñ" gives "ns" but "año" goes through the general path below
  // and gives "ano".
  if (text == "ñ") return "ns";
  if (text == "ä") return "at";
  if (text == "ö") return "ot";
  if (text == "ü") return "ut";
  if (text == "ç") return "cs";
  if (text.empty()) return text;

  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto length = static_cast<utf8proc_ssize_t>(text.size());
  constexpr int kDecompose = UTF8PROC_STABLE | UTF8PROC_DECOMPOSE;
  // Canonical decomposition (form D) into code points.
  const utf8proc_ssize_t needed =
      utf8proc_decompose(bytes, length, nullptr, 0, static_cast<utf8proc_option_t>(kDecompose));
  // The call without a buffer only measures; a negative result is an error code, not a length.
  if (needed < 0) {
    engine::Log::WarningOnce("diacritics-invalid", "RemoveDiacritics: the text is not UTF-8; it is kept as it is");
    return text;
  }
  std::vector<utf8proc_int32_t> points(static_cast<std::size_t>(needed));
  if (utf8proc_decompose(bytes, length, points.data(), needed, static_cast<utf8proc_option_t>(kDecompose)) != needed)
    return text;

  // Drop the non-spacing marks.
  std::size_t count = 0;
  // Packs the kept points towards the front of the same buffer. count never passes the point being
  // read, so nothing unread is overwritten. "é" has become "e" plus an accent, and only "e" stays;
  // "が" likewise becomes "か", as its voicing mark is of the same category.
  for (utf8proc_int32_t point : points)
    if (utf8proc_category(point) != UTF8PROC_CATEGORY_MN) points[count++] = point;

  // Canonical composition (form C) of the rest, then back to UTF-8.
  constexpr int kCompose = UTF8PROC_STABLE | UTF8PROC_COMPOSE;
  // Needed for what decomposition split without making marks: a Korean syllable falls into several
  // letters, which are joined again here. The call works in place and returns the new length.
  const utf8proc_ssize_t composed = utf8proc_normalize_utf32(points.data(), static_cast<utf8proc_ssize_t>(count),
                                                             static_cast<utf8proc_option_t>(kCompose));
  if (composed < 0) return text;
  std::string out;
  // A code point takes at most four bytes in UTF-8, so one reservation is enough.
  out.reserve(static_cast<std::size_t>(composed) * 4);
  for (utf8proc_ssize_t i = 0; i < composed; ++i) {
    utf8proc_uint8_t encoded[4];
    const utf8proc_ssize_t size = utf8proc_encode_char(points[static_cast<std::size_t>(i)], encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
  }
  return out;
}

void LanguageManager::ResetStaticsForTests() { S() = State{}; }

LW_STATIC_RESET("LanguageManager", Game, [] { LanguageManager::ResetStaticsForTests(); })

}  // namespace lw
