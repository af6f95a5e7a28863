// The catalogue's bounds (engine/platform/Limits.h), just under and just over
// each: a word's length, the words of a pack, the packs; and a packs file
// libxml2 refuses whole keeps every pack and word that reads.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "packs/ThemePackList.h"

using namespace lw;

namespace {

namespace limits = engine::limits;

// Pack writes one attribute per code and Word one child element per code, so a generated entry has
// a text in all ten and a warning can come from the case under test alone.
constexpr const char* kCodes[] = {"pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"};

// The id doubles as the pack's text in each language. The content follows the opening tag without
// a line break, so a pack's first word shares its line; the line numbers expected in the warnings
// below depend on this.
std::string Pack(const std::string& id, const std::string& content) {
  std::string element = "<ThemePack id=\"" + id + "\"";
  for (const char* code : kCodes) element += std::string(" ") + code + "=\"" + id + "\"";
  return element + ">" + content + "</ThemePack>\n";
}

// An empty en falls back to the id. Nothing is escaped, so a text such as "&#0;" reaches the
// parser as a character reference.
std::string Word(const std::string& id, const std::string& en = "") {
  std::string element = "<Word id=\"" + id + "\">";
  for (const char* code : kCodes)
    element += std::string("<") + code + ">" + (code == std::string("en") && !en.empty() ? en : id) + "</" + code + ">";
  return element + "</Word>\n";
}

std::string List(const std::string& content) {
  return "<?xml version=\"1.0\"?>\n<ThemePackList>\n" + content + "</ThemePackList>\n";
}

// The ids run from w0 to w(count - 1) in order, which lets a test tell which words were kept.
std::string Words(int count) {
  std::string words;
  for (int i = 0; i < count; ++i) words += Word("w" + std::to_string(i));
  return words;
}

// "é" is one character of two bytes: the limit counts characters.
std::string Characters(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\xC3\xA9";
  return text;
}

TEST(CatalogueLimits, AWordJustUnderTheLengthLimitIsReadJustOverIsLeftOutAlone) {
  engine::LogCapture log;
  // The 64 characters of "under" take 128 bytes, so a limit counted in bytes would drop it too.
  // "after" shows that reading goes on past the word left out.
  auto list =
      ThemePackList::Decode(List(Pack("p", Word("under", Characters(limits::kWordCharacters)) +
                                               Word("over", Characters(limits::kWordCharacters + 1)) + Word("after"))),
                            "ThemePacks/packs");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->packs.size(), 1u);
  ASSERT_EQ(list->packs[0].words.size(), 2u);
  EXPECT_EQ(list->packs[0].words[0].id, "under");
  EXPECT_EQ(list->packs[0].words[1].id, "after");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(
      log.Contains("ThemePacks/packs, line 4: the word \"over\" of the pack \"p\" is left out: its en text is 65 "
                   "characters long (at most 64)",
                   engine::LogLevel::Warning));
}

TEST(CatalogueLimits, APackKeepsItsFirstWordsUpToTheLimit) {
  {
    // The block ends this capture before the next one starts, so each count belongs to one Decode.
    engine::LogCapture log;
    auto list = ThemePackList::Decode(List(Pack("p", Words(limits::kWordsPerPack))), "packs");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->packs[0].words.size(), static_cast<size_t>(limits::kWordsPerPack));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  }
  engine::LogCapture log;
  auto list = ThemePackList::Decode(List(Pack("p", Words(limits::kWordsPerPack + 5))), "packs");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->packs[0].words.size(), static_cast<size_t>(limits::kWordsPerPack));
  // The last word kept is w199: the words dropped are those at the end, not the earliest.
  EXPECT_EQ(list->packs[0].words.back().id, "w" + std::to_string(limits::kWordsPerPack - 1));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("the pack \"p\" holds more than 200 words; the 5 after them are left out"));
}

TEST(CatalogueLimits, TheCatalogueKeepsItsFirstPacksUpToTheLimit) {
  std::string packs;
  // All the packs hold a word with the same id "w"; the zero warnings below also show that a word
  // id may repeat across packs.
  for (int i = 0; i < limits::kPacks; ++i) packs += Pack("p" + std::to_string(i), Word("w"));
  {
    engine::LogCapture log;
    auto list = ThemePackList::Decode(List(packs), "packs");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->packs.size(), static_cast<size_t>(limits::kPacks));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  }
  engine::LogCapture log;
  // One pack over the limit gives 201, hence "the 1 after them" in the warning.
  auto list = ThemePackList::Decode(List(packs + Pack("extra", Word("w"))), "packs");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->packs.size(), static_cast<size_t>(limits::kPacks));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("the catalogue holds at most 200 packs; the 1 after them are left out"));
}

// 10,000 packs took 17 s and 706 MB: now the first 200 are built, the
// others only stepped over, with one line for all of them.
TEST(CatalogueLimits, TenThousandPacksReadInBoundedTimeWithOneLine) {
  std::string packs;
  for (int i = 0; i < 10000; ++i) packs += Pack("p" + std::to_string(i), Word("w"));
  engine::LogCapture log;
  // The XML is built before the clock starts, so Decode alone is timed, on a clock that
  // adjustments of the system time do not move.
  const auto before = std::chrono::steady_clock::now();
  auto list = ThemePackList::Decode(List(packs), "packs");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->packs.size(), static_cast<size_t>(limits::kPacks));
  EXPECT_LT(seconds, 10.0);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  // 10,000 packs less the 200 kept leaves 9,800, which the message writes with a thousands
  // separator.
  EXPECT_TRUE(log.Contains("the 9,800 after them are left out"));
}

