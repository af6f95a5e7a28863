// Characters, counts and case of word texts as the letter games see them.
#include "core/TextChars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A text and the pieces it must split into, in order.
struct SplitCase {
  std::string text;
  std::vector<std::string> characters;
};

class TextCharsSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Checks Split and Count against the same list, then joins the pieces again to prove that each
// byte of the input is kept.
TEST_P(TextCharsSplitTest, OneCodePointIsOneCharacter) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(TextChars::Split(c.text), c.characters);
  EXPECT_EQ(TextChars::Count(c.text), static_cast<int>(c.characters.size()));
  std::string joined;
  for (const auto& piece : c.characters) joined += piece;
  EXPECT_EQ(joined, c.text) << "nothing lost or merged";
}

// Bytes that are not valid UTF-8 count singly: a lone FF is one character, and the cut-off
// sequence E3 81 is two. The "b" is added separately because "\xffb" would be read as one longer
// hex escape.
INSTANTIATE_TEST_SUITE_P(Texts, TextCharsSplitTest,
                         ::testing::Values(SplitCase{"", {}},
                                           SplitCase{"ice-cream", {"i", "c", "e", "-", "c", "r", "e", "a", "m"}},
                                           SplitCase{"niño", {"n", "i", "ñ", "o"}}, SplitCase{"ねこ", {"ね", "こ"}},
                                           SplitCase{"a b", {"a", " ", "b"}},
                                           SplitCase{std::string("a\xff") + "b", {"a", "\xff", "b"}},
                                           SplitCase{"\xe3\x81", {"\xe3", "\x81"}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TextChars, LongPhrasesAreCountedInCharactersNotBytes) {
  // 8 + 1 + 2 + 1 + 9: the ã counts once and both spaces count.
  EXPECT_EQ(TextChars::Count("caminhão de bombeiros"), 21);
  EXPECT_EQ(TextChars::Count("patins à roulettes"), 18);
  EXPECT_EQ(std::string("patins à roulettes").size(), 19u) << "à takes two bytes";
}

struct CaseCase {
  std::string text, upper, lower;
};

class TextCharsCaseTest : public ::testing::TestWithParam<CaseCase> {};

// One code point gives one code point, so changing case keeps the character count. That is why ß
// stays ß in upper case and does not become SS.
TEST_P(TextCharsCaseTest, EachCodePointMapsOnItsOwn) {
  EXPECT_EQ(TextChars::Upper(GetParam().text), GetParam().upper);
  EXPECT_EQ(TextChars::Lower(GetParam().text), GetParam().lower);
}

// Kana, digits and punctuation come back unchanged, and so does the stray byte FF, while the A
// beside it is still lowered.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextCharsCaseTest,
    ::testing::Values(CaseCase{"Katze", "KATZE", "katze"}, CaseCase{"Straßenbahn", "STRAßENBAHN", "straßenbahn"},
                      CaseCase{"Éléphant", "ÉLÉPHANT", "éléphant"}, CaseCase{"água-viva", "ÁGUA-VIVA", "água-viva"},
                      CaseCase{"ペロペロ", "ペロペロ", "ペロペロ"}, CaseCase{"l'œuf 3", "L'ŒUF 3", "l'œuf 3"},
                      CaseCase{std::string("A\xff"), std::string("A\xff"), std::string("a\xff")}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
