#pragma once
// Image: a sprite drawn in its rectangle, tinted by its colour; without a
// sprite, a plain rectangle of its colour. A sprite that could not be loaded
// draws nothing.
//
// Simple images stretch the sprite over the rect, or with preserveAspect fit
// it inside, keeping its proportions (the spare room is shared out by the
// pivot, so a centred pivot centres it). Sliced images keep the sprite's
// 9-slice border at its size in canvas units and stretch the middle parts
// (panels, buttons); a rect too small for the border shrinks it evenly. The
// border comes from the sprite, unless the image sets its own.

#include <memory>

#include "engine/render/Edges.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced };

class Image : public Graphic {
 public:
  Image() = default;
  Image(const Image&) = default;
  ~Image() override;  // a big picture it held last goes on the loading thread (Sprite::LetGo)

  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;  // sliced: draw the middle part
  Edges border;            // sliced: overrides the sprite's border when not zero

  // Sizes the rect to the sprite's size in pixels (one canvas unit per pixel).
  void SetNativeSize();
  // The 9-slice border in use.
  Edges activeBorder() const;

 protected:
  void BuildMesh(Mesh& mesh) override;
  void WriteMeshKey(MeshKey& key) const override;
};

template <>
struct FieldCodec<ImageType> {
  static bool Read(const nlohmann::json& j, ImageType& v, const FieldContext&);
  static nlohmann::json Write(const ImageType& v, const FieldContext&);
};

}  // namespace engine
