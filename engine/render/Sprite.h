#pragma once
// Sprite: a picture from the resource store ("Sprite" kind, PNG), decoded at
// load into an RGBA surface; renderers make textures from it when drawing.
//
// A sprite's size in canvas units is its size in pixels. Optional settings
// come from a file beside the picture, `<name>.sprite.json`:
//   { "border": [left, right, top, bottom],   9-slice border in pixels
//     "pivot": [x, y],                        0..1, for world-space drawing
//     "pixelsPerUnit": 1 }                    pixels per world unit
//
// A template naming a sprite the store lacks gets a "missing" sprite: it
// draws nothing, and one warning names the path. A picture the store lists
// but has not fetched yet (a browser, RemoteStore.h) loads as a transparent
// stand-in of its size that takes the picture's pixels when it arrives.
//
// The decoded pixels stay in memory for the sprite's whole life, so code
// may read its colours at any time (PixelAt, no renderer needed); a
// renderer uploads its own copy once per texture and never reads back.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Edges.h"
#include "engine/render/TextureSource.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/TypeRegistry.h"

struct SDL_Surface;

namespace engine {

class Sprite final : public Asset, public TextureSource {
 public:
  static constexpr AssetKind kKind = AssetKind::Sprite;
  Sprite() = default;
  ~Sprite() override;

  // Makes the store decode sprites (done once at start-up; safe to repeat).
  static void RegisterLoader();
  // A sprite from the store, or null (missing or undecodable, with a log line).
  [[nodiscard]] static std::shared_ptr<Sprite> Load(const std::string& path);
  // A sprite made in code from a surface (taken over).
  static std::shared_ptr<Sprite> FromSurface(SDL_Surface* surface, const std::string& name = {});
  // A plain w x h picture of one colour (tests, placeholders).
  static std::shared_ptr<Sprite> Solid(int w, int h, Color32 colour, const std::string& name = {});
  // The stand-in for a sprite that could not be loaded: draws nothing.
  static std::shared_ptr<Sprite> Missing(const std::string& path);
  // `full` halved (each pixel the average of four, weighted by how visible
  // they are) until halving again would leave fewer than `neededSide` pixels
  // on its longer side; its pixels per unit and border halve with it, so it
  // covers the same place. The same reduced sprite is shared while anyone
  // holds it. `full` itself when no halving fits, when `neededSide` is 0 or
  // less (nothing known of the size it is drawn at), or for a missing or
  // waiting sprite.
  //
  // A sprite decoded ahead to be prepared (ResourceStore::LoadAhead with
  // `prepare`) comes with its first halving already made on the loading
  // thread; the first Reduced of it
  // starts from that half (the same pixels) and lets it go either way.
  static std::shared_ptr<Sprite> Reduced(const std::shared_ptr<Sprite>& full, float neededSide);
  // The picture in `file` decoded and reduced as Reduced would reduce it
  // for `neededSide`, for a place that never draws it whole: the whole
  // picture is let go as soon as its reduction is made. Null when it cannot
  // be decoded (with the decoder's log line). It touches nothing shared but
  // the log, so it may run on the loading thread; the copy it makes is not
  // shared with Reduced's.
  static std::shared_ptr<Sprite> LoadReducedFile(const std::filesystem::path& file, const std::string& path,
                                                 float neededSide);
  // Lets go of `sprite` (it is empty after). When that was its last holder
  // and its pixels are big enough to have been mapped apart (128 KiB and
  // more), they are given back on the loading thread (LoadingThread::
  // Release): unmapping them takes time a frame should not spend.
  static void LetGo(std::shared_ptr<Sprite>& sprite);
  // Output pixels per canvas (or world) unit on a screen 1440 lines high,
  // the canvas being 1152 units high: what a picture kept "sharp up to 1440
  // lines" needs per unit it is drawn across.
  static constexpr float kSharpPixelsPerUnit = 1440.0f / 1152.0f;

  bool missing() const { return isMissing; }
  // A stand-in whose picture has not arrived yet.
  bool waiting() const { return isWaiting; }
  // Size in pixels.
  Vector2 size() const { return {static_cast<float>(width()), static_cast<float>(height())}; }

  // The pixels of the sprite's rectangle (its whole picture), as one list
  // counted row by row from the upper-left corner: pixelCount() entries.
  int pixelCount() const { return width() * height(); }
  // Entry `index` of that list; transparent black outside it (and for a
  // missing sprite, which has no pixels).
  Color32 PixelAt(int index) const;
  // Row `y` of the list, counted from the top, as width() pixels of four
  // bytes each (R, G, B, A): for code that reads many pixels. Null outside
  // the picture.
  const std::uint8_t* RowBytes(int y) const;

  Edges border;                // 9-slice border, pixels
  Vector2 pivot{0.5f, 0.5f};   // world-space drawing
  float pixelsPerUnit = 1.0f;  // world-space drawing

 private:
  friend struct SpriteStandIns;
  // The loading thread's prepared loader: the picture and its half.
  static std::shared_ptr<Asset> LoadAhead(const std::filesystem::path& file, const std::string& path);
  // `full` reduced by `halvings` (one or more), starting from `half` (its
  // first halving, taken over) when given.
  static std::shared_ptr<Sprite> ReducedCopy(const Sprite& full, SDL_Surface* half, int halvings);
  bool isMissing = false;
  bool isWaiting = false;
  // Made ahead: this picture's pixels halved once, for Reduced.
  SDL_Surface* halfAhead = nullptr;
};

// A sprite field is written as its resource path ("ThemePacks/animals/1").
template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
  static constexpr const char* kKind = "a picture's resource path";
  static bool Read(const nlohmann::json& j, std::shared_ptr<Sprite>& v, const FieldContext&);
  static nlohmann::json Write(const std::shared_ptr<Sprite>& v, const FieldContext&);
};

}  // namespace engine
