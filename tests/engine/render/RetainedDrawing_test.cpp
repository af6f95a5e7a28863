// The software renderer draws only what changed: after any sequence of
// changes its picture matches a fresh renderer drawing the same scene whole;
// a frame with nothing new draws nothing; what changes under an opaque
// layer is not drawn. An accelerated renderer on a kept picture (a web
// page's canvas) draws only what changed too, through the scissor: drawn as
// it draws, the picture is again what a whole drawing gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/SlowDrift.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr int kW = 640, kH = 360;
constexpr float kUnit = 2048.0f / kW;  // canvas units per pixel

struct Pixels {
  SDL_Surface* s;
  explicit Pixels(SDL_Surface* surface) : s(surface) {}
  ~Pixels() {
    if (s) SDL_FreeSurface(s);
  }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  int Difference(const Pixels& o, int x, int y) const {
    const auto* a = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    const auto* b = static_cast<const Uint8*>(o.s->pixels) + y * o.s->pitch + x * 4;
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
  }
};

class RetainedDrawingTest : public ::testing::Test {
 protected:
  explicit RetainedDrawingTest(bool likeKeptCanvas_ = false) : likeKeptCanvas(likeKeptCanvas_) {}
  const bool likeKeptCanvas;
  engine::Engine engine;
  std::unique_ptr<engine::Renderer> renderer = engine::Renderer::CreateOffscreen(kW, kH, likeKeptCanvas);
  GameObject* canvas = nullptr;
  engine::Image* moving = nullptr;
  engine::Image* turning = nullptr;
  engine::Text* label = nullptr;
  engine::SpriteRenderer* stain = nullptr;
  engine::Image* shade = nullptr;

  void SetUp() override {
    engine::Screen::SetSize(kW, kH);
    ASSERT_TRUE(renderer);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->backgroundColor = Color{0.9f, 0.85f, 0.7f, 1};
    GameObject* s = GameObject::Create("Stain");
    s->transform()->SetLocalScale({300, 200, 1});
    s->transform()->SetEulerAngles({0, 0, 30});
    stain = s->AddComponent<engine::SpriteRenderer>();
    stain->sprite = engine::Sprite::Solid(16, 16, {255, 255, 255, 255});
    stain->color = Color{1, 0.5f, 0.2f, 0.5f};

    canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    for (int i = 0; i < 6; ++i) {
      engine::Image* tile =
          Box("Tile" + std::to_string(i), {(i - 3) * 96 * kUnit, 40 * kUnit}, {80 * kUnit, 60 * kUnit});
      tile->sprite = engine::Sprite::Solid(32, 32, {60, static_cast<Uint8>(40 * i), 200, 255});
    }
    moving = Box("Moving", {0, -60 * kUnit}, {50 * kUnit, 50 * kUnit});
    moving->sprite = engine::Sprite::Solid(64, 64, {250, 250, 0, 255});
    turning = Box("Turning", {-200 * kUnit, -100 * kUnit}, {70 * kUnit, 40 * kUnit});
    turning->sprite = engine::Sprite::Solid(8, 8, {0, 160, 0, 255});
    GameObject* text = GameObject::CreateUI("Label", canvas);
    text->rectTransform()->SetAnchoredPosition({150 * kUnit, -120 * kUnit});
    text->rectTransform()->SetSizeDelta({300 * kUnit, 60 * kUnit});
    label = text->AddComponent<engine::Text>();
    label->text = "cat";
    label->fontSize = 100;
    shade = Box("Shade", {0, 0}, {2048, 2048});
    shade->sprite = engine::Sprite::Solid(4, 4, {40, 40, 60, 255});
    shade->gameObject()->SetActive(false);
    Frame();
  }

  engine::Image* Box(const std::string& name, Vector2 at, Vector2 size) {
    GameObject* o = GameObject::CreateUI(name, canvas);
    o->rectTransform()->SetAnchoredPosition(at);
    o->rectTransform()->SetSizeDelta(size);
    return o->AddComponent<engine::Image>();
  }

