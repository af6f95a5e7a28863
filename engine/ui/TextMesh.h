#pragma once
// TextMesh: a text drawn in world space (through the main camera, behind the
// canvases), placed around the object's position by its anchor: UpperLeft
// hangs the text below and right of it, MiddleCenter centres it. The font
// size is in world units. Lines break only at '\n'.

#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/WorldRenderer.h"

namespace engine {

class TextMesh : public WorldRenderer {
 public:
  TextMesh() = default;
  TextMesh(const TextMesh& other);

  std::string text;
  std::shared_ptr<Font> font;
  FontStyle fontStyle = FontStyle::Regular;
  float fontSize = 40;
  Color color = Color::white();
  TextAnchor anchor = TextAnchor::MiddleCenter;
  float lineSpacing = 1;

  const TextLayout& layout();
  Mesh& GetWorldMesh(float pixelsPerUnit) override;

 private:
  Mesh mesh;
  MeshKey builtKey, layoutKey;
  TextLayout cached;
  bool hasLayout = false;
  int layoutVersion = 0;
};

}  // namespace engine
