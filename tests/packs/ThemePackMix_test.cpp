// The mix on a fixed step: held, every picture trembles; tapped, the
// pictures fly into the blender and shrink, the blender shakes with its
// sound, the load popup waits for the blend and the game starts with every
// pack; one blend per mix; an empty blender.
#include "packs/ThemePackMix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "menus/LoadGamePopup.h"
#include "packs/PackGridSupport.h"

using namespace lw;

namespace {

using engine::Vector2;
using testsupport::PackGridTest;

class ThemePackMixTest : public PackGridTest {
 protected:
  // Reads the mix's pack list afresh on each call and keeps its order, so index i here matches
  // index i in lists taken earlier, such as the sizes saved before a tap.
  std::vector<engine::GameObject*> Pictures() const {
    std::vector<engine::GameObject*> out;
    for (const auto& p : Mix()->packs) out.push_back(p.Get());
    return out;
  }
  // Compares the direct parent only, so a picture nested deeper below a spot would count as
  // outside it.
  static bool UnderASpot(const ThemePackMix& mix, const engine::GameObject* picture) {
    for (const auto& spot : mix.blenderSpots)
      if (picture->parent() == spot.Get()) return true;
    return false;
  }
};

TEST_F(ThemePackMixTest, HeldEveryPictureTremblesAndLetGoTheyStayWhereTheyAre) {
  Seconds(1.5f);
  Press(MixButton());
  // The mix shows two pictures, though three pack ids are selected when it starts the game.
  ASSERT_EQ(Mix()->packsShake.size(), 2u);
  for (engine::GameObject* picture : Pictures()) EXPECT_TRUE(picture->GetComponent<RectShake>());
  EXPECT_EQ(Mix()->baloonStatetarget, 0);
  EXPECT_EQ(Element("food")->baloonStatetarget, 0);
  Seconds(1);
  // Taken after a second of trembling, so the comparison below shows that release leaves a picture
  // where the tremble had moved it and does not put it back.
  const Vector2 moved = Pictures()[0]->rectTransform()->anchoredPosition();
  Mix()->onRelease();
  Step();
  EXPECT_TRUE(Mix()->packsShake.empty());
  for (engine::GameObject* picture : Pictures()) EXPECT_FALSE(picture->GetComponent<RectShake>());
  EXPECT_EQ(Pictures()[0]->rectTransform()->anchoredPosition(), moved);
}

// A child who presses the mix and slides off, again and again: each press
// shakes the pictures around the places they rest at, so they never creep
// further than the shake's radius from their cells.
TEST_F(ThemePackMixTest, PressesDraggedOffNeverCarryThePicturesAwayFromTheirCells) {
  Seconds(1.5f);
  std::vector<Vector2> rest;
  for (engine::GameObject* picture : Pictures()) rest.push_back(picture->rectTransform()->anchoredPosition());
  const float radius = Mix()->shakeRadius;
  for (int press = 0; press < 20; ++press) {
    Press(MixButton());
    Seconds(1);
    const Vector2 away = pressedAt + Vector2{-700, 0};
    engine::Input::InjectTouchMove(0, away);
    Step();
    engine::Input::InjectTouchUp(0, away);
    Step();
    ASSERT_FALSE(Mix()->shake) << "let go";
    ASSERT_FALSE(Mix()->blend) << "dragged off, not a tap";
    for (size_t i = 0; i < rest.size(); ++i) {
      const Vector2 off = Pictures()[i]->rectTransform()->anchoredPosition() - rest[i];
      EXPECT_LE(std::fabs(off.x), radius + 1e-3f) << "picture " << i << " after press " << press + 1;
      EXPECT_LE(std::fabs(off.y), radius + 1e-3f) << "picture " << i << " after press " << press + 1;
    }
  }
}

TEST_F(ThemePackMixTest, TappedThePicturesFlyIntoTheBlenderAndTheGameWaitsForTheBlend) {
  Seconds(1.5f);
  std::vector<engine::Vector3> before;
  for (engine::GameObject* picture : Pictures()) {
    engine::Vector3 c[4];
    picture->rectTransform()->GetWorldCorners(c);
    // Opposite corners give the size in world units. Local sizes would not compare, since a
    // picture gets a new parent and a new scale on its way into the blender.
    before.push_back(c[2] - c[0]);
  }
  ThemePackMix* mix = Mix();
  mix->onPress();
  mix->OnExecute();  // as a release over the mix runs it
  EXPECT_TRUE(mix->blend);
  EXPECT_FALSE(mix->shake);
  // The press had started the shakes and the test never calls onRelease(), so an empty list shows
  // that OnExecute() ends them itself.
  EXPECT_TRUE(mix->packsShake.empty()) << "released first";
  EXPECT_EQ(GameSettings::selectedPacks, "animals,food,special-summer");
  // While this reference is set the load popup holds its open cover. It is cleared when the blend
  // ends, which the check near the end of this test relies on.
  EXPECT_EQ(LoadGamePopup::pauseIfExists.Get(), mix->gameObject());
  ASSERT_TRUE(manager->loadGamePopupExists());
  EXPECT_EQ(Track(), 1);
  ASSERT_EQ(mix->packsStartPos.size(), 2u);
  for (size_t i = 0; i < Pictures().size(); ++i) {
    engine::GameObject* picture = Pictures()[i];
    EXPECT_TRUE(UnderASpot(*mix, picture));
    engine::Vector3 c[4];
    picture->rectTransform()->GetWorldCorners(c);
    const engine::Vector3 size = c[2] - c[0];
    EXPECT_NEAR(size.x, before[i].x, 0.5f) << "the same size on screen";
  }
  // The checks at 0.2 s and 0.25 s bracket the 0.22 s delay of the sound.
  Seconds(0.2f);
  EXPECT_EQ(Started("Audio/fx_shake"), 0);
  Seconds(0.05f);
  EXPECT_EQ(Started("Audio/fx_shake"), 1) << "0.22 s after the tap";
  Step();

  // The cover waits, open, while the blend runs.
  Seconds(1.1f);
  EXPECT_EQ(LoadGamePopup::instance()->stage, 1);
  EXPECT_EQ(LoadGamePopup::instance()->image->color.a, 0);
  EXPECT_EQ(mix->blendProgress, 1);
  for (engine::GameObject* picture : Pictures()) {
    EXPECT_NEAR(picture->rectTransform()->anchoredPosition().x, 0, 1e-3f) << "in its spot";
    EXPECT_NEAR(picture->rectTransform()->localScale().x, 0.17f, 1e-5f);
  }
  // Euler angles come back between 0 and 360, so a tilt of -10 degrees reads as 350; taking off
  // 360 restores the sign before the size is checked.
  const float tilt = mix->blender->transform()->localEulerAngles().z;
  EXPECT_LE(std::fabs(tilt > 180 ? tilt - 360 : tilt), 10.01f) << "the blender shakes within 10 degrees";
  EXPECT_EQ(ScreenName(), "PackMenu");
  Seconds(0.3f);  // 1.5 s after the tap
  EXPECT_FALSE(LoadGamePopup::pauseIfExists);
  Seconds(1.1f);
  EXPECT_EQ(ScreenName(), "GameMatch");
}

// A slow blend (or a speed of nothing, which counts as the slowest) runs to
// its end with the cover held open all along, however long it lasts, and
// the game starts once it is over.
class ThemePackMixSlowTest : public ThemePackMixTest, public ::testing::WithParamInterface<float> {};

TEST_P(ThemePackMixSlowTest, TheCoverWaitsForTheWholeBlend) {
  const engine::Ref<ThemePackMix> mix = Mix();
  mix->blendSpeed = GetParam();
  Tap(MixButton());
  ASSERT_TRUE(mix->blend);
  const float blendTime = mix->BlendDuration() - mix->blendFinalDelay;
  const float finalDelay = mix->blendFinalDelay;
  Seconds(blendTime + 0.05f);
  ASSERT_TRUE(mix) << "the pack menu is still there";
  EXPECT_EQ(mix->blendProgress, 1) << "the blend is over before the game starts";
  Seconds(finalDelay - 0.15f);
  ASSERT_TRUE(mix);
  EXPECT_EQ(LoadGamePopup::pauseIfExists.Get(), mix->gameObject());
  ASSERT_TRUE(LoadGamePopup::instance());
  EXPECT_EQ(LoadGamePopup::instance()->stage, 1);
  EXPECT_EQ(LoadGamePopup::instance()->image->color.a, 0) << "the cover is still open";
  EXPECT_FALSE(log.Contains("held the cover", engine::LogLevel::Warning));
  Seconds(0.2f);
  EXPECT_FALSE(LoadGamePopup::pauseIfExists);
  Seconds(1.1f);
  EXPECT_EQ(ScreenName(), "GameMatch");
}

INSTANTIATE_TEST_SUITE_P(Speeds, ThemePackMixSlowTest, ::testing::Values(0.15f, 0.0f, -2.0f));

TEST_F(ThemePackMixTest, TheBlenderShakesOnceTheBlendIsNinetyPercentThrough) {
  Tap(MixButton());
  ThemePackMix* mix = Mix();
  const engine::Quaternion rest = mix->originalRotation;
  Seconds(0.85f);
  EXPECT_TRUE(mix->blender->transform()->localRotation() == rest);
  // A single step may land on the rest rotation by chance, so one differing step among the twelve
  // is enough.
  bool turned = false;
  for (int i = 0; i < 12; ++i) {
    Step();
    turned = turned || !(mix->blender->transform()->localRotation() == rest);
  }
  EXPECT_TRUE(turned);
}

// Picture i flies under spot i (after the shuffle, round again past the
// last): two pictures never share a spot while spots remain.
TEST_F(ThemePackMixTest, EachPictureFliesUnderItsOwnSpotInTheShuffledOrder) {
  ThemePackMix* mix = Mix();
  ASSERT_GE(mix->blenderSpots.size(), Pictures().size());
  mix->OnExecute();
  const std::vector<engine::Ref<engine::GameObject>>& spots = mix->blenderSpots;
  for (size_t i = 0; i < Pictures().size(); ++i)
    EXPECT_EQ(Pictures()[i]->parent(), spots[i % spots.size()].Get()) << "picture " << i;
  EXPECT_NE(Pictures()[0]->parent(), Pictures()[1]->parent());
}

// Shaking, the blender leans along a triangle wave: from +10 degrees down to
// -10 and back every tenth of a second, through every angle between.
TEST_F(ThemePackMixTest, TheBlenderLeansAlongATriangleWave) {
  Tap(MixButton());
  ThemePackMix* mix = Mix();
  while (mix->blendProgress < 0.9f) Step();
  int between = 0;
  for (int i = 0; i < 12; ++i) {
    Step();
    const float t = engine::Time::time;
    const float frac = 10 * t - std::floor(10 * t);
    const float wanted = (std::fabs(frac * 4 - 2) - 1) * 10;
    const float z = mix->blender->transform()->localEulerAngles().z;
    const float tilt = z > 180 ? z - 360 : z;
    EXPECT_NEAR(tilt, wanted, 0.01f) << "at " << t << " s";
    between += std::fabs(tilt) < 9 ? 1 : 0;
  }
  EXPECT_GT(between, 3) << "it passes through the angles between, not only the two ends";
}

TEST_F(ThemePackMixTest, OneBlendPerMix) {
  Mix()->OnExecute();
  const std::vector<engine::Vector2> starts = Mix()->packsStartPos;
  const std::vector<engine::Ref<engine::GameObject>> spots = Mix()->blenderSpots;
  Mix()->OnExecute();
  Mix()->onPress();
  // The saved lists must be unchanged by the second OnExecute(), which shows that it returned
  // before choosing spots or recording start places again.
  EXPECT_EQ(Mix()->packsStartPos, starts) << "no second shuffle or start";
  EXPECT_TRUE(Mix()->blenderSpots == spots);
  EXPECT_TRUE(Mix()->packsShake.empty()) << "a press during the blend does nothing";
  EXPECT_FALSE(Mix()->shake);
  // Long enough for a second blend to have started its own sound, so a count of one rules that
  // out.
  Seconds(0.3f);
  EXPECT_EQ(Started("Audio/fx_shake"), 1);
  Seconds(3);
  EXPECT_EQ(ScreenName(), "GameMatch");
}

TEST_F(ThemePackMixTest, AnEmptyBlenderLeavesThePicturesAndStillStartsTheGame) {
  // Without spots there is nowhere to fly to; the mix logs a warning, leaves parent and position
  // alone and still lets the game load.
  Mix()->blenderSpots.clear();
  const Vector2 place = Pictures()[0]->rectTransform()->anchoredPosition();
  engine::GameObject* parent = Pictures()[0]->parent();
  Mix()->OnExecute();
  EXPECT_TRUE(log.Contains("has no blender spots", engine::LogLevel::Warning));
  Seconds(1);
  EXPECT_EQ(Pictures()[0]->parent(), parent);
  EXPECT_EQ(Pictures()[0]->rectTransform()->anchoredPosition(), place);
  Seconds(2.1f);
  EXPECT_EQ(ScreenName(), "GameMatch");
}

TEST_F(ThemePackMixTest, AMissingPictureIsSkipped) {
  engine::Destroy(Pictures()[0]);
  // The step comes before the press, so the mix meets a list entry whose picture is already gone.
  Step();
  Mix()->onPress();
  EXPECT_EQ(Mix()->packsShake.size(), 1u);
  Mix()->OnExecute();
  Seconds(3.1f);
  EXPECT_EQ(ScreenName(), "GameMatch");
}

}  // namespace
