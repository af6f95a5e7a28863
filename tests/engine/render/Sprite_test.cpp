// Sprites from the resource store: decoding, their settings file, refusals,
// and the template field that names them.
#include "engine/render/Sprite.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/resources/LoadingThread.h"
#include "engine/resources/ResourceStore.h"
#include "tests/TestSupport.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using engine::ResourceStore;
using engine::Sprite;

// The store's root and the log's memory of once-only warnings are static, so they outlive a single
// test. The root is put back afterwards and the memory cleared beforehand; otherwise a warning
// already given by an earlier test could be missing here.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot = ResourceStore::Root();
    ResourceStore::SetRoot(testsupport::Fixture("render"));
    engine::Log::ResetOnce();
  }
  void TearDown() override { ResourceStore::SetRoot(savedRoot); }
  // Reads the surface's raw bytes instead of calling PixelAt, so the two can be checked against
  // each other. Rows are stepped by the pitch, which may be wider than width * 4. Nothing checks
  // bounds: x and y must lie inside the picture, and the sprite must have a surface of four bytes
  // a pixel in R, G, B, A order.
  static engine::Color32 Pixel(const Sprite& s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s.surface()->pixels) + y * s.surface()->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  std::filesystem::path savedRoot;
};

TEST_F(SpriteTest, APngDecodesToRgbaPixelsTheRightWayUp) {
  auto sprite = Sprite::Load("quadrants");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->size(), (engine::Vector2{8, 8}));
  EXPECT_EQ(Pixel(*sprite, 0, 0), (engine::Color32{255, 0, 0, 255})) << "upper-left red";
  EXPECT_EQ(Pixel(*sprite, 7, 0), (engine::Color32{0, 255, 0, 255})) << "upper-right green";
  EXPECT_EQ(Pixel(*sprite, 0, 7), (engine::Color32{0, 0, 255, 255})) << "lower-left blue";
  EXPECT_EQ(sprite->path, "quadrants");
  // Comparing two shared_ptrs compares addresses, so this asks for the very same object, not
  // merely an equal picture.
  EXPECT_EQ(Sprite::Load("quadrants"), sprite) << "shared while loaded";
  EXPECT_TRUE(sprite->border.IsZero());
}

TEST_F(SpriteTest, ItsPixelsReadRowByRowFromTheUpperLeftWithNothingOutsideThem) {
  auto sprite = Sprite::Load("quadrants");
  ASSERT_TRUE(sprite);
  // An index is y * width + x: in this 8x8 picture 7 is (7, 0), 56 is (0, 7) and 63 is (7, 7).
  // Both 64 and -1 lie outside and give the default colour.
  ASSERT_EQ(sprite->pixelCount(), 64);
  EXPECT_EQ(sprite->PixelAt(0), Pixel(*sprite, 0, 0));
  EXPECT_EQ(sprite->PixelAt(7), Pixel(*sprite, 7, 0)) << "the end of the first row";
  EXPECT_EQ(sprite->PixelAt(8 * 7), Pixel(*sprite, 0, 7)) << "the start of the last row";
  EXPECT_EQ(sprite->PixelAt(63), Pixel(*sprite, 7, 7));
  EXPECT_EQ(sprite->PixelAt(64), engine::Color32{});
  EXPECT_EQ(sprite->PixelAt(-1), engine::Color32{});
  const uint8_t* last = sprite->RowBytes(7);
  ASSERT_TRUE(last);
  EXPECT_EQ((engine::Color32{last[0], last[1], last[2], last[3]}), sprite->PixelAt(8 * 7)) << "rows read alike";
  // Row 8 is one past the last row, 7. Such a row gives null, so a caller has to test the pointer
  // before reading through it.
  EXPECT_EQ(sprite->RowBytes(8), nullptr);
  auto missing = Sprite::Missing("nowhere");
  // A missing sprite counts no pixels, so even index 0 is outside it.
  EXPECT_EQ(missing->pixelCount(), 0);
  EXPECT_EQ(missing->PixelAt(0), engine::Color32{});
}

