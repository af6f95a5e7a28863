// Text layout (fonts per character, line breaking, alignment, best fit) and
// the Text component's caching. Uses the interface fonts: the system stand-ins
// unless the resource store has its own.
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/log/Log.h"
#include "engine/resources/ResourceStore.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/TextLayout.h"
#include "tests/TestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Font;
using engine::FontStyle;
using engine::Rect;
using engine::TextAnchor;
using engine::TextLayout;
using engine::TextLayoutSettings;

// Lays out text directly with TextLayout::Build, without canvas or component, using the regular
// Latin font and the extended one as fallback. Glyph widths depend on the fonts installed, so the
// tests measure them with Width or Advance and derive their rects from that instead of fixing
// numbers.
class TextLayoutTest : public ::testing::Test {
 protected:
  // Starts from freshly looked up fonts, whatever an earlier test left cached. A failed ASSERT in
  // SetUp keeps the test body from running, so the tests may use both fonts unchecked.
  void SetUp() override {
    Font::ResetInterfaceFonts();
    latin = Font::Interface(FontStyle::Regular, false);
    extended = Font::Interface(FontStyle::Regular, true);
    ASSERT_TRUE(latin && extended) << "the interface fonts (or their system stand-ins) must be installed";
  }
  // The settings hold bare pointers; the fixture's shared pointers keep the fonts alive while a
  // layout uses them.
  TextLayoutSettings Settings(Rect rect, float size = 40) {
    TextLayoutSettings s;
    s.primary = latin.get();
    s.fallback = extended.get();
    s.fontSize = size;
    s.rect = rect;
    return s;
  }
  // The characters of each line, trailing spaces dropped.
  static std::vector<std::u32string> Lines(const TextLayout& l) {
    std::vector<std::u32string> out;
    for (auto& line : l.lines) {
      std::u32string s;
      // A line names its characters by the index of the first and a count into the layout's one
      // list of glyphs.
      for (int i = line.first; i < line.first + line.count; ++i) s += l.glyphs[static_cast<size_t>(i)].codepoint;
      while (!s.empty() && s.back() == U' ') s.pop_back();
      out.push_back(s);
    }
    return out;
  }
  // Wrapping is off, so the empty rect cannot break the text and the result is its natural width
  // on one line.
  float Width(const std::string& text, float size = 40) {
    TextLayoutSettings s = Settings({0, 0, 0, 0}, size);
    s.wrap = false;
    return TextLayout::Build(text, s).size.x;
  }
  std::shared_ptr<Font> latin, extended;
};

TEST_F(TextLayoutTest, EachCharacterComesFromTheFirstFontThatHasIt) {
  EXPECT_TRUE(latin->HasGlyph(U'A'));
  EXPECT_FALSE(latin->HasGlyph(U'日')) << "the Latin font has no CJK: the extended font must supply it";
  for (char32_t c : std::u32string(U"日本語ねこ猫汉字漢字"))
    EXPECT_TRUE(extended->HasGlyph(c)) << static_cast<unsigned>(c);

  TextLayout l = TextLayout::Build("Hi 日本 and 中文!", Settings({0, 0, 2000, 200}));
  ASSERT_EQ(l.runs.size(), 5u);
  const Font* expected[] = {latin.get(), extended.get(), latin.get(), extended.get(), latin.get()};
  int counts[] = {3, 2, 5, 2, 1};  // "Hi ", "日本", " and ", "中文", "!"
  // A run ends wherever the font changes. The spaces are in the Latin font and so go with the
  // Latin runs, as in " and " with its five characters.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(l.runs[i].font, expected[i]) << "run " << i;
    EXPECT_EQ(l.runs[i].count, counts[i]) << "run " << i;
  }
  EXPECT_EQ(l.missingGlyphs, 0);
}

