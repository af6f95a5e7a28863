// Drawing the scene headless (offscreen video, software renderer) and
// checking pixels: world sprites behind the canvas by sorting order, sibling
// order, 9-slice panels, group alpha, masks, rotation, Latin and CJK text,
// resizing without distortion, and the screenshot file itself.
//
// LW_SCREENSHOT_DIR=folder keeps copies of the screenshots to look at;
// LW_UPDATE_GOLDEN=1 rewrites the checked-in reference picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/CanvasSpace.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "tests/TestSupport.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Vector2;

// Owns the surface it is given and frees it, null included, so the result of ReadPixels or
// IMG_Load can be handed straight in. Copying is deleted because two owners would free the same
// surface twice.
struct Picture {
  SDL_Surface* s = nullptr;
  explicit Picture(SDL_Surface* surface) : s(surface) {}
  ~Picture() {
    if (s) SDL_FreeSurface(s);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  // Reads four bytes in R, G, B, A order, so the surface must be 32-bit RGBA; a loaded PNG is
  // converted to RGBA32 first. Rows are stepped by pitch, which may be wider than w * 4. There is
  // no bounds check: x and y must lie inside the surface, and s must not be null.
  Color32 At(int x, int y) const {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

// Compares channel by channel, limit included, and leaves alpha out: with a tolerance of 3, a red
// of 217 matches 214 to 220. The channels are promoted to int before subtracting, so a negative
// difference does not wrap round.
bool Near(Color32 a, Color32 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The scene is not passed to a renderer: objects are created through static calls and DrawFrame
// takes no scene, so a second renderer made in a test draws the same objects. A test builds
// objects, steps the engine so that they are up to date, draws, and then reads the pixels back.
class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Video starts once and stays up: shutting it down unloads the drivers'
    // libraries, which the leak checker then reports as lost memory.
    static const int videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO);
    ASSERT_EQ(videoStarted, 0) << SDL_GetError();
    // The resource root is global, so it is remembered here and put back in TearDown; otherwise
    // later tests in the same process would load from this fixture folder.
    savedRoot = engine::ResourceStore::Root();
    engine::ResourceStore::SetRoot(testsupport::Fixture("render"));
    // Hidden, but resizable: the resize test changes its size and expects the renderer to follow.
    // The 640x360 given here is the size the other tests' loops and probe points count on.
    window = SDL_CreateWindow("test", 0, 0, 640, 360, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    ASSERT_TRUE(window) << SDL_GetError();
    // The software renderer is asked for by name, so that colours checked to within 2 or 3 levels
    // do not hang on a graphics driver.
    renderer = engine::Renderer::Create(window, {.kind = engine::RendererKind::Software});
    ASSERT_TRUE(renderer);
  }
  void TearDown() override {
    // The renderer was made on the window, so it goes first. GoogleTest runs TearDown even after a
    // failed assertion in SetUp, which is why the window may still be null here.
    renderer.reset();
    if (window) SDL_DestroyWindow(window);
    engine::ResourceStore::SetRoot(savedRoot);
  }

  // The position is the offset from the parent's middle as long as anchors and pivot are left as
  // created, and the size is in canvas units. Siblings draw in the order they are made, so the
  // order of calls decides what covers what.
  GameObject* Rect(const std::string& name, GameObject* parent, Vector2 position, Vector2 size) {
    GameObject* o = GameObject::CreateUI(name, parent);
    o->rectTransform()->SetAnchoredPosition(position);
    o->rectTransform()->SetSizeDelta(size);
    return o;
  }
  engine::Image* Box(const std::string& name, GameObject* parent, Vector2 position, Vector2 size, Color colour) {
    auto* image = Rect(name, parent, position, size)->AddComponent<engine::Image>();
    image->color = colour;
    return image;
  }
  // A one-pixel sprite scaled by size, which makes size the side in world units. A side of 200 at
  // x = -700 reaches from -800 to -600, or 224 to 424 on the canvas once its middle, 1024, is
  // added.
  engine::SpriteRenderer* WorldSquare(const std::string& name, engine::Vector3 at, float size, Color32 colour,
                                      int order) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetPosition(at);
    o->transform()->SetLocalScale({size, size, 1});
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->sprite = engine::Sprite::Solid(1, 1, colour);
    r->sortingOrder = order;
    return r;
  }

  // The scene every picture test draws. Canvas positions are offsets from the
  // canvas's middle; the camera sees world units as canvas units.
  void BuildScene() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->backgroundColor = Color{0.2f, 0.3f, 0.5f, 1};

    // World: green drawn over red by sorting order, though red comes later.
    WorldSquare("Green", {-700, -300, 0}, 200, {0, 200, 0, 255}, 1);
    WorldSquare("Red", {-650, -300, 0}, 200, {220, 0, 0, 255}, 0);
    GameObject* q = GameObject::Create("Quadrants");
    q->transform()->SetPosition({-700, 300, 0});
    q->transform()->SetLocalScale({40, 40, 1});
    q->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::Load("quadrants");
    // No single probe looks at this label; only the comparisons of whole pictures notice when it
    // changes.
    GameObject* label = GameObject::Create("World label");
    label->transform()->SetPosition({-700, -480, 0});
    auto* tm = label->AddComponent<engine::TextMesh>();
    tm->text = "world";
    tm->fontSize = 60;

    GameObject* canvasObject = GameObject::CreateUI("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    auto* panel = Rect("Panel", canvasObject, {0, 250}, {600, 300})->AddComponent<engine::Image>();
    panel->sprite = engine::Sprite::Load("UI/panel");
    panel->type = engine::ImageType::Sliced;
    Box("Back", canvasObject, {-300, -200}, {300, 300}, {0.85f, 0.1f, 0.1f, 1});
    Box("Front", canvasObject, {-200, -200}, {300, 300}, {0.1f, 0.7f, 0.2f, 1});
    GameObject* faded = Rect("Faded", canvasObject, {200, -200}, {200, 200});
    // The alpha sits on the parent while the child stays pure white, so a half-faded pixel proves
    // that the group's alpha reaches its children.
    faded->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    Box("White", faded, {0, 0}, {200, 200}, Color::white());
    GameObject* window_ = Rect("Window", canvasObject, {600, 250}, {300, 200});
    window_->AddComponent<engine::RectMask>();
    // Three times as wide as its masked parent: the strip would reach from 1174 to 2074 on the
    // canvas, and the mask leaves 1474 to 1774.
    Box("Strip", window_, {0, 0}, {900, 100}, {1, 0.9f, 0.1f, 1});
    Box("Turned", canvasObject, {0, -350}, {150, 150}, {0.1f, 0.2f, 0.9f, 1})
        ->transform()
        ->SetLocalEulerAngles({0, 0, 45});
    // The paper comes before the words, so they draw on top of it. It also gives the glyph test a
    // bright ground: the scene's background has a red of 51, which that test would count as ink.
    Box("Paper", canvasObject, {600, -250}, {500, 160}, Color::white());
    auto* text = Rect("Words", canvasObject, {600, -250}, {500, 160})->AddComponent<engine::Text>();
    text->text = "Hello 猫";
    text->fontSize = 80;
    text->color = Color{0.05f, 0.05f, 0.05f, 1};
    text->alignment = engine::TextAnchor::MiddleCenter;
    words = text;
    // One step brings the layout up to date, so callers only have to draw. Anything changed after
    // BuildScene needs a step of its own.
    engine.Step(1.0f / 60.0f);
  }

  // A canvas point (lower-left origin) in output pixels.
  static std::pair<int, int> Px(Vector2 canvasPoint, int w = 640, int h = 360) {
    Vector2 p = engine::CanvasSpace::ToScreen(canvasPoint, w, h);
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
  }
  // Does nothing unless the variable is set. The result of saving is ignored, so a folder that
  // cannot be written does not fail a test.
  void Keep(const std::string& name) {
    if (const char* dir = std::getenv("LW_SCREENSHOT_DIR")) renderer->SaveScreenshot(std::filesystem::path(dir) / name);
  }

  engine::Engine engine;
  SDL_Window* window = nullptr;
  std::unique_ptr<engine::Renderer> renderer;
  // Set by BuildScene and null until then; it points at a component of the scene and owns nothing.
  engine::Text* words = nullptr;
  std::filesystem::path savedRoot;
};

TEST_F(ScreenshotTest, TheSceneShowsEveryKindOfGraphicInPlace) {
  BuildScene();
  renderer->DrawFrame(false);
  Keep("scene.png");
  Picture pic(renderer->ReadPixels());
  ASSERT_TRUE(pic.s);
  // The camera's 0.2, 0.3 and 0.5 times 255, rounded. The half-faded probe follows from it:
  // halfway from (51, 77, 128) to white is (153, 166, 191).
  const Color32 background{51, 77, 128, 255};
  // Points are in canvas units from the lower left, so an object's position gets (1024, 576)
  // added. Green over red is probed at x = 349, inside the overlap from 274 to 424, and red alone
  // at 449. The turned square's corner probe lies 70 right and 70 up of its middle: inside the
  // unturned square, whose half side is 75, but outside the turned one, which ends where the two
  // offsets add up to 106.
  struct Probe {
    const char* what;
    Vector2 canvas;
    Color32 expected;
    int tolerance;
  } probes[] = {
      {"background", {1024, 1100}, background, 2},
      {"world: green over red by sorting order", {349, 276}, {0, 200, 0, 255}, 3},
      {"world: red beside it", {449, 276}, {220, 0, 0, 255}, 3},
      {"world sprite, upper-left quarter red", {244, 956}, {255, 0, 0, 255}, 3},
      {"world sprite, lower-right quarter yellow", {404, 796}, {255, 255, 0, 255}, 3},
      {"panel border", {728, 826}, {0, 0, 128, 255}, 12},
      {"panel middle stretched", {1024, 826}, {255, 255, 255, 255}, 3},
      {"back only", {600, 376}, {217, 26, 26, 255}, 3},
      {"front over back", {774, 376}, {26, 179, 51, 255}, 3},
      {"half-faded white", {1224, 376}, {153, 166, 191, 255}, 3},
      {"strip inside its mask", {1624, 826}, {255, 230, 26, 255}, 3},
      {"strip clipped away", {1400, 826}, background, 2},
      {"turned square, middle", {1094, 226}, {26, 51, 230, 255}, 3},
      {"turned square, corner cut", {1094, 296}, background, 2},
  };
  for (const Probe& p : probes) {
    auto [x, y] = Px(p.canvas);
    Color32 got = pic.At(x, y);
    EXPECT_TRUE(Near(got, p.expected, p.tolerance))
        << p.what << " at " << x << "," << y << ": " << Describe(got) << ", expected " << Describe(p.expected);
  }
}

TEST_F(ScreenshotTest, LatinAndCjkTextLeaveInkWhereTheirGlyphsAre) {
  BuildScene();
  renderer->DrawFrame(false);
  Picture pic(renderer->ReadPixels());
  ASSERT_TRUE(pic.s);
  const engine::TextLayout& layout = words->layout();
  // Five letters, the space and the cat character: glyph 5 is the space and glyph 6 the cat, which
  // the indices below rely on.
  ASSERT_EQ(layout.glyphs.size(), 7u);
  // The words' rect is centred at canvas (1624, 326); layout is relative to it.
  auto inkBetween = [&](float x0, float x1) {
    // The higher canvas y gives the smaller pixel row, so +70 is the top of the strip. The paper
    // is 80 units high either side of its middle, so 70 keeps the count off the background, which
    // is dark enough in red to pass for ink.
    auto [px0, py0] = Px({1624 + x0, 326 + 70});
    auto [px1, py1] = Px({1624 + x1, 326 - 70});
    int ink = 0;
    for (int y = py0; y < py1; ++y)
      for (int x = px0; x < px1; ++x)
        if (pic.At(x, y).r < 100) ++ink;
    return ink;
  };
  float helloStart = layout.glyphs[0].pen.x, catStart = layout.glyphs[6].pen.x;
  // The cat character is taken to be one font size wide, measured from its pen position.
  float catEnd = catStart + words->layout().fontSize;
  EXPECT_GT(inkBetween(helloStart, layout.glyphs[5].pen.x), 100) << "Hello";
  EXPECT_GT(inkBetween(catStart, catEnd), 80) << "the cat character, from the extended font";
  // The count stops at 240 because the paper ends at 250; going further would count the background
  // as ink.
  EXPECT_EQ(inkBetween(catEnd + 10, 240), 0) << "nothing right of the text";
}

TEST_F(ScreenshotTest, TheScreenshotFileHoldsWhatWasDrawn) {
  BuildScene();
  testsupport::ScratchDir dir;
  // The test never makes the "shots" folder, so saving has to create it.
  auto file = dir.path() / "shots" / "scene.png";
  // No DrawFrame comes before this: saving has to draw the scene itself, and ReadPixels afterwards
  // must return that same picture.
  ASSERT_TRUE(renderer->SaveScreenshot(file));
  Picture saved(IMG_Load(file.string().c_str()));
  ASSERT_TRUE(saved.s) << IMG_GetError();
  Picture savedRgba(SDL_ConvertSurfaceFormat(saved.s, SDL_PIXELFORMAT_RGBA32, 0));
  Picture drawn(renderer->ReadPixels());
  ASSERT_EQ(savedRgba.s->w, 640);
  ASSERT_EQ(savedRgba.s->h, 360);
  int differing = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x)
      if (!(savedRgba.At(x, y) == drawn.At(x, y))) ++differing;
  // PNG keeps pixels exactly, so no tolerance is given, and alpha is compared as well.
  EXPECT_EQ(differing, 0);
  // The parent of this path is the file just written, so no folder can be made there; the failure
  // must come back as false.
  EXPECT_FALSE(renderer->SaveScreenshot(dir.path() / "shots" / "scene.png" / "inside-a-file.png"));
}

