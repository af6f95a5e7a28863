// The two image companions of the themes: UISetImageTheme by game mode and
// UIEventSetImageColor from a list.
#include <gtest/gtest.h>

#include <set>

#include "UiFrameworkSupport.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "ui/UIEventSetImageColor.h"
#include "ui/UISetImageTheme.h"

using namespace lw;

namespace {

// Shared setup for both image components: grey images with a known picture, and a theme object
// that is told which of them to change.
class ImageThemesTest : public testsupport::UiFrameworkTest {
 protected:
  engine::Image* MakeImage(const char* name) {
    auto* o = engine::GameObject::CreateUI(name, canvasObject);
    auto* image = o->AddComponent<engine::Image>();
    // The alpha of 0.4 differs from the theme colours' alpha of 1, so a test can see that a theme
    // replaces red, green and blue but leaves alpha.
    image->color = {0.5f, 0.5f, 0.5f, 0.4f};
    image->sprite = original;
    o->rectTransform()->SetSizeDelta({10, 10});
    return image;
  }
  UISetImageTheme* MakeTheme(const std::vector<engine::Image*>& images, bool setNative) {
    // The theme applies itself while it is created, so its image list and colours must be in place
    // before EndBuild.
    engine.BeginBuild();
    auto* o = engine::GameObject::CreateUI("Theme", canvasObject);
    auto* theme = o->AddComponent<UISetImageTheme>();
    for (auto* i : images) theme->images.push_back(i);
    theme->replaceColor = true;
    theme->theme1Color = {1, 0, 0, 1};
    theme->theme2Color = {0, 1, 0, 1};
    theme->theme3Color = {0, 0, 1, 1};
    theme->replaceSprite = true;
    // Only the second theme gets a picture. The first stays without one, which a test below relies
    // on.
    theme->theme2Sprite = themed;
    theme->setNativeSize = setNative;
    engine.EndBuild(o);
    return theme;
  }
  // The two pictures differ in size, so the rectangle tells whose native size was taken.
  std::shared_ptr<engine::Sprite> original = engine::Sprite::Solid(64, 32, {255, 255, 255, 255});
  std::shared_ptr<engine::Sprite> themed = engine::Sprite::Solid(20, 40, {255, 255, 255, 255});
};

TEST_F(ImageThemesTest, AtCreationItFollowsTheSelectedModeKeepingEachAlpha) {
  StartScene();
  // The mode is chosen before the theme is built, because it is read at creation.
  manager->selectedGameMode = 2;
  engine::Image* a = MakeImage("A");
  engine::Image* b = MakeImage("B");
  b->color.a = 0.9f;
  // The empty entry between the two images must be skipped without ending the loop: B behind it is
  // still coloured.
  MakeTheme({a, nullptr, b}, false);
  EXPECT_EQ(a->color, (engine::Color{0, 1, 0, 0.4f}));
  EXPECT_EQ(b->color, (engine::Color{0, 1, 0, 0.9f}));
  EXPECT_EQ(a->sprite, themed);
  EXPECT_EQ(a->rectTransform()->sizeDelta(), (engine::Vector2{10, 10})) << "no native size unless asked";
}

TEST_F(ImageThemesTest, ModeZeroKeepsColourAndPictureButStillSetsTheNativeSize) {
  StartScene();
  engine::Image* a = MakeImage("A");
  UISetImageTheme* theme = MakeTheme({a}, true);
  EXPECT_EQ(a->color, (engine::Color{0.5f, 0.5f, 0.5f, 0.4f}));
  EXPECT_EQ(a->sprite, original);
  // The rectangle goes from 10 x 10 to the 64 x 32 of the unchanged picture.
  EXPECT_EQ(a->rectTransform()->sizeDelta(), (engine::Vector2{64, 32}));
  theme->SetTheme(1);
  EXPECT_EQ(a->color, (engine::Color{1, 0, 0, 0.4f}));
  EXPECT_EQ(a->sprite, nullptr) << "an unset theme sprite clears the picture";
  theme->SetTheme(2);
  EXPECT_EQ(a->rectTransform()->sizeDelta(), (engine::Vector2{20, 40}));
  theme->SetTheme(9);
  EXPECT_EQ(a->color, (engine::Color{0, 1, 0, 0.4f})) << "other modes leave it";
  EXPECT_EQ(a->sprite, themed);
}

TEST_F(ImageThemesTest, SetImageColorTakesTheFirstOrARandomEntryAndRefusesBadIndices) {
  const std::vector<engine::Color> colors{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  // Builds a new tinted image on each call, since the colour is picked at creation.
  auto make = [&](bool random) {
    engine.BeginBuild();
    auto* o = engine::GameObject::CreateUI("Tint", canvasObject);
    o->AddComponent<engine::Image>();
    auto* tint = o->AddComponent<UIEventSetImageColor>();
    tint->random = random;
    tint->colorList = colors;
    engine.EndBuild(o);
    return tint;
  };
  UIEventSetImageColor* first = make(false);
  EXPECT_EQ(first->image->color, colors[0]);
  first->SetColor(2);
  EXPECT_EQ(first->image->color, colors[2]);
  // One index past the end and one below zero: both are refused and the colour set before stays.
  first->SetColor(3);
  first->SetColor(-1);
  EXPECT_EQ(first->image->color, colors[2]);
  EXPECT_TRUE(log.Contains("no colour at index 3", engine::LogLevel::Warning));
  std::set<int> seen;
  // If the draws are even, the chance that 30 of them miss one of the three colours is about 3 x
  // (2/3)^30, roughly 1 in 64,000.
  for (int i = 0; i < 30; ++i) {
    const engine::Color c = make(true)->image->color;
    for (int k = 0; k < 3; ++k)
      if (c == colors[static_cast<size_t>(k)]) seen.insert(k);
  }
  EXPECT_EQ(seen.size(), 3u) << "every entry can be drawn";
}

TEST_F(ImageThemesTest, TheDefaultColourListIsTransparentBlack) {
  engine.BeginBuild();
  auto* o = engine::GameObject::CreateUI("Tint", canvasObject);
  auto* image = o->AddComponent<engine::Image>();
  // With no colours given the component still writes one, so the image turns fully transparent.
  o->AddComponent<UIEventSetImageColor>();
  engine.EndBuild(o);
  EXPECT_EQ(image->color, (engine::Color{0, 0, 0, 0}));
}

}  // namespace