// One bad word used to empty the catalogue (libxml2 refuses the file whole).
TEST(CatalogueLimits, AWordLibxmlRefusesIsLeftOutAndTheRestKept) {
  struct Case {
    const char* what;
    std::string text;  // the English text of the bad word
  };
  // The NUL case gives its length, 4, because a string built from the bare literal would stop at
  // "ca". The bytes EF BF BF are well-formed UTF-8 for a character XML forbids, while C3 is a lead
  // byte with no continuation after it. The last text is 10,485,761 bytes long.
  const Case cases[] = {
      {"a NUL byte", std::string("ca\0t", 4)},
      {"a reference to a lone surrogate", "&#xD800;"},
      {"a reference to no character", "&#0;"},
      {"U+FFFF", "\xEF\xBF\xBF"},
      {"invalid UTF-8", "\xC3"},
      {"a 10 MB word", std::string(10 * 1024 * 1024 + 1, 'a')},
  };
  for (const auto& c : cases) {
    engine::LogCapture log;
    const std::string file = List(Pack("a", Word("cat")) + Pack("b", Word("dog") + Word("bad", c.text) + Word("owl")) +
                                  Pack("c", Word("cow")));
    auto list = ThemePackList::Decode(file, "ThemePacks/packs");
    // A failed ASSERT leaves the whole test, skipping the cases after it; c.what tells which one
    // stopped it.
    ASSERT_TRUE(list) << c.what;
    ASSERT_EQ(list->packs.size(), 3u) << c.what;
    ASSERT_EQ(list->packs[1].words.size(), 2u) << c.what;
    EXPECT_EQ(list->packs[1].words[0].id, "dog") << c.what;
    EXPECT_EQ(list->packs[1].words[1].id, "owl") << c.what;
    EXPECT_EQ(list->packs[2].words.size(), 1u) << c.what;
    // One line for the word, one for the file: what libxml2 said of it.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2) << c.what;
    // The line about the file must not say "left out" itself, or this count would be 2.
    EXPECT_EQ(log.Count("left out", engine::LogLevel::Warning), 1) << c.what;
    EXPECT_EQ(log.Count("ThemePacks/packs does not read whole (", engine::LogLevel::Warning), 1) << c.what;
    EXPECT_EQ(log.Count("ThemePacks/packs, line 6: the word \"bad\" of the pack \"b\" is left out",
                        engine::LogLevel::Warning),
              1)
        << c.what;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << c.what;
  }
}

TEST(CatalogueLimits, APackWhoseTagDoesNotReadIsLeftOutWhole) {
  engine::LogCapture log;
  std::string bad = Pack("b", Word("dog"));
  // Both strings are 6 bytes long, the new one with a NUL in place of the b; the explicit length
  // keeps that NUL. The id stands earlier in the tag, and the warning can still name the pack.
  bad.replace(bad.find("en=\"b\""), 6, std::string("en=\"\0\"", 6));
  auto list = ThemePackList::Decode(List(Pack("a", Word("cat")) + bad + Pack("c", Word("cow"))), "packs");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->packs.size(), 2u);
  EXPECT_EQ(list->packs[0].id, "a");
  EXPECT_EQ(list->packs[1].id, "c");
  // A separate line for "dog", worded like those for words, would contain this text too and make
  // the count 2.
  EXPECT_EQ(log.Count("the pack \"b\" is left out", engine::LogLevel::Warning), 1);
}

TEST(CatalogueLimits, WarningsOfOneKindCollapseAfterTheFirstFew) {
  // The once-keys are shared by the whole process, so they are cleared here and again at the end,
  // to keep this test and the others apart.
  engine::Log::ResetOnce();
  engine::LogCapture log;
  // Each message has its own once-key, so none is dropped as a repeat and all 10,000 count towards
  // the kind.
  for (int i = 0; i < 10000; ++i)
    engine::Log::WarningOfKind("test-kind", "pack " + std::to_string(i) + " has no cover",
                               "test-kind " + std::to_string(i));
  // Once-keys already seen are not counted again.
  engine::Log::WarningOfKind("test-kind", "pack 5 has no cover", "test-kind 5");
  engine::Log::EndKind("test-kind", "packs without a cover");
  // The extra line is the summary EndKind writes. Packs 0 to 2 are logged one by one, and 10,000 -
  // 3 gives the 9,997 in it; counting the repeated key would have made it 9,998.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), limits::kWarningsOfAKind + 1);
  EXPECT_TRUE(log.Contains("pack 0 has no cover"));
  EXPECT_FALSE(log.Contains("pack 3 has no cover"));
  EXPECT_TRUE(log.Contains("... and 9,997 more packs without a cover"));
  // Nothing held back: nothing more said.
  log.Clear();
  // The first EndKind used up the held-back count, so a second call for the same kind starts from
  // zero.
  engine::Log::EndKind("test-kind", "packs without a cover");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  engine::Log::ResetOnce();
}

}  // namespace
