#pragma once
// SpriteRenderer: a sprite drawn in world space, tinted by its colour, its
// size being the sprite's pixels divided by its pixels per unit, placed by
// the sprite's pivot at the object's position. Without a sprite (or with a
// missing one) it draws nothing.

#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/WorldRenderer.h"

namespace engine {

class SpriteRenderer : public WorldRenderer {
 public:
  SpriteRenderer() = default;
  SpriteRenderer(const SpriteRenderer& other);
  ~SpriteRenderer() override;  // a big picture it held last goes on the loading thread (Sprite::LetGo)

  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false, flipY = false;

  // The sprite's rectangle in the object's own space (empty without one).
  Rect localBounds() const;

  Mesh& GetWorldMesh(float pixelsPerUnit) override;

 private:
  Mesh mesh;
  const Sprite* builtSprite = nullptr;
  Color builtColor;
  bool builtFlipX = false, builtFlipY = false, built = false;
  Rect builtBounds;
};

}  // namespace engine