TEST_F(ScreenshotTest, TheSceneMatchesItsReferencePicture) {
  BuildScene();
  renderer->DrawFrame(false);
  Picture drawn(renderer->ReadPixels());
  auto reference = testsupport::Fixture("render/scene-640x360.png");
  // The new reference is read back and compared below in the same run, so an updating run compares
  // the renderer with itself. Look at the picture before keeping it.
  if (std::getenv("LW_UPDATE_GOLDEN")) {
    ASSERT_TRUE(renderer->SaveScreenshot(reference));
  }
  Picture loaded(IMG_Load(reference.string().c_str()));
  ASSERT_TRUE(loaded.s) << "no reference picture; LW_UPDATE_GOLDEN=1 writes one";
  Picture ref(SDL_ConvertSurfaceFormat(loaded.s, SDL_PIXELFORMAT_RGBA32, 0));
  ASSERT_EQ(ref.s->w, 640);
  long long total = 0;
  int far = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x) {
      Color32 a = drawn.At(x, y), b = ref.At(x, y);
      // A pixel's difference is that of its worst channel, so a change of hue is not averaged away
      // between channels.
      int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      total += d;
      if (d > 40) ++far;
    }
  // Glyph edges may shift a little with another font library build; shapes may not.
  EXPECT_LT(static_cast<double>(total) / (640 * 360), 1.0);
  // At most 1151 of the 230400 pixels may be far off. The average above catches a faint change
  // over the whole picture, this limit a strong one in a small place.
  EXPECT_LT(far, 640 * 360 / 200);
}

