#pragma once
// SetLocalizedImage: an image whose picture comes from the language's own
// picture folder ("Localization/<language>/Textures/"), for the UI language
// or the learning language, and follows it. Put it next to a UI image or a
// sprite renderer in a template.
//
// What a caller may rely on:
// - It listens to one notification only: the learning-language one when
//   `learningLanguage` is set, else the UI-language one.
// - `specialKey` is used instead of `key` while the catalogue holds a special
//   pack, and only when it is not empty.
// - A missing picture clears the image (nothing is drawn, not a blank box)
//   and the sprite renderer; the next picture found shows again.
// - While no learning language is chosen, a learning-language image shows
//   the UI language's picture.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace lw {

class SetLocalizedImage : public engine::Component {
 public:
  std::string key;
  std::string specialKey;
  bool learningLanguage = false;

  // `specialKey` while the catalogue holds a special pack and it is set,
  // else `key`.
  const std::string& selectedKey() const;
  // Loads the picture and shows it.
  void SetTexture();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::EventHandle handle = 0;
  bool subscribedToLearning = false;
  bool subscribed = false;
};

}  // namespace lw
