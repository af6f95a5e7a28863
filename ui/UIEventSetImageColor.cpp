/*
 * Looks up the Image once in Awake, then sends both the initial choice and later ones through
 * SetColor, which does the checking.
 */
#include "ui/UIEventSetImageColor.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"

namespace lw {

void UIEventSetImageColor::Awake() {
  image = GetComponent<engine::Image>();
  // Without `random`, an empty list still yields index 0, which SetColor refuses because 0 >= 0.
  const int index = random ? engine::Random::Range(0, static_cast<int>(colorList.size())) : 0;
  SetColor(index);
}

void UIEventSetImageColor::SetColor(int index) {
  engine::Image* target = image.Get();
  // This test precedes the index check, so without an image even a bad index goes unreported.
  if (!target) return;
  if (index < 0 || index >= static_cast<int>(colorList.size())) {
    engine::Log::Warning("UIEventSetImageColor " + engine::Engine::Describe(gameObject()) + ": no colour at index " +
                         std::to_string(index) + " (the list holds " + std::to_string(colorList.size()) + ")");
    return;
  }
  target->color = colorList[static_cast<size_t>(index)];
}

LW_REGISTER_COMPONENT(UIEventSetImageColor) {
  type.Field("random", &UIEventSetImageColor::random)
      .Field("colorList", &UIEventSetImageColor::colorList)
      .Action("SetColor", &UIEventSetImageColor::SetColor);
}

}  // namespace lw