TEST_F(ScreenshotTest, AResizedWindowShowsTheCanvasWithoutDistortion) {
  GameObject* canvasObject = GameObject::CreateUI("Canvas");
  canvasObject->AddComponent<engine::Canvas>();
  Box("Square", canvasObject, {0, 0}, {300, 300}, Color::white());
  // Anchored to both upper corners with its pivot on the top edge: a width delta of 0 means the
  // full canvas width, and the band hangs 100 units down from the top at any window shape.
  auto* band = Box("Top band", canvasObject, {0, 0}, {0, 0}, {1, 0, 0, 1})->rectTransform();
  band->SetAnchorMin({0, 1});
  band->SetAnchorMax({1, 1});
  band->SetPivot({0.5f, 1});
  band->SetSizeDelta({0, 100});
  struct Size {
    int w, h;
  } sizes[] = {{640, 360}, {480, 360}, {360, 640}};
  // The canvas is always 2048 units wide and its height follows the window, so only the width sets
  // the scale: the square should measure about 94, 70 and 53 pixels in turn.
  for (const Size& s : sizes) {
    SDL_SetWindowSize(window, s.w, s.h);
    // As the app's loop does: window events go to the renderer before the frame.
    SDL_Event event;
    while (SDL_PollEvent(&event)) renderer->HandleEvent(event);
    engine.Step(1.0f / 60.0f);
    renderer->DrawFrame(false);
    std::string what = std::to_string(s.w) + "x" + std::to_string(s.h);
    ASSERT_EQ(renderer->width(), s.w) << what;
    ASSERT_EQ(engine::Screen::height(), s.h) << what;
    if (s.h > s.w) Keep("portrait.png");
    Picture pic(renderer->ReadPixels());
    // Measure the white square along the middle row and column.
    int minX = s.w, maxX = -1, minY = s.h, maxY = -1;
    for (int x = 0; x < s.w; ++x)
      if (pic.At(x, s.h / 2).g > 200 && pic.At(x, s.h / 2).b > 200) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    // The red band crosses this column too; asking for high green and blue leaves it out of the
    // measurement.
    for (int y = 0; y < s.h; ++y)
      if (pic.At(s.w / 2, y).g > 200 && pic.At(s.w / 2, y).b > 200) {
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    float expected = 300 * static_cast<float>(s.w) / 2048;
    EXPECT_NEAR(maxX - minX + 1, expected, 1.5f) << what;
    EXPECT_NEAR(maxY - minY + 1, expected, 1.5f) << what << ": a square stays square";
    // The band keeps to the top edge, full width, 100 units high.
    float bandPx = 100 * static_cast<float>(s.w) / 2048;
    EXPECT_EQ(pic.At(1, 1).r, 255) << what;
    EXPECT_EQ(pic.At(s.w - 2, 1).r, 255) << what;
    // Two pixels below the band's lower edge, row 33 at 640x360, is still well above the square,
    // so red here can only mean that the band is too tall.
    EXPECT_NE(pic.At(s.w / 2, static_cast<int>(bandPx) + 2).r, 255) << what;
  }
}

TEST_F(ScreenshotTest, TextsStayInsideTheirRectsInEveryScript) {
  GameObject::Create("Camera")->AddComponent<engine::Camera>()->backgroundColor = {0.8f, 0.85f, 0.9f, 1};
  GameObject* canvasObject = GameObject::CreateUI("Canvas");
  canvasObject->AddComponent<engine::Canvas>();
  struct Label {
    const char* text;
    Vector2 position, size;
    engine::TextAnchor anchor;
    bool bestFit;
    engine::FontStyle style;
  } labels[] = {
      {"The quick brown fox jumps over the lazy dog.",
       {-620, 320},
       {700, 330},
       engine::TextAnchor::UpperLeft,
       false,
       engine::FontStyle::Regular},
      {"Élan, façade, über, niño: ÀÉÎÕÜ",
       {-620, -20},
       {700, 200},
       engine::TextAnchor::MiddleCenter,
       true,
       engine::FontStyle::Bold},
      {"いぬとねこがあそんでいます。きょうはいいてんきですね。",
       {330, 330},
       {620, 300},
       engine::TextAnchor::UpperRight,
       false,
       engine::FontStyle::Regular},
      {"我喜欢苹果和香蕉。小狗在公园里跑。",
       {330, -20},
       {620, 200},
       engine::TextAnchor::MiddleCenter,
       true,
       engine::FontStyle::Bold},
      {"Mixed 日本語 and 中文 words",
       {0, -330},
       {1400, 160},
       engine::TextAnchor::LowerCenter,
       true,
       engine::FontStyle::Regular},
  };
  std::vector<engine::RectTransform*> rects;
  for (const Label& l : labels) {
    Box("Paper", canvasObject, l.position, l.size, {0.97f, 0.95f, 0.88f, 1});
    auto* text = Rect(l.text, canvasObject, l.position, l.size)->AddComponent<engine::Text>();
    text->text = l.text;
    text->fontSize = 64;
    text->alignment = l.anchor;
    text->bestFit = l.bestFit;
    text->bestFitMinSize = 10;
    text->bestFitMaxSize = 120;
    text->fontStyle = l.style;
    text->color = {0.1f, 0.1f, 0.2f, 1};
    rects.push_back(text->rectTransform());
  }
  engine.Step(1.0f / 60.0f);
  renderer->DrawFrame(false);
  Keep("texts.png");
  Picture pic(renderer->ReadPixels());
  // Dark ink only inside the papers (wrapping and best fit keep text in),
  // give or take the few pixels a glyph like "j" reaches left of its pen.
  std::vector<bool> inside(640 * 360, false);
  for (auto* rt : rects) {
    engine::Rect r = rt->WorldRect();  // the canvas sits at the origin: world = canvas - (1024, 576)
    // A Rect's y is its lower edge, so y + height gives the upper pixel row. The two corners
    // therefore come out as upper left and lower right, the order the loops need.
    auto [x0, y0] = Px({r.x + 1024, r.y + r.height + 576});
    auto [x1, y1] = Px({r.x + r.width + 1024, r.y + 576});
    const int overhang = 3;
    for (int y = std::max(0, y0 - overhang); y <= std::min(359, y1 + overhang); ++y)
      for (int x = std::max(0, x0 - overhang); x <= std::min(639, x1 + overhang); ++x)
        inside[static_cast<size_t>(y * 640 + x)] = true;
  }
  int inkInside = 0, inkOutside = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x)
      if (pic.At(x, y).r < 120) (inside[static_cast<size_t>(y * 640 + x)] ? inkInside : inkOutside)++;
  // Guards the next check: without it, a frame with no text at all would pass.
  EXPECT_GT(inkInside, 2000);
  EXPECT_EQ(inkOutside, 0);
}

