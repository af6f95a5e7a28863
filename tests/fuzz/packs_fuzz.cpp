// The packs file reader: any text either fails (with a log line) or gives a
// catalogue that writes and reads back to the same catalogue.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "core/Serialization.h"
#include "packs/ThemePackList.h"

using namespace lw;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto list = Serialization::DecodeXML<ThemePackList>(text, "ThemePacks/packs");
  if (!list) return 0;
  const std::string written = Serialization::ComposeXML(*list, true);
  if (written.empty()) fuzzsupport::Finding("a catalogue that was read cannot be written");
  auto again = Serialization::DecodeXML<ThemePackList>(written, "written");
  if (!again) fuzzsupport::Finding("a written catalogue does not read back:\n" + written);
  if (!(*again == *list)) fuzzsupport::Finding("a catalogue reads back different:\n" + written);
  return 0;
}
