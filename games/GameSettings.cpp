/*
 * Builds the shuffled word list a game plays from and looks up its texts, pictures and sounds by
 * word index and language index. Init turns a comma-separated pack selection into gameParts, sizes
 * objectParts to match and fixes languageOrder; then it raises onGameInit and hands over to
 * StartGame, which a mode can override. The lookups need Init to have run, and answer an index
 * outside the list with an empty result. Sound requests all end in SpeakWord. The static instance,
 * hasInit and onGameInit let other code find the game and wait for its list.
 */
#include "games/GameSettings.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/StaticState.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "packs/ThemePack.h"
#include "packs/ThemePackController.h"
#include "ui/UIEventHelper.h"

namespace lw {

engine::Ref<GameSettings> GameSettings::instance;
bool GameSettings::hasInit = false;
// Raised once by Init and then emptied, so a listener added after that waits for the next Init.
engine::Event<> GameSettings::onGameInit;

namespace {

const std::string kEmpty;

}  // namespace

// --- Part ---------------------------------------------------------------------------------

GameSettings::Part::Part(const ThemePack& pack, int index)
    : id(pack.words.at(static_cast<size_t>(index)).id),
      themePack(pack.id),
      word(pack.words.at(static_cast<size_t>(index))) {}

GameSettings::Part::Part(std::string segmentId, std::string themePackName, Word wordContent)
    : id(std::move(segmentId)), themePack(std::move(themePackName)), word(std::move(wordContent)) {}

// Keeps the pack's own word order; the mixing comes later, in ShuffleList.
std::vector<GameSettings::Part> GameSettings::Part::ExtractFromThemePack(const ThemePack& pack) {
  std::vector<Part> parts;
  parts.reserve(pack.words.size());
  for (size_t i = 0; i < pack.words.size(); ++i) parts.emplace_back(pack, static_cast<int>(i));
  return parts;
}

const std::string& GameSettings::Part::GetWordString(const std::string& language) const {
  return word.GetWordString(language);
}

// --- Lifecycle ----------------------------------------------------------------------------

void GameSettings::Awake() { instance = this; }

void GameSettings::OnDestroy() {
  hasInit = false;
  // Another component may have taken over the pointer in its own Awake; then it stays.
  if (instance.Get() == this) instance = nullptr;
}

GameSettings::Part GameSettings::currentPart() const {
  // An empty list leaves currentIndex at 0, which is outside it, so the caller gets a default
  // Part.
  return IsWordIndex(currentIndex) ? gameParts[static_cast<size_t>(currentIndex)] : Part{};
}

// --- Building the list ------------------------------------------------------------------------

std::vector<std::string> GameSettings::SplitSelection(const std::string& selection) {
  // Spaces are dropped wherever they stand and empty pieces are skipped: "a, b,,c" gives a, b and
  // c.
  std::vector<std::string> ids;
  std::string piece;
  for (const char c : selection) {
    if (c == ' ') continue;
    if (c == ',') {
      if (!piece.empty()) ids.push_back(std::move(piece));
      // A moved-from string has no guaranteed content, so it is cleared before the next id is
      // collected.
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) ids.push_back(std::move(piece));
  return ids;
}

std::vector<std::string> GameSettings::BuildLanguageOrder(const std::string& learningLanguage,
                                                          const std::string& systemLanguage) {
  constexpr int n = ResourcesManager::kLanguageCount;
  std::vector<std::string> codes(ResourcesManager::availableLanguages.begin(),
                                 ResourcesManager::availableLanguages.end());
  // A copy, since the keys are overwritten and sorted below while the shared table must stay as it
  // is.
  std::array<int, n> keys = ResourcesManager::availableLanguagesOrder;
  for (int i = 0; i < n; ++i) {
    if (codes[i] == systemLanguage) keys[i] = -1;
    // Tested second, so a language that is both learning and system gets -2 and still appears
    // once, in front. A code that matches no available language changes nothing.
    if (codes[i] == learningLanguage) keys[i] = -2;
  }
  // A bubble sort that moves codes along with their keys. With codes A, B, C and keys 0, 1, 2,
  // system A and learning C give keys -1, 1, -2, and the result is C, A, B. Equal keys keep their
  // order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 1; i < n; ++i)
      if (keys[i] < keys[i - 1]) {
        std::swap(keys[i], keys[i - 1]);
        std::swap(codes[i], codes[i - 1]);
        swapped = true;
      }
  }
  return codes;
}

void GameSettings::Init() { Init(selectedPacks); }

void GameSettings::Init(const std::string& selectedPacks_) {
  gameParts.clear();
  objectParts.clear();
  const ThemePackController* controller = ThemePackController::instance.Get();
  // Init still runs to its end in this case, so listeners and StartGame must cope with an empty
  // list.
  if (!controller) engine::Log::Warning("GameSettings: there is no pack catalogue; the word list stays empty");
  // An id named twice in the selection adds its words twice, and one the catalogue lacks adds
  // none.
  for (const std::string& id : SplitSelection(selectedPacks_)) {
    if (!controller) break;
    for (const ThemePack& pack : controller->packList)
      if (pack.id == id) {
        std::vector<Part> parts = Part::ExtractFromThemePack(pack);
        gameParts.insert(gameParts.end(), parts.begin(), parts.end());
      }
  }
  ShuffleList();
  currentIndex = 0;
  // One fresh entry per word; the memory game takes its word count from this size.
  objectParts.resize(gameParts.size());
  languageOrder = BuildLanguageOrder(Settings::learningLanguage(), ResourcesManager::GetStoredSystemLanguage());
  // Set before the event, so a listener that checks hasInit already finds it true.
  hasInit = true;
  if (!onGameInit.Empty()) onGameInit.Raise();
  onGameInit.Clear();
  // Comes last because a mode may deal from the list at once, as the memory game does.
  StartGame();
}

void GameSettings::ShuffleList() {
  const int n = static_cast<int>(gameParts.size());
  for (int i = 0; i < n; ++i) {
    // Drawn from the whole list, so an entry already passed can move again, and j may equal i.
    const int j = engine::Random::Range(0, n);
    std::swap(gameParts[static_cast<size_t>(i)], gameParts[static_cast<size_t>(j)]);
  }
}

// --- Moving through the list --------------------------------------------------------------------

void GameSettings::NextPart() {
  if (gameParts.empty()) return;
  // Wraps at the end: with three words, 2 is followed by 0.
  currentIndex = currentIndex + 1 >= static_cast<int>(gameParts.size()) ? 0 : currentIndex + 1;
}

void GameSettings::PreviousPart() {
  if (gameParts.empty()) return;
  // Wraps at the start: with three words, 0 is preceded by 2.
  currentIndex = currentIndex - 1 < 0 ? static_cast<int>(gameParts.size()) - 1 : currentIndex - 1;
}

// --- Texts, pictures and sounds -----------------------------------------------------------------------

std::string GameSettings::PackPlusId(int index) const {
  if (!IsWordIndex(index)) return "";
  const Part& part = gameParts[static_cast<size_t>(index)];
  return part.themePack + "/" + part.id;
}

std::string GameSettings::LanguageAt(int languageIndex) const {
  if (languageIndex < 0 || languageIndex >= static_cast<int>(languageOrder.size())) {
    // The key holds the index, so each wrong index is reported once. With an empty order even
    // index 0 lands here, and the range reads 0..-1.
    engine::Log::WarningOnce("game-language-index-" + std::to_string(languageIndex),
                             "GameSettings: language index " + std::to_string(languageIndex) +
                                 " is outside the game's language order (0.." +
                                 std::to_string(static_cast<int>(languageOrder.size()) - 1) + ")");
    return "";
  }
  return languageOrder[static_cast<size_t>(languageIndex)];
}

std::string GameSettings::GetWordString(int languageIndex) const { return GetWordString(languageIndex, currentIndex); }

std::string GameSettings::GetWordString(int languageIndex, int wordIndex) const {
  // Checked before the language, so a bad word index returns without any warning.
  if (!IsWordIndex(wordIndex)) return "";
  const std::string language = LanguageAt(languageIndex);
  if (language.empty()) return "";
  return gameParts[static_cast<size_t>(wordIndex)].word.GetWordString(language);
}

// Looks the key up in LanguageManager rather than in the word list, so no word index is needed.
std::string GameSettings::GetFromDict(int languageIndex, const std::string& key) const {
  const std::string language = LanguageAt(languageIndex);
  if (language.empty()) return "";
  return LanguageManager::GetWord(language, key);
}

std::shared_ptr<engine::Sprite> GameSettings::GetWordSprite() const { return GetWordSprite(currentIndex); }

std::shared_ptr<engine::Sprite> GameSettings::GetWordSprite(int index) const {
  if (!IsWordIndex(index)) return nullptr;
  auto sprite = ResourcesManager::Load<engine::Sprite>(AssetsPath::ThemePacksAssets, PackPlusId(index));
  // A bad index has already returned quietly; this warning is for a listed word without a picture,
  // once per word.
  if (!sprite)
    engine::Log::WarningOnce("word-picture " + PackPlusId(index), "GameSettings: the word " + PackPlusId(index) +
                                                                      " has no picture (ThemePacks/assets/" +
                                                                      PackPlusId(index) + ")");
  return sprite;
}

void GameSettings::SpeakWord(const std::string& name, int languageIndex) {
  const std::string language = LanguageAt(languageIndex);
  // LanguageAt has already warned about an index out of range.
  if (language.empty()) return;
  UIEventHelper* helper = UIEventHelper::instance();
  if (!helper) return;
  helper->TryPlaySound(name, language, AssetsPath::ThemePacksAudioLoc);
}

void GameSettings::PlayWordAudio(int languageIndex) {
  if (!IsWordIndex(currentIndex)) return;
  SpeakWord(PackPlusId(currentIndex), languageIndex);
}

void GameSettings::PlayWordAudioUnique(int languageIndex) {
  if (!IsWordIndex(currentIndex)) return;
  // The language index becomes part of the name: index 1 gives "pack/id,unique(771)".
  SpeakWord(PackPlusId(currentIndex) + ",unique(77" + std::to_string(languageIndex) + ")", languageIndex);
}

void GameSettings::PlayWordAudioCurrLang(int wordIndex) {
  if (!IsWordIndex(wordIndex)) return;
  // Language index 0 is the front of languageOrder: the learning language, if it is available.
  // currentIndex is left alone.
  SpeakWord(PackPlusId(wordIndex), 0);
}

void GameSettings::PlayWordAudioUniqueCurrLang(int wordIndex) {
  if (!IsWordIndex(wordIndex)) return;
  SpeakWord(PackPlusId(wordIndex) + ",unique(77)", 0);
}

// The base adds nothing; a mode overrides this to append its own fields to the dump.
void GameSettings::AddToDump(nlohmann::json&) const {}

// Statics outlive the component, so without this one test's selection, listeners and ready flag
// would reach the next.
void GameSettings::ResetStaticsForTests() {
  instance = nullptr;
  selectedPacks.clear();
  hasInit = false;
  onGameInit.Clear();
}

LW_REGISTER_COMPONENT(GameSettings) {
  // Init is overloaded, so the cast picks the version without arguments, which reads
  // selectedPacks.
  type.Field("currentIndex", &GameSettings::currentIndex)
      .Action("Init", static_cast<void (GameSettings::*)()>(&GameSettings::Init))
      .Action("NextPart", &GameSettings::NextPart)
      .Action("PreviousPart", &GameSettings::PreviousPart)
      .Action("PlayWordAudio", &GameSettings::PlayWordAudio)
      .Action("PlayWordAudioUnique", &GameSettings::PlayWordAudioUnique)
      .Action("PlayWordAudioCurrLang", &GameSettings::PlayWordAudioCurrLang)
      .Action("PlayWordAudioUniqueCurrLang", &GameSettings::PlayWordAudioUniqueCurrLang);
}

LW_STATIC_RESET("GameSettings", Game, [] { GameSettings::ResetStaticsForTests(); })

}  // namespace lw