TEST_F(ScreenshotTest, GlyphsAddedAfterTheFirstFrameShowUpToo) {
  GameObject::Create("Camera")->AddComponent<engine::Camera>()->backgroundColor = Color::white();
  GameObject* canvasObject = GameObject::CreateUI("Canvas");
  canvasObject->AddComponent<engine::Canvas>();
  auto* text = Rect("Words", canvasObject, {0, 0}, {1800, 400})->AddComponent<engine::Text>();
  text->fontSize = 150;
  text->color = Color::black();
  // Steps, draws and counts dark pixels on the white background, so each call shows the text as it
  // was last set.
  auto ink = [&] {
    engine.Step(1.0f / 60.0f);
    renderer->DrawFrame(false);
    Picture pic(renderer->ReadPixels());
    int n = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x)
        if (pic.At(x, y).r < 128) ++n;
    return n;
  };
  text->text = "ii";
  int few = ink();
  // New glyphs land on the atlas page the renderer has already made a
  // texture of; it must take the new pixels.
  text->text = "ii WMWMW";
  int more = ink();
  EXPECT_GT(few, 20);
  // The old "ii" is still part of the new text, so merely drawing more than before is not enough;
  // the wide letters must bring at least three times its ink on top.
  EXPECT_GT(more, few * 4);
}

