#include "engine/render/Sprite.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/PictureDecoder.h"
#include "engine/resources/LoadingThread.h"
#include "engine/resources/RemoteStore.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Fully transparent pixels take the average colour of their visible
// neighbours, so filtering at a picture's edge does not pull in black.
void BleedEdges(SDL_Surface* s) {
  if (!s || s->w <= 0 || s->h <= 0) return;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const int w = s->w, h = s->h, pitch = s->pitch;
  auto* px = static_cast<Uint8*>(s->pixels);
  // Only transparent pixels change and only visible ones are read, so the
  // picture is read in place: no pixel read here is one written here.
  const Uint8* src = px;
  // Which columns hold a visible pixel, for the row above, this row and the
  // row below (each with a clear column either side), each row's alphas
  // read once; a row with no clear pixel (most of a picture) is passed over,
  // and so are clear pixels with no visible one beside them.
  std::vector<Uint8> above(static_cast<size_t>(w) + 2), here(above), below(above), nearby(above);
  auto scan = [&](int y, std::vector<Uint8>& shows) {
    if (y < 0 || y >= h) {
      std::fill(shows.begin(), shows.end(), Uint8{0});
      return false;
    }
    // RGBA32 in memory order: the alpha is the top byte of a pixel's word.
    const auto* row = reinterpret_cast<const Uint32*>(src + y * pitch);
    Uint8 all = 1;
    for (int x = 0; x < w; ++x) {
      const Uint8 on = (SDL_SwapLE32(row[x]) >> 24) != 0;
      shows[static_cast<size_t>(x) + 1] = on;
      all &= on;
    }
    return all == 0;
  };
  scan(-1, above);
  bool hereClear = scan(0, here);
  bool belowClear = scan(1, below);
  for (int y = 0; y < h; ++y) {
    Uint8 anyNearby = 0;
    if (hereClear)
      for (size_t i = 0; i < nearby.size(); ++i) anyNearby |= nearby[i] = above[i] | here[i] | below[i];
    if (anyNearby) {
      for (int x = 0; x < w; ++x) {
        if (here[static_cast<size_t>(x) + 1]) continue;
        if (!(nearby[static_cast<size_t>(x)] | nearby[static_cast<size_t>(x) + 1] | nearby[static_cast<size_t>(x) + 2]))
          continue;
        Uint8* p = px + y * pitch + x * 4;
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const Uint8* q = src + ny * pitch + nx * 4;
            if (q[3] == 0) continue;
            r += q[0];
            g += q[1];
            b += q[2];
            ++n;
          }
        if (n > 0) {
          p[0] = static_cast<Uint8>(r / n);
          p[1] = static_cast<Uint8>(g / n);
          p[2] = static_cast<Uint8>(b / n);
        }
      }
    }
    std::swap(above, here);
    std::swap(here, below);
    hereClear = belowClear;
    belowClear = scan(y + 2, below);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Reads `<name>.sprite.json` beside the picture, if there is one inside the
// store's root.
void ReadSettings(Sprite& sprite, const fs::path& file, const std::string& path) {
  fs::path settings = file;
  settings.replace_extension(".sprite.json");
  std::error_code ec;
  if (!fs::is_regular_file(settings, ec)) return;
  fs::path real = fs::canonical(settings, ec);
  if (ec) return;
  if (!ResourceStore::Root().empty()) {
    auto rel = real.lexically_relative(ResourceStore::Root());
    if (rel.empty() || *rel.begin() == "..") {
      Log::Warning("Sprite '" + path + "': its settings file leads outside the resource folder; ignored");
      return;
    }
  }
  std::vector<char> text;
  std::string why;
  if (!ReadWholeFile(real, text, FileLimit(AssetKind::Template), why)) {
    Log::Warning("Sprite '" + path + "': " + settings.filename().string() + " is not read (" + why + "); ignored");
    return;
  }
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Warning("Sprite '" + path + "': " + settings.filename().string() + " is not a JSON object; ignored");
    return;
  }
  FieldContext none;
  if (j.contains("border") && !FieldCodec<Edges>::Read(j["border"], sprite.border, none))
    Log::Warning("Sprite '" + path + "': border must be [left, right, top, bottom]");
  if (j.contains("pivot") && !FieldCodec<Vector2>::Read(j["pivot"], sprite.pivot, none))
    Log::Warning("Sprite '" + path + "': pivot must be [x, y]");
  if (j.contains("pixelsPerUnit")) {
    float ppu = 0;
    if (ReadNumber(j["pixelsPerUnit"], ppu) && ppu > 0)
      sprite.pixelsPerUnit = ppu;
    else
      Log::Warning("Sprite '" + path + "': pixelsPerUnit must be a positive number");
  }
}

