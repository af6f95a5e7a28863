/*
 * Applies a game mode's colour and sprite to a list of images, once at creation from the manager's
 * selected mode and again whenever SetTheme is called. Without a usable manager, creation leaves
 * the images untouched, native size included.
 */
#include "ui/UISetImageTheme.h"

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "ui/ScreenManager.h"

namespace lw {

void UISetImageTheme::Awake() {
  ScreenManager* manager = ScreenManager::instance.Get();
  if (manager && !manager->IsDestroying()) SetTheme(manager->selectedGameMode);
}

void UISetImageTheme::SetTheme(int mode) {
  const engine::Color* color = mode == 1 ? &theme1Color : mode == 2 ? &theme2Color : mode == 3 ? &theme3Color : nullptr;
  // Points at the member, not the sprite: null means the mode has no theme and pictures stay,
  // while a pointer to an empty member clears them.
  const std::shared_ptr<engine::Sprite>* sprite = mode == 1   ? &theme1Sprite
                                                  : mode == 2 ? &theme2Sprite
                                                  : mode == 3 ? &theme3Sprite
                                                              : nullptr;
  for (const auto& ref : images) {
    engine::Image* image = ref.Get();
    if (!image) continue;
    if (replaceColor && color) {
      // Theme colour (1, 0, 0, 1) on an image with alpha 0.5 gives (1, 0, 0, 0.5), so a fade in
      // progress survives.
      const engine::Color next{color->r, color->g, color->b, image->color.a};
      if (!(next.r == image->color.r && next.g == image->color.g && next.b == image->color.b)) image->color = next;
    }
    if (replaceSprite && sprite && image->sprite != *sprite) image->sprite = *sprite;
    // Comes after the sprite assignment so that the size is taken from the new picture.
    if (setNativeSize) image->SetNativeSize();
  }
}

LW_REGISTER_COMPONENT(UISetImageTheme) {
  type.Field("images", &UISetImageTheme::images)
      .Field("replaceColor", &UISetImageTheme::replaceColor)
      .Field("theme1Color", &UISetImageTheme::theme1Color)
      .Field("theme2Color", &UISetImageTheme::theme2Color)
      .Field("theme3Color", &UISetImageTheme::theme3Color)
      .Field("replaceSprite", &UISetImageTheme::replaceSprite)
      .Field("theme1Sprite", &UISetImageTheme::theme1Sprite)
      .Field("theme2Sprite", &UISetImageTheme::theme2Sprite)
      .Field("theme3Sprite", &UISetImageTheme::theme3Sprite)
      .Field("setNativeSize", &UISetImageTheme::setNativeSize)
      .Action("SetTheme", &UISetImageTheme::SetTheme);
}

}  // namespace lw
