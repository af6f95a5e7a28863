#pragma once
// StoreButton: a button that leads to a store page; it switches its object
// off at creation when StoreLinks has no address for that page, so no button
// ever leads nowhere.

#include "engine/scene/Component.h"

namespace lw {

class StoreButton : public engine::Component {
 public:
  enum class Page { Game = 0, Maker = 1 };
  Page page = Page::Game;

 protected:
  void Awake() override;
};

}  // namespace lw
