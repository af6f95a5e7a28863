#pragma once
// HorizontalLayout: places its active children side by side, left to right
// (or right to left with reverseArrangement), `spacing` apart, inside the
// rect less its padding; the row as a whole, and each child across it, sit by
// childAlignment. Children keep their sizes, except that childControlWidth
// shares the inner width out equally and childControlHeight gives each child
// the inner height.

#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalLayout : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool reverseArrangement = false;

  void ApplyLayout() override;
};

}  // namespace engine