TEST_F(SpriteTest, ASettingsFileBesideThePictureGivesItsBorder) {
  auto panel = Sprite::Load("UI/panel");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->border, (engine::Edges{8, 8, 8, 8}));
  EXPECT_EQ(panel->pixelsPerUnit, 1);
}

TEST_F(SpriteTest, ClearPixelsTakeTheColourOfTheirVisibleNeighbours) {
  auto dot = Sprite::Load("dot");
  ASSERT_TRUE(dot);
  engine::Color32 corner = Pixel(*dot, 0, 0), rim = Pixel(*dot, 1, 4);
  EXPECT_EQ(corner.a, 0);
  // Alpha has to stay 0: only the hidden colour may change, or the disc would grow by a pixel.
  EXPECT_EQ(rim.a, 0);
  EXPECT_EQ(rim.r, 255) << "a clear pixel beside the white disc turns white, so filtering leaves no dark fringe";
}

TEST_F(SpriteTest, AClearPixelTakesTheAverageOfItsVisibleNeighboursOnlyAndStaysClear) {
  // 6x5, clear black but for red at (1,1), blue at (3,1), green in the
  // lower right corner, and one clear grey pixel far from them all.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 5, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(s);
  // SDL_PIXELFORMAT_RGBA32 fixes the order of the bytes in memory, not of the bits in a number, so
  // p[0] is red on machines of either byte order.
  auto put = [&](int x, int y, engine::Color32 c) {
    auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  };
  // SDL hands out a new surface filled with zeros, so the pixels not put here are the clear black
  // ones.
  put(1, 1, {255, 0, 0, 255});
  put(3, 1, {0, 0, 255, 128});
  put(5, 4, {0, 255, 0, 255});
  put(0, 4, {90, 90, 90, 0});
  auto sprite = Sprite::FromSurface(s, "made");
  ASSERT_TRUE(sprite);
  // Neighbours include the diagonal ones. For (2,1) they are red (255,0,0) and blue (0,0,255), and
  // 255 / 2 rounds down to 127 in both channels. Blue's alpha of 128 does not weigh in: weighted
  // by alpha, the result would be about (170,0,85).
  const struct {
    int x, y;
    engine::Color32 want;
  } cases[] = {
      {0, 0, {255, 0, 0, 0}},    // beside red only
      {2, 1, {127, 0, 127, 0}},  // between red and blue: their average
      {4, 2, {0, 0, 255, 0}},    // beside blue only, across a corner
      {4, 3, {0, 255, 0, 0}},    // beside the green corner
      {2, 3, {0, 0, 0, 0}},      // two rows from every colour: left alone
      {0, 4, {90, 90, 90, 0}},   // a clear pixel far from colour keeps its own
      {1, 1, {255, 0, 0, 255}},  // visible pixels never change
      {3, 1, {0, 0, 255, 128}},
  };
  for (const auto& c : cases) {
    // Channels are compared one by one so that a failure names the channel as well as the place.
    const engine::Color32 got = Pixel(*sprite, c.x, c.y);
    EXPECT_EQ(got.r, c.want.r) << c.x << "," << c.y;
    EXPECT_EQ(got.g, c.want.g) << c.x << "," << c.y;
    EXPECT_EQ(got.b, c.want.b) << c.x << "," << c.y;
    EXPECT_EQ(got.a, c.want.a) << c.x << "," << c.y;
  }
}

