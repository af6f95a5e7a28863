#pragma once
// UISetImageTheme: swaps the colour and/or picture of a list of images by
// game mode (1..3). At creation it follows the screen manager's selected
// mode. Mode 0 (the menus) and any other mode leave colours and pictures as
// they are; setNativeSize applies whatever the mode.

#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Image;
}

namespace lw {

class UISetImageTheme : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Image>> images;
  bool replaceColor = false;
  engine::Color theme1Color = engine::Color::white();
  engine::Color theme2Color = engine::Color::white();
  engine::Color theme3Color = engine::Color::white();
  bool replaceSprite = false;
  std::shared_ptr<engine::Sprite> theme1Sprite;
  std::shared_ptr<engine::Sprite> theme2Sprite;
  std::shared_ptr<engine::Sprite> theme3Sprite;
  bool setNativeSize = false;

  // Colours keep each image's own alpha; an unset theme sprite clears the
  // picture.
  void SetTheme(int mode);

 protected:
  void Awake() override;
};

}  // namespace lw
