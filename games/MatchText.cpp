#include "games/MatchText.h"

#include "engine/text/Unicode.h"

namespace lw {

namespace MatchText {

std::string GameText(const std::string& word) {
  std::string text = engine::Unicode::ToLower(word);
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

Cut CutLongPhrase(const std::string& gameText) {
  Cut out;
  out.text = gameText;
  if (engine::Unicode::Length(gameText) < kMaxLength || gameText.find(' ') == std::string::npos) return out;
  const size_t last = gameText.rfind(' ');
  out.text = gameText.substr(last + 1);
  // Every piece but the last, joined by single spaces: the text up to the
  // last space, which the pieces already are.
  out.leading = gameText.substr(0, last);
  out.cut = true;
  return out;
}

bool IsPrefilled(const std::string& character) {
  return character == " " || character == "-" || character == "'" || character == "\xC2\xB4";  // ´
}

std::vector<std::string> Targets(const std::string& text) {
  std::vector<std::string> out;
  for (std::string& c : engine::Unicode::Characters(text))
    if (!IsPrefilled(c)) out.push_back(std::move(c));
  return out;
}

}  // namespace MatchText

}  // namespace lw