std::shared_ptr<Asset> LoadSprite(const fs::path& file, const std::string& path) {
  std::vector<char> bytes;
  std::string reason;
  const bool read = ReadWholeFile(file, bytes, FileLimit(AssetKind::Sprite), reason);
  SDL_Surface* surface = read ? DecodePng(bytes.data(), bytes.size(), reason) : nullptr;
  if (!surface) {
    if (reason.empty()) reason = "it cannot be read";
    Log::Warning("Sprite '" + path + "' (" + file.filename().string() + ") cannot be decoded: " + reason +
                 "; it draws nothing");
    return nullptr;
  }
  auto sprite = Sprite::FromSurface(surface, path);
  if (!sprite) {
    Log::Warning("Sprite '" + path + "' cannot be converted to RGBA: " + SDL_GetError());
    return nullptr;
  }
  ReadSettings(*sprite, file, path);
  return sprite;
}

}  // namespace

// Pictures on their way (RemoteStore): each stand-in by its file in the
// store, filled when that file arrives.
struct SpriteStandIns {
  static std::map<std::string, std::weak_ptr<Sprite>>& Waiting() {
    static std::map<std::string, std::weak_ptr<Sprite>> waiting;
    return waiting;
  }

  static std::shared_ptr<Asset> Make(const fs::path& file, const std::string& path, int width, int height) {
    SDL_Surface* blank =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_RGBA32);
    auto sprite = Sprite::FromSurface(blank, path);
    if (!sprite) return nullptr;
    sprite->isWaiting = true;
    Waiting()[file.lexically_relative(ResourceStore::Root()).generic_string()] = sprite;
    return sprite;
  }

  static void Arrived(const std::string& file) {
    auto it = Waiting().find(file);
    if (it == Waiting().end()) return;
    auto sprite = it->second.lock();
    Waiting().erase(it);
    if (!sprite) return;  // nobody holds it any more; a later load reads the file
    const fs::path real = ResourceStore::Root() / file;
    auto decoded = std::static_pointer_cast<Sprite>(LoadSprite(real, sprite->path));
    if (!decoded) return;  // warned; the stand-in stays blank
    sprite->SetSurface(SDL_DuplicateSurface(decoded->surface()));
    sprite->border = decoded->border;
    sprite->pivot = decoded->pivot;
    sprite->pixelsPerUnit = decoded->pixelsPerUnit;
    sprite->isWaiting = false;
  }
};

namespace {
const bool loaderRegistered = [] {
  Sprite::RegisterLoader();
  return true;
}();
}  // namespace

void Sprite::RegisterLoader() {
  ResourceStore::SetLoader(AssetKind::Sprite, LoadSprite, Sprite::LoadAhead);
  ResourceStore::SetStandIn(AssetKind::Sprite, SpriteStandIns::Make);
  RemoteStore::SetArrivalHandler(SpriteStandIns::Arrived);
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& path) { return ResourceStore::Load<Sprite>(path); }

std::shared_ptr<Sprite> Sprite::FromSurface(SDL_Surface* surface, const std::string& name) {
  if (!surface) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->SetSurface(surface);
  if (!sprite->surface()) return nullptr;
  BleedEdges(sprite->surface());
  sprite->path = name;
  sprite->kind = AssetKind::Sprite;
  return sprite;
}

