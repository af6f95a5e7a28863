// The dictionary reader: any text either fails (with a log line) or gives a
// list of words that writes and reads back to the same list.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/Serialization.h"
#include "core/Word.h"

using namespace lw;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto words = Serialization::DecodeXML<std::vector<Word>>(text, "Localization/dictionary");
  if (!words) return 0;
  const std::string written = Serialization::ComposeXML(*words, true);
  if (written.empty()) fuzzsupport::Finding("a dictionary that was read cannot be written");
  auto again = Serialization::DecodeXML<std::vector<Word>>(written, "written");
  if (!again) fuzzsupport::Finding("a written dictionary does not read back:\n" + written);
  if (*again != *words) fuzzsupport::Finding("a dictionary reads back different:\n" + written);
  return 0;
}