TEST_F(ScreenshotTest, ABurstShowsColouredParticlesWhenActivated) {
  GameObject* canvasObject = GameObject::CreateUI("Canvas");
  canvasObject->AddComponent<engine::Canvas>();
  GameObject* stars = Rect("Stars", canvasObject, {0, 0}, {100, 100});
  stars->SetActive(false);
  auto* burst = stars->AddComponent<engine::ParticleBurst>();
  burst->count = 40;
  burst->colors = {{1, 0.85f, 0.1f, 1}};
  // Draws without stepping, so counting does not age the particles. Strong red with weak blue
  // picks out the burst's single yellow, about (255, 217, 26).
  auto colouredPixels = [&] {
    renderer->DrawFrame(false);
    Picture pic(renderer->ReadPixels());
    int n = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x)
        if (pic.At(x, y).r > 120 && pic.At(x, y).b < 90) ++n;
    return n;
  };
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(colouredPixels(), 0);
  stars->SetActive(true);
  // A tenth of a second, long enough for particles to show and well within their life; the 60
  // steps further down add a whole second.
  for (int i = 0; i < 6; ++i) engine.Step(1.0f / 60.0f);
  Keep("burst.png");
  EXPECT_GT(colouredPixels(), 40);
  for (int i = 0; i < 60; ++i) engine.Step(1.0f / 60.0f);
  EXPECT_EQ(colouredPixels(), 0) << "gone after its lifetime";
}

