#pragma once
// Font: one face of a font file (TrueType/OpenType, collections by face
// index), from the resource store ("Font" kind) or a file. Layout reads its
// metrics in ems (multiply by the font size); the glyph atlas rasterises
// glyphs from it at pixel sizes.
//
// The interface fonts are four: a Latin regular and bold, and an extended
// regular and bold that cover Chinese and Japanese. They load from the
// resource store as
//   Fonts/LatinRegular    Fonts/LatinBold    Fonts/ExtendedRegular    Fonts/ExtendedBold
// (each .ttf, .otf or .ttc). Until the store has them, the system's Andika
// and Noto Sans CJK fonts stand in (one message says so); with neither, texts
// draw nothing and one warning names the missing font.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/TypeRegistry.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace engine {

enum class FontStyle { Regular, Bold };

class Font final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Font;

  // Makes the store load fonts (done at start-up; safe to repeat).
  static void RegisterLoader();
  // A face of a font file; null (with a warning) when it cannot be opened.
  [[nodiscard]] static std::shared_ptr<Font> FromFile(const std::filesystem::path& file, int faceIndex = 0);
  // One of the four interface fonts (see above); null when neither the store
  // nor the system has it.
  static std::shared_ptr<Font> Interface(FontStyle style, bool extended);
  // The store path an interface font loads from ("Fonts/LatinRegular").
  static const char* InterfacePath(FontStyle style, bool extended);
  // Forgets the interface fonts found so far (they are looked up again).
  static void ResetInterfaceFonts();
  // The stand-in for a font that could not be loaded: it has no glyphs, and
  // a text set in it draws nothing.
  static std::shared_ptr<Font> Missing(const std::string& path);

  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  std::uint64_t id() const { return fontId; }
  bool missing() const { return metrics == nullptr; }
  const std::filesystem::path& file() const { return filePath; }
  std::string familyName() const;

  bool HasGlyph(char32_t codepoint) const;
  // Metrics in ems.
  float Advance(char32_t codepoint) const;
  float Kerning(char32_t left, char32_t right) const;
  float ascent() const { return ascentEm; }
  float descent() const { return descentEm; }  // positive, below the baseline
  float lineHeight() const { return lineEm; }
  // Where the glyph puts ink, in ems from the pen on the baseline, y up
  // (x from the pen, y from the baseline); an empty rect for a glyph
  // without ink (a space) or one the font lacks.
  Rect InkBounds(char32_t codepoint) const;

  // The glyph rendered white on transparent at `pixelSize`, with the pen
  // position on the baseline at (originX, originY) in the picture. The caller
  // frees it. Null for a glyph without a picture.
  SDL_Surface* RenderGlyph(char32_t codepoint, int pixelSize, int& originX, int& originY) const;

 private:
  Font() = default;
  static constexpr int kMetricsSize = 256;

  std::uint64_t fontId = 0;
  std::filesystem::path filePath;
  int face = 0;
  // The whole file, which both faces read from memory rather than seeking
  // through it; it outlives them (members go after the destructor's body).
  std::vector<char> bytes;
  TTF_Font* metrics = nullptr;  // at kMetricsSize, unhinted
  TTF_Font* raster = nullptr;   // resized as glyphs are rasterised
  mutable int rasterSize = 0;
  float ascentEm = 0.8f, descentEm = 0.2f, lineEm = 1.0f;
  mutable std::unordered_map<char32_t, float> advances;
  mutable std::unordered_map<char32_t, Rect> inks;
  mutable std::unordered_map<char32_t, bool> provided;
};

// A font field is written as its resource path ("Fonts/Title").
template <>
struct FieldCodec<std::shared_ptr<Font>> {
  static bool Read(const nlohmann::json& j, std::shared_ptr<Font>& v, const FieldContext&);
  static nlohmann::json Write(const std::shared_ptr<Font>& v, const FieldContext&);
};

template <>
struct FieldCodec<FontStyle> {
  static bool Read(const nlohmann::json& j, FontStyle& v, const FieldContext&);
  static nlohmann::json Write(const FontStyle& v, const FieldContext&) {
    return v == FontStyle::Bold ? "Bold" : "Regular";
  }
};

}  // namespace engine
