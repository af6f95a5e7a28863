/*
 * Converts enums to and from JSON through a name table indexed by value, so the names must stand
 * in enumerator order, starting at 0 without gaps.
 */
#pragma once
// Enum fields in templates: by name ("Sliced") or by number (1).

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/TypeRegistry.h"

namespace engine {

template <class T, std::size_t N>
bool ReadEnum(const nlohmann::json& j, T& v, const char* const (&names)[N]) {
  if (j.is_number_integer()) {
    int i = -1;
    // Checked before the cast, so with three names both 3 and -1 are refused and v keeps its
    // value.
    if (!ReadNumber(j, i) || i < 0 || i >= static_cast<int>(N)) return false;
    v = static_cast<T>(i);
    return true;
  }
  if (!j.is_string()) return false;
  const std::string& s = j.get_ref<const std::string&>();
  for (std::size_t i = 0; i < N; ++i)
    if (s == names[i]) {
      v = static_cast<T>(i);
      return true;
    }
  return false;
}

template <class T, std::size_t N>
nlohmann::json WriteEnum(T v, const char* const (&names)[N]) {
  auto i = static_cast<std::size_t>(v);
  // A negative value wraps to a huge index and so is written as a number too.
  return i < N ? nlohmann::json(names[i]) : nlohmann::json(static_cast<int>(v));
}

}  // namespace engine