  // A w x h picture of one colour with a rectangle of another.
  static std::shared_ptr<engine::Sprite> Painted(int w, int h, SDL_Color ground, SDL_Rect patch, SDL_Color ink) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, ground.r, ground.g, ground.b, ground.a));
    SDL_FillRect(surface, &patch, SDL_MapRGBA(surface->format, ink.r, ink.g, ink.b, ink.a));
    return engine::Sprite::FromSurface(surface);
  }
  // 64x64, blue on the left and red on the right: a picture that is not one
  // colour, so it is kept scaled rather than drawn as a fill.
  static std::shared_ptr<engine::Sprite> TwoColours() {
    return Painted(64, 64, {200, 30, 30, 255}, {0, 0, 32, 64}, {30, 30, 200, 255});
  }
  // 32x32, a dark frame eight pixels wide round a light middle: a 9-slice
  // whose middle part is one colour though the picture is not.
  static std::shared_ptr<engine::Sprite> Framed() {
    return Painted(32, 32, {90, 40, 20, 255}, {8, 8, 16, 16}, {250, 240, 210, 255});
  }

  void Frame() {
    engine.Step(1.0f / 60.0f);
    renderer->DrawFrame(false);
  }

  // A screenshot: SDL draws every quad itself, each picture as a texture
  // (other frames lay most pictures without one).
  void ShotDrawnBySdl() {
    testsupport::ScratchDir dir;
    ASSERT_TRUE(renderer->SaveScreenshot(dir.path() / "shot.png"));
  }

  // Pixels far from what a fresh renderer draws for the same scene.
  int FarFromAFreshDrawing() {
    auto fresh = engine::Renderer::CreateOffscreen(kW, kH, likeKeptCanvas);
    fresh->DrawFrame(false);
    Pixels kept(renderer->ReadPixels()), whole(fresh->ReadPixels());
    int far = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) far += kept.Difference(whole, x, y) > 40;
    return far;
  }
};

TEST_F(RetainedDrawingTest, AfterEveryChangeThePictureIsWhatAWholeDrawingGives) {
  engine::Image* panel = nullptr;
  engine::Image* window = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"a picture moves",
       [&] {
         moving->rectTransform()->SetAnchoredPosition({40 * kUnit, -60 * kUnit});
       }},
      {"it moves again",
       [&] {
         moving->rectTransform()->SetAnchoredPosition({90 * kUnit, -20 * kUnit});
       }},
      {"a picture turns",
       [&] {
         turning->rectTransform()->SetLocalEulerAngles({0, 0, 25});
       }},
      {"it stays turned", [] {}},
      {"the stain drifts",
       [&] {
         stain->transform()->SetPosition({37, 11, 0});
       }},
      {"the stain drifts on",
       [&] {
         stain->transform()->SetPosition({80, 30, 0});
       }},
      {"a text changes", [&] { label->text = "horse"; }},
      {"a colour fades",
       [&] {
         moving->color = Color{1, 1, 1, 0.4f};
       }},
      {"a picture goes", [&] { turning->gameObject()->SetActive(false); }},
      {"the shade fades in",
       [&] {
         shade->color = Color{1, 1, 1, 0.5f};
         shade->gameObject()->SetActive(true);
       }},
      {"the shade covers all",
       [&] {
         shade->color = Color{1, 1, 1, 1};
       }},
      {"the shade goes", [&] { shade->gameObject()->SetActive(false); }},
      {"a plain panel (no picture) appears",
       [&] {
         panel = Box("Panel", {-60 * kUnit, 30 * kUnit}, {120 * kUnit, 70 * kUnit});
         panel->color = Color{0.2f, 0.6f, 0.9f, 0.7f};
       }},
      {"it moves by a fraction of a pixel and more",
       [&] {
         panel->rectTransform()->SetAnchoredPosition({-23.4f * kUnit, 41.7f * kUnit});
       }},
      {"a sliced window with a plain middle opens",
       [&] {
         window = Box("Window", {20 * kUnit, 0}, {150 * kUnit, 90 * kUnit});
         window->sprite = Framed();
         window->type = engine::ImageType::Sliced;
         window->border = engine::Edges(8 * kUnit, 8 * kUnit, 8 * kUnit, 8 * kUnit);
         window->color = Color{1, 1, 1, 0.8f};
       }},
      {"it grows by fractions of a pixel",
       [&] {
         window->rectTransform()->SetSizeDelta({213.3f * kUnit, 131.6f * kUnit});
       }},
  };
  for (const Step& step : steps) {
    step.change();
    Frame();
    Frame();  // a second, unchanged frame: pictures kept from now on are used
    // Turned pictures kept from earlier frames land on whole pixels, up to
    // half a pixel from where a fresh drawing puts them: a few edge pixels
    // differ. Anything left stale would differ by thousands.
    EXPECT_LE(FarFromAFreshDrawing(), 60) << step.what;
  }
}

