#pragma once
// A version label that exists only in development builds: in a release build
// it removes its object (text or not); in a development build it writes "v"
// and the app version into the text element of its own object, if there is
// one, and otherwise changes nothing.
//
// The text element is the first other component on the object whose
// registered type has a field "text" (the UI text and the 3D text mesh).

#include "engine/scene/Component.h"

namespace lw {

class VersionChecker : public engine::Component {
 protected:
  void Awake() override;
};

}  // namespace lw