TEST_F(SpriteTest, AReducedSpriteAveragesByVisibilityAndCoversTheSamePlace) {
  // 4x2: a red pixel among three clear ones, then two blue and two faint green.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(s);
  // Indexed [y][x], so each inner list is a row of the picture from left to right. Columns 0 and 1
  // become the left pixel of the reduced picture, columns 2 and 3 the right one.
  const engine::Color32 px[2][4] = {{{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 255, 255}, {0, 255, 0, 85}},
                                    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 255, 255}, {0, 255, 0, 85}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = px[y][x].r, p[1] = px[y][x].g, p[2] = px[y][x].b, p[3] = px[y][x].a;
    }
  auto full = Sprite::FromSurface(s, "Pictures/four");
  // Set before reducing, because the reduced sprite takes its own values from these. The numbers
  // are chosen to tell apart what scales with the pixels (pixels per unit, border) from what does
  // not (pivot).
  full->pixelsPerUnit = 4;
  full->border = {2, 2, 0, 0};
  full->pivot = {0.25f, 1};

  auto half = Sprite::Reduced(full, 2);
  ASSERT_TRUE(half);
  ASSERT_EQ(half->width(), 2);
  ASSERT_EQ(half->height(), 1);
  // Colours are weighted by alpha, and alpha is a plain average. Left: red alone has weight, so it
  // stays 255, with alpha 255 / 4 = 63.75, rounded to 64. Right: the alphas add up to 255 + 255 +
  // 85 + 85 = 680, giving alpha 170, green 255 * 170 / 680 = 63.75 (64) and blue 255 * 510 / 680 =
  // 191.25 (191).
  const engine::Color32 left = Pixel(*half, 0, 0), right = Pixel(*half, 1, 0);
  EXPECT_EQ((std::array<int, 4>{left.r, left.g, left.b, left.a}), (std::array<int, 4>{255, 0, 0, 64}))
      << "clear pixels do not darken the red";
  EXPECT_EQ((std::array<int, 4>{right.r, right.g, right.b, right.a}), (std::array<int, 4>{0, 64, 191, 170}));
  // Pixels per unit halve together with the pixels, so the width in units is unchanged: 4 / 4
  // before and 2 / 2 after.
  EXPECT_FLOAT_EQ(half->pixelsPerUnit, 2);
  EXPECT_FLOAT_EQ(half->border.left, 1);
  EXPECT_EQ(half->pivot, full->pivot);
  EXPECT_EQ(half->path, "Pictures/four");
  EXPECT_EQ(Sprite::Reduced(full, 2), half) << "shared while held";
  // The width is halved while the result does not fall below the number asked for: 4 goes to 2 and
  // then to 1 here. For 3 the first halving would already give 2, so the full sprite itself comes
  // back.
  EXPECT_EQ(Sprite::Reduced(full, 1)->width(), 1);
  EXPECT_EQ(Sprite::Reduced(full, 3), full) << "no halving leaves enough";
  auto missing = Sprite::Missing("nothing");
  // With no pixels to reduce, a missing sprite is handed back as it is, so callers need not test
  // for it first.
  EXPECT_EQ(Sprite::Reduced(missing, 1), missing);
}

TEST_F(SpriteTest, UndecodableAndRefusedPicturesLoadNothingAndSaySo) {
  engine::LogCapture log;
  EXPECT_FALSE(Sprite::Load("broken"));
  EXPECT_TRUE(log.Contains("broken", engine::LogLevel::Warning));
  // This path leads back into the fixture folder, to a picture that loads well as \"quadrants\".
  // It is refused all the same: the form of the path decides, not where it ends up.
  EXPECT_FALSE(Sprite::Load("../render/quadrants"));
  EXPECT_TRUE(log.Contains("refused", engine::LogLevel::Warning));
  EXPECT_FALSE(Sprite::Load("nowhere"));
}

