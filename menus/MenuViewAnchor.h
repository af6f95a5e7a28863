#pragma once
// MenuViewAnchor: keeps a scene object (a group of the menu's toys or
// decorations) at a height fixed to the camera's view, so that pictures meant
// for the top or the bottom of the screen stay there on tall and on wide
// screens alike. Only its world y changes: x and z stay its own (a group that
// follows the menu's strip keeps scrolling).
//
// What a caller may rely on:
// - Each frame world y := the view's bottom + anchorY x the view's height +
//   offsetY, written only when it changes.
// - With minViewHeight > 0 its children are switched on only while the view
//   is at least that many world units tall: pictures meant for the extra room
//   of a tall screen (4:3) are not squeezed onto a wide one. Put the pictures
//   in a holder under the anchor: the menu turns the pictures themselves on
//   and off.

#include "engine/scene/Component.h"

namespace lw {

class MenuViewAnchor : public engine::Component {
 public:
  float anchorY = 0.5f;     // 0 the view's bottom edge, 1 its top edge
  float offsetY = 0;        // world units from there
  float minViewHeight = 0;  // 0: the children show on any screen

  // The world y it keeps for the current view.
  float TargetY() const;
  // Whether its children show on the current view.
  bool Fits() const;

 protected:
  void Start() override { Place(); }
  void Update() override { Place(); }

 private:
  void Place();
};

}  // namespace lw
