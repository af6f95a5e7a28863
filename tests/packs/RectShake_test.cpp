// The picture shaker on a fixed step: both forms of Create, a missing
// object, the point it seeks starting at the picture's own place, the
// trembling staying within its distance, intensity 0, and a picture that is
// not in a grid element.
#include "packs/RectShake.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log/Log.h"
#include "packs/PackGridSupport.h"

using namespace lw;

namespace {

using engine::Vector2;
using testsupport::PackGridTest;

class RectShakeTest : public PackGridTest {
 protected:
  // This picture sits inside a grid element, which is where the shaker looks for the balloon's
  // owner.
  engine::GameObject* Picture() const { return Element("animals")->packAsset.Get(); }
};

// The casts choose the overload, as a bare nullptr would fit both. Each form logs its own warning,
// which makes two.
TEST_F(RectShakeTest, AMissingObjectGivesNoShaker) {
  EXPECT_EQ(RectShake::Create(static_cast<engine::GameObject*>(nullptr), 1, 20), nullptr);
  EXPECT_EQ(RectShake::Create(static_cast<engine::RectTransform*>(nullptr), 1, 20), nullptr);
  EXPECT_EQ(log.Count("there is no object to shake", engine::LogLevel::Warning), 2);
}

TEST_F(RectShakeTest, BothFormsShakeThePictureWithinItsDistanceOfWhereItWas) {
  for (const bool byRect : {false, true}) {
    const Vector2 start = Picture()->rectTransform()->anchoredPosition();
    RectShake* shaker =
        byRect ? RectShake::Create(Picture()->rectTransform(), 1, 20) : RectShake::Create(Picture(), 1, 20);
    ASSERT_TRUE(shaker);
    EXPECT_EQ(shaker->gameObject(), Picture());
    EXPECT_EQ(shaker->initialPosition, start);
    EXPECT_EQ(shaker->targetPosition, start) << "no drift towards the parent's origin";
    EXPECT_EQ(shaker->gridElement.Get(), Element("animals"));
    bool moved = false;
    for (int i = 0; i < 300; ++i) {
      Step();
      const Vector2 p = Picture()->rectTransform()->anchoredPosition();
      // Distance 20 bounds each axis separately, not the length of the offset; the extra 0.001
      // allows for float rounding.
      EXPECT_LE(std::fabs(p.x - start.x), 20.001f);
      EXPECT_LE(std::fabs(p.y - start.y), 20.001f);
      moved = moved || !(p == start);
    }
    EXPECT_TRUE(moved);
    engine::Destroy(shaker);
    // Destroy takes effect during a step, so the resting place is read after this one.
    Step();
    const Vector2 left = Picture()->rectTransform()->anchoredPosition();
    Seconds(0.5f);
    EXPECT_EQ(Picture()->rectTransform()->anchoredPosition(), left) << "it stays where the shake left it";
    // The shaker does not put the picture back, so the test does, and the second form starts from
    // the same place as the first.
    Picture()->rectTransform()->SetAnchoredPosition(start);
  }
}

// The seek point is checked along with the picture: a target that wandered would show a pull that
// the picture's own position might hide.
TEST_F(RectShakeTest, IntensityZeroNeverMoves) {
  const Vector2 start = Picture()->rectTransform()->anchoredPosition();
  RectShake* shaker = RectShake::Create(Picture(), 0, 20);
  Seconds(3);
  EXPECT_EQ(Picture()->rectTransform()->anchoredPosition(), start);
  EXPECT_EQ(shaker->targetPosition, start);
}

TEST_F(RectShakeTest, APictureOutsideAGridElementTremblesWithAWarning) {
  engine::GameObject* loose = engine::GameObject::CreateUI("Loose", canvasObject);
  RectShake* shaker = RectShake::Create(loose, 1, 20);
  ASSERT_TRUE(shaker);
  EXPECT_FALSE(shaker->gridElement);
  EXPECT_TRUE(log.Contains("no grid element two levels above", engine::LogLevel::Warning));
  // Nothing is asserted afterwards; the second of steps is there to run the shaker's update with
  // an empty gridElement.
  Seconds(1);
}

}  // namespace
