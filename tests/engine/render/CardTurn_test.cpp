// A picture turned about the vertical axis, as a memory card turns: its
// width on screen follows the cosine of the angle, it reads mirrored from the
// back, it vanishes edge-on at 90 degrees without harm, and it looks the same
// when the same turn is drawn again (the software renderer keeps pictures of
// quads it saw before). Checked on the draw list, which every renderer
// rasterises as it is, and on the pixels of the software and (where the
// machine has a graphics device) the accelerated renderer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

#include "engine/math/Mathf.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/CanvasSpace.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneDrawList.h"

namespace {

using engine::Color32;
using engine::GameObject;

constexpr int kW = 640, kH = 360;
constexpr float kCard = 400;  // canvas units: 125 pixels on a 640-pixel screen
constexpr float kPixels = kCard * kW / engine::CanvasSpace::kWidth;

// Left half red, right half blue.
std::shared_ptr<engine::Sprite> TwoColours() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect left{0, 0, 32, 64}, right{32, 0, 32, 64};
  SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 230, 20, 20, 255));
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 20, 20, 230, 255));
  return engine::Sprite::FromSurface(s, "two colours");
}

struct TurnCase {
  engine::RendererKind kind;
  float angle;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << (c.kind == engine::RendererKind::Software ? "software" : "accelerated") << " at " << c.angle;
}

class CardTurnTest : public ::testing::TestWithParam<TurnCase> {
 protected:
  void SetUp() override {
    static const int videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO);
    ASSERT_EQ(videoStarted, 0) << SDL_GetError();
    savedW = engine::Screen::width();
    savedH = engine::Screen::height();
    engine::Screen::SetSize(kW, kH);
    window = SDL_CreateWindow("turn", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    renderer = engine::Renderer::Create(window, {.kind = GetParam().kind, .vsync = false});
    ASSERT_TRUE(renderer);
    if (GetParam().kind == engine::RendererKind::Accelerated && renderer->isSoftware())
      GTEST_SKIP() << "no graphics device on this machine";
    renderer->clearColor = {0, 0, 0, 1};
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    anchor = GameObject::CreateUI("Anchor", canvas);
    anchor->rectTransform()->SetSizeDelta({kCard, kCard});
    GameObject* face = GameObject::CreateUI("Face", anchor);
    face->rectTransform()->Stretch();
    face->AddComponent<engine::Image>()->sprite = TwoColours();
    anchor->rectTransform()->SetLocalEulerAngles({0, GetParam().angle, 0});
    engine.Step(1.0f / 60.0f);
  }
  void TearDown() override {
    renderer.reset();
    if (window) SDL_DestroyWindow(window);
    engine::Screen::SetSize(savedW, savedH);
  }

  // The lit pixels of the middle row: first, last, and the colour a quarter
  // of the card in from the left edge of what is drawn.
  struct Row {
    int first = -1, last = -1;
    Color32 leftQuarter;
  };
  Row MiddleRow() {
    renderer->DrawFrame(false);
    SDL_Surface* s = renderer->ReadPixels();
    EXPECT_TRUE(s);
    Row row;
    if (!s) return row;
    const auto* line = static_cast<const uint8_t*>(s->pixels) + (kH / 2) * s->pitch;
    for (int x = 0; x < kW; ++x)
      if (line[x * 4] > 60 || line[x * 4 + 2] > 60) {
        if (row.first < 0) row.first = x;
        row.last = x;
      }
    if (row.first >= 0) {
      const int x = row.first + (row.last - row.first) / 4;
      row.leftQuarter = {line[x * 4], line[x * 4 + 1], line[x * 4 + 2], line[x * 4 + 3]};
    }
    SDL_FreeSurface(s);
    return row;
  }

  engine::Engine engine;
  SDL_Window* window = nullptr;
  std::unique_ptr<engine::Renderer> renderer;
  GameObject* anchor = nullptr;
  int savedW = 0, savedH = 0;
};

TEST_P(CardTurnTest, TheDrawnWidthFollowsTheCosineAndTheBackReadsMirrored) {
  const float angle = GetParam().angle;
  const float expected = kPixels * std::fabs(std::cos(angle * engine::Mathf::Deg2Rad));
  // Drawn three times: the first frame, and again once the software
  // renderer has seen the quad before.
  for (int frame = 0; frame < 3; ++frame) {
    if (frame > 0) {
      renderer->Invalidate();
      engine.Step(1.0f / 60.0f);
    }
    const Row row = MiddleRow();
    if (expected < 1) {
      EXPECT_LE(row.last - row.first, 1) << "edge-on, nothing but a sliver: frame " << frame;
      continue;
    }
    ASSERT_GE(row.first, 0) << "frame " << frame;
    EXPECT_NEAR(row.last - row.first + 1, expected, 2.0f) << "frame " << frame;
    EXPECT_NEAR((row.first + row.last) / 2.0f, kW / 2.0f, 1.5f) << "turned about its middle";
    const bool mirrored = angle > 90 && angle < 270;
    if (mirrored) {
      EXPECT_GT(row.leftQuarter.b, 150) << "seen from the back the right half is on the left";
      EXPECT_LT(row.leftQuarter.r, 80);
    } else {
      EXPECT_GT(row.leftQuarter.r, 150);
      EXPECT_LT(row.leftQuarter.b, 80);
    }
  }
}

// The draw list does not depend on the renderer that rasterises it.
class CardTurnDrawListTest : public CardTurnTest {};

TEST_P(CardTurnDrawListTest, TheDrawListMapsTheCardsWidthByTheCosine) {
  // The accelerated renderer draws these vertices as they are.
  engine::DrawList list;
  engine::BuildSceneDrawList(list, kW, kH);
  ASSERT_GE(list.Vertices().size(), 6u);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const SDL_Vertex& v : list.Vertices()) {
    x0 = std::min(x0, v.position.x);
    x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y);
    y1 = std::max(y1, v.position.y);
  }
  EXPECT_NEAR(x1 - x0, kPixels * std::fabs(std::cos(GetParam().angle * engine::Mathf::Deg2Rad)), 1e-3f);
  EXPECT_NEAR(y1 - y0, kPixels, 1e-3f) << "the height stays";
}

INSTANTIATE_TEST_SUITE_P(
    Turns, CardTurnTest,
    ::testing::Values(TurnCase{engine::RendererKind::Software, 0}, TurnCase{engine::RendererKind::Software, 35},
                      TurnCase{engine::RendererKind::Software, 70}, TurnCase{engine::RendererKind::Software, 90},
                      TurnCase{engine::RendererKind::Software, 120}, TurnCase{engine::RendererKind::Software, 180},
                      TurnCase{engine::RendererKind::Software, 270}, TurnCase{engine::RendererKind::Software, 320},
                      TurnCase{engine::RendererKind::Accelerated, 35}, TurnCase{engine::RendererKind::Accelerated, 90},
                      TurnCase{engine::RendererKind::Accelerated, 150}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(Turns, CardTurnDrawListTest,
                         ::testing::Values(TurnCase{engine::RendererKind::Software, 0},
                                           TurnCase{engine::RendererKind::Software, 60},
                                           TurnCase{engine::RendererKind::Software, 90},
                                           TurnCase{engine::RendererKind::Software, 135},
                                           TurnCase{engine::RendererKind::Software, 250}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
