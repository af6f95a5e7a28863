#include "engine/render/PictureCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/PixelBlend.h"
#include "engine/render/TextureSource.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
constexpr long long kSeenWithin = 8;   // drawn frames: a quad seen again this soon gets a picture
constexpr long long kUnusedFor = 600;  // drawn frames a picture may go unused before it is freed
// A screen that redraws only a few times a second (a slow drift) counts
// time too: a picture unused this long, with a frame drawn since, is freed.
constexpr double kUnusedSeconds = 5;
constexpr double kWholeUpTo = 2.0;  // a quad's box up to this many screens is kept whole

int Quarter(float v) { return static_cast<int>(std::lround(v * 256.0f)); }
}  // namespace

std::size_t PictureCache::KeyHash::operator()(const Key& k) const {
  std::uint64_t h = k.source * 0x9e3779b97f4a7c15ULL ^ k.version ^ (static_cast<std::uint64_t>(k.color) << 21);
  auto mix = [&h](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  for (float f : k.uv) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    mix(bits);
  }
  for (int e : k.edges) mix(static_cast<std::uint32_t>(e));
  for (int w : k.window) mix(static_cast<std::uint32_t>(w));
  return static_cast<std::size_t>(h);
}

PictureCache::PictureCache(SDL_Renderer* renderer_, DrawGeometry draw_) : renderer(renderer_), draw(std::move(draw_)) {}

PictureCache::~PictureCache() { Clear(); }

void PictureCache::Clear() {
  for (auto& [key, e] : entries)
    if (e.picture) SDL_FreeSurface(e.picture);
  entries.clear();
  seen.clear();
  used = 0;
}

PictureCache::Box PictureCache::BoxOf(const SDL_Vertex* v) {
  Box b{v[0].position.x, v[0].position.y, v[0].position.x, v[0].position.y};
  for (int i = 1; i < 6; ++i) {
    b.x0 = std::min(b.x0, v[i].position.x);
    b.x1 = std::max(b.x1, v[i].position.x);
    b.y0 = std::min(b.y0, v[i].position.y);
    b.y1 = std::max(b.y1, v[i].position.y);
  }
  return b;
}

PictureCache::Placement PictureCache::Find(const TextureSource* source, const TextureOf& textureOf, const SDL_Vertex* v,
                                           int screenW, int screenH) {
  const auto [x0, y0, x1, y1] = BoxOf(v);
  // The picture's box, on whole pixels: an upright quad on the pixels SDL's
  // software renderer fills for it (from the whole pixel at or before each
  // edge, so quads side by side meet without a gap or an overlap), a turned
  // one at the nearest pixel with a pixel of room for its edges.
  const bool upright = v[0].position.x == v[1].position.x && v[1].position.y == v[2].position.y;
  const int boxX = static_cast<int>(upright ? std::floor(x0) : std::round(x0));
  const int boxY = static_cast<int>(upright ? std::floor(y0) : std::round(y0));
  const int boxW = upright ? static_cast<int>(std::floor(x1)) - boxX : static_cast<int>(std::ceil(x1 - x0)) + 1;
  const int boxH = upright ? static_cast<int>(std::floor(y1)) - boxY : static_cast<int>(std::ceil(y1 - y0)) + 1;
  if (boxW <= 0 || boxH <= 0) return {};
  int window[4] = {0, 0, boxW, boxH};
  if (static_cast<double>(boxW) * boxH > kWholeUpTo * screenW * screenH) {
    const int wx0 = std::max(0, -boxX), wy0 = std::max(0, -boxY);
    const int wx1 = std::min(boxW, screenW - boxX), wy1 = std::min(boxH, screenH - boxY);
    if (wx1 <= wx0 || wy1 <= wy0) return {};
    window[0] = wx0;
    window[1] = wy0;
    window[2] = wx1 - wx0;
    window[3] = wy1 - wy0;
  }

  Key key{};
  key.source = source->id();
  key.version = source->version();
  key.color = 0xffffffffu;
  for (int i = 0; i < 3; ++i) {
    key.uv[2 * i] = v[i].tex_coord.x;
    key.uv[2 * i + 1] = v[i].tex_coord.y;
  }
  key.edges[0] = Quarter(v[2].position.x - v[1].position.x);
  key.edges[1] = Quarter(v[2].position.y - v[1].position.y);
  key.edges[2] = Quarter(v[0].position.x - v[1].position.x);
  key.edges[3] = Quarter(v[0].position.y - v[1].position.y);
  std::copy(window, window + 4, key.window);

  Placement out;
  out.where = {boxX + window[0], boxY + window[1], window[2], window[3]};
  const SDL_Color c = v[0].color;
  const bool white = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  out.tint = c;

  Entry* plain = nullptr;
  if (auto it = entries.find(key); it != entries.end()) {
    plain = &it->second;
  } else {
    if (!SeenBefore(key)) return {};
    SDL_Surface* picture = upright ? Sample(source, v, boxW, boxH, window) : Turn(source, v, boxX, boxY, window);
    if (!picture && !upright) picture = Draw(textureOf, v, x0, y0, window);
    if (!picture) return {};
    // An upright quad of an opaque texture covers its box.
    plain = &Keep(key, source, picture, upright && window[0] == 0 && window[1] == 0 && source->opaque(), window[2],
                  window[3]);
  }
  plain->lastUsed = frame;
  plain->lastUsedAt = Time::unscaledTimeExact;
  out.picture = plain->picture;
  out.opaque = plain->opaque && c.a == 255;
  if (white) return out;

  // A colour that holds gets its own picture: a plain copy needs no tint.
  Key tinted = key;
  tinted.color = (static_cast<std::uint32_t>(c.r) << 24) | (c.g << 16) | (c.b << 8) | c.a;
  if (auto it = entries.find(tinted); it != entries.end()) {
    it->second.lastUsed = frame;
    it->second.lastUsedAt = Time::unscaledTimeExact;
    out.picture = it->second.picture;
    out.tint = SDL_Color{255, 255, 255, 255};
    return out;
  }
  if (!SeenBefore(tinted)) return out;
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, window[2], window[3], 32, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return out;
  const SDL_Surface* from = plain->picture;
  pixels::Put(static_cast<std::uint32_t*>(picture->pixels), picture->pitch / 4,
              static_cast<const std::uint32_t*>(from->pixels), from->pitch / 4, window[2], window[3],
              pixels::Order::Argb, pixels::Rgba{c.r, c.g, c.b, c.a});
  Keep(tinted, source, picture, out.opaque, window[2], window[3]);
  out.picture = picture;
  out.tint = SDL_Color{255, 255, 255, 255};
  return out;
}