TEST_F(TextLayoutTest, JapaneseAndChineseGlyphsRasteriseWithInk) {
  // An empty atlas makes the glyphs be drawn anew here, not found from an earlier test.
  engine::GlyphAtlas::Instance().Clear();
  for (const char* word : {"ねこ", "いぬ", "猫", "汉字", "漢字", "りんご"}) {
    TextLayout l = TextLayout::Build(word, Settings({0, 0, 1000, 200}, 64));
    ASSERT_FALSE(l.glyphs.empty()) << word;
    EXPECT_EQ(l.missingGlyphs, 0) << word;
    for (auto& g : l.glyphs) {
      ASSERT_EQ(g.font, extended.get()) << word;
      const engine::AtlasGlyph& a = engine::GlyphAtlas::Instance().Glyph(*g.font, g.codepoint, 64);
      EXPECT_TRUE(a.page) << word;
      // A glyph with strokes, not the thin frame of a missing-glyph box.
      EXPECT_GT(a.width, 20) << word;
      EXPECT_GT(a.height, 20) << word;
    }
  }
}

TEST_F(TextLayoutTest, AGlyphTooBigForAPageGetsAPageOfItsOwn) {
  engine::GlyphAtlas& atlas = engine::GlyphAtlas::Instance();
  atlas.Clear();
  // The three glyphs are kept as copies, since the atlas goes on growing before they are compared.
  const engine::AtlasGlyph small = atlas.Glyph(*latin, U'W', 64);
  const engine::AtlasGlyph huge = atlas.Glyph(*latin, U'W', 900);
  const engine::AtlasGlyph next = atlas.Glyph(*latin, U'A', 64);
  ASSERT_TRUE(small.page && huge.page && next.page);
  // Confirms that the glyph really exceeds a normal page; with a narrower font the rest would test
  // nothing.
  EXPECT_GT(huge.width, engine::GlyphAtlas::kPageSize);
  EXPECT_NE(huge.page, small.page);
  EXPECT_EQ(next.page, small.page) << "small glyphs still share the first page";
  EXPECT_EQ(atlas.pageCount(), 2);
  // Its place in its page is in that page's own pixels.
  const int side = huge.page->surface()->w;
  EXPECT_GE(side, huge.width);
  // The texture coordinates times the page's side must give back the glyph's size in pixels. Had
  // they been divided by kPageSize, uvMax would exceed 1, because this glyph is wider than that.
  EXPECT_NEAR((huge.uvMax.x - huge.uvMin.x) * static_cast<float>(side), static_cast<float>(huge.width), 1e-3f);
  EXPECT_NEAR((huge.uvMax.y - huge.uvMin.y) * static_cast<float>(side), static_cast<float>(huge.height), 1e-3f);
  EXPECT_LE(huge.uvMax.x, 1.0f);
  EXPECT_LE(huge.uvMax.y, 1.0f);
}

TEST_F(TextLayoutTest, CharactersNoFontHasAreLeftOutWithOneWarning) {
  // Warnings given once per process may have been used up by an earlier test, so that memory is
  // cleared before the capture starts.
  engine::Log::ResetOnce();
  engine::LogCapture log;
  TextLayout a = TextLayout::Build(std::u32string(U"a\U0010FFFDb"), Settings({0, 0, 1000, 100}));
  TextLayout b = TextLayout::Build(std::u32string(U"\U0010FFFD"), Settings({0, 0, 1000, 100}));
  EXPECT_EQ(a.missingGlyphs, 1);
  EXPECT_EQ(a.glyphs.size(), 2u);
  // Both layouts meet the same missing character, yet only the first one warns.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("U+10FFFD"));
}

TEST_F(TextLayoutTest, WrappingBreaksAtSpacesAndKeepsWordsWhole) {
  // The wider of the two expected lines, with 5 to spare, sets the rect's width, so both pairs of
  // words fit in any font.
  float two = std::max(Width("aaaa bbbb"), Width("cccc dddd"));
  // Three words must not fit, or the expected breaks would be wrong for this font.
  ASSERT_LT(two + 5, Width("aaaa bbbb cccc"));
  TextLayout l = TextLayout::Build("aaaa bbbb cccc dddd", Settings({0, 0, two + 5, 500}));
  EXPECT_EQ(Lines(l), (std::vector<std::u32string>{U"aaaa bbbb", U"cccc dddd"}));
  EXPECT_FALSE(l.brokeWord);
  for (auto& line : l.lines) EXPECT_LE(line.width, two + 5);
}

