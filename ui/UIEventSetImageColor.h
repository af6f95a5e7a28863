#pragma once
// UIEventSetImageColor: gives the image on its object one colour of a list,
// at creation either the first or (with `random`) one at random, later by
// index. An index outside the list is refused with a warning.

#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Image;
}

namespace lw {

class UIEventSetImageColor : public engine::Component {
 public:
  engine::Ref<engine::Image> image;  // the image on the same object, found at creation
  bool random = false;
  std::vector<engine::Color> colorList{engine::Color{0, 0, 0, 0}};

  void SetColor(int index);

 protected:
  void Awake() override;
};

}  // namespace lw
