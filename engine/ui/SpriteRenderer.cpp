/*
 * Turns a sprite into a single quad in the object's own space and keeps that mesh until the
 * sprite, colour, flips or bounds change.
 */
#include "engine/ui/SpriteRenderer.h"

#include "engine/scene/TypeRegistry.h"

namespace engine {

SpriteRenderer::~SpriteRenderer() { Sprite::LetGo(sprite); }

// The mesh and its built state are not copied, so the copy builds its own on first use.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : WorldRenderer(other), sprite(other.sprite), color(other.color), flipX(other.flipX), flipY(other.flipY) {}

Rect SpriteRenderer::localBounds() const {
  if (!sprite || sprite->missing()) return {};
  Vector2 size = sprite->size() / sprite->pixelsPerUnit;
  // The pivot is a fraction of the size: 200 pixels at 100 per unit with pivot 0.5 run from -1 to
  // 1.
  return {-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y};
}

Mesh& SpriteRenderer::GetWorldMesh(float) {
  Rect bounds = localBounds();
  if (built && builtSprite == sprite.get() && builtColor == color && builtFlipX == flipX && builtFlipY == flipY &&
      builtBounds == bounds)
    return mesh;
  built = true;
  builtSprite = sprite.get();
  builtColor = color;
  builtFlipX = flipX;
  builtFlipY = flipY;
  builtBounds = bounds;
  mesh.Clear();
  if (!sprite || sprite->missing() || !sprite->surface()) return mesh;
  // A flip swaps texture coordinates, not corners, so the sprite is mirrored within unchanged
  // bounds.
  Vector2 uvMin{flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f}, uvMax{flipX ? 0.0f : 1.0f, flipY ? 0.0f : 1.0f};
  mesh.AddQuad(bounds.min(), bounds.max(), uvMin, uvMax, Color32::From(color), mesh.TextureIndex(sprite.get()));
  return mesh;
}

LW_REGISTER_COMPONENT(WorldRenderer) { type.Field("sortingOrder", &WorldRenderer::sortingOrder); }

LW_REGISTER_COMPONENT(SpriteRenderer) {
  type.Base("WorldRenderer")
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY);
}

}  // namespace engine