TEST_F(SpriteTest, APalettePictureTakesItsTransparencyFromItsTrnsChunk) {
  auto sprite = Sprite::Load("palette-trns");
  ASSERT_TRUE(sprite);
  // The palette itself holds only RGB, so the alphas of 200 and 0 below can come from nowhere but
  // the tRNS chunk; without it, every entry would be opaque.
  EXPECT_EQ(Pixel(*sprite, 0, 0), (engine::Color32{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(*sprite, 4, 0), (engine::Color32{0, 160, 255, 200}));
  EXPECT_EQ(Pixel(*sprite, 12, 0).a, 0);
}

// A picture cut inside its tRNS chunk hung the game in the system's PNG
// reader, writing millions of log lines. Every damaged copy (a flipped bit
// too: the chunks' check sums show it) now loads nothing at once, with one
// warning however often it is asked for.
TEST_F(SpriteTest, ADamagedPictureFailsAtOnceWithOneWarning) {
  const std::string good = testsupport::ReadFile(testsupport::Fixture("render/palette-trns.png"));
  // Works on a copy, so `good` stays whole for the cases that follow. The bits are toggled with
  // XOR: flip(16, 0x80) turns over the top bit of the byte at offset 16, the first byte of the
  // width.
  auto flip = [&](size_t at, unsigned char bits) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ bits);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut inside tRNS", good.substr(0, 67)},
      {"cut inside the tRNS check sum", good.substr(0, 70)},
      {"cut after the tRNS length", good.substr(0, 60)},
      {"cut inside IDAT", good.substr(0, 90)},
      {"cut after the signature", good.substr(0, 8)},
      {"cut before IEND", good.substr(0, 123)},
      {"empty", ""},
      {"width 2^31", flip(16, 0x80)},
      {"height 100000",
       [&] {
         // A PNG's height is the big-endian number at offsets 20 to 23, and 0x000186a0 is 100000.
         // The length 4 has to be given to std::string, because the bytes begin with a zero and
         // would otherwise read as an empty string.
         std::string s = good;
         s.replace(20, 4, std::string("\0\x01\x86\xa0", 4));
         return s;
       }()},
      {"flip in the compressed pixels", flip(85, 0x10)},
      {"flip in the palette", flip(41, 0x01)},
      {"flip in the tRNS length", flip(60, 0x40)},
      {"flip in the bit depth", flip(24, 0x01)},
  };
  testsupport::ScratchDir dir;
  ResourceStore::SetRoot(dir.path());
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the load. Opening it also truncates the file, so a short case keeps no tail of a longer one
    // before it.
    std::ofstream(dir.path() / "damaged.png", std::ios::binary) << c.bytes;
    ResourceStore::SetRoot(dir.path());
    // The cases share one file name and so one warning text. Without this, the warning of the
    // first case could hold back those of the later ones.
    engine::Log::ResetOnce();
    engine::LogCapture log;
    std::shared_ptr<Sprite> first = Sprite::Load("damaged");
    for (int again = 0; again < 3; ++again) (void)Sprite::Load("damaged");
    EXPECT_FALSE(first) << c.what;
    // Four loads have been tried by now, and one entry is the total for all levels, not just for
    // warnings. The check is fatal because the message below reads Entries()[0].
    ASSERT_EQ(log.Entries().size(), 1u) << c.what;
    EXPECT_TRUE(log.Contains("Sprite 'damaged' (damaged.png) cannot be decoded", engine::LogLevel::Warning))
        << c.what << ": " << log.Entries()[0].text;
    // Through a template field it draws nothing and says nothing more.
    std::shared_ptr<Sprite> field;
    // Read succeeds even though Load gave nothing: the field receives a sprite marked missing
    // instead of null. Code that draws the field therefore has an object to work with, and a
    // damaged picture does not make the whole template fail.
    ASSERT_TRUE(engine::FieldCodec<std::shared_ptr<Sprite>>::Read("damaged", field, {}));
    ASSERT_TRUE(field) << c.what;
    EXPECT_TRUE(field->missing()) << c.what;
    EXPECT_EQ(log.Entries().size(), 1u) << c.what;
  }
}

