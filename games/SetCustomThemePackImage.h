#pragma once
// SetCustomThemePackImage: an image that shows the selected pack's cover, or
// the thumbnail of a random word of it. Put it next to a UI image.
//
// What a caller may rely on:
// - It fills itself once: at creation when the catalogue is ready, else on
//   the catalogue's readiness announcement.
// - Two RandomObject images of one pack never show the same thumbnail while
//   the pack has a word no such image shows; the search tries each word of
//   the pack at most once, in a random order, so it always ends. With every
//   word shown already it shows the least-shown one.
// - A thumbnail that cannot be loaded ends the search with nothing shown; a
//   selection that is not one pack (the mix) shows nothing. An image without
//   a picture draws nothing.
// - Every image of this class showing a picture counts it in `usedSprites`
//   (apart from SetThemePackAsset's counts); the last one destroyed hands it
//   back to the asset cache.

#include <map>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "games/PictureUsers.h"

namespace engine {
class Sprite;
}

namespace lw {

class SetCustomThemePackImage : public engine::Component {
 public:
  enum class ImageMode { OpenCover = 0, ClosedCover = 1, RandomObject = 2 };

  ImageMode mode = ImageMode::RandomObject;
  std::shared_ptr<engine::Sprite> sprite;
  static PictureUsers<> usedSprites;

  void SetAsset();

  static void ResetStaticsForTests() { usedSprites.clear(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::Sprite> FindRandomThumbnail(const std::string& packId) const;
  void ReleaseSprite();
  engine::EventHandle handle = 0;
  bool subscribed = false;
  bool counted = false;
};

}  // namespace lw
