#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <map>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/ui/FontFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Ids start at 1, so the field's default 0 never belongs to a font made here. The glyph atlas keys
// its glyphs by this id rather than by address, since a later font may reuse a freed one's
// address.
std::atomic<std::uint64_t> nextFontId{1};

// Starts the library on first need. A failed start is warned about once but tried again at the
// next call.
bool EnsureTtf() {
  if (TTF_WasInit()) return true;
  if (TTF_Init() != 0) {
    Log::WarningOnce("ttf-init", std::string("Cannot start the font library: ") + TTF_GetError());
    return false;
  }
  return true;
}

// Font::FromFile has said why when it gives nothing.
std::shared_ptr<Asset> LoadFontAsset(const fs::path& file, const std::string&) { return Font::FromFile(file, 0); }

// Initialised for its side effect: the store gets its font loader during static initialisation.
const bool loaderRegistered = [] {
  Font::RegisterLoader();
  return true;
}();

// Fonts of the system's packages that stand in for the interface fonts.
const char* SystemStandIn(FontStyle style, bool extended) {
  if (extended)
    return style == FontStyle::Bold ? "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
                                    : "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  return style == FontStyle::Bold ? "/usr/share/fonts/truetype/andika/Andika-Bold.ttf"
                                  : "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";
}

// The outcome of one search. A null font with looked set means that the search found nothing,
// which is remembered as well.
struct InterfaceSlot {
  std::shared_ptr<Font> font;
  fs::path root;
  bool looked = false;
};

InterfaceSlot& Slot(FontStyle style, bool extended) {
  static InterfaceSlot slots[2][2];
  return slots[style == FontStyle::Bold ? 1 : 0][extended ? 1 : 0];
}

std::map<std::string, std::shared_ptr<Font>>& SystemFonts() {
  static std::map<std::string, std::shared_ptr<Font>> fonts;
  return fonts;
}

}  // namespace

void Font::RegisterLoader() { ResourceStore::SetLoader(AssetKind::Font, LoadFontAsset); }

std::shared_ptr<Font> Font::FromFile(const fs::path& file, int faceIndex) {
  if (!EnsureTtf()) return nullptr;
  std::shared_ptr<Font> font(new Font());
  std::string reason;
  // The check runs only once the whole file has been read. Whichever of the two fails leaves its
  // words in reason for the warning.
  if (!ReadWholeFile(file, font->bytes, FileLimit(AssetKind::Font), reason) ||
      !CheckFontFile(reinterpret_cast<const unsigned char*>(font->bytes.data()), font->bytes.size(), reason)) {
    Log::Warning("Font file " + file.filename().string() + " cannot be used: " + reason);
    return nullptr;
  }
  font->filePath = file;
  font->face = faceIndex;
  // Each handle needs its own stream, because a stream has a single read position. The 1 lets
  // SDL_ttf close the stream with the font; the stream only points into bytes, which must
  // therefore not be resized from here on.
  const auto open = [&](int size) {
    return TTF_OpenFontIndexRW(SDL_RWFromConstMem(font->bytes.data(), static_cast<int>(font->bytes.size())), 1, size,
                               faceIndex);
  };
  font->metrics = open(kMetricsSize);
  font->raster = open(32);
  // If just one handle opened, the destructor closes it when the shared pointer goes out of scope.
  if (!font->metrics || !font->raster) {
    Log::Warning("Font file " + file.filename().string() + " cannot be opened: " + TTF_GetError());
    return nullptr;
  }
  font->rasterSize = 32;
  font->fontId = nextFontId++;
  font->kind = AssetKind::Font;
  // Hinting would snap outlines to the pixel grid of the measuring size, and the results would
  // then scale less faithfully to other sizes.
  TTF_SetFontHinting(font->metrics, TTF_HINTING_NONE);
  TTF_SetFontKerning(font->metrics, 1);
  const float em = static_cast<float>(kMetricsSize);
  font->ascentEm = static_cast<float>(TTF_FontAscent(font->metrics)) / em;
  // SDL_ttf gives the descent as a negative number below the baseline, so it is negated: -64 at
  // size 256 becomes 0.25 em.
  font->descentEm = static_cast<float>(-TTF_FontDescent(font->metrics)) / em;
  font->lineEm = static_cast<float>(TTF_FontLineSkip(font->metrics)) / em;
  if (font->lineEm <= 0) font->lineEm = font->ascentEm + font->descentEm;
  return font;
}