namespace {

// Every 2x2 block of `s` as one pixel (a last odd row or column pairs with
// itself); colours weighted by alpha, so clear pixels do not darken edges.
SDL_Surface* Halve(const SDL_Surface* s) {
  const int w = (s->w + 1) / 2, h = (s->h + 1) / 2;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  const auto* in = static_cast<const Uint8*>(s->pixels);
  for (int y = 0; y < h; ++y) {
    const Uint8* rows[2] = {in + (2 * y) * s->pitch, in + std::min(2 * y + 1, s->h - 1) * s->pitch};
    Uint8* o = static_cast<Uint8*>(out->pixels) + y * out->pitch;
    for (int x = 0; x < w; ++x, o += 4) {
      const int xs[2] = {2 * x, std::min(2 * x + 1, s->w - 1)};
      const Uint8 *a = rows[0] + xs[0] * 4, *b = rows[0] + xs[1] * 4, *c = rows[1] + xs[0] * 4,
                  *d = rows[1] + xs[1] * 4;
      if ((a[3] & b[3] & c[3] & d[3]) == 255) {
        // Four opaque pixels (most of a picture): their plain average, which
        // is what the weighted one below gives for them, without dividing.
        for (int k = 0; k < 3; ++k) o[k] = static_cast<Uint8>((a[k] + b[k] + c[k] + d[k] + 2) >> 2);
        o[3] = 255;
        continue;
      }
      unsigned rgb[3] = {0, 0, 0}, plain[3] = {0, 0, 0}, alpha = 0;
      for (const Uint8* row : rows)
        for (const int sx : xs) {
          const Uint8* p = row + sx * 4;
          for (int c = 0; c < 3; ++c) {
            rgb[c] += p[c] * p[3];
            plain[c] += p[c];
          }
          alpha += p[3];
        }
      for (int c = 0; c < 3; ++c)
        o[c] = static_cast<Uint8>(alpha > 0 ? (rgb[c] + alpha / 2) / alpha : (plain[c] + 2) / 4);
      o[3] = static_cast<Uint8>((alpha + 2) / 4);
    }
  }
  return out;
}

// By the full picture's id and pixel version, and the halvings.
using ReducedKey = std::tuple<std::uint64_t, std::uint32_t, int>;
std::map<ReducedKey, std::weak_ptr<Sprite>>& ReducedSprites() {
  static std::map<ReducedKey, std::weak_ptr<Sprite>> reduced;
  return reduced;
}

}  // namespace

Sprite::~Sprite() {
  if (halfAhead) SDL_FreeSurface(halfAhead);
}

std::shared_ptr<Asset> Sprite::LoadAhead(const std::filesystem::path& file, const std::string& path) {
  // It touches nothing shared but the log. The half is what a picture
  // drawn smaller than it is needs first, and the longest step of reducing it.
  auto asset = LoadSprite(file, path);
  auto* sprite = static_cast<Sprite*>(asset.get());
  if (sprite && sprite->surface() && std::max(sprite->width(), sprite->height()) >= 2)
    sprite->halfAhead = Halve(sprite->surface());
  return asset;
}

