// The background: queued paper moves that wrap at 512, the drifting stains,
// and colour themes that fade.
#include <gtest/gtest.h>

#include <cmath>

#include "UiFrameworkSupport.h"
#include "engine/render/Sprite.h"
#include "engine/templates/Template.h"
#include "engine/ui/SpriteRenderer.h"

namespace {

using testsupport::kStep;

// Sets up a background with three paper tiles and an empty stain container, then steps it frame by
// frame. Moves are queued and used up one at a time by the steps, which shift the paper and wrap
// its x at 512. A theme change only sets target colours, and later steps fade the tiles and stains
// towards them. The stains live in three parallel lists that must keep equal lengths.
class UIBackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The width of 1080 is the length of one move, and the expected positions below are worked out
    // from it.
    engine::Screen::SetSize(1080, 720);
    root = engine::GameObject::Create("Background");
    paper = engine::GameObject::Create("PaperContainer", root);
    for (int i = 0; i < 3; ++i) {
      auto* tile = engine::GameObject::Create("Tile", paper);
      tiles.push_back(tile->AddComponent<engine::SpriteRenderer>());
    }
    engine::GameObject::Create("Blobs", root);
    // The children already exist, since the component finds its paper and stain containers among
    // them. Its fields are filled in before the build ends, so that it begins with the menu theme
    // given here.
    engine.BeginBuild();
    bg = root->AddComponent<UIBackground>();
    bg->paperImage = tiles[0];
    bg->possibleStains = {engine::Sprite::Solid(8, 8, {255, 255, 255, 255})};
    bg->menuTheme = {{0.9f, 0.9f, 0.8f, 1}, {{1, 0, 0, 1}}};
    bg->mode1Theme = {{0.2f, 0.4f, 0.8f, 1}, {{0, 1, 0, 1}, {0, 0.5f, 0, 1}}};
    bg->mode2Theme = {{0.3f, 0.3f, 0.3f, 1}, {{0, 0, 1, 1}}};
    bg->mode3Theme = {{0.5f, 0.1f, 0.1f, 1}, {{1, 1, 0, 1}}};
    engine.EndBuild(root);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
  }
  // The paper's position after wrapping, so it stays between -512 and 512 however far the moves
  // add up.
  float X() const { return paper->transform()->localPosition().x; }

  testsupport::UiStatics statics;
  engine::Engine engine;
  engine::GameObject* root = nullptr;
  engine::GameObject* paper = nullptr;
  std::vector<engine::SpriteRenderer*> tiles;
  UIBackground* bg = nullptr;
};

TEST_F(UIBackgroundTest, AMoveOfOneScreenOnA1080PixelScreenEndsAt56) {
  bg->Move(1, 1);
  Step();
  EXPECT_FLOAT_EQ(X(), 0) << "the move starts in this frame, at t = 0";
  // 30 frames are t = 0.5, where the curve gives 0.5. That is 540 of 1080, wrapped to 28.
  Step(30);
  const float t = 30 * kStep;
  EXPECT_NEAR(X(), std::fmod(1080 * (-t * t * t + 1.5f * t * t + 0.5f * t), 512.0f), 0.05f)
      << "along the default curve, wrapped";
  Step(30);
  EXPECT_FLOAT_EQ(X(), 56) << "1080 mod 512";
  EXPECT_TRUE(bg->targetPosition.empty());
  // -1 marks that no move is running, unlike 0, which is the first frame of a move.
  EXPECT_EQ(bg->currentPositionTime, -1);
  EXPECT_EQ(paper->transform()->localPosition().z, 10);
}

TEST_F(UIBackgroundTest, TheWrapKeepsTheSign) {
  bg->Move(-1, 0.5f);
  // One frame starts the move at t = 0 and 30 more make up its 0.5 s. The remainder keeps the sign
  // of the dividend, so -1080 gives -56 and not 456.
  Step(31);
  EXPECT_FLOAT_EQ(X(), -56);
  bg->parallaxAmount = 0.25f;
  // Two screens at a quarter of the distance are 1080 * 2 * 0.25 = 540. From -56 that leads to
  // -596, which wraps to -84.
  bg->Move(-2, 0.5f);
  Step(31);
  EXPECT_FLOAT_EQ(X(), -std::fmod(56 + 540.0f, 512.0f)) << "from -56 by -540";
}