// Fonts held in static storage can outlive the library. Closing a handle after the library has
// shut down would touch freed state, hence the test.
Font::~Font() {
  if (TTF_WasInit()) {
    if (metrics) TTF_CloseFont(metrics);
    if (raster) TTF_CloseFont(raster);
  }
}

const char* Font::InterfacePath(FontStyle style, bool extended) {
  if (extended) return style == FontStyle::Bold ? "Fonts/ExtendedBold" : "Fonts/ExtendedRegular";
  return style == FontStyle::Bold ? "Fonts/LatinBold" : "Fonts/LatinRegular";
}

std::shared_ptr<Font> Font::Interface(FontStyle style, bool extended) {
  InterfaceSlot& slot = Slot(style, extended);
  // A null result is returned from here too, so a missing font does not cost a file search at each
  // call.
  if (slot.looked && slot.root == ResourceStore::Root()) return slot.font;
  slot.looked = true;
  slot.root = ResourceStore::Root();
  const char* path = InterfacePath(style, extended);
  std::shared_ptr<Font> font;
  const bool inStore = !slot.root.empty() && ResourceStore::Exists(AssetKind::Font, path);
  if (inStore) font = ResourceStore::Load<Font>(path);
  // Reached when the store has the file but it did not load. For a damaged Fonts/LatinBold this
  // tries Fonts/LatinRegular.
  if (!font && inStore) {
    // A damaged face (cut short, empty: its loader said so once) gives way
    // to the store's other face of the same script before any system font.
    const char* other = InterfacePath(style == FontStyle::Bold ? FontStyle::Regular : FontStyle::Bold, extended);
    if (ResourceStore::Exists(AssetKind::Font, other)) font = ResourceStore::Load<Font>(other);
    if (font)
      Log::Message(std::string("Interface font ") + path + " cannot be used (see above); using " + other + " instead");
  }
  if (!font) {
    const char* standIn = SystemStandIn(style, extended);
    // A reference into the map, so the assignment below also stores the font. An entry left null
    // is tried again at the next search.
    auto& known = SystemFonts()[standIn];
    std::error_code ec;
    if (!known && fs::is_regular_file(standIn, ec)) {
      known = FromFile(standIn, 0);
      if (known)
        Log::Message(std::string("Interface font ") + path +
                     (inStore ? " cannot be used (see above); using " : " is not in the resource store; using ") +
                     fs::path(standIn).filename().string() + " from the system");
    }
    font = known;
  }
  if (!font)
    Log::WarningOnce(
        std::string("font-missing:") + path,
        std::string("Interface font ") + path +
            " is missing (not in the resource store, no system stand-in); texts that need it draw nothing");
  slot.font = font;
  return font;
}

void Font::ResetInterfaceFonts() {
  for (FontStyle s : {FontStyle::Regular, FontStyle::Bold})
    for (bool e : {false, true}) Slot(s, e) = InterfaceSlot{};
}

// With no handles, HasGlyph is false and Advance is 0, while ascent and line height keep their
// defaults. The path is kept so that writing the field gives back the name that was read.
std::shared_ptr<Font> Font::Missing(const std::string& path) {
  std::shared_ptr<Font> font(new Font());
  font->fontId = nextFontId++;
  font->path = path;
  font->kind = AssetKind::Font;
  return font;
}

std::string Font::familyName() const {
  const char* name = metrics ? TTF_FontFaceFamilyName(metrics) : nullptr;
  return name ? name : "";
}

bool Font::HasGlyph(char32_t codepoint) const {
  auto it = provided.find(codepoint);
  if (it != provided.end()) return it->second;
  bool has = metrics && TTF_GlyphIsProvided32(metrics, codepoint) != 0;
  provided[codepoint] = has;
  return has;
}