namespace {

// How many halvings leave `neededSide` pixels or more on the longer side.
int HalvingsFor(int width, int height, float neededSide) {
  int halvings = 0;
  // Whole pixels: each halving rounds down, as the halved copy does.
  // NOLINTNEXTLINE(bugprone-integer-division)
  for (int side = std::max(width, height); side / 2 >= neededSide && side / 2 >= 1; side /= 2) ++halvings;
  return halvings;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::ReducedCopy(const Sprite& full, SDL_Surface* half, int halvings) {
  SDL_Surface* pixels = half ? half : Halve(full.surface());
  for (int i = 1; i < halvings && pixels; ++i) {
    SDL_Surface* smaller = Halve(pixels);
    SDL_FreeSurface(pixels);
    pixels = smaller;
  }
  if (!pixels) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->SetSurface(pixels);
  const float scale = static_cast<float>(sprite->width()) / static_cast<float>(full.width());
  sprite->path = full.path;
  sprite->kind = AssetKind::Sprite;
  sprite->pivot = full.pivot;
  sprite->pixelsPerUnit = full.pixelsPerUnit * scale;
  sprite->border = {full.border.left * scale, full.border.right * scale, full.border.top * scale,
                    full.border.bottom * scale};
  return sprite;
}

std::shared_ptr<Sprite> Sprite::Reduced(const std::shared_ptr<Sprite>& full, float neededSide) {
  // The half made ahead serves the first reduction only.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> half(full ? std::exchange(full->halfAhead, nullptr) : nullptr,
                                                            SDL_FreeSurface);
  if (!full || full->missing() || full->waiting() || !full->surface() || !(neededSide > 0)) return full;
  const int halvings = HalvingsFor(full->width(), full->height(), neededSide);
  if (halvings == 0) return full;
  auto& known = ReducedSprites();
  for (auto it = known.begin(); it != known.end();) it = it->second.expired() ? known.erase(it) : std::next(it);
  const ReducedKey key{full->id(), full->version(), halvings};
  if (auto it = known.find(key); it != known.end())
    if (auto shared = it->second.lock()) return shared;
  // The first halving reads the full picture itself: no copy of it is made.
  const bool halfFits = half && half->w == (full->width() + 1) / 2 && half->h == (full->height() + 1) / 2;
  auto sprite = ReducedCopy(*full, halfFits ? half.release() : nullptr, halvings);
  if (!sprite) return full;
  known[key] = sprite;
  return sprite;
}

std::shared_ptr<Sprite> Sprite::LoadReducedFile(const std::filesystem::path& file, const std::string& path,
                                                float neededSide) {
  auto full = std::static_pointer_cast<Sprite>(LoadSprite(file, path));
  if (!full || full->missing() || !full->surface()) return nullptr;
  full->path = path;
  full->kind = AssetKind::Sprite;
  const int halvings = HalvingsFor(full->width(), full->height(), neededSide);
  if (!(neededSide > 0) || halvings == 0) return full;
  return ReducedCopy(*full, nullptr, halvings);
}

void Sprite::LetGo(std::shared_ptr<Sprite>& sprite) {
  constexpr long long kMappedApart = 128 * 1024;
  if (sprite && sprite.use_count() == 1 && 4LL * sprite->width() * sprite->height() >= kMappedApart)
    LoadingThread::Release(std::move(sprite));
  sprite.reset();
}

std::shared_ptr<Sprite> Sprite::Solid(int w, int h, Color32 colour, const std::string& name) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, colour.r, colour.g, colour.b, colour.a));
  return FromSurface(s, name);
}

std::shared_ptr<Sprite> Sprite::Missing(const std::string& path) {
  auto sprite = std::make_shared<Sprite>();
  sprite->isMissing = true;
  sprite->path = path;
  sprite->kind = AssetKind::Sprite;
  return sprite;
}

Color32 Sprite::PixelAt(int index) const {
  const SDL_Surface* s = surface();
  if (!s || index < 0 || index >= pixelCount()) return {};
  // RGBA32 surfaces are never run-length encoded: no lock is needed.
  const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(index / s->w) * s->pitch;
  const Uint8* p = row + static_cast<ptrdiff_t>(index % s->w) * 4;
  return {p[0], p[1], p[2], p[3]};
}

const std::uint8_t* Sprite::RowBytes(int y) const {
  const SDL_Surface* s = surface();
  if (!s || y < 0 || y >= s->h) return nullptr;
  return static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
}

bool FieldCodec<std::shared_ptr<Sprite>>::Read(const nlohmann::json& j, std::shared_ptr<Sprite>& v,
                                               const FieldContext&) {
  if (j.is_null()) {
    v = nullptr;
    return true;
  }
  if (!j.is_string()) return false;
  std::string path = j.get<std::string>();
  if (path.empty()) {
    v = nullptr;
    return true;
  }
  v = Sprite::Load(path);
  if (!v) {
    // A file that is there but damaged has said so when it was decoded.
    if (!ResourceStore::Exists(AssetKind::Sprite, path))
      Log::WarningOnce("sprite-missing:" + path,
                       "Sprite '" + path + "' is not in the resource store; it draws nothing");
    v = Sprite::Missing(path);
  }
  return true;
}

nlohmann::json FieldCodec<std::shared_ptr<Sprite>>::Write(const std::shared_ptr<Sprite>& v, const FieldContext&) {
  if (!v) return nullptr;
  return v->path;
}

}  // namespace engine
