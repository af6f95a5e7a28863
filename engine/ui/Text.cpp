/*
 * Lays text out in canvas units and draws it as quads from the shared glyph atlas. Two keys guard
 * the work: layout() compares its own key before it calls TextLayout::Build, while WriteMeshKey
 * lists what the quads depend on, raster size and atlas generation among them. BuildMesh,
 * preferredSize and inkRect all go through layout(), so they share one cached result, and a new
 * window scale can bring new quads over the same layout.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/GlyphAtlas.h"

namespace engine {

namespace {
constexpr int kMaxRasterSize = 320;  // larger glyphs are drawn scaled up
}

int TextPixelSize(float fontSize, float pixelsPerUnit) {
  float px = std::round(fontSize * pixelsPerUnit);
  // Written as a negation so that NaN also ends here, before the cast to int. Size 40 at scale 1.5
  // gives 60 pixels; at scale 10 it would be 400 and is held at 320.
  if (!(px >= 1)) return 1;
  return std::min(static_cast<int>(px), kMaxRasterSize);
}

void AddTextGlyphs(Mesh& mesh, const TextLayout& layout, Color32 color, float pixelsPerUnit) {
  if (layout.glyphs.empty()) return;
  const int px = TextPixelSize(layout.fontSize, pixelsPerUnit);
  // Undoes the rounding and the size cap: a size of 400 rastered at 320 pixels has 1.25 units per
  // pixel, so its quad keeps the full size.
  const float unitsPerPixel = layout.fontSize / static_cast<float>(px);
  GlyphAtlas& atlas = GlyphAtlas::Instance();
  for (const LaidGlyph& g : layout.glyphs) {
    // The layout has already fixed every pen position, so skipping a glyph does not move the ones
    // after it.
    if (!g.font || g.codepoint == U' ' || g.codepoint == 0x3000) continue;
    const AtlasGlyph& a = atlas.Glyph(*g.font, g.codepoint, px);
    if (!a.page) continue;
    float x0 = g.pen.x + static_cast<float>(a.left) * unitsPerPixel;
    float y1 = g.pen.y - static_cast<float>(a.top) * unitsPerPixel;
    float x1 = x0 + static_cast<float>(a.width) * unitsPerPixel;
    float y0 = y1 - static_cast<float>(a.height) * unitsPerPixel;
    mesh.AddQuad({x0, y0}, {x1, y1}, a.uvMin, a.uvMax, color, mesh.TextureIndex(a.page));
  }
}

// The cached layout, its key and the layout count are left out, so a copy lays itself out on first
// use. A new setting has to be added here by hand.
Text::Text(const Text& other)
    : Graphic(other),
      text(other.text),
      font(other.font),
      fontStyle(other.fontStyle),
      fontSize(other.fontSize),
      alignment(other.alignment),
      wrap(other.wrap),
      lineSpacing(other.lineSpacing),
      bestFit(other.bestFit),
      bestFitMinSize(other.bestFitMinSize),
      bestFitMaxSize(other.bestFitMaxSize) {}

void Text::Fonts(const Font*& primary, const Font*& fallback) const {
  primary = font ? font.get() : Font::Interface(fontStyle, false).get();
  fallback = Font::Interface(fontStyle, true).get();
  // The fallback is cleared too, or it would draw the text in place of the missing font. With both
  // null, layout() gives an empty layout.
  if (font && font->missing()) primary = fallback = nullptr;  // a named font that is missing draws nothing
}

TextLayoutSettings Text::Settings(const Font*& primary, const Font*& fallback) const {
  Fonts(primary, fallback);
  TextLayoutSettings s;
  s.primary = primary;
  s.fallback = fallback;
  s.fontSize = fontSize;
  s.rect = rectTransform() ? rectTransform()->rect() : Rect{};
  s.alignment = alignment;
  s.wrap = wrap;
  s.lineSpacing = lineSpacing;
  s.bestFit = bestFit;
  s.bestFitMinSize = bestFitMinSize;
  s.bestFitMaxSize = bestFitMaxSize;
  return s;
}

const TextLayout& Text::layout() {
  const Font *primary = nullptr, *fallback = nullptr;
  TextLayoutSettings s = Settings(primary, fallback);
  MeshKey key;
  // Whatever reaches TextLayout::Build through the settings must also be in this key; otherwise
  // changing it would leave the old layout in use.
  key.Add(text);
  key.Add(primary ? primary->id() : std::uint64_t{0});
  key.Add(fallback ? fallback->id() : std::uint64_t{0});
  key.Add(s.fontSize);
  key.Add(s.rect);
  key.Add(s.alignment);
  key.Add(s.wrap);
  key.Add(s.lineSpacing);
  key.Add(s.bestFit);
  key.Add(s.bestFitMinSize);
  key.Add(s.bestFitMaxSize);
  // hasLayout makes the first call build whatever the key holds, as cachedKey means nothing until
  // then.
  if (!hasLayout || !(key == cachedKey)) {
    cached = (primary || fallback) ? TextLayout::Build(text, s) : TextLayout{};
    cachedKey = std::move(key);
    hasLayout = true;
    ++layouts;
  }
  return cached;
}

Vector2 Text::preferredSize() { return layout().size; }

Rect Text::inkRect() {
  const TextLayout& l = layout();
  bool any = false;
  Vector2 lo, hi;
  for (const LaidGlyph& g : l.glyphs) {
    if (!g.font) continue;
    // Ink bounds are per unit of font size and are scaled by the layout's size, which best fit may
    // have made different from fontSize.
    const Rect ink = g.font->InkBounds(g.codepoint);
    if (ink.width <= 0 || ink.height <= 0) continue;
    const Vector2 a = g.pen + ink.min() * l.fontSize, b = g.pen + ink.max() * l.fontSize;
    // The first inked glyph sets the bounds outright; starting from a default point would draw
    // that point into the box.
    lo = any ? Vector2{std::min(lo.x, a.x), std::min(lo.y, a.y)} : a;
    hi = any ? Vector2{std::max(hi.x, b.x), std::max(hi.y, b.y)} : b;
    any = true;
  }
  return any ? Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y} : Rect{};
}

void Text::WriteMeshKey(MeshKey& key) const {
  const Font *primary = nullptr, *fallback = nullptr;
  Fonts(primary, fallback);
  key.Add(text);
  key.Add(primary ? primary->id() : std::uint64_t{0});
  key.Add(fallback ? fallback->id() : std::uint64_t{0});
  key.Add(fontSize);
  key.Add(alignment);
  key.Add(wrap);
  key.Add(lineSpacing);
  key.Add(bestFit);
  key.Add(bestFitMinSize);
  key.Add(bestFitMaxSize);
  // Scales 1 and 1.01 both give 40 pixels for size 40, but a best-fit size of 60 gives 60 and 61.
  // That is why the scale itself is in the key as well.
  key.Add(TextPixelSize(fontSize, Screen::canvasScale()));
  key.Add(Screen::canvasScale());
  // The quads hold atlas pages and uvs, so they must be rebuilt when the atlas changes generation.
  key.Add(GlyphAtlas::Instance().generation());
}

void Text::BuildMesh(Mesh& mesh) {
  const TextLayout& l = layout();
  AddTextGlyphs(mesh, l, Color32::From(color), Screen::canvasScale());
}

LW_REGISTER_COMPONENT(Text) {
  type.Base("Graphic")
      .Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("fontStyle", &Text::fontStyle)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("wrap", &Text::wrap)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("bestFit", &Text::bestFit)
      .Field("bestFitMinSize", &Text::bestFitMinSize)
      .Field("bestFitMaxSize", &Text::bestFitMaxSize)
      .Action("SetText", [](Text& t, const nlohmann::json& args) {
        if (args.is_array() && !args.empty() && args[0].is_string()) t.text = args[0].get<std::string>();
      });
}

}  // namespace engine
