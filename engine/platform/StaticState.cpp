/*
 * Collects reset functions while statics are being constructed and sorts a copy of them at each
 * use, so registration order across files does not matter.
 */
#include "engine/platform/StaticState.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

struct Entry {
  // Only the pointer is kept, so the name must live as long as the program, as a literal does.
  const char* owner;
  StaticState::Layer layer;
  void (*reset)();
};

// Built on first use: registrations run while statics are being made, in
// any order across files.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

std::vector<Entry> Ordered() {
  std::vector<Entry> out = Entries();
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    return std::strcmp(a.owner, b.owner) < 0;
  });
  return out;
}

}  // namespace

bool StaticState::Register(const char* owner, Layer layer, void (*reset)()) {
  // Null is dropped here, which lets ResetAll call each entry unchecked.
  if (reset) Entries().push_back({owner, layer, reset});
  return true;
}

void StaticState::ResetAll() {
  for (const Entry& e : Ordered()) e.reset();
}

std::vector<std::string> StaticState::Owners() {
  std::vector<std::string> names;
  for (const Entry& e : Ordered()) names.emplace_back(e.owner);
  return names;
}

}  // namespace engine