TEST_F(UIBackgroundTest, QueuedMovesRunOneAfterAnotherFromWhereThePaperWasLeft) {
  bg->Move(1, 0.5f);
  bg->Move(1, 0.5f, engine::AnimationCurve::Linear(0, 0, 1, 1));
  bg->Move(0, 0.5f);
  EXPECT_EQ(bg->targetPosition.size(), 3u);
  int frame = 0;
  // The queue shrinks when the first move ends. The limit of 100 frames stops the loop if that
  // never happens.
  while (bg->targetPosition.size() == 3 && frame < 100) {
    Step();
    ++frame;
  }
  EXPECT_EQ(frame, 31) << "the first reaches t = 1 after 0.5 s";
  EXPECT_FLOAT_EQ(X(), 56);
  Step();
  EXPECT_FLOAT_EQ(bg->initialPosition, 56) << "the second begins in the next frame, from the wrapped position";
  EXPECT_FLOAT_EQ(X(), 56);
  Step(15);
  // 56 + 540 = 596, which wraps to 84.
  EXPECT_NEAR(X(), std::fmod(56 + 1080 * 0.5f, 512.0f), 0.5f) << "halfway on its linear curve";
  // The second move ends in its 31st frame and the last of these 16 frames already starts the
  // third. The paper rests at 1136 - 1024 = 112.
  Step(16);
  EXPECT_FLOAT_EQ(X(), std::fmod(56 + 1080.0f, 512.0f));
  Step(32);
  EXPECT_FLOAT_EQ(X(), std::fmod(56 + 1080.0f, 512.0f)) << "direction 0 leaves the paper where it is";
  EXPECT_TRUE(bg->targetPosition.empty());
}

TEST_F(UIBackgroundTest, TheDefaultCurveIsTheCubicOfTheTwoHalfTangents) {
  const engine::AnimationCurve curve = UIBackground::DefaultMoveCurve();
  // The cubic runs from 0 to 1 with a slope of 0.5 at both ends.
  for (float t : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f})
    EXPECT_NEAR(curve.Evaluate(t), -t * t * t + 1.5f * t * t + 0.5f * t, 1e-5);
}

TEST_F(UIBackgroundTest, TwoStainsAreMadeInTheFirstFrameAndDrift) {
  bg->blobSpeed = 60;
  Step();
  ASSERT_EQ(bg->blobsRect.size(), 2u);
  ASSERT_EQ(bg->blobsImages.size(), 2u);
  ASSERT_EQ(bg->blobsColor.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    engine::GameObject* anchor = bg->blobsRect[i].Get();
    EXPECT_EQ(anchor->name, "BlobAnchor");
    EXPECT_EQ(anchor->parent()->name, "Blobs");
    engine::SpriteRenderer* picture = bg->blobsImages[i].Get();
    EXPECT_EQ(picture->gameObject()->name, "BlobImage");
    EXPECT_EQ(picture->gameObject()->parent(), anchor);
    EXPECT_EQ(picture->transform()->localScale(), (engine::Vector3{2.2f, 2.2f, 2.2f}));
    EXPECT_EQ(picture->color, (engine::Color{1, 0, 0, 1})) << "the menu theme's colour at once";
    // Moved once already, along the anchor's axis.
    const engine::Vector3 local = picture->transform()->localPosition();
    // The first stain starts at 0 and the second 3000 behind. At speed 60 one frame adds 1, so
    // they stand at 1 and -2999.
    EXPECT_NEAR(local.x, -3000.0f * static_cast<float>(i) + 60 * kStep, 1e-2);
    // The rows are 200 apart and at most four from the axis, so y is a whole multiple of 200
    // between -800 and 800. Which row is drawn varies, so only the grid is checked.
    const float k = local.y / 200;
    EXPECT_NEAR(k, std::round(k), 1e-4);
    EXPECT_LE(std::abs(k), 4);
  }
  Step(60);
  EXPECT_NEAR(bg->blobsImages[0]->transform()->localPosition().x, 61 * kStep * 60, 0.1);
}

TEST_F(UIBackgroundTest, AStainThatDriftedTooFarIsReplacedInTheNextFrame) {
  Step();
  engine::Ref<engine::GameObject> first = bg->blobsRect[0];
  engine::Ref<engine::GameObject> second = bg->blobsRect[1];
  // At speed 120 a frame adds 2, so the next step carries this stain from 3099 to 3101.
  bg->blobsImages[0]->transform()->SetLocalPosition({3099, 0, 0});
  bg->blobSpeed = 120;
  Step();
  EXPECT_FALSE(first) << "destroyed with its picture";
  ASSERT_TRUE(second);
  EXPECT_EQ(bg->blobsRect.size(), 1u) << "the lists stay parallel";
  EXPECT_EQ(bg->blobsImages.size(), 1u);
  EXPECT_EQ(bg->blobsColor.size(), 1u);
  EXPECT_EQ(bg->blobsRect[0].Get(), second.Get());
  // A newcomer starts 3000 behind its anchor; one drawn on the outermost
  // rows (200 x 4 off the axis) is already beyond reach and is drawn again
  // in the next frame.
  for (int i = 0; i < 10 && bg->blobsRect.size() < 2; ++i) {
    Step();
    EXPECT_LE(root->Find("Blobs")->childCount(), 3) << "never more than two, besides one on its way out";
  }
  ASSERT_EQ(bg->blobsRect.size(), 2u);
  EXPECT_EQ(bg->blobsRect[0].Get(), second.Get());
  // The survivor moved up to index 0 and the new stain was added behind it, at -3000 + 2 = -2998.
  EXPECT_NEAR(bg->blobsImages[1]->transform()->localPosition().x, -3000 + 120 * kStep, 1e-2)
      << "the newcomer is the second, moved once";
  Step(20);
  EXPECT_EQ(bg->blobsRect.size(), 2u);
  EXPECT_EQ(root->Find("Blobs")->childCount(), 2);
}

