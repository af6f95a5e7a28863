#pragma once
// Text: a UTF-8 text drawn in its rectangle with the interface fonts (Latin,
// with the extended font for the characters Latin lacks: Chinese, Japanese),
// or with its own font before the extended one. See TextLayout for how lines
// break, align and fit. Glyphs come from the shared glyph atlas, rasterised
// at the text's size on the current screen, so text stays sharp in any
// window; the layout itself is in canvas units and does not depend on the
// window. A text is laid out again only when its text, size, fonts, rect or
// settings change, not when it moves or changes colour.

#include <memory>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text : public Graphic {
 public:
  Text() = default;
  Text(const Text& other);

  std::string text;
  std::shared_ptr<Font> font;  // null: the Latin interface font of the style
  FontStyle fontStyle = FontStyle::Regular;
  float fontSize = 40;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;
  bool bestFit = false;
  int bestFitMinSize = 10;
  int bestFitMaxSize = 40;

  // The current layout (laid out again if needed).
  const TextLayout& layout();
  // Times the text was laid out (tests, benchmarks).
  int layoutCount() const { return layouts; }
  // The size the text takes at its settings (widest line, block height).
  Vector2 preferredSize();
  // Where its glyphs put ink, in the rect's own space (y up): what the eye
  // sees of the text, tighter than the line boxes. Empty when it draws
  // nothing.
  Rect inkRect();

 protected:
  void BuildMesh(Mesh& mesh) override;
  void WriteMeshKey(MeshKey& key) const override;

 private:
  TextLayoutSettings Settings(const Font*& primary, const Font*& fallback) const;
  void Fonts(const Font*& primary, const Font*& fallback) const;

  TextLayout cached;
  MeshKey cachedKey;
  bool hasLayout = false;
  int layouts = 0;
};

// Builds glyph quads of a finished layout into `mesh`, rasterised for
// `pixelsPerUnit` output pixels per unit.
void AddTextGlyphs(Mesh& mesh, const TextLayout& layout, Color32 color, float pixelsPerUnit);
// The raster size, in pixels, for a font size at a scale.
int TextPixelSize(float fontSize, float pixelsPerUnit);

}  // namespace engine
