#include "games/MatchLetterController.h"

#include <algorithm>
#include <cmath>

#include "core/ResourcesManager.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/GameSettings.h"
#include "games/MatchGamePart.h"
#include "games/MatchText.h"
#include "ui/UIEventHelper.h"

namespace lw {

void MatchLetterController::SetAsset() {
  for (auto& slot : letters)
    if (slot) engine::Destroy(slot.Get());
  letters.clear();
  characters.clear();
  MatchGamePart* part = matchGamePart.Get();
  // The page's lists are cleared before the game is looked up, so a rebuild that stops early
  // leaves no targets pointing at destroyed slots.
  if (part) {
    part->letters.clear();
    part->lettersRects.clear();
  }
  GameSettings* game = Game();
  if (!game) return;

  const MatchText::Cut cut =
      MatchText::CutLongPhrase(MatchText::GameText(game->GetWordString(languageIndex, wordIndex)));
  if (engine::Text* leading = extra.Get()) {
    leading->text = cut.cut ? engine::Unicode::ToUpper(cut.leading) : "";
    leading->gameObject()->SetActive(cut.cut);
  }

  const auto source = MatchGamePart::LoadObject("MatchLetter");
  if (!source) return;
  const std::vector<std::string> chars = engine::Unicode::Characters(cut.text);
  for (size_t i = 0; i < chars.size(); ++i) {
    const std::string& c = chars[i];
    engine::GameObject* slot = engine::Instantiate(*source, gameObject());
    // Skips every list, which keeps them in step.
    if (!slot) continue;
    slot->name = std::to_string(i);
    // Taken before Layout resizes the slot, so later layouts still start from the template's own
    // size.
    if (i == 0 && slot->rectTransform()) templateSize = slot->rectTransform()->sizeDelta();
    slot->transform()->SetLocalScale({1, 1, 1});
    engine::Text* label = slot->GetComponentInChildren<engine::Text>(true);
    if (label) label->text = engine::Unicode::ToUpper(c);
    if (MatchText::IsPrefilled(c)) {
      if (auto* image = slot->GetComponent<engine::Image>()) image->color = image->color.WithAlpha(0);
      if (label) label->color = filledColor;
    } else if (part) {
      // Both lists grow together, so one index names the same target in each. That index is not
      // the slot's: if the second of three characters is pre-filled, the third is slot 2 but
      // target 1. A target's label keeps its colour until PinAnimation gives it the pin's.
      part->letters.push_back(c);
      part->lettersRects.push_back(slot);
    }
    letters.push_back(slot);
    characters.push_back(c);
  }
  Layout();
}

void MatchLetterController::Update() {
  // The window may change shape: the row follows the controller's width.
  if (rect() && rect()->rect().width != laidOutWidth) Layout();
}

// Slots side by side, centred; shrunk evenly when the row would be wider
// than the controller.
void MatchLetterController::Layout() {
  const int n = static_cast<int>(letters.size());
  const float templateWidth = templateSize.x, templateHeight = templateSize.y;
  if (!rect()) return;
  const float room = rect()->rect().width;
  // Stored before the early return below, or an empty row would be laid out again every frame.
  laidOutWidth = room;
  if (n == 0 || templateWidth <= 0) return;
  float width = templateWidth;
  // Eight slots in a room of 600 with spacing 12 get at most (600 - 84) / 8 = 64.5 each.
  if (room > 0) width = std::min(width, (room - spacing * static_cast<float>(n - 1)) / static_cast<float>(n));
  // Spacing alone can use up a narrow room; this keeps the width from reaching zero or below.
  width = std::max(width, 1.0f);
  const float height = templateHeight * width / templateWidth;
  const float pitch = width + spacing;
  for (int i = 0; i < n; ++i) {
    engine::GameObject* slot = letters[static_cast<size_t>(i)].Get();
    if (!slot) continue;
    engine::RectTransform* rt = slot->rectTransform();
    if (!rt) continue;
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    rt->SetSizeDelta({width, height});
    // Offsets are symmetric about the centre: four slots at pitch 112 stand at -168, -56, 56 and
    // 168.
    rt->SetAnchoredPosition({pitch * (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f), 0});
  }
}

float MatchLetterController::SlotPitch() const {
  std::vector<engine::Vector3> centres;
  const engine::GameObject* only = nullptr;
  for (const auto& ref : letters)
    if (const engine::GameObject* slot = ref.Get(); slot && !slot->IsDestroying()) {
      centres.push_back(slot->transform()->position());
      only = slot;
    }
  if (centres.size() >= 2) return engine::Vector2::Distance({centres[0].x, centres[0].y}, {centres[1].x, centres[1].y});
  if (!only || !only->rectTransform()) return 0;
  return only->rectTransform()->rect().width * std::fabs(only->transform()->lossyScale().x);
}

void MatchLetterController::PlaySound(const std::string& letter) {
  UIEventHelper* helper = UIEventHelper::instance();
  if (!helper) return;
  const MatchGamePart* part = matchGamePart.Get();
  // LetterLanguageOf accepts a null game, so the result of Game() is passed on untested.
  helper->TryPlaySound("alphabet/" + letter, MatchGamePart::LetterLanguageOf(part ? part->Game() : Game()),
                       AssetsPath::LocalizationAudio);
}

LW_REGISTER_COMPONENT(MatchLetterController) {
  type.Field("languageIndex", &MatchLetterController::languageIndex)
      .Field("wordIndex", &MatchLetterController::wordIndex)
      .Field("letters", &MatchLetterController::letters)
      .Field("extra", &MatchLetterController::extra)
      .Field("filledColor", &MatchLetterController::filledColor)
      .Field("matchGamePart", &MatchLetterController::matchGamePart)
      .Field("spacing", &MatchLetterController::spacing)
      .Action("SetAsset", &MatchLetterController::SetAsset)
      .Action("PlaySound", &MatchLetterController::PlaySound);
}

}  // namespace lw