TEST_F(UIBackgroundTest, ThemeColoursFadeByTheFrameTimeAndTheTilesFollowThePaper) {
  // Gives the fade a known start, as the tiles have not yet taken the menu colour by themselves.
  tiles[0]->color = bg->menuTheme.paperColor;
  Step();
  bg->ChangeTheme(2);
  EXPECT_EQ(bg->currentTheme, 2);
  EXPECT_EQ(bg->paperColor, bg->mode2Theme.paperColor);
  EXPECT_EQ(bg->blobsColor[0], (engine::Color{0, 0, 1, 1}));
  // Read after the theme change but before the next step: the targets are new while the shown
  // colours are still the old ones.
  const engine::Color before = tiles[0]->color;
  const engine::Color stainBefore = bg->blobsImages[0]->color;
  Step();
  // Each frame closes 1/60 of the gap that is left, so the fade is fast at first and slows down
  // near its target.
  const engine::Color expected = engine::Color::Lerp(before, bg->mode2Theme.paperColor, kStep);
  EXPECT_NEAR(tiles[0]->color.r, expected.r, 1e-6);
  EXPECT_NEAR(tiles[0]->color.g, expected.g, 1e-6);
  for (auto* tile : tiles) EXPECT_EQ(tile->color, tiles[0]->color) << "one material";
  EXPECT_NEAR(bg->blobsImages[0]->color.b, stainBefore.b + (1 - stainBefore.b) * kStep, 1e-6);
  // After 600 frames (59/60)^600 of the gap remains, about 0.00004, far below the tolerance.
  Step(600);
  EXPECT_NEAR(tiles[2]->color.r, 0.3f, 0.01f);
  EXPECT_NEAR(bg->blobsImages[1]->color.b, 1, 0.01f);
  EXPECT_NEAR(bg->blobsImages[1]->color.r, 0, 0.01f);
}

TEST_F(UIBackgroundTest, ThemeSevenChangesNothingAndItsStainsAreBlack) {
  tiles[0]->color = bg->menuTheme.paperColor;
  Step();
  const std::vector<engine::Color> targets = bg->blobsColor;
  // No theme has this number. It is still stored as the current one, but the paper and the
  // existing stains keep their targets.
  bg->ChangeTheme(7);
  EXPECT_EQ(bg->currentTheme, 7);
  EXPECT_EQ(bg->blobsColor, targets);
  EXPECT_EQ(bg->paperColor, bg->menuTheme.paperColor);
  // Destroys an anchor from outside. The next step must drop its entry from the colour list too,
  // or colours and stains would no longer match.
  engine::Destroy(bg->blobsRect[0].Get());
  Step();
  ASSERT_EQ(bg->blobsColor.size(), 1u);
  // The new stain may land on the outermost row and be dropped again, so a few frames are allowed
  // for one that stays.
  for (int i = 0; i < 10 && bg->blobsColor.size() < 2; ++i) Step();
  ASSERT_EQ(bg->blobsColor.size(), 2u);
  EXPECT_EQ(bg->blobsColor[1], engine::Color::black());
  EXPECT_EQ(bg->blobsImages[1]->color, engine::Color::black());
  EXPECT_EQ(tiles[0]->color, bg->menuTheme.paperColor);
}

TEST(UIBackgroundTemplate, ThemesAreReadFromATemplate) {
  testsupport::UiStatics statics;
  engine::Engine engine;
  // The stain colours use both accepted notations, a list of four numbers and a hex string. The
  // hex string has no alpha part and must come out opaque.
  auto source = engine::Template::Parse(R"({ "name": "Background",
    "components": [ { "type": "UIBackground", "parallaxAmount": 0.5,
      "menuTheme": { "paperColor": [1, 0.9, 0.8, 1], "stainColors": [[1, 0, 0, 1], "#00ff00"] } } ],
    "children": [ { "name": "PaperContainer" }, { "name": "Blobs" } ] })",
                                        "Background");
  ASSERT_TRUE(source);
  engine::GameObject* object = engine::Instantiate(*source);
  auto* bg = object->GetComponent<UIBackground>();
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->parallaxAmount, 0.5f);
  EXPECT_EQ(bg->menuTheme.paperColor, (engine::Color{1, 0.9f, 0.8f, 1}));
  ASSERT_EQ(bg->menuTheme.stainColors.size(), 2u);
  EXPECT_EQ(bg->menuTheme.stainColors[1], (engine::Color{0, 1, 0, 1}));
  // The template names no links for these two. They are found through the child names
  // PaperContainer and Blobs, without a single step having run.
  EXPECT_TRUE(bg->paper);
  EXPECT_TRUE(bg->blobs);
  EXPECT_EQ(bg->paperColor, bg->menuTheme.paperColor) << "the menu theme from creation";
}

}  // namespace