// A sliced button's parts (kept pictures at its edges, a fill in its middle)
// share edges at fractions of a pixel: they must meet as a whole drawing's
// triangles do, without a line of what is under them between two parts.
TEST_F(RetainedDrawingTest, SlicedPartsMeetWithoutAGapAtAnyFraction) {
  shade->color = Color{1, 1, 1, 1};
  shade->gameObject()->SetActive(true);
  engine::Image* button = Box("Button", {0, 0}, {150 * kUnit, 90 * kUnit});
  // A red frame round a light middle, both far from the shade's colour.
  button->sprite = Painted(32, 32, {220, 60, 40, 255}, {8, 8, 16, 16}, {250, 240, 210, 255});
  button->type = engine::ImageType::Sliced;
  button->border = engine::Edges(8.4f * kUnit, 8.7f * kUnit, 8.2f * kUnit, 8.6f * kUnit);
  const SDL_Color under{40, 40, 60, 255};
  auto near = [](const Uint8* p, SDL_Color c, int by) {
    return std::abs(p[0] - c.r) < by && std::abs(p[1] - c.g) < by && std::abs(p[2] - c.b) < by;
  };
  for (int step = 0; step < 24; ++step) {
    const float fraction = static_cast<float>(step) / 24.0f + 0.013f;
    button->rectTransform()->SetAnchoredPosition({(-31 + fraction) * kUnit, (17 - fraction) * kUnit});
    button->rectTransform()->SetSizeDelta({(150.3f + fraction) * kUnit, (90.6f + 2 * fraction) * kUnit});
    Frame();
    Frame();  // drawn from kept pictures now
    Pixels kept(renderer->ReadPixels());
    auto at = [&](int x, int y) { return static_cast<const Uint8*>(kept.s->pixels) + y * kept.s->pitch + x * 4; };
    int gaps = 0;
    for (int y = 1; y + 1 < kH; ++y)
      for (int x = 1; x + 1 < kW; ++x) {
        if (!near(at(x, y), under, 20)) continue;
        const bool across = !near(at(x - 1, y), under, 60) && !near(at(x + 1, y), under, 60);
        const bool down = !near(at(x, y - 1), under, 60) && !near(at(x, y + 1), under, 60);
        gaps += across || down;
      }
    EXPECT_EQ(gaps, 0) << "at a fraction of " << fraction;
  }
}

TEST_F(RetainedDrawingTest, AFrameWithNothingNewDrawsNothing) {
  Frame();
  EXPECT_FALSE(renderer->lastFrameDrew());
  moving->rectTransform()->SetAnchoredPosition({0.2f * kUnit, -60 * kUnit});  // a fifth of a pixel
  Frame();
  EXPECT_FALSE(renderer->lastFrameDrew()) << "less than half a pixel";
  moving->rectTransform()->SetAnchoredPosition({3 * kUnit, -60 * kUnit});
  Frame();
  EXPECT_TRUE(renderer->lastFrameDrew());
  EXPECT_LT(renderer->lastPixelsDrawn(), kW * kH / 20) << "only around the picture that moved";
}

TEST_F(RetainedDrawingTest, AnInvisibleTouchTargetNeverMakesTheScreenDraw) {
  engine::Image* target = Box("Target", {0, 0}, {300 * kUnit, 200 * kUnit});
  target->color = Color{1, 1, 1, 0};
  Frame();
  for (float x : {40.0f, 120.0f, -90.0f}) {
    target->rectTransform()->SetAnchoredPosition({x * kUnit, 10 * kUnit});
    Frame();
    EXPECT_FALSE(renderer->lastFrameDrew()) << x;
  }
  target->color = Color{1, 1, 1, 0.5f};
  Frame();
  EXPECT_TRUE(renderer->lastFrameDrew()) << "seen once it has a colour";
  EXPECT_LE(FarFromAFreshDrawing(), 60);
}

