/*
 * Lays out a world-space text and turns it into a mesh, redoing either step only when its inputs
 * change. GetWorldMesh first calls layout(), which rebuilds the cached layout when its key differs
 * and then raises layoutVersion. That version is part of the mesh key, so a new layout forces a
 * new mesh, while a colour change rebuilds the mesh alone.
 */
#include "engine/ui/TextMesh.h"

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Text.h"

namespace engine {

// The caches are left out, so a copy builds its own layout and mesh on first use.
TextMesh::TextMesh(const TextMesh& other)
    : WorldRenderer(other),
      text(other.text),
      font(other.font),
      fontStyle(other.fontStyle),
      fontSize(other.fontSize),
      color(other.color),
      anchor(other.anchor),
      lineSpacing(other.lineSpacing) {}

const TextLayout& TextMesh::layout() {
  const Font* primary = font ? font.get() : Font::Interface(fontStyle, false).get();
  const Font* fallback = Font::Interface(fontStyle, true).get();
  // A missing font drops the fallback too, which leaves the layout empty.
  if (font && font->missing()) primary = fallback = nullptr;
  MeshKey key;
  key.Add(text);
  key.Add(primary ? primary->id() : std::uint64_t{0});
  key.Add(fallback ? fallback->id() : std::uint64_t{0});
  key.Add(fontSize);
  key.Add(anchor);
  key.Add(lineSpacing);
  if (!hasLayout || !(key == layoutKey)) {
    TextLayoutSettings s;
    s.primary = primary;
    s.fallback = fallback;
    s.fontSize = fontSize;
    s.alignment = anchor;
    s.wrap = false;
    s.lineSpacing = lineSpacing;
    cached = (primary || fallback) ? TextLayout::Build(text, s) : TextLayout{};
    layoutKey = std::move(key);
    hasLayout = true;
    ++layoutVersion;
  }
  return cached;
}

Mesh& TextMesh::GetWorldMesh(float pixelsPerUnit) {
  const TextLayout& l = layout();
  MeshKey key;
  key.Add(layoutVersion);
  key.Add(color);
  key.Add(TextPixelSize(fontSize, pixelsPerUnit));
  key.Add(pixelsPerUnit);
  // Read before AddTextGlyphs: if adding glyphs changes the generation, the stored key is outdated
  // and the next call rebuilds.
  key.Add(GlyphAtlas::Instance().generation());
  if (key == builtKey) return mesh;
  builtKey = std::move(key);
  mesh.Clear();
  AddTextGlyphs(mesh, l, Color32::From(color), pixelsPerUnit);
  return mesh;
}

LW_REGISTER_COMPONENT(TextMesh) {
  type.Base("WorldRenderer")
      .Field("text", &TextMesh::text)
      .Field("font", &TextMesh::font)
      .Field("fontStyle", &TextMesh::fontStyle)
      .Field("fontSize", &TextMesh::fontSize)
      .Field("color", &TextMesh::color)
      .Field("anchor", &TextMesh::anchor)
      .Field("lineSpacing", &TextMesh::lineSpacing);
}

}  // namespace engine