TEST_F(SpriteTest, TheFieldCodecNamesSpritesByPath) {
  engine::FieldContext none;
  std::shared_ptr<Sprite> field;
  using Codec = engine::FieldCodec<std::shared_ptr<Sprite>>;
  ASSERT_TRUE(Codec::Read("UI/panel", field, none));
  EXPECT_EQ(field, Sprite::Load("UI/panel"));
  EXPECT_EQ(Codec::Write(field, none), "UI/panel");
  // The field still holds the panel at this point, so this shows that null empties it, not merely
  // that it leaves an empty field alone. Writing the empty field gives null again, which makes the
  // round trip complete.
  ASSERT_TRUE(Codec::Read(nullptr, field, none));
  EXPECT_FALSE(field);
  EXPECT_TRUE(Codec::Write(field, none).is_null());
  EXPECT_FALSE(Codec::Read(12, field, none)) << "a number is no sprite";
}

TEST(SpriteMadeInCodeTest, ASolidSpriteHasItsColourEverywhere) {
  auto s = Sprite::Solid(3, 2, {10, 20, 30, 255}, "solid");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width(), 3);
  // One pitch down and 8 bytes along is pixel (2, 1), the last of the 3x2 picture, so a fill that
  // stops early would show here.
  const auto* p = static_cast<const uint8_t*>(s->surface()->pixels) + s->surface()->pitch + 8;
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[2], 30);
  EXPECT_TRUE(Sprite::Missing("x")->missing());
}

// Let go: a small picture at once, a big one on the loading thread (gone
// once the thread has stopped), and one held elsewhere not at all.
TEST(SpriteMadeInCodeTest, LettingGoFreesAPictureOnlyWhenNothingElseHoldsIt) {
  struct Case {
    const char* what;
    int side;
    bool heldElsewhere;
  } cases[] = {{"small", 16, false}, {"big", 512, false}, {"big, held elsewhere", 512, true}};
  for (const Case& c : cases) {
    auto sprite = Sprite::Solid(c.side, c.side, {10, 20, 30, 255}, c.what);
    // A weak_ptr watches the picture without holding it; a shared_ptr here would count as another
    // holder and change the outcome.
    const std::weak_ptr<Sprite> seen = sprite;
    const auto other = c.heldElsewhere ? sprite : nullptr;
    Sprite::LetGo(sprite);
    EXPECT_FALSE(sprite) << c.what;
    if (c.side == 16) {
      EXPECT_TRUE(seen.expired()) << c.what << ": too small to be worth the thread";
    }
    // The thread may or may not have freed a big picture before this point, so the general check
    // has to wait until it has stopped. The small one is checked earlier, as it must be gone as
    // soon as LetGo returns.
    engine::LoadingThread::Stop();
    EXPECT_EQ(seen.expired(), !c.heldElsewhere) << c.what;
  }
}

TEST(TextureSourceTest, ARegionOfOneColourIsToldApartFromTheWholePicture) {
  // 16x8: blue on the left half, red on the right, one white pixel at (12, 6).
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  // The order matters: the whole surface is painted first, then the left half over it, then the
  // single pixel. Painted last, the full fill would wipe out the others.
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 30, 30, 255));
  const SDL_Rect left{0, 0, 8, 8}, spot{12, 6, 1, 1};
  SDL_FillRect(surface, &left, SDL_MapRGBA(surface->format, 30, 30, 200, 255));
  SDL_FillRect(surface, &spot, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
  auto picture = Sprite::FromSurface(surface);
  // Regions run from x0, y0 up to but not including x1, y1. So (8,0)-(12,6) stops just short of
  // the white pixel at (12,6), and (12,6)-(13,7) is that pixel alone. `red` is compared for
  // uniform regions only.
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    bool uniform;
    Uint8 red;
  } cases[] = {
      {"the left half", 0, 0, 8, 8, true, 30},
      {"a corner of the right half", 8, 0, 12, 6, true, 200},
      {"across the halves", 6, 0, 10, 8, false, 0},
      {"the right half, with the white pixel", 8, 0, 16, 8, false, 0},
      {"the white pixel alone", 12, 6, 13, 7, true, 255},
      {"past the edges, clamped to the left half", -5, -5, 8, 20, true, 30},
      {"an empty region", 4, 4, 4, 8, false, 0},
      {"the whole picture", 0, 0, 16, 8, false, 0},
  };
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what was remembered
    for (const Case& c : cases) {
      SDL_Color colour{0, 0, 0, 0};
      EXPECT_EQ(picture->uniformIn(c.x0, c.y0, c.x1, c.y1, colour), c.uniform) << c.what;
      if (c.uniform) {
        EXPECT_EQ(colour.r, c.red) << c.what;
      }
    }
  }
  // New pixels are looked at anew.
  SDL_FillRect(picture->surface(), nullptr, SDL_MapRGBA(picture->surface()->format, 10, 20, 30, 255));
  // Painting the surface directly tells the sprite nothing; this call makes it drop the answers it
  // remembered. The region asked for next lies across the old halves, so a stale answer would
  // still be false.
  picture->MarkChanged();
  SDL_Color colour{0, 0, 0, 0};
  EXPECT_TRUE(picture->uniformIn(6, 0, 10, 8, colour));
  EXPECT_EQ(colour.r, 10);
}