void PictureCache::UprightTexels(const SDL_Vertex* v, int boxW, int boxH, const int window[4], int texW, int texH,
                                 std::vector<int>& columns, std::vector<int>& rows) {
  // (bl, tl, tr) (tr, br, bl): tl is v[1], tr v[2], bl v[0].
  const bool mirrored = v[2].position.x < v[1].position.x, flipped = v[0].position.y < v[1].position.y;
  const float uLeft = mirrored ? v[2].tex_coord.x : v[1].tex_coord.x;
  const float uRight = mirrored ? v[1].tex_coord.x : v[2].tex_coord.x;
  const float vTop = flipped ? v[0].tex_coord.y : v[1].tex_coord.y;
  const float vBottom = flipped ? v[1].tex_coord.y : v[0].tex_coord.y;
  pixels::NearestTexels(columns, window[0], window[2], boxW, uLeft, uRight, texW);
  pixels::NearestTexels(rows, window[1], window[3], boxH, vTop, vBottom, texH);
}

SDL_Surface* PictureCache::Sample(const TextureSource* source, const SDL_Vertex* v, int boxW, int boxH,
                                  const int window[4]) {
  // Stretched over its whole box (by less than a pixel), its texels picked
  // as the renderer picks them for a quad it draws itself: the picture
  // depends only on the quad's size and its box's, and it covers every pixel.
  const SDL_Surface* from = source->surface();
  if (!from || from->format->format != SDL_PIXELFORMAT_ABGR8888) return nullptr;
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, window[2], window[3], 32, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return nullptr;
  UprightTexels(v, boxW, boxH, window, from->w, from->h, columns, rows);
  pixels::Sampled(static_cast<std::uint32_t*>(picture->pixels), picture->pitch / 4,
                  static_cast<const std::uint32_t*>(from->pixels), from->pitch / 4, columns.data(), rows.data(),
                  window[2], window[3], pixels::Order::Abgr, pixels::Rgba{}, false);
  return picture;
}

pixels::Parallelogram PictureCache::TurnedMap(const SDL_Vertex* v, int texW, int texH, float dx, float dy) {
  // (bl, tl, tr) (tr, br, bl): the corner is tl (v[1]), its sides run to tr
  // (v[2]) and bl (v[0]). Each corner goes to the whole pixel at or before
  // it, as SDL's software triangles put it on screen (beyond the screen's
  // left or top edge SDL takes the one toward zero: here a kept picture and
  // the same quad drawn at once agree wherever they are).
  const auto shortened = [](float d) { return d > 0 ? d - 1 : d < 0 ? d + 1 : 0.0f; };
  const auto whole = [](float p) { return std::floor(p); };
  const SDL_Vertex &bl = v[0], &tl = v[1], &tr = v[2];
  const auto w = static_cast<float>(texW), h = static_cast<float>(texH);
  const float x = whole(tl.position.x - dx), y = whole(tl.position.y - dy);
  pixels::Parallelogram q;
  q.x = x;
  q.y = y;
  q.ax = whole(tr.position.x - dx) - x;
  q.ay = whole(tr.position.y - dy) - y;
  q.bx = whole(bl.position.x - dx) - x;
  q.by = whole(bl.position.y - dy) - y;
  q.u = tl.tex_coord.x * w;
  q.v = tl.tex_coord.y * h;
  q.ua = shortened((tr.tex_coord.x - tl.tex_coord.x) * w);
  q.va = shortened((tr.tex_coord.y - tl.tex_coord.y) * h);
  q.ub = shortened((bl.tex_coord.x - tl.tex_coord.x) * w);
  q.vb = shortened((bl.tex_coord.y - tl.tex_coord.y) * h);
  return q;
}