TEST_F(RetainedDrawingTest, ASlowPieceIsDrawnAgainAtItsOwnStep) {
  // Of one colour and larger than the screen, the stain would look the same
  // wherever it slid: nothing to draw.
  stain->sprite = TwoColours();
  for (const float step : {engine::DrawCommand::kStillPixels, 3.0f}) {
    stain->redrawStep = step;
    stain->transform()->SetPosition({0, 0, 0});
    Frame();
    int drawn = 0;
    for (int i = 1; i <= 9; ++i) {
      stain->transform()->SetPosition({1.1f * kUnit * static_cast<float>(i), 0, 0});  // 1.1 pixels a frame
      Frame();
      drawn += renderer->lastFrameDrew();
    }
    EXPECT_EQ(drawn, step == 3.0f ? 3 : 9) << "a step of " << step << " pixels";
  }
}

// A UI subtree marked as a slow drift (a balloon in the wind) is drawn again
// at its step, in window points (more pixels on a high-density screen), and
// such frames count as drawing only drifts; unmarked, or with its marker
// off, it is drawn every frame as anything else.
TEST_F(RetainedDrawingTest, ASlowDriftOnTheCanvasIsDrawnAgainAtItsStep) {
  struct Case {
    const char* what;
    bool marked, enabled;
    int drawn;  // of 12 frames moving 1.1 pixels each
    bool onlyDrifts;
  };
  const Case cases[] = {
      {"not marked", false, true, 12, false},
      {"marked, a step of 2", true, true, 6, true},
      {"marked, the marker off (opening)", true, false, 12, false},
  };
  moving->sprite = TwoColours();
  GameObject* holder = moving->gameObject();
  for (const Case& c : cases) {
    if (auto* old = holder->GetComponent<engine::SlowDrift>()) old->SetEnabled(false);
    if (c.marked) {
      auto* drift = holder->GetComponent<engine::SlowDrift>();
      if (!drift) drift = holder->AddComponent<engine::SlowDrift>();
      drift->step = 2;
      drift->SetEnabled(c.enabled);
    }
    moving->rectTransform()->SetAnchoredPosition({0, -60 * kUnit});
    Frame();
    Frame();
    int drawn = 0;
    bool onlyDrifts = true;
    for (int i = 1; i <= 12; ++i) {
      moving->rectTransform()->SetAnchoredPosition({1.1f * kUnit * static_cast<float>(i), -60 * kUnit});
      Frame();
      if (!renderer->lastFrameDrew()) continue;
      ++drawn;
      onlyDrifts = onlyDrifts && renderer->lastFrameDrewOnlyDrifts();
    }
    EXPECT_EQ(drawn, c.drawn) << c.what;
    EXPECT_EQ(onlyDrifts, c.onlyDrifts) << c.what;
    EXPECT_LE(FarFromAFreshDrawing(), 60) << c.what;
  }
}

// A coarse step is window points: the same to the eye on any screen.
TEST(SlowDriftTest, ACoarseStepIsWindowPoints) {
  struct Case {
    float points, pixelScale, pixels;
  };
  const Case cases[] = {
      {2, 1, 2},         {2, 3, 6}, {1, 2.5f, 2.5f}, {2, 0.5f, 2}, {engine::DrawCommand::kStillPixels, 3, 0.5f},
      {0.25f, 3, 0.25f},
  };
  for (const Case& c : cases) {
    engine::Screen::SetPixelScale(c.pixelScale);
    EXPECT_FLOAT_EQ(engine::RedrawPixels(c.points), c.pixels) << c.points << " points at " << c.pixelScale;
  }
  engine::Screen::SetPixelScale(1);
}