TEST(TextureSourceTest, PlainRegionsAreToldByBlocksAndSeeThroughTexelsAllLookAlike) {
  // 32x16: see-through on the left half (of two colours under the zero
  // alpha), opaque green on the right, one red texel at (28, 12).
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 20, 200, 40, 255));
  const SDL_Rect left{0, 0, 16, 16}, leftTop{0, 0, 16, 4}, spot{28, 12, 1, 1};
  SDL_FillRect(surface, &left, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
  SDL_FillRect(surface, &leftTop, SDL_MapRGBA(surface->format, 90, 10, 10, 0));
  SDL_FillRect(surface, &spot, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
  auto picture = Sprite::FromSurface(surface);
  std::uint32_t green = 0;
  // plainIn gives a texel as its four bytes lie in memory. Copying the bytes builds the expected
  // number the same way, whatever the machine's byte order.
  const Uint8 greenBytes[4] = {20, 200, 40, 255};
  std::memcpy(&green, greenBytes, 4);
  // plainIn answers by blocks, so false does not prove that a region has several colours.
  // (20,8)-(26,11) is green throughout, yet the red texel at (28,12) in the same block makes the
  // answer false. See-through texels count as equal and are reported as 0, even where (90,10,10)
  // lies hidden under the zero alpha.
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    bool plain;
    std::uint32_t texel;
  } cases[] = {
      {"the see-through half, whatever its hidden colours", 0, 0, 16, 16, true, 0},
      {"the green quarter above the red texel", 16, 0, 32, 8, true, green},
      {"a green region sharing a block with the red texel", 20, 8, 26, 11, false, 0},
      {"across the halves", 12, 0, 20, 4, false, 0},
      {"past the edges, clamped to the see-through half", -9, -9, 16, 40, true, 0},
      {"an empty region", 4, 4, 4, 8, false, 0},
  };
  for (const Case& c : cases) {
    // A start value that no case expects: beginning at 0, a see-through region would pass even if
    // plainIn left the texel unwritten.
    std::uint32_t texel = 12345;
    EXPECT_EQ(picture->plainIn(c.x0, c.y0, c.x1, c.y1, texel), c.plain) << c.what;
    if (c.plain) {
      EXPECT_EQ(texel, c.texel) << c.what;
    }
  }
  // New pixels are looked at anew.
  SDL_FillRect(picture->surface(), nullptr, SDL_MapRGBA(picture->surface()->format, 20, 200, 40, 255));
  picture->MarkChanged();
  std::uint32_t texel = 0;
  EXPECT_TRUE(picture->plainIn(0, 0, 32, 16, texel));
  EXPECT_EQ(texel, green);
}

}  // namespace
