#include "games/FlashcardsLetterController.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/scene/ActionList.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/GameFlashcards.h"
#include "games/GameSettings.h"
#include "ui/DynamicUI.h"
#include "ui/UIEventHelper.h"

namespace lw {

namespace {

const char* const kLetterTemplate = "FlashcardsLetter";
constexpr float kSpaceWidth = 0.5f;  // a space takes half a letter

// One arrangement of the row: where each line starts.
struct Lines {
  std::vector<int> starts;  // first character of each line
};

}  // namespace

// [SECTION] Building the row -------------------------------------------------------------------

void FlashcardsLetterController::Init(int index) {
  // Stored before the wait starts, because SetAsset reads wordIndex whenever it comes to run.
  wordIndex = index;
  ready.RunWhenReady([this] { SetAsset(); });
}

// The waiting callback holds a bare this, so it must not outlive the controller.
void FlashcardsLetterController::OnDestroy() { ready.Cancel(); }

void FlashcardsLetterController::SetAsset() {
  for (auto& letter : letters)
    if (engine::GameObject* o = letter.Get()) engine::Destroy(o);
  letters.clear();
  laidOut.clear();

  const GameSettings* game = GameFlashcards::flashcards.Get();
  if (!game) game = GameSettings::instance.Get();
  if (!game) return;
  const std::string word = engine::Unicode::ToLower(game->GetWordString(languageIndex, wordIndex));
  std::shared_ptr<const engine::Template> source;
  if (const auto path = ResourcesManager::FullPath(AssetsPath::Objects, kLetterTemplate))
    source = engine::Template::Load(*path);
  if (!source) return;

  std::vector<std::string> characters = engine::Unicode::Characters(word);
  // A row builds one object a character and weighs its line breaks: a word
  // past the limit (one the packs file could not have given) shows its first
  // characters only.
  if (characters.size() > static_cast<size_t>(engine::limits::kLetterRow)) {
    engine::Log::WarningOnce("flashcards-long-word " + std::to_string(wordIndex),
                             "FlashcardsLetterController: the word " + std::to_string(wordIndex) + " has " +
                                 engine::limits::Count(characters.size()) + " characters; its row shows the first " +
                                 std::to_string(engine::limits::kLetterRow));
    characters.resize(static_cast<size_t>(engine::limits::kLetterRow));
  }
  size_t colour = 0;
  for (size_t k = 0; k < characters.size(); ++k) {
    engine::GameObject* letter = engine::Instantiate(*source, gameObject());
    if (!letter) return;
    letter->name = std::to_string(k);
    letter->transform()->SetLocalScale({1, 1, 1});
    const std::string& c = characters[k];
    if (auto* text = letter->GetComponentInChildren<engine::Text>(true)) text->text = engine::Unicode::ToUpper(c);
    auto* press = letter->GetComponent<DynamicUI>();
    if (engine::Unicode::IsLetter(c)) {
      if (auto* text = letter->GetComponentInChildren<engine::Text>(true); text && !palette.empty())
        text->color = palette[colour++ % palette.size()];
      if (press)
        press->onExecute.AddCall(this, "PlaySound", nlohmann::json::array({LanguageManager::RemoveDiacritics(c)}),
                                 "..");
    } else {
      // Spaces, hyphens and apostrophes: shown plainly, silent, no tile.
      if (auto* tile = letter->GetComponent<engine::Image>()) tile->SetEnabled(false);
      if (press) press->respondClick = false;
    }
    letters.emplace_back(letter);
  }
  Layout(characters);
}

// [SECTION] Layout ---------------------------------------------------------------------------------

void FlashcardsLetterController::LateUpdate() {
  const engine::RectTransform* area = rect();
  if (!area || laidOut.empty()) return;
  const engine::Vector2 size = area->rect().size();
  if (size.x != laidOutSize.x || size.y != laidOutSize.y) Layout(laidOut);
}

// Chooses the arrangement with the largest letters and places every object. The characters and the
// rectangle's size are recorded before the early return, so LateUpdate does not try again each
// frame while nothing has changed.
void FlashcardsLetterController::Layout(const std::vector<std::string>& characters) {
  engine::RectTransform* area = rect();
  // Rows are built at most limits::kLetterRow long (SetAsset), so the
  // choices of breaks weighed below stay few.
  const int n = static_cast<int>(characters.size());
  laidOut = characters;
  if (area) laidOutSize = area->rect().size();
  if (!area || n == 0 || static_cast<int>(letters.size()) != n) return;
  const float width = area->rect().width, height = area->rect().height;
  // Gaps are kept as fractions of a letter so that they shrink along with it: spacing 14 at
  // letterSize 190 is about 0.074 of a letter. A letterSize of 0 gives no gaps instead of a
  // division by zero.
  const float gapRatio = letterSize > 0 ? spacing / letterSize : 0;
  const float lineRatio = letterSize > 0 ? lineSpacing / letterSize : 0;
  std::vector<bool> isSpace(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) isSpace[static_cast<size_t>(k)] = characters[static_cast<size_t>(k)] == " ";

  // Width of characters [from, to) in letters, a break's space left out.
  auto units = [&](int from, int to) {
    while (to > from && isSpace[static_cast<size_t>(to - 1)]) --to;
    // Gaps lie between neighbours, so there is one fewer than there are characters. "ab cd" is 4
    // letters, half a letter for the space and 4 gaps of 0.074, about 4.79 letters wide.
    float u = 0;
    for (int k = from; k < to; ++k) u += isSpace[static_cast<size_t>(k)] ? kSpaceWidth : 1;
    return u + gapRatio * static_cast<float>(std::max(0, to - from - 1));
  };
  // The letter size an arrangement allows, and its widest line.
  auto measure = [&](const Lines& lines, float& widest) {
    const int count = static_cast<int>(lines.starts.size());
    widest = 0;
    for (int l = 0; l < count; ++l)
      widest = std::max(widest, units(lines.starts[static_cast<size_t>(l)],
                                      l + 1 < count ? lines.starts[static_cast<size_t>(l + 1)] : n));
    // The size is the smallest of three limits: letterSize, the width shared by the widest line,
    // and the height shared by the lines and their gaps. With the default sizes in a 900 by 200
    // rectangle, "ab cd" on one line gets 900 / 4.79, about 188; on two lines the height allows
    // only 200 / 2.084, about 96, so one line wins.
    float s = letterSize;
    if (widest > 0) s = std::min(s, width / widest);
    s = std::min(s, height / (static_cast<float>(count) + lineRatio * static_cast<float>(count - 1)));
    return s;
  };

  // Candidates: one line, then breaks after spaces (every choice of up to
  // maxLines - 1 of them), then, for a row still too small, even breaks
  // anywhere. The largest letters win; of equal ones, fewer lines, then the
  // evener ones.
  std::vector<int> breaks;  // characters after a space
  // In a run of spaces only the last one gives a break, so no line begins with a space. "ab cd"
  // yields the single break 3.
  for (int k = 0; k + 1 < n; ++k)
    if (isSpace[static_cast<size_t>(k)] && !isSpace[static_cast<size_t>(k + 1)]) breaks.push_back(k + 1);
  Lines best{{0}};
  float bestWidest = 0;
  float bestSize = measure(best, bestWidest);
  auto consider = [&](const Lines& lines) {
    float widest = 0;
    const float s = measure(lines, widest);
    // Sizes within 0.01 count as equal, so rounding noise cannot decide between two arrangements;
    // the line count and then the widest line do.
    const bool tie = s > bestSize - 0.01f && s <= bestSize + 0.01f;
    const size_t count = lines.starts.size(), bestCount = best.starts.size();
    if (s > bestSize + 0.01f || (tie && (count < bestCount || (count == bestCount && widest < bestWidest - 0.01f)))) {
      best = lines;
      bestSize = s;
      bestWidest = widest;
    }
  };
  // One line fewer than maxLines is the number of breaks; the two loops below place at most two,
  // which makes three lines.
  const int maxBreaks = std::max(0, maxLines - 1);
  for (size_t a = 0; a < breaks.size() && maxBreaks >= 1; ++a) {
    consider(Lines{{0, breaks[a]}});
    for (size_t b = a + 1; b < breaks.size() && maxBreaks >= 2; ++b) consider(Lines{{0, breaks[a], breaks[b]}});
  }
  if (bestSize < minLetterSize)
    for (int lines = 2; lines <= maxLines; ++lines) {
      Lines even{{0}};
      // The added lines / 2 rounds the break to the nearest character: 7 characters on 2 lines
      // break at (7 + 1) / 2 = 4, giving lines of 4 and 3.
      for (int l = 1; l < lines; ++l) even.starts.push_back((n * l + lines / 2) / lines);
      consider(even);
    }

  // Place each line centred, the block centred in the rectangle.
  const float s = std::max(1.0f, bestSize);
  const float gap = gapRatio * s, lineGap = lineRatio * s;
  const int lineCount = static_cast<int>(best.starts.size());
  const float blockHeight = s * static_cast<float>(lineCount) + lineGap * static_cast<float>(lineCount - 1);
  for (int l = 0; l < lineCount; ++l) {
    const int from = best.starts[static_cast<size_t>(l)];
    const int to = l + 1 < lineCount ? best.starts[static_cast<size_t>(l + 1)] : n;
    const float lineWidth = units(from, to) * s;
    float x = -lineWidth / 2;
    // Anchors and pivots are centred, so y is measured from the middle of the rectangle, upwards.
    // Two lines of size 100 with a gap of 8 make a block of 208, with centres at 54 and -54.
    const float y = blockHeight / 2 - s / 2 - static_cast<float>(l) * (s + lineGap);
    int end = to;  // the spaces a line breaks at take no room
    while (end > from && isSpace[static_cast<size_t>(end - 1)]) --end;
    for (int k = from; k < to; ++k) {
      engine::GameObject* letter = letters[static_cast<size_t>(k)].Get();
      if (!letter) continue;
      const bool space = isSpace[static_cast<size_t>(k)];
      const float w = k >= end ? 0 : space ? kSpaceWidth * s : s;
      engine::RectTransform* rt = letter->rectTransform();
      if (!rt) continue;
      // The height set by the previous layout, or the template's on the first pass. It has to be
      // read before SetSizeDelta overwrites it; going from 190 to 95 halves the font.
      const float nominal = rt->sizeDelta().y > 0 ? rt->sizeDelta().y : s;
      if (auto* text = letter->GetComponentInChildren<engine::Text>(true)) text->fontSize *= s / nominal;
      rt->SetAnchorMin({0.5f, 0.5f});
      rt->SetAnchorMax({0.5f, 0.5f});
      rt->SetPivot({0.5f, 0.5f});
      rt->SetSizeDelta({w, s});
      // x is the left edge of the next object and the pivot is central, hence the half width.
      // Spaces at a line's end are parked at its right edge with no width.
      rt->SetAnchoredPosition({k >= end ? lineWidth / 2 : x + w / 2, y});
      x += k >= end ? 0 : w + gap;
      if (auto* press = letter->GetComponent<DynamicUI>()) press->ResetAnchor();
    }
  }
}

// [SECTION] Sounds -------------------------------------------------------------------------------------

void FlashcardsLetterController::PlaySound(const std::string& letter) {
  // Done before the empty check, so even a call with no letter counts as activity.
  if (GameFlashcards* game = GameFlashcards::flashcards.Get()) game->ResetInputCD();
  if (letter.empty()) return;
  UIEventHelper* helper = UIEventHelper::instance();
  if (!helper) return;
  // Letter "a" asks for "alphabet/a,unique(a)", which ties the unique id to the letter.
  helper->TryPlaySound("alphabet/" + letter + ",unique(" + letter + ")", Settings::learningLanguage(),
                       AssetsPath::LocalizationAudio);
}

// Takes the first PlaySound call with a string argument, so other calls on the same object do not
// matter.
std::string FlashcardsLetterController::SoundOf(const engine::GameObject& letter) {
  const auto* press = letter.GetComponent<DynamicUI>();
  if (!press) return "";
  for (const engine::ActionEntry& e : press->onExecute.Entries())
    if (e.call == "PlaySound" && e.args.is_array() && !e.args.empty() && e.args[0].is_string())
      return e.args[0].get<std::string>();
  return "";
}

// The PlaySound action name must stay the same as the one SetAsset attaches to the letters and
// SoundOf looks for.
LW_REGISTER_COMPONENT(FlashcardsLetterController) {
  type.Field("languageIndex", &FlashcardsLetterController::languageIndex)
      .Field("wordIndex", &FlashcardsLetterController::wordIndex)
      .Field("letters", &FlashcardsLetterController::letters)
      .Field("letterSize", &FlashcardsLetterController::letterSize)
      .Field("minLetterSize", &FlashcardsLetterController::minLetterSize)
      .Field("spacing", &FlashcardsLetterController::spacing)
      .Field("lineSpacing", &FlashcardsLetterController::lineSpacing)
      .Field("maxLines", &FlashcardsLetterController::maxLines)
      .Field("palette", &FlashcardsLetterController::palette)
      .Action("PlaySound", &FlashcardsLetterController::PlaySound)
      .Action("SetAsset", &FlashcardsLetterController::SetAsset);
}

}  // namespace lw