// A large stain with a plain middle, turned and drifting at its own step:
// each time it is drawn again only round its edges, and the picture stays
// what a whole drawing gives.
TEST_F(RetainedDrawingTest, ADriftingStainIsDrawnAgainRoundItsEdges) {
  // 256x256: see-through round a paler ring round a plain middle.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
  const SDL_Rect ring{16, 16, 224, 224}, middle{48, 48, 160, 160};
  SDL_FillRect(surface, &ring, SDL_MapRGBA(surface->format, 255, 255, 255, 140));
  SDL_FillRect(surface, &middle, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
  stain->sprite = engine::Sprite::FromSurface(surface);
  stain->redrawStep = 2;
  stain->transform()->SetLocalScale({2.5f, 2.5f, 1});  // 200 pixels wide
  const double side = 256 * 2.5 / kUnit * 1.37;        // its box, turned 30 degrees
  const double box = side * side;
  Frame();
  Frame();
  int drawn = 0;
  for (int i = 1; i <= 12; ++i) {
    stain->transform()->SetPosition({1.1f * kUnit * static_cast<float>(i), -0.7f * kUnit * static_cast<float>(i), 0});
    Frame();
    if (!renderer->lastFrameDrew()) continue;
    ++drawn;
    EXPECT_LT(static_cast<double>(renderer->lastPixelsDrawn()), 0.6 * box) << "at " << i;
    // Drawn whole by the same renderer (the same kept pictures in the same
    // places), not a pixel differs.
    Pixels kept(renderer->ReadPixels());
    renderer->Invalidate();
    renderer->DrawFrame(false);
    Pixels whole(renderer->ReadPixels());
    int differ = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) differ += kept.Difference(whole, x, y) > 0;
    EXPECT_EQ(differ, 0) << "at " << i;
    Frame();
    EXPECT_LE(FarFromAFreshDrawing(), 60) << "at " << i;
  }
  EXPECT_GE(drawn, 4);
}

TEST_F(RetainedDrawingTest, ATextureIsLetGoAfterSecondsUnaskedForEvenWhenFewFramesAreDrawn) {
  SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(plain, nullptr);
  SDL_FillRect(plain, nullptr, SDL_MapRGBA(plain->format, 30, 160, 60, 255));
  moving->sprite = engine::Sprite::FromSurface(plain);
  for (int i = 0; i < 4; ++i) Frame();
  ShotDrawnBySdl();
  const std::size_t held = renderer->texturesHeld();
  ASSERT_GT(held, 0u);
  // Four redraws a second, as a slow drift asks for, for five seconds: far
  // fewer drawn frames than a busy screen would need to let it go.
  for (int i = 0; i < 20; ++i) {
    label->text = i % 2 ? "cat" : "dog";
    engine.Step(0.25f);
    renderer->DrawFrame(false);
  }
  EXPECT_LT(renderer->texturesHeld(), held);
  EXPECT_LE(FarFromAFreshDrawing(), 60);
}

TEST_F(RetainedDrawingTest, AKeptPictureNoLongerDrawnIsLetGoAfterSecondsOfFewFrames) {
  moving->sprite = TwoColours();  // kept scaled, not filled
  ASSERT_TRUE(moving->sprite);
  for (int i = 0; i < 4; ++i) {  // drawn whole, alike, frame after frame: kept
    renderer->Invalidate();
    Frame();
  }
  const std::size_t kept = renderer->keptPictureBytes();
  ASSERT_GT(kept, 0u);
  moving->gameObject()->SetActive(false);
  for (int i = 0; i < 24; ++i) {  // four whole redraws a second for six seconds
    renderer->Invalidate();
    engine.Step(0.25f);
    renderer->DrawFrame(false);
  }
  EXPECT_LT(renderer->keptPictureBytes(), kept) << "the hidden picture's kept copy is gone";
  EXPECT_LE(FarFromAFreshDrawing(), 60);
}

TEST_F(RetainedDrawingTest, AKeptPictureGoesWithItsSource) {
  moving->sprite = TwoColours();
  for (int i = 0; i < 4; ++i) {
    renderer->Invalidate();
    Frame();
  }
  const std::size_t kept = renderer->keptPictureBytes();
  ASSERT_GT(kept, 0u);
  // The board is dealt anew: the old card and its picture are gone.
  moving->gameObject()->SetActive(false);
  moving->sprite.reset();
  renderer->Invalidate();
  Frame();
  EXPECT_LT(renderer->keptPictureBytes(), kept) << "let go at once, not seconds later";
  EXPECT_LE(FarFromAFreshDrawing(), 60);
}

TEST_F(RetainedDrawingTest, WhatChangesUnderAnOpaqueLayerIsNotDrawn) {
  shade->gameObject()->SetActive(true);
  Frame();
  EXPECT_TRUE(renderer->lastFrameDrew());
  for (int i = 1; i <= 3; ++i) {
    stain->transform()->SetPosition({40.0f * i, 0, 0});
    moving->rectTransform()->SetAnchoredPosition({30.0f * i * kUnit, -60 * kUnit});
    Frame();
    EXPECT_FALSE(renderer->lastFrameDrew()) << i;
  }
}