TEST_F(TextLayoutTest, AWordLongerThanTheLineIsBrokenWhereItMust) {
  float width = Width("abcdef");
  TextLayout l = TextLayout::Build("xy abcdefghijklmnopqr", Settings({0, 0, width, 1000}));
  EXPECT_TRUE(l.brokeWord);
  // Every line keeps to the width, but a layout that had to break a word still does not count as
  // fitting.
  EXPECT_FALSE(l.fits);
  // One line for "xy" and at least three for the 18 letters, of which about six go on a line.
  ASSERT_GE(l.lines.size(), 4u);
  EXPECT_EQ(Lines(l)[0], U"xy");
  std::u32string joined;
  for (size_t i = 1; i < l.lines.size(); ++i) joined += Lines(l)[i];
  EXPECT_EQ(joined, U"abcdefghijklmnopqr") << "nothing lost";
  for (auto& line : l.lines) EXPECT_LE(line.width, width + 0.1f);
}

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndNotOtherwiseWithoutWrapping) {
  TextLayoutSettings s = Settings({0, 0, 50, 500});
  s.wrap = false;
  TextLayout l = TextLayout::Build("one two three\nfour", s);
  EXPECT_EQ(Lines(l), (std::vector<std::u32string>{U"one two three", U"four"}));
  EXPECT_FALSE(l.fits) << "wider than its rect";
  TextLayout blank = TextLayout::Build("a\n\nb", Settings({0, 0, 500, 500}));
  // The empty line between the two newlines counts as a line of its own.
  EXPECT_EQ(blank.lines.size(), 3u);
}

TEST_F(TextLayoutTest, CjkBreaksBetweenCharactersButNotBeforeClosingPunctuation) {
  // Advance is given for a font size of 1; times 40, the default size in Settings, it is the width
  // of one character here.
  float em = extended->Advance(U'あ') * 40;
  // Four characters fit a line; the fifth is a full stop, which may not start
  // a line, so the fourth goes down with it.
  TextLayout l = TextLayout::Build("ああああ。", Settings({0, 0, em * 4 + 1, 500}));
  EXPECT_EQ(Lines(l), (std::vector<std::u32string>{U"あああ", U"あ。"}));
  TextLayout plain = TextLayout::Build("日本語の文章", Settings({0, 0, em * 4 + 1, 500}));
  // Six characters at four to a line split 4 + 2.
  EXPECT_EQ(Lines(plain), (std::vector<std::u32string>{U"日本語の", U"文章"}));
  EXPECT_FALSE(plain.brokeWord) << "breaking between ideographs is normal, not a broken word";
  // Three fit a line; the bracket may not end one, so it starts the next.
  TextLayout quote = TextLayout::Build("ああ「いい」", Settings({0, 0, em * 3 + 1, 500}));
  // "ああ「" would fill the first line, but the bracket moves down. "「いい" would then fill the second,
  // but 」 may not start the third, so the last い goes down with it.
  EXPECT_EQ(Lines(quote), (std::vector<std::u32string>{U"ああ", U"「い", U"い」"}));
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesAndTheBlock) {
  // y grows upwards: the rect's top is at 50 + 300 = 350 and its right edge at 100 + 600 = 700.
  const Rect rect{100, 50, 600, 300};
  const float width = Width("Hello");
  const float ascent = latin->ascent() * 40, descent = latin->descent() * 40;
  // The baseline lies the ascent below the top of the line and the descent above its bottom. In
  // the middle the free height is halved first: with an ascent of 36 and a descent of 10, say,
  // (300 - 46) / 2 = 127 is left below the line, and the baseline is at 50 + 127 + 10 = 187.
  struct Case {
    TextAnchor anchor;
    float left, baseline;
  } cases[] = {
      {TextAnchor::UpperLeft, 100, 350 - ascent},
      {TextAnchor::UpperRight, 700 - width, 350 - ascent},
      {TextAnchor::MiddleCenter, 100 + (600 - width) / 2, 50 + (300 - ascent - descent) / 2 + descent},
      {TextAnchor::LowerLeft, 100, 50 + descent},
      {TextAnchor::LowerCenter, 100 + (600 - width) / 2, 50 + descent},
  };
  for (const Case& c : cases) {
    TextLayoutSettings s = Settings(rect);
    s.alignment = c.anchor;
    TextLayout l = TextLayout::Build("Hello", s);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_NEAR(l.lines[0].left, c.left, 0.01f) << engine::TextAnchorName(c.anchor);
    EXPECT_NEAR(l.lines[0].baseline, c.baseline, 0.01f) << engine::TextAnchorName(c.anchor);
    EXPECT_NEAR(l.glyphs[0].pen.x, c.left, 0.01f);
  }
  EXPECT_NEAR(Width("ab   "), Width("ab"), 0.01f) << "trailing spaces take no room";
}

