// The packs file at the level of one word: any bytes as the English text of
// one word among good ones. The game's reading (ThemePackList::Decode) keeps
// every other pack and word whatever the bytes are, and the word itself is
// either kept (within the length limit) or left out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/platform/Limits.h"
#include "engine/text/Unicode.h"
#include "packs/ThemePackList.h"

using namespace lw;

namespace {

constexpr const char* kCodes[] = {"pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"};

std::string Pack(const std::string& id, const std::string& words) {
  std::string element = "<ThemePack id=\"" + id + "\"";
  for (const char* code : kCodes) element += std::string(" ") + code + "=\"" + id + "\"";
  return element + ">\n" + words + "</ThemePack>\n";
}

std::string WordElement(const std::string& id, std::string_view en) {
  std::string element = "<Word id=\"" + id + "\">";
  for (const char* code : kCodes) {
    element += std::string("<") + code + ">";
    element += code == std::string("en") ? std::string(en) : id;
    element += std::string("</") + code + ">";
  }
  return element + "</Word>\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string file =
      "<?xml version=\"1.0\"?>\n<ThemePackList>\n" + Pack("a", WordElement("cat", "cat")) +
      Pack("b", WordElement("dog", "dog") + WordElement("fuzz", text) + WordElement("owl", "owl")) +
      Pack("c", WordElement("cow", "cow")) + "</ThemePackList>\n";
  auto list = ThemePackList::Decode(file, "ThemePacks/packs");
  if (!list) fuzzsupport::Finding("one word emptied the catalogue");
  // The bytes may close the word and open others (markup is markup): what
  // must hold is that the packs around it and the words before it stay.
  if (list->packs.size() < 2) fuzzsupport::Finding("one word cost more than its own pack");
  if (list->packs.front().id != "a" || list->packs.front().words.size() != 1)
    fuzzsupport::Finding("one word cost the pack before it");
  for (const ThemePack& pack : list->packs) {
    if (pack.words.size() > static_cast<size_t>(engine::limits::kWordsPerPack))
      fuzzsupport::Finding("a pack past the words limit");
    for (const ::Word& word : pack.words)
      if (ThemePack::WordTooLong(word)) fuzzsupport::Finding("a word past the length limit was kept");
  }
  return 0;
}
