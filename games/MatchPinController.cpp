#include "games/MatchPinController.h"

#include <algorithm>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "engine/math/Random.h"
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
#include "ui/DynamicUI.h"
#include "ui/UIEventHelper.h"

namespace lw {

namespace {

// Half of h × 2/√3: the spacing of hexagonal tiles a row high.
constexpr float kHexStep = 1.1547f * 0.5f;

}  // namespace

MatchPinController::Pin* MatchPinController::PinOf(const engine::GameObject* object) {
  for (Pin& pin : pins)
    if (object && pin.object.Get() == object) return &pin;
  return nullptr;
}

void MatchPinController::SetAsset() {
  for (auto& pin : letters)
    if (pin) engine::Destroy(pin.Get());
  letters.clear();
  pins.clear();
  GameSettings* game = Game();
  engine::RectTransform* own = rect();
  if (!game || !own) return;

  const std::string text =
      MatchText::CutLongPhrase(MatchText::GameText(game->GetWordString(languageIndex, wordIndex))).text;
  const auto source = MatchGamePart::LoadObject("MatchPin");
  if (!source) return;

  const float h = own->rect().height;
  const float step = h * kHexStep;

  // Each character index goes in at a random place of the list so far (its
  // end included): the order the pins are set out in.
  const std::vector<std::string> chars = engine::Unicode::Characters(text);
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(chars.size()); ++i) {
    if (MatchText::IsPrefilled(chars[static_cast<size_t>(i)])) continue;
    const int at = engine::Random::Range(0, static_cast<int>(order.size()) + 1);
    order.insert(order.begin() + at, i);
  }

  const int n = static_cast<int>(order.size());
  MatchGamePart* part = matchGamePart.Get();
  for (int k = 0; k < n; ++k) {
    const std::string& letter = chars[static_cast<size_t>(order[static_cast<size_t>(k)])];
    engine::GameObject* pin = engine::Instantiate(*source, gameObject());
    if (!pin) continue;
    pin->name = std::to_string(k);
    engine::RectTransform* rt = pin->rectTransform();
    if (!rt) continue;
    rt->SetLocalScale({1, 1, 1});
    rt->SetAnchorMin({0.5f, 1});
    rt->SetAnchorMax({0.5f, 0});
    rt->SetAnchoredPosition(
        {step * static_cast<float>(k) - step * static_cast<float>(n - 1) * 0.5f, -h * static_cast<float>(k % 2)});
    if (auto* image = pin->GetComponent<engine::Image>()) {
      image->SetNativeSize();
      // Along each row of the honeycomb, then on from the middle of the
      // list in the lower row: no two touching pins share a tint.
      if (!pinColors.empty()) image->color = pinColors[static_cast<size_t>(k / 2 + (k % 2) * 3) % pinColors.size()];
    }
    // Without a picture the size stays the template's; the anchors must
    // still meet at the top centre, not span the controller upside down.
    if (rt->anchorMax() != rt->anchorMin()) rt->SetAnchorMax(rt->anchorMin());
    if (auto* label = pin->GetComponentInChildren<engine::Text>(true)) label->text = engine::Unicode::ToUpper(letter);
    if (auto* press = pin->GetComponent<DynamicUI>()) {
      press->ResetAnchor();
      engine::Ref<MatchGamePart> page = part;
      engine::Ref<engine::GameObject> self = pin;
      engine::Ref<DynamicUI> held = press;
      press->onPointerUp.Add([page, self, held, letter] {
        if (!page || !self) return;
        // A tap is the child asking which letter this is: it is said, and
        // the pin stays where it rests, however near a slot that is.
        if (held && held->dragAmount < DynamicUI::kTapTravel) {
          page->PlayLetterSound(LanguageManager::RemoveDiacritics(letter));
          return;
        }
        page->OnReleasePin(self->rectTransform(), letter);
      });
    }
    letters.push_back(pin);
    pins.push_back(Pin{letter, pin, order[static_cast<size_t>(k)], false, -1});
  }

  // As wide as the row of pin centres; never negative.
  const float width = std::max(0.0f, step * static_cast<float>(n - 1));
  const engine::Vector2 delta = own->sizeDelta();
  own->SetSizeDelta({delta.x + width - own->rect().width, delta.y});
}

void MatchPinController::PlaySound(const std::string& letter) {
  UIEventHelper* helper = UIEventHelper::instance();
  if (!helper) return;
  helper->TryPlaySound("alphabet/" + LanguageManager::RemoveDiacritics(letter), MatchGamePart::LetterLanguageOf(Game()),
                       AssetsPath::LocalizationAudio);
}

LW_REGISTER_COMPONENT(MatchPinController) {
  type.Field("languageIndex", &MatchPinController::languageIndex)
      .Field("wordIndex", &MatchPinController::wordIndex)
      .Field("letters", &MatchPinController::letters)
      .Field("matchGamePart", &MatchPinController::matchGamePart)
      .Field("pinColors", &MatchPinController::pinColors)
      .Action("SetAsset", &MatchPinController::SetAsset)
      .Action("PlaySound", &MatchPinController::PlaySound);
}

}  // namespace lw
