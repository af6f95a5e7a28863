/*
 * Parses the text of an int element; value is written only on success, so a caller's default
 * survives a failure.
 */
#include "core/XmlSerializer.h"

#include <charconv>

namespace lw {

bool TryParseDecimal(std::string_view text, int& value) {
  const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes a minus but no plus, hence the plus is stripped by hand; without this check
    // +-5 would read as -5.
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  int parsed = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, parsed, 10);
  // The whole text must be used up: 12a stops after 12 and is refused.
  if (result.ec != std::errc() || result.ptr != end) return false;
  value = parsed;
  return true;
}

}  // namespace lw