TEST_F(RetainedDrawingTest, TheWholeFrameIsDrawnAgainWhenAsked) {
  renderer->Invalidate();
  Frame();
  EXPECT_TRUE(renderer->lastFrameDrew());
  EXPECT_EQ(renderer->lastPixelsDrawn(), kW * kH);
}

// A picture drawn only from its kept picture for a while lets its texture
// go; the texture comes back, the same, when the quad changes shape.
TEST_F(RetainedDrawingTest, APictureWhoseTextureWentDrawsRightWhenItChanges) {
  moving->sprite = TwoColours();
  ASSERT_TRUE(moving->sprite);
  for (int i = 0; i < 4; ++i) Frame();
  ShotDrawnBySdl();
  const std::size_t held = renderer->texturesHeld();
  ASSERT_GT(held, 0u);
  for (int i = 0; i < 300; ++i) {
    label->text = i % 2 ? "cat" : "dog";  // every frame draws something
    Frame();
  }
  EXPECT_LT(renderer->texturesHeld(), held);
  EXPECT_LE(FarFromAFreshDrawing(), 60);
  moving->rectTransform()->SetSizeDelta({70 * kUnit, 45 * kUnit});
  Frame();
  EXPECT_LE(FarFromAFreshDrawing(), 60);
  Frame();
  EXPECT_LE(FarFromAFreshDrawing(), 60) << "from a picture made anew";
}

class KeptCanvasDrawingTest : public RetainedDrawingTest {
 protected:
  KeptCanvasDrawingTest() : RetainedDrawingTest(true) {}
};

TEST_F(KeptCanvasDrawingTest, AfterEveryChangeThePictureIsWhatAWholeDrawingGives) {
  // 128x128: see-through round a plain middle, so that its drift marks many
  // bands round its edges (joined into a few rectangles).
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
  const SDL_Rect middle{16, 16, 96, 96};
  SDL_FillRect(surface, &middle, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
  stain->sprite = engine::Sprite::FromSurface(surface);
  stain->redrawStep = 2;
  stain->transform()->SetLocalScale({2.5f, 2.5f, 1});
  Frame();
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"a picture moves",
       [&] {
         moving->rectTransform()->SetAnchoredPosition({40 * kUnit, -60 * kUnit});
       }},
      {"a picture turns",
       [&] {
         turning->rectTransform()->SetLocalEulerAngles({0, 0, 25});
       }},
      {"the stain drifts",
       [&] {
         stain->transform()->SetPosition({3.3f * kUnit, -2.1f * kUnit, 0});
       }},
      {"the stain drifts on",
       [&] {
         stain->transform()->SetPosition({7.7f * kUnit, -4.9f * kUnit, 0});
       }},
      {"a text changes", [&] { label->text = "horse"; }},
      {"the shade fades in",
       [&] {
         shade->color = Color{1, 1, 1, 0.5f};
         shade->gameObject()->SetActive(true);
       }},
      {"the shade covers all",
       [&] {
         shade->color = Color{1, 1, 1, 1};
       }},
      {"the shade goes", [&] { shade->gameObject()->SetActive(false); }},
      {"a picture goes", [&] { moving->gameObject()->SetActive(false); }},
  };
  for (const Step& step : steps) {
    step.change();
    Frame();
    EXPECT_TRUE(renderer->lastFrameDrew()) << step.what;
    EXPECT_EQ(FarFromAFreshDrawing(), 0) << step.what;
  }
}

TEST_F(KeptCanvasDrawingTest, OnlyWhatChangedIsDrawnAndAStillFrameDrawsNothing) {
  Frame();
  EXPECT_FALSE(renderer->lastFrameDrew());
  moving->rectTransform()->SetAnchoredPosition({3 * kUnit, -60 * kUnit});
  Frame();
  EXPECT_TRUE(renderer->lastFrameDrew());
  EXPECT_LT(renderer->lastPixelsDrawn(), kW * kH / 20) << "only around the picture that moved";
  EXPECT_EQ(FarFromAFreshDrawing(), 0);
  renderer->Invalidate();
  Frame();
  EXPECT_EQ(renderer->lastPixelsDrawn(), kW * kH);
}

}  // namespace