TEST_F(TextLayoutTest, BestFitPicksTheLargestSizeThatFits) {
  // Text that can wrap at spaces, a single word that must stay whole, Japanese that may break
  // between characters, and a letter with so much room that only the upper limit of 150 stops it.
  struct Case {
    const char* text;
    Rect rect;
  } cases[] = {{"Hello world, hello again", {0, 0, 400, 100}},
               {"Elephant", {0, 0, 300, 300}},
               {"ぞうさん", {0, 0, 200, 400}},
               {"A", {0, 0, 2000, 2000}}};
  for (const Case& c : cases) {
    TextLayoutSettings s = Settings(c.rect);
    s.bestFit = true;
    s.bestFitMinSize = 8;
    s.bestFitMaxSize = 150;
    TextLayout l = TextLayout::Build(c.text, s);
    EXPECT_TRUE(l.fits) << c.text;
    int chosen = static_cast<int>(l.fontSize);
    // The next whole size, laid out without best fit, must fail; that shows the chosen one is the
    // largest. At 150 the limit decides and a larger size might well fit.
    if (chosen < 150) {
      TextLayout bigger = TextLayout::Build(c.text, Settings(c.rect, static_cast<float>(chosen + 1)));
      EXPECT_FALSE(bigger.fits) << c.text << " would also fit at " << chosen + 1;
    }
  }
  // Even the smallest size of 12 is too tall for a rect 10 high. The search then settles for that
  // minimum and does not go below it.
  TextLayoutSettings tiny = Settings({0, 0, 10, 10});
  tiny.bestFit = true;
  tiny.bestFitMinSize = 12;
  tiny.bestFitMaxSize = 60;
  EXPECT_EQ(TextLayout::Build("Much too long", tiny).fontSize, 12) << "nothing fits: the smallest size";
}

TEST(Utf8Test, DecodingComposesAndReplacesMalformedBytes) {
  bool valid = true;
  // The first accent comes as e plus a combining mark, the second as one character; both must
  // decode to U+00E9.
  EXPECT_EQ(engine::DecodeUtf8("e\xCC\x81t\xC3\xA9", &valid), std::u32string(U"\u00E9t\u00E9")) << "composed";
  EXPECT_TRUE(valid);
  // The literal is split because a hex escape takes in every hex digit that follows: joined up,
  // "\xFFb" would be read as one escape that swallows the b.
  EXPECT_EQ(engine::DecodeUtf8("a\xFF"
                               "b",
                               &valid),
            std::u32string(U"a\uFFFDb"));
  EXPECT_FALSE(valid);
  EXPECT_EQ(engine::DecodeUtf8("猫", &valid), std::u32string(U"猫"));
}

