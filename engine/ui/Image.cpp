/*
 * Turns a sprite and a rectangle into quads: one quad for a plain or simple picture, up to nine
 * for a sliced one. WriteMeshKey has to list whatever BuildMesh reads beyond the rect and colour,
 * or a change would leave the old mesh on screen. SliceAxis handles one axis at a time, and
 * BuildMesh combines the two results into a 3 x 3 grid.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumCodec.h"

namespace engine {

Image::~Image() { Sprite::LetGo(sprite); }

Edges Image::activeBorder() const {
  if (!border.IsZero()) return border;
  return sprite ? sprite->border : Edges{};
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite || sprite->missing()) return;
  // Bringing the anchors together makes the size independent of the parent, so sizeDelta alone
  // sets it.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(sprite->size());
}

void Image::WriteMeshKey(MeshKey& key) const {
  // The sprite by identity (not address, which a new sprite may reuse) and size.
  key.Add(sprite ? sprite->id() : std::uint64_t{0});
  key.Add(sprite ? sprite->size() : Vector2{});
  key.Add(type);
  key.Add(preserveAspect);
  key.Add(fillCenter);
  // The border in use, not the field, so a change to the sprite's own border also causes a
  // rebuild.
  key.Add(activeBorder());
  // The pivot matters to preserveAspect, which uses it to place the fitted picture.
  key.Add(rectTransform() ? rectTransform()->pivot() : Vector2{});
}

namespace {

// One axis of a 9-slice: edge positions and texture coordinates.
struct Slices {
  float pos[4];
  float uv[4];
};

// Borders too long for the rect shrink by a common factor: 30 + 30 in a length of 40 gives k = 2/3
// and 20 each, leaving no middle. The texture coordinates keep the full border, so with a texture
// size of 100 they stay 0, 0.3, 0.7, 1, and flipped they are 1, 0.7, 0.3, 0.
Slices SliceAxis(float start, float length, float lowBorder, float highBorder, float textureSize, bool flip) {
  float total = lowBorder + highBorder;
  float k = total > length && total > 0 ? length / total : 1.0f;
  float lo = lowBorder * k, hi = highBorder * k;
  Slices s{{start, start + lo, start + length - hi, start + length},
           {0, lowBorder / textureSize, 1 - highBorder / textureSize, 1}};
  if (flip)  // texture rows run downward while the rect's y runs up
    for (float& u : s.uv) u = 1 - u;
  return s;
}

}  // namespace

void Image::BuildMesh(Mesh& mesh) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  // The mesh was cleared by GetMesh, so returning here draws nothing, unlike an absent sprite,
  // which gives a coloured rectangle below.
  if (sprite && (sprite->missing() || !sprite->surface())) return;
  Rect r = rt->rect();
  Color32 c = Color32::From(color);
  if (!sprite) {
    mesh.AddQuad(r.min(), r.max(), {0, 0}, {1, 1}, c, mesh.TextureIndex(nullptr));
    return;
  }
  std::uint16_t tex = mesh.TextureIndex(sprite.get());
  Vector2 size = sprite->size();
  Edges b = activeBorder();
  if (type == ImageType::Sliced && !b.IsZero() && size.x > 0 && size.y > 0) {
    Slices xs = SliceAxis(r.x, r.width, b.left, b.right, size.x, false);
    // The bottom border goes in as the low one because the rect's y runs up.
    Slices ys = SliceAxis(r.y, r.height, b.bottom, b.top, size.y, true);
    for (int iy = 0; iy < 3; ++iy)
      for (int ix = 0; ix < 3; ++ix) {
        if (ix == 1 && iy == 1 && !fillCenter) continue;
        // Skips parts without area, such as the edge column of a zero border.
        if (xs.pos[ix + 1] - xs.pos[ix] <= 0 || ys.pos[iy + 1] - ys.pos[iy] <= 0) continue;
        // ys.uv runs from the sprite's bottom (v = 1) to its top (v = 0).
        mesh.AddQuad({xs.pos[ix], ys.pos[iy]}, {xs.pos[ix + 1], ys.pos[iy + 1]}, {xs.uv[ix], ys.uv[iy + 1]},
                     {xs.uv[ix + 1], ys.uv[iy]}, c, tex);
      }
    return;
  }
  Vector2 min = r.min(), max = r.max();
  if (preserveAspect && size.x > 0 && size.y > 0 && r.width > 0 && r.height > 0) {
    float spriteAspect = size.x / size.y, rectAspect = r.width / r.height;
    Vector2 pivot = rt->pivot();
    // A sprite relatively wider than the rect keeps the full width and loses height: 200 x 100 in
    // a 100 x 100 rect gives h = 50, and pivot 0.5 leaves 25 below and 25 above. Otherwise the
    // height is kept and the width reduced in the same way.
    if (spriteAspect > rectAspect) {
      float h = r.width / spriteAspect;
      min.y = r.y + (r.height - h) * pivot.y;
      max.y = min.y + h;
    } else {
      float w = r.height * spriteAspect;
      min.x = r.x + (r.width - w) * pivot.x;
      max.x = min.x + w;
    }
  }
  mesh.AddQuad(min, max, {0, 0}, {1, 1}, c, tex);
}

namespace {
const char* const kImageTypes[] = {"Simple", "Sliced"};
}

bool FieldCodec<ImageType>::Read(const nlohmann::json& j, ImageType& v, const FieldContext&) {
  return ReadEnum(j, v, kImageTypes);
}
nlohmann::json FieldCodec<ImageType>::Write(const ImageType& v, const FieldContext&) {
  return WriteEnum(v, kImageTypes);
}

// The colour and raycastTarget fields come from the Graphic registration named as the base.
LW_REGISTER_COMPONENT(Image) {
  type.Base("Graphic")
      .Field("sprite", &Image::sprite)
      .Field("imageType", &Image::type)  // "type" names the component in templates
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("fillCenter", &Image::fillCenter)
      .Field("border", &Image::border)
      .Action("SetNativeSize", &Image::SetNativeSize);
}

}  // namespace engine