TEST_F(ScreenshotTest, AnOffscreenRendererDrawsTheSamePixels) {
  BuildScene();
  renderer->DrawFrame(false);
  Picture windowed(renderer->ReadPixels());
  auto offscreen = engine::Renderer::CreateOffscreen(640, 360);
  ASSERT_TRUE(offscreen);
  offscreen->DrawFrame(false);
  Picture alone(offscreen->ReadPixels());
  int differing = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x)
      if (!Near(windowed.At(x, y), alone.At(x, y), 1)) ++differing;
  // The windowed and the offscreen renderer must agree to within one level per channel, with no
  // step between the two drawings that could change the scene.
  EXPECT_EQ(differing, 0);
  EXPECT_LE(offscreen->lastDrawCalls(), 40) << "like elements share draw calls";
}

// SDL 2.26's software rasteriser overflows on a large textured triangle
// (area times texture size): it draws wrong pixels or crashes. The renderer
// quarters such triangles; the picture stays whole, without cracks.
TEST_F(ScreenshotTest, ALargeTurnedPictureIsDrawnWholeWithoutCracks) {
  GameObject* cam = GameObject::Create("Main Camera");
  // Black lies far from the sprite's colour, so a crack between two triangles shows up as wrong
  // pixels.
  cam->AddComponent<engine::Camera>()->backgroundColor = Color{0, 0, 0, 1};
  for (float angle : {30.0f, 45.0f, 120.0f}) {
    GameObject* big = GameObject::Create("Big");  // 4000 units square: covers the screen
    // The nearest edge of the square is 2000 units from its middle at any angle, while a screen
    // corner is about 1175 away, so the whole screen must have the one colour.
    big->transform()->SetLocalScale({4000 / 1024.0f, 4000 / 1024.0f, 1});
    big->transform()->SetEulerAngles({0, 0, angle});
    big->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::Solid(1024, 1024, {250, 200, 0, 255});
    engine.Step(1.0f / 60.0f);
    renderer->DrawFrame(false);
    Picture pic(renderer->ReadPixels());
    ASSERT_TRUE(pic.s);
    int wrong = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x) wrong += !Near(pic.At(x, y), {250, 200, 0, 255}, 2);
    EXPECT_EQ(wrong, 0) << angle << " degrees";
    // The old square must be gone before the next angle: it has the same colour and would fill in
    // the cracks being looked for.
    engine::Destroy(big);
    engine.Step(1.0f / 60.0f);
  }
}

}  // namespace
