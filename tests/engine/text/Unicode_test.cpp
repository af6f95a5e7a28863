// Characters, case and letters as a reader sees them, over utf8proc.
#include "engine/text/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace {

using engine::Unicode::Characters;

// A character is a code point left after composition, not a byte: the "ã" in "caminhão de
// bombeiros" takes two bytes yet adds one to the length of 21.
TEST(Unicode, CharactersAreCodePointsOfTheComposedText) {
  EXPECT_EQ(Characters("ice-cream").size(), 9u);
  EXPECT_EQ(Characters("leão"), (std::vector<std::string>{"l", "e", "ã", "o"}));
  // The literal is cut in two because a hex escape takes in every hex digit that follows it, and
  // "a" is one. The "b" literals further down are split for the same reason.
  EXPECT_EQ(Characters("c\xCC\xA7"
                       "a"),
            (std::vector<std::string>{"ç", "a"}))
      << "c + combining cedilla is ç";
  EXPECT_EQ(Characters("ねこ"), (std::vector<std::string>{"ね", "こ"}));
  EXPECT_EQ(engine::Unicode::Length("caminhão de bombeiros"), 21);
  EXPECT_TRUE(Characters("").empty());
}

TEST(Unicode, MalformedBytesReadAsReplacementCharactersWithOneWarning) {
  engine::Log::ResetOnce();
  engine::LogCapture log;
  EXPECT_EQ(Characters("a\xFF"
                       "b"),
            (std::vector<std::string>{"a", "\xEF\xBF\xBD", "b"}));
  // Reads the same bytes again with the result unused, so that the count of one below shows that a
  // repeat adds no second warning.
  Characters(
      "a\xFF"
      "b");
  EXPECT_EQ(log.Count("not UTF-8", engine::LogLevel::Warning), 1);
}

struct CaseCase {
  const char* text;
  const char* upper;
  const char* lower;
};

class UnicodeCaseTest : public ::testing::TestWithParam<CaseCase> {};

// The mapping is one to one, so "ß" becomes the single "ẞ" and not "SS", and text without case
// comes back as it was.
TEST_P(UnicodeCaseTest, MapsEachCharacterOnItsOwn) {
  EXPECT_EQ(engine::Unicode::ToUpper(GetParam().text), GetParam().upper);
  EXPECT_EQ(engine::Unicode::ToLower(GetParam().text), GetParam().lower);
}

// Test names may hold only ASCII letters, digits and underscores, so a case is named by its index
// and not by its text.
INSTANTIATE_TEST_SUITE_P(Texts, UnicodeCaseTest,
                         ::testing::Values(CaseCase{"Katze", "KATZE", "katze"}, CaseCase{"garçon", "GARÇON", "garçon"},
                                           CaseCase{"Straße", "STRAẞE", "straße"}, CaseCase{"ÑANDÚ", "ÑANDÚ", "ñandú"},
                                           CaseCase{"ice-cream", "ICE-CREAM", "ice-cream"},
                                           CaseCase{"貓 ねこ", "貓 ねこ", "貓 ねこ"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Unicode, LettersAreTheLetterCategories) {
  for (const char* letter : {"a", "Z", "ç", "ñ", "ß", "ね", "ア", "猫", "ё"})
    EXPECT_TRUE(engine::Unicode::IsLetter(letter)) << letter;
  // "ab" is refused although both are letters: the argument has to be a single character.
  for (const char* other : {" ", "-", "'", "\xC2\xB4", "\xCC\x81", "3", ".", "", "ab"})
    EXPECT_FALSE(engine::Unicode::IsLetter(other)) << other;
}

}  // namespace
