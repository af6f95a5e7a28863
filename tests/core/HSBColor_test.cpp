// HSBColor: the hue, saturation and brightness of colours and back, on a
// table of colours that covers every sector of the hue circle and its edges.
#include "core/HSBColor.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace lw;

namespace {

// Checks the conversion in both directions against one table, where each row pairs an RGB colour
// with its expected hue, saturation and brightness, all from 0 to 1. Each row is converted to HSB
// and also there and back; separate tests cover values outside the range and a pale tint.
struct ColourCase {
  const char* name;
  engine::Color rgb;
  HSBColor hsb;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColourCase. It puts the colour's name into the output, since the test names carry only an index:
// "pale teal" has a space, which a test name may not.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class HSBColorTest : public ::testing::TestWithParam<ColourCase> {};

constexpr float kTolerance = 1e-5f;

TEST_P(HSBColorTest, FromColorGivesTheHueSaturationAndBrightness) {
  const HSBColor got = HSBColor::FromColor(GetParam().rgb);
  EXPECT_NEAR(got.h, GetParam().hsb.h, kTolerance);
  EXPECT_NEAR(got.s, GetParam().hsb.s, kTolerance);
  EXPECT_NEAR(got.b, GetParam().hsb.b, kTolerance);
  // Compared with the RGB side because the table's HSB values leave alpha out, and exactly,
  // because alpha is carried over and not computed.
  EXPECT_EQ(got.a, GetParam().rgb.a);
}

TEST_P(HSBColorTest, ToColorOfFromColorGivesTheColourBack) {
  const engine::Color back = HSBColor::FromColor(GetParam().rgb).ToColor();
  EXPECT_NEAR(back.r, GetParam().rgb.r, kTolerance);
  EXPECT_NEAR(back.g, GetParam().rgb.g, kTolerance);
  EXPECT_NEAR(back.b, GetParam().rgb.b, kTolerance);
  EXPECT_EQ(back.a, GetParam().rgb.a);
}

INSTANTIATE_TEST_SUITE_P(Colours, HSBColorTest,
                         ::testing::Values(ColourCase{"red", {1, 0, 0, 1}, {0, 1, 1}},
                                           ColourCase{"orange", {1, 0.5f, 0, 1}, {1 / 12.0f, 1, 1}},
                                           ColourCase{"yellow", {1, 1, 0, 1}, {1 / 6.0f, 1, 1}},
                                           ColourCase{"green", {0, 1, 0, 1}, {1 / 3.0f, 1, 1}},
                                           ColourCase{"cyan", {0, 1, 1, 0.5f}, {0.5f, 1, 1}},
                                           ColourCase{"blue", {0, 0, 1, 1}, {2 / 3.0f, 1, 1}},
                                           ColourCase{"magenta", {1, 0, 1, 1}, {5 / 6.0f, 1, 1}},
                                           ColourCase{"rose", {1, 0, 0.5f, 1}, {11 / 12.0f, 1, 1}},
                                           ColourCase{"pale teal", {0.4f, 0.8f, 0.7f, 1}, {0.4583333f, 0.5f, 0.8f}},
                                           ColourCase{"dark violet", {0.3f, 0.1f, 0.5f, 0.25f}, {0.75f, 0.8f, 0.5f}},
                                           ColourCase{"grey", {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f}},
                                           ColourCase{"white", {1, 1, 1, 1}, {0, 0, 1}},
                                           ColourCase{"black", {0, 0, 0, 0.7f}, {0, 0, 0}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(HSBColor, AHuePastAFullTurnGivesBlackAndChannelsStayInsideZeroToOne) {
  EXPECT_EQ(HSBColor::ToColor({1.5f, 1, 1, 0.5f}), (engine::Color{0, 0, 0, 0.5f}));
  // Hue 0.1 is 0.6 of the first sixth, so at brightness 2 red would be 2 and green 1.2; both must
  // be cut to 1.
  const engine::Color bright = HSBColor::ToColor({0.1f, 1, 2, 1});
  EXPECT_EQ(bright.r, 1);
  EXPECT_GE(bright.g, 0);
  EXPECT_LE(bright.g, 1);
}

TEST(HSBColor, TheFaceTintIsThePaleOppositeOfTheHue) {
  // Red's opposite is cyan; at saturation 0.3 and full brightness a pale one.
  const engine::Color tint = HSBColor::ToColor({0.5f, 0.3f, 1, 1});
  // The lowest channel is brightness * (1 - saturation) = 1 * (1 - 0.3) = 0.7.
  EXPECT_NEAR(tint.r, 0.7f, kTolerance);
  EXPECT_NEAR(tint.g, 1, kTolerance);
  EXPECT_NEAR(tint.b, 1, kTolerance);
}

}  // namespace