SDL_Surface* PictureCache::Turn(const TextureSource* source, const SDL_Vertex* v, int boxX, int boxY,
                                const int window[4]) {
  // The quad laid once, upright in its own picture, without blending: the
  // picture holds exactly what the quad would put on screen from its box's
  // whole pixel, alpha included, and is clear around it.
  const SDL_Surface* from = source->surface();
  if (!from || from->format->format != SDL_PIXELFORMAT_ABGR8888) return nullptr;
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, window[2], window[3], 32, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return nullptr;  // made clear
  const pixels::Parallelogram q =
      TurnedMap(v, from->w, from->h, static_cast<float>(boxX + window[0]), static_cast<float>(boxY + window[1]));
  pixels::Mapped(static_cast<std::uint32_t*>(picture->pixels), picture->pitch / 4, 0, 0, window[2], window[3], q,
                 static_cast<const std::uint32_t*>(from->pixels), from->pitch / 4, from->w, from->h,
                 pixels::Order::Abgr, pixels::Rgba{}, false);
  return picture;
}

SDL_Surface* PictureCache::Draw(const TextureOf& textureOf, const SDL_Vertex* v, float x0, float y0,
                                const int window[4]) {
  // The quad drawn once, upright in its own picture, without blending: the
  // picture holds exactly what the quad would put on screen, alpha included.
  SDL_Texture* texture = textureOf();
  if (!texture) return nullptr;
  SDL_Texture* drawn =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, window[2], window[3]);
  if (!drawn) return nullptr;
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, window[2], window[3], 32, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) {
    SDL_DestroyTexture(drawn);
    return nullptr;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_BlendMode drawBlend = SDL_BLENDMODE_BLEND, textureBlend = SDL_BLENDMODE_BLEND;
  SDL_GetRenderDrawBlendMode(renderer, &drawBlend);
  SDL_GetTextureBlendMode(texture, &textureBlend);
  if (SDL_SetRenderTarget(renderer, drawn) != 0) {
    SDL_DestroyTexture(drawn);
    SDL_FreeSurface(picture);
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_Vertex local[6];
  for (int i = 0; i < 6; ++i) {
    local[i] = v[i];
    local[i].position.x -= x0 + static_cast<float>(window[0]);
    local[i].position.y -= y0 + static_cast<float>(window[1]);
    local[i].color = SDL_Color{255, 255, 255, 255};  // tinted when copied
  }
  draw(texture, local, 6);
  // The renderer copies kept pictures itself: their pixels are kept, not a texture.
  const bool read =
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture->pixels, picture->pitch) == 0;
  SDL_SetTextureBlendMode(texture, textureBlend);
  SDL_SetRenderTarget(renderer, previous);
  SDL_SetRenderDrawBlendMode(renderer, drawBlend);
  SDL_DestroyTexture(drawn);
  if (!read) {
    SDL_FreeSurface(picture);
    return nullptr;
  }
  return picture;
}

bool PictureCache::SeenBefore(const Key& key) {
  auto [it, fresh] = seen.try_emplace(key, frame);
  if (fresh || it->second == frame || frame - it->second > kSeenWithin) {
    it->second = frame;
    return false;
  }
  seen.erase(it);
  return true;
}

PictureCache::Entry& PictureCache::Keep(const Key& key, const TextureSource* source, SDL_Surface* picture, bool opaque,
                                        int w, int h) {
  Entry e;
  e.picture = picture;
  e.life = source->LifeToken();
  e.opaque = opaque;
  e.bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  e.lastUsed = frame;
  e.lastUsedAt = Time::unscaledTimeExact;
  used += e.bytes;
  return entries.insert_or_assign(key, e).first->second;
}

void PictureCache::EndFrame() {
  ++frame;
  for (auto it = seen.begin(); it != seen.end();)
    it = frame - it->second > kSeenWithin ? seen.erase(it) : std::next(it);
  for (auto it = entries.begin(); it != entries.end();) {
    // A picture whose source is gone (the cards of a board dealt anew) can
    // never be asked for again.
    const bool unused =
        frame - it->second.lastUsed > kUnusedFor || it->second.life.expired() ||
        (frame - it->second.lastUsed > 1 && Time::unscaledTimeExact - it->second.lastUsedAt > kUnusedSeconds);
    if (unused) {
      SDL_FreeSurface(it->second.picture);
      used -= it->second.bytes;
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
  if (used <= budget) return;
  // Past the budget: the least recently used go first, never this frame's.
  std::vector<std::pair<long long, const Key*>> byAge;
  for (const auto& [key, e] : entries) byAge.emplace_back(e.lastUsed, &key);
  std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Key> drop;
  std::size_t after = used;
  for (const auto& [age, key] : byAge) {
    if (after <= budget || age >= frame - 1) break;
    after -= entries[*key].bytes;
    drop.push_back(*key);
  }
  for (const Key& key : drop) {
    auto it = entries.find(key);
    SDL_FreeSurface(it->second.picture);
    used -= it->second.bytes;
    entries.erase(it);
  }
}

}  // namespace engine
