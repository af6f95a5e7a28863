#pragma once
// Characters of a word's text, as the games show and count them: one
// character is one Unicode code point (the texts are composed, so "ñ" is one
// character), and upper and lower case follow each code point's simple case
// mapping.
//
// What a caller may rely on:
// - Split gives the characters of a text in order, each as its own UTF-8
//   string; joined again they give the text back. A byte that is not part of
//   valid UTF-8 is a character of its own (nothing is lost or merged).
// - Count is the number of pieces Split gives.
// - Upper and Lower change only what has a one-to-one case mapping: "ß"
//   stays "ß" in upper case (one slot, one letter), digits, marks, spaces,
//   CJK and invalid bytes stay as they are.

#include <string>
#include <vector>

namespace TextChars {

std::vector<std::string> Split(const std::string& text);
int Count(const std::string& text);
std::string Upper(const std::string& text);
std::string Lower(const std::string& text);

}  // namespace TextChars