// An advance of 128 pixels at the measuring size of 256 is 0.5 em, or 20 units at font size 40. A
// glyph that cannot be measured is cached as 0.
float Font::Advance(char32_t codepoint) const {
  auto it = advances.find(codepoint);
  if (it != advances.end()) return it->second;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  float em = 0;
  if (metrics && TTF_GlyphMetrics32(metrics, codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0)
    em = static_cast<float>(advance) / static_cast<float>(kMetricsSize);
  advances[codepoint] = em;
  return em;
}

// For example minx 16, maxx 144, miny 0 and maxy 192 give x 0.0625, y 0, width 0.5 and height
// 0.75. Glyphs without ink are cached as an empty rect.
Rect Font::InkBounds(char32_t codepoint) const {
  auto it = inks.find(codepoint);
  if (it != inks.end()) return it->second;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  Rect ink;
  if (metrics && HasGlyph(codepoint) &&
      TTF_GlyphMetrics32(metrics, codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0 && maxx > minx && maxy > miny) {
    const float em = static_cast<float>(kMetricsSize);
    ink = Rect{static_cast<float>(minx) / em, static_cast<float>(miny) / em, static_cast<float>(maxx - minx) / em,
               static_cast<float>(maxy - miny) / em};
  }
  inks[codepoint] = ink;
  return ink;
}

// Negative values pull the pair together: -8 pixels are -0.03125 em.
float Font::Kerning(char32_t left, char32_t right) const {
  if (!metrics) return 0;
  return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(metrics, left, right)) / static_cast<float>(kMetricsSize);
}

SDL_Surface* Font::RenderGlyph(char32_t codepoint, int pixelSize, int& originX, int& originY) const {
  if (!raster || pixelSize < 1) return nullptr;
  // Resizing makes SDL_ttf drop its cached glyphs, so it is done only when the size differs. The
  // new size is recorded after success, so a failed resize is tried again.
  if (rasterSize != pixelSize) {
    if (TTF_SetFontSize(raster, pixelSize) != 0) return nullptr;
    rasterSize = pixelSize;
  }
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(raster, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) return nullptr;
  // SDL_ttf starts a glyph's picture at the pen (or at its left edge, if
  // that lies left of the pen) and at the font's ascent line.
  originX = minx < 0 ? -minx : 0;
  // With minx -3 the picture begins three pixels left of the pen, so originX is 3; with minx 2 the
  // picture begins at the pen and originX is 0.
  originY = TTF_FontAscent(raster);
  return TTF_RenderGlyph32_Blended(raster, codepoint, SDL_Color{255, 255, 255, 255});
}

// Null and an empty string both mean no font. Any other value that is not a string is refused and
// leaves v as it was.
bool FieldCodec<std::shared_ptr<Font>>::Read(const nlohmann::json& j, std::shared_ptr<Font>& v, const FieldContext&) {
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    v = nullptr;
    return true;
  }
  if (!j.is_string()) return false;
  std::string path = j.get<std::string>();
  v = ResourceStore::Load<Font>(path);
  // A damaged file has said so when it was opened.
  if (!v && !ResourceStore::Exists(AssetKind::Font, path))
    Log::WarningOnce("font-missing:" + path,
                     "Font '" + path + "' is not in the resource store; texts using it draw nothing");
  // The placeholder keeps the field non-null and preserves its path for Write.
  if (!v) v = Font::Missing(path);
  return true;
}

nlohmann::json FieldCodec<std::shared_ptr<Font>>::Write(const std::shared_ptr<Font>& v, const FieldContext&) {
  if (!v) return nullptr;
  return v->path;
}

// Takes names or the numbers 0 and 1. "Normal" is read as Regular and so is written back as
// "Regular".
bool FieldCodec<FontStyle>::Read(const nlohmann::json& j, FontStyle& v, const FieldContext&) {
  if (j == "Bold" || j == 1)
    v = FontStyle::Bold;
  else if (j == "Regular" || j == "Normal" || j == 0)
    v = FontStyle::Regular;
  else
    return false;
  return true;
}

}  // namespace engine

LW_STATIC_RESET("Font", Engine, [] { engine::Font::ResetInterfaceFonts(); })