TEST(InterfaceFontTest, TheResourceStoreFontsComeFirst) {
  testsupport::ScratchDir store;
  // The root applies to the whole process, so it is kept here and put back at the end.
  const std::filesystem::path savedRoot = engine::ResourceStore::Root();
  std::filesystem::create_directories(store.path() / "Fonts");
  Font::ResetInterfaceFonts();
  auto standIn = Font::Interface(FontStyle::Bold, false);
  ASSERT_TRUE(standIn);
  // A copy of the font just found serves as the store's own face, so the test needs no font file
  // of its own.
  std::filesystem::copy_file(standIn->file(), store.path() / "Fonts" / "LatinBold.ttf");
  engine::ResourceStore::SetRoot(store.path());
  auto stored = Font::Interface(FontStyle::Bold, false);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->path, "Fonts/LatinBold");
  EXPECT_NE(stored.get(), standIn.get());
  EXPECT_STREQ(Font::InterfacePath(FontStyle::Regular, true), "Fonts/ExtendedRegular");
  engine::ResourceStore::SetRoot(savedRoot);
  // The reset follows the return to the old root, so no font from the scratch directory stays
  // cached for later tests.
  Font::ResetInterfaceFonts();
}

// A truncated or empty face in the store says so once and gives way to the
// store's other face, before any system font.
TEST(InterfaceFontTest, ADamagedFaceSaysSoOnceAndTheOtherFaceStandsIn) {
  testsupport::ScratchDir store;
  const std::filesystem::path savedRoot = engine::ResourceStore::Root();
  std::filesystem::create_directories(store.path() / "Fonts");
  Font::ResetInterfaceFonts();
  auto system = Font::Interface(FontStyle::Bold, false);
  ASSERT_TRUE(system);
  // The store's regular face is a sound font; only the bold one is damaged below. A result other
  // than LatinRegular would mean the lookup had passed over the store.
  std::filesystem::copy_file(system->file(), store.path() / "Fonts" / "LatinRegular.ttf");
  // 0 bytes leave an empty file, and 1000 bytes the start of a font whose remainder is gone.
  for (const std::size_t keep : {std::size_t{0}, std::size_t{1000}}) {
    {
      std::ifstream in(system->file(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The unnamed stream closes at the end of the statement, so the whole file is on disk before
      // the font is loaded.
      std::ofstream(store.path() / "Fonts" / "LatinBold.ttf", std::ios::binary | std::ios::trunc)
          << bytes.substr(0, keep);
    }
    engine::ResourceStore::SetRoot(store.path());
    Font::ResetInterfaceFonts();
    engine::LogCapture log;
    auto bold = Font::Interface(FontStyle::Bold, false);
    // Forgetting the fonts and asking again leads the lookup back to the damaged file, yet the
    // count below must stay at one warning. The font in bold is held by its own pointer and
    // outlives the reset.
    Font::ResetInterfaceFonts();
    Font::Interface(FontStyle::Bold, false);
    ASSERT_TRUE(bold) << keep;
    EXPECT_EQ(bold->path, "Fonts/LatinRegular") << keep;
    EXPECT_EQ(log.Count("Font file LatinBold.ttf cannot be used: ", engine::LogLevel::Warning), 1) << keep;
    EXPECT_TRUE(log.Contains(keep == 0 ? "the file is empty" : "cut short")) << keep;
  }
  engine::ResourceStore::SetRoot(savedRoot);
  Font::ResetInterfaceFonts();
}

// Uses the shared interface fixture as it is: unlike the bare layouts above, a Text component
// needs a canvas and frames.
class TextComponentTest : public testsupport::UiTest {};

TEST_F(TextComponentTest, AnUnchangedTextIsNotLaidOutAgain) {
  auto* text =
      testsupport::MakeRect("Label", canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200}})
          ->AddComponent<engine::Text>();
  text->text = "Hello 猫";
  engine::DrawList list;
  // Runs a frame and then asks for the mesh, so that both counters include all the work the last
  // change caused.
  auto frame = [&] {
    Frame();
    list.Clear();
    text->GetMesh();
  };
  frame();
  EXPECT_EQ(text->layoutCount(), 1);
  EXPECT_EQ(text->meshBuildCount(), 1);
  // "Hello 猫" has seven characters, but the space draws nothing: 6 glyphs with 6 vertices each
  // make 36.
  EXPECT_EQ(text->GetMesh().vertices.size(), 6u * 6) << "six glyphs with ink, two triangles each";
  for (int i = 0; i < 5; ++i) {
    text->rectTransform()->SetAnchoredPosition({static_cast<float>(i * 10), 0});
    frame();
  }
  EXPECT_EQ(text->layoutCount(), 1) << "moving is no reason to lay out again";
  EXPECT_EQ(text->meshBuildCount(), 1) << "nor to rebuild the mesh";
  text->color = engine::Color{1, 0, 0, 1};
  frame();
  EXPECT_EQ(text->layoutCount(), 1) << "a new colour keeps the layout";
  // The colour is part of the vertices, so the mesh is built a second time from the same layout.
  EXPECT_EQ(text->meshBuildCount(), 2);
  text->text = "Bye";
  frame();
  EXPECT_EQ(text->layoutCount(), 2);
  text->rectTransform()->SetSizeDelta({300, 200});
  frame();
  EXPECT_EQ(text->layoutCount(), 3) << "a new width may wrap differently";
}

