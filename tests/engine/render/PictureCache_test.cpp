// The software renderer's kept pictures: made for a quad seen alike again,
// and given back once past the memory budget, the least recently used first
// and never one drawn this frame.
#include "engine/render/PictureCache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/render/Sprite.h"

namespace {

using engine::PictureCache;

// A quad as meshes make it, (bl, tl, tr) (tr, br, bl), drawn stretched.
std::vector<SDL_Vertex> Quad(float x, float y, float w, float h) {
  const SDL_Color white{255, 255, 255, 255};
  const SDL_Vertex bl{{x, y + h}, white, {0, 1}}, tl{{x, y}, white, {0, 0}}, tr{{x + w, y}, white, {1, 0}},
      br{{x + w, y + h}, white, {1, 1}};
  return {bl, tl, tr, tr, br, bl};
}

class PictureCacheTest : public ::testing::Test {
 protected:
  static constexpr int kW = 640, kH = 480;
  void SetUp() override {
    target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(renderer) << SDL_GetError();
    cache = std::make_unique<PictureCache>(renderer, [this](SDL_Texture* t, const SDL_Vertex* v, int count) {
      SDL_RenderGeometry(renderer, t, v, count, nullptr, 0);
    });
    for (int i = 0; i < 5; ++i) {
      pictures.push_back(engine::Sprite::Solid(16, 16, {static_cast<Uint8>(40 * i), 90, 200, 255}));
      textures.push_back(SDL_CreateTextureFromSurface(renderer, pictures.back()->surface()));
    }
  }
  void TearDown() override {
    cache.reset();
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
  }
  // Draws pictures `which` this frame, each 160 x 160 (100 KB kept), and
  // says which came from a kept picture.
  std::vector<bool> Frame(const std::vector<int>& which) {
    std::vector<bool> kept;
    for (int i : which) {
      const std::vector<SDL_Vertex> v = Quad(static_cast<float>(10 + 100 * i), 20, 160, 160);
      const auto placed = cache->Find(
          pictures[static_cast<size_t>(i)].get(), [&] { return textures[static_cast<size_t>(i)]; }, v.data(), kW, kH);
      kept.push_back(placed.picture != nullptr);
    }
    cache->EndFrame();
    return kept;
  }

  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<PictureCache> cache;
  std::vector<std::shared_ptr<engine::Sprite>> pictures;
  std::vector<SDL_Texture*> textures;
};

TEST_F(PictureCacheTest, PastTheBudgetTheLeastRecentlyUsedGoFirstAndNeverThisFramesOwn) {
  constexpr std::size_t kPicture = 160 * 160 * 4;
  cache->budget = 3 * kPicture + kPicture / 2;  // room for three
  EXPECT_EQ(Frame({0, 1}), (std::vector<bool>{false, false})) << "first seen: drawn directly";
  EXPECT_EQ(Frame({0, 1}), (std::vector<bool>{true, true})) << "seen again: kept";
  Frame({2});
  Frame({2});  // 0 and 1 now the oldest
  Frame({0});  // 0 used again: 1 is the oldest
  Frame({3});
  Frame({3});  // four kept, one too many: 1 goes
  EXPECT_LE(cache->bytes(), cache->budget);
  EXPECT_EQ(cache->count(), 3);
  EXPECT_EQ(Frame({0, 2, 3}), (std::vector<bool>{true, true, true})) << "the three used since stay";
  EXPECT_EQ(Frame({1}), (std::vector<bool>{false})) << "the oldest went, and must be seen again first";

  // A frame that alone needs more than the budget keeps its own pictures.
  cache->budget = kPicture;
  EXPECT_EQ(Frame({0, 2, 3}), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Frame({0, 2, 3}), (std::vector<bool>{true, true, true})) << "nothing drawn last frame is dropped";
  Frame({4});
  Frame({4});
  Frame({4});
  EXPECT_LE(cache->bytes(), cache->budget) << "once they are older, they go";
}

}  // namespace