// The ink is what the eye sees: an accent reaches above a plain capital, a
// descender below the baseline, and a space adds none; it lies inside the
// line boxes the layout placed.
TEST_F(TextComponentTest, TheInkIsWhereTheGlyphsDraw) {
  auto* text =
      testsupport::MakeRect("Label", canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200}})
          ->AddComponent<engine::Text>();
  text->fontSize = 80;
  text->alignment = TextAnchor::MiddleCenter;
  // The ink is asked for straight after the text is set, with no frame between, so inkRect has to
  // bring the layout up to date itself.
  auto ink = [&](const char* s) {
    text->text = s;
    return text->inkRect();
  };
  // "Eg" has to be measured last: layout() below returns the layout of the latest text, and it is
  // compared with the ink of "Eg".
  const Rect plain = ink("E"), accented = ink("É"), spaced = ink(" E "), descending = ink("Eg");
  // y grows upwards, so y + height is the top of the ink and y its bottom.
  EXPECT_GT(accented.y + accented.height, plain.y + plain.height + 10) << "the accent";
  EXPECT_NEAR(accented.y, plain.y, 0.5f) << "one baseline";
  EXPECT_NEAR(spaced.width, plain.width, 0.5f) << "spaces have no ink";
  EXPECT_LT(descending.y, plain.y - 10) << "the descender";
  const engine::TextLayout& laid = text->layout();
  ASSERT_EQ(laid.lines.size(), 1u);
  const engine::TextLine& line = laid.lines[0];
  // One unit of slack on either side allows for edges that do not fall on whole pixels.
  EXPECT_GE(descending.x, line.left - 1);
  EXPECT_LE(descending.x + descending.width, line.left + line.width + 1);
  EXPECT_LE(descending.y + descending.height,
            line.baseline + Font::Interface(FontStyle::Regular, false)->ascent() * laid.fontSize);
  EXPECT_EQ(ink("").width, 0) << "nothing drawn, no ink";
}

TEST_F(TextComponentTest, AMissingFontDrawsNothingAndWarnsOnce) {
  engine::Log::ResetOnce();
  engine::LogCapture log;
  auto* text = testsupport::MakeRect("Label", canvasObject, {})->AddComponent<engine::Text>();
  text->text = "Hello";
  engine::FieldContext none;
  // Reading succeeds although no such font exists. The same name is read twice to show that the
  // second time gives no further warning.
  ASSERT_TRUE(engine::FieldCodec<std::shared_ptr<Font>>::Read("Fonts/Nowhere", text->font, none));
  ASSERT_TRUE(engine::FieldCodec<std::shared_ptr<Font>>::Read("Fonts/Nowhere", text->font, none));
  Frame();
  EXPECT_TRUE(text->GetMesh().vertices.empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("Fonts/Nowhere"));
  // The name is kept with the font reference even though nothing could be loaded, so writing the
  // field back does not lose it.
  EXPECT_EQ(engine::FieldCodec<std::shared_ptr<Font>>::Write(text->font, none), "Fonts/Nowhere") << "the dump names it";
}

}  // namespace
