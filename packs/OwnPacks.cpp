/*
 * Keeps a family's own packs as folders under "packs" in the data folder, and hands out copies of
 * them from memory. Open tidies and reads the folders into State::stored; most changes then check
 * their input, edit the stored pack and go through Commit, which writes pack.json, rebuilds the
 * list and raises onChanged. When that write is refused, the caller undoes its edit in memory.
 * Making, deleting and importing a pack move whole folders by rename and call Changed themselves.
 * Until Open has succeeded, every change is refused as StoreClosed.
 */
#include "packs/OwnPacks.h"

// [SECTION] state and small helpers
// [SECTION] checking pictures and clips
// [SECTION] pack.json: reading and writing
// [SECTION] reading the folder
// [SECTION] operations
// [SECTION] sharing: export and import

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "engine/archive/ZipArchive.h"
#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StaticState.h"
#include "engine/render/PictureDecoder.h"
#include "engine/settings/SettingsStore.h"

namespace lw {

namespace fs = std::filesystem;
namespace limits = engine::limits;

engine::Event<> OwnPacks::onChanged;

// [SECTION] state and small helpers ------------------------------------------------------

namespace {

// ParsePack compares this for equality, so raising it alone makes packs already on disk read as
// damaged and files already shared be refused.
constexpr int kFormat = 1;
constexpr int kThumbSide = 128;
constexpr const char* kPackFile = "pack.json";
// Folders with these two prefixes are work in progress. The leading dot fails IsPlainId, so Open
// does not take one for a pack; Tidy clears it or puts it back first.
constexpr const char* kNewPrefix = ".new-";
constexpr const char* kTrashPrefix = ".trash-";
// A recording may run a few milliseconds past the limit (the encoder's last block).
constexpr float kClipSlackSeconds = 0.05f;

// A pack as kept: what the editor sees, and what only the store needs.
struct Stored {
  OwnPack pack;
  int made = 0;      // creation order: the list is oldest first
  int nextWord = 1;  // word ids are never reused in a pack
};

// `stored` is what the operations edit, and `list` is a copy that Relist makes from it. Code that
// edits one pack in `stored` must reach Changed() before List() shows the edit.
struct State {
  bool open = false;
  fs::path folder;
  std::vector<Stored> stored;
  std::vector<OwnPack> list;  // the packs of `stored`, as List hands them out
};

// Built at its first use, so it is ready whatever order the static objects of the program's files
// are made in.
State& S() {
  static State state;
  return state;
}

// Makes the handed-out copies anew, so pointers and references got from Find() or List() into the
// old packs end here. It also sorts `stored` in place: a Stored& held across this call may name
// another pack afterwards. Packs with an equal `made`, such as two unreadable ones, are ordered by
// id, which keeps the list the same from run to run.
void Relist() {
  State& s = S();
  std::sort(s.stored.begin(), s.stored.end(), [](const Stored& a, const Stored& b) {
    return a.made != b.made ? a.made < b.made : a.pack.id < b.pack.id;
  });
  s.list.clear();
  for (const Stored& st : s.stored) s.list.push_back(st.pack);
}

// The pointer leads into the vector, so it goes stale when packs are added, erased or sorted; look
// the pack up again after Changed().
Stored* FindStored(const std::string& id) {
  for (Stored& st : S().stored)
    if (st.pack.id == id) return &st;
  return nullptr;
}

OwnWord* FindWordIn(OwnPack& pack, const std::string& wordId) {
  for (OwnWord& word : pack.words)
    if (word.id == wordId) return &word;
  return nullptr;
}

bool IsCode(const std::string& code) { return ResourcesManager::IsLanguageCode(code); }

// Counts UTF-8 characters by passing over continuation bytes (10xxxxxx): "pão" has four bytes and
// counts as 3. An accent written as a separate combining mark counts as one more.
int Characters(const std::string& text) {
  int n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Ids become folder and file names, and some arrive in shared files. Without slashes and dots an
// id cannot lead out of its folder; without capitals, two ids cannot differ by case alone, which
// some file systems take for one name.
bool IsPlainId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; });
}
// Searching backwards from position 0 can match only at the very start, so this is a plain "starts
// with" test.
bool IsOwnId(const std::string& id) { return id.rfind(OwnPacks::kIdPrefix, 0) == 0 && IsPlainId(id); }

// `detail` is the English line for the log, `key` the dictionary key that Message() turns into the
// player's text. Each call writes to the log, so build a refusal only where it is really returned.
OwnPackResult Refuse(OwnPackStatus status, const char* key, const std::string& detail, const std::string& id = "") {
  engine::Log::Warning("Own packs: " + detail);
  return OwnPackResult{status, id, key, detail};
}
// The id is that of the thing made or changed: the pack's after CreatePack or RenamePack, the
// word's after AddWord or SetCover.
OwnPackResult Done(const std::string& id) { return OwnPackResult{OwnPackStatus::Ok, id, "", ""}; }

OwnPackResult Closed() {
  return Refuse(OwnPackStatus::StoreClosed, OwnPacks::kMessageMissing, "no data folder is open for own packs");
}
OwnPackResult NoPack(const std::string& id) {
  return Refuse(OwnPackStatus::NoSuchPack, OwnPacks::kMessageMissing, "there is no own pack \"" + id + "\"", id);
}
OwnPackResult NoWord(const std::string& pack, const std::string& word) {
  return Refuse(OwnPackStatus::NoSuchWord, OwnPacks::kMessageMissing,
                "the own pack \"" + pack + "\" has no word \"" + word + "\"", pack);
}

// Texts (or names) by language code: ten codes at most, each a known one,
// none too long.
OwnPackResult CheckTexts(const std::map<std::string, std::string>& texts, const std::string& what) {
  // The first bad entry in code order decides the answer. An empty text passes, since WithoutEmpty
  // drops it before it is stored.
  for (const auto& [code, text] : texts) {
    if (!IsCode(code))
      return Refuse(OwnPackStatus::BadLanguage, OwnPacks::kMessageMissing,
                    what + ": \"" + code + "\" is not one of the ten language codes");
    if (Characters(text) > limits::kWordCharacters)
      return Refuse(
          OwnPackStatus::TextTooLong, OwnPacks::kMessageTextTooLong,
          what + ": the " + code + " text is longer than " + std::to_string(limits::kWordCharacters) + " characters");
  }
  return Done("");
}

// An empty text and a missing one mean the same, and storing just the latter keeps pack.json the
// same either way. The operations store the result as the whole new map, so a code the caller
// leaves out is a text taken away.
std::map<std::string, std::string> WithoutEmpty(const std::map<std::string, std::string>& texts) {
  std::map<std::string, std::string> out;
  for (const auto& [code, text] : texts)
    if (!text.empty()) out[code] = text;
  return out;
}

// Eight hex digits come from the low 32 bits of one draw, lowest four bits first: a value ending
// in 3a starts the digits with "a3". The folder is asked as well as the list, because Open leaves
// packs beyond the limit on disk without listing them.
std::string NewPackId() {
  static std::mt19937_64 engine{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  while (true) {
    std::string id = OwnPacks::kIdPrefix;
    std::uint64_t v = engine();
    for (int i = 0; i < 8; ++i, v >>= 4) id += hex[v & 0xf];
    if (!FindStored(id) && !fs::exists(S().folder / id)) return id;
  }
}

// The result of create_directories is not looked at: if the folder is missing, the write after it
// fails and gives the reason.
bool WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes, std::string& why) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (engine::SettingsStore::WriteAtomically(file, std::string(bytes.begin(), bytes.end()))) return true;
  why = "cannot write " + file.string();
  return false;
}

// On failure `bytes` keeps what it held before, so a caller must test the result and not the
// content. Callers put the file's name in front of `why`.
bool ReadFile(const fs::path& file, std::uint64_t limit, std::vector<std::uint8_t>& bytes, std::string& why) {
  std::vector<char> chars;
  if (!engine::ReadRegularFile(file, limit, chars, why)) return false;
  bytes.assign(chars.begin(), chars.end());
  return true;
}

// PictureName and ClipName serve both as paths below a pack's folder and as entry names in a
// shared file. Changing one cuts off the packs on disk and the files already shared.
std::string PictureName(const std::string& word) { return "pictures/" + word + ".png"; }
std::string ThumbName(const std::string& word) { return "pictures/" + word + "_thumb.png"; }
std::string ClipName(const std::string& word, const std::string& code) { return "audio/" + code + "/" + word + ".ogg"; }

// [SECTION] checking pictures and clips ------------------------------------------------------

// Whole decodes, for what comes in (a save, an import).
std::string PictureFault(const std::vector<std::uint8_t>& png, OwnPackStatus& status) {
  // The status is set ahead to the usual fault and changed where the size is to blame. It tells
  // something only when the returned text is not empty.
  status = OwnPackStatus::PictureUnreadable;
  // The byte count is tested before the decode because it costs nothing; the sides are known only
  // afterwards, and a small file can still unfold to a large picture.
  if (png.size() > limits::kOwnPictureInBytes) {
    status = OwnPackStatus::PictureTooLarge;
    return "the picture is " + limits::Bytes(png.size()) + ", more than " + limits::Bytes(limits::kOwnPictureInBytes);
  }
  std::string reason;
  SDL_Surface* surface = engine::DecodePng(png.data(), png.size(), reason);
  if (!surface) return "the picture does not decode as a PNG (" + reason + ")";
  const int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (w > limits::kOwnPictureSide || h > limits::kOwnPictureSide) {
    status = OwnPackStatus::PictureTooLarge;
    return "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " px, more than " +
           std::to_string(limits::kOwnPictureSide) + " px a side";
  }
  return "";
}

// As with PictureFault, `status` counts only together with a non-empty answer. The four opening
// bytes are tested first, then the whole clip is decoded, since its length comes from the decoded
// clip. A clip 0.04 s over the limit still passes; one 0.06 s over is too long.
std::string ClipFault(const std::vector<std::uint8_t>& ogg, OwnPackStatus& status) {
  status = OwnPackStatus::ClipUnreadable;
  if (ogg.size() < 4 || std::string(ogg.begin(), ogg.begin() + 4) != "OggS") return "the clip is not an Ogg file";
  auto clip = engine::AudioClip::Decode(ogg.data(), ogg.size(), "own-clip");
  if (!clip || clip->samples() <= 0) return "the clip does not decode as Ogg Vorbis";
  if (clip->length() > static_cast<float>(limits::kOwnClipSeconds) + kClipSlackSeconds) {
    status = OwnPackStatus::ClipTooLong;
    return "the clip lasts " + std::to_string(clip->length()) + " s, more than " +
           std::to_string(limits::kOwnClipSeconds) + " s";
  }
  return "";
}

// Quick checks for what is already stored (every start-up): every chunk of
// the PNG and every page of the Ogg file is whole and has its check sum, so
// a truncated or damaged file shows without decoding anything.
bool PngIsWhole(const std::vector<std::uint8_t>& png) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin())) return false;
  // The chunks start after the eight signature bytes. Each has 12 bytes around its data: four of
  // length, four of type and four of check sum.
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length =
        std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    // The loop's condition has made sure that 12 bytes are left, so the subtraction cannot wrap
    // below zero. Comparing against the rest also avoids adding an unchecked length to `at`.
    if (length > png.size() - at - 12) return false;
    const std::uint8_t* type = png.data() + at + 4;
    // A PNG check sum covers the type and the data but not the length, hence 4 + length bytes
    // counted from `type`. For the empty IEND chunk that is just its four letters.
    uLong crc = crc32(0L, type, 4 + length);
    const std::size_t crcAt = at + 8 + length;
    const std::uint32_t stored = std::uint32_t{png[crcAt]} << 24 | std::uint32_t{png[crcAt + 1]} << 16 |
                                 std::uint32_t{png[crcAt + 2]} << 8 | png[crcAt + 3];
    if (stored != static_cast<std::uint32_t>(crc)) return false;
    // Reaching IEND is the one good end. A file cut exactly between two chunks has correct sums so
    // far, but runs out of the loop and reads as damaged.
    if (std::string(type, type + 4) == "IEND") return true;
    at = crcAt + 4;
  }
  return false;
}

// Ogg uses the same polynomial as zlib's crc32 but takes the high bit first, starts at 0 and does
// not invert the result, so zlib's function cannot stand in for it. The table is built at the
// first call; its entry 1, for example, is the polynomial itself, 0x04c11db7.
std::uint32_t OggCrc(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int j = 0; j < 8; ++j) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) & 0xff) ^ data[i]];
  return crc;
}

bool OggIsWhole(const std::vector<std::uint8_t>& ogg) {
  std::size_t at = 0;
  bool ended = false;
  while (at < ogg.size()) {
    // 27 bytes is the fixed part of a page's header, so a shorter rest cannot be a page. Bytes
    // after the page marked as last are refused too.
    if (ended || ogg.size() - at < 27 || std::string(ogg.begin() + at, ogg.begin() + at + 4) != "OggS") return false;
    const std::size_t segments = ogg[at + 26];
    if (ogg.size() - at < 27 + segments) return false;
    std::size_t body = 0;
    // The body's length is the sum of the segment table: three segments of 255, 255 and 40 bytes
    // give a body of 550 and a page of 27 + 3 + 550 = 580 bytes.
    for (std::size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
    const std::size_t pageSize = 27 + segments + body;
    if (ogg.size() - at < pageSize) return false;
    std::vector<std::uint8_t> page(ogg.begin() + at, ogg.begin() + at + pageSize);
    // The sum is stored low byte first and was taken with its own four bytes at zero. It is
    // therefore read out first, and the four bytes are then cleared in a copy of the page.
    const std::uint32_t stored = std::uint32_t{page[22]} | std::uint32_t{page[23]} << 8 |
                                 std::uint32_t{page[24]} << 16 | std::uint32_t{page[25]} << 24;
    page[22] = page[23] = page[24] = page[25] = 0;
    if (OggCrc(page.data(), page.size()) != stored) return false;
    // Bit 0x4 of the flags marks the stream's last page. A file cut exactly between two pages
    // lacks it and fails at the end, and so does an empty file.
    ended = (ogg[at + 5] & 0x4) != 0;
    at += pageSize;
  }
  return ended;
}

// A 128 px copy of a picture (the load popup's small pictures), as PNG.
bool MakeThumb(const std::vector<std::uint8_t>& png, std::vector<std::uint8_t>& thumb) {
  std::string reason;
  SDL_Surface* full = engine::DecodePng(png.data(), png.size(), reason);
  if (!full) return false;
  // The longer side becomes 128 and the other follows: 512 x 256 gives 128 x 64. A strip of 1000 x
  // 3 would come to a height of 0, which is raised to 1. A picture smaller than 128 is enlarged.
  const int side = std::max(full->w, full->h);
  const int w = std::max(1, full->w * kThumbSide / side), h = std::max(1, full->h * kThumbSide / side);
  // The copy takes the format of the decoded picture because SDL_SoftStretchLinear does not
  // convert between formats.
  SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, full->format->format);
  bool ok = small && SDL_SoftStretchLinear(full, nullptr, small, nullptr) == 0;
  SDL_FreeSurface(full);
  if (ok) {
    // Five bytes a pixel and 4096 more leave room for four-byte pixels that hardly compress; 128 x
    // 128 gets 86016 bytes. The memory stream does not write past its end, so a lack of room shows
    // as a failed save.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(w) * h * 5 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    ok = rw && IMG_SavePNG_RW(small, rw, 0) == 0;
    if (ok) {
      // The position after the save is the PNG's size, and it must be asked for before the stream
      // is closed.
      buffer.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
      thumb = std::move(buffer);
    }
    if (rw) SDL_RWclose(rw);
  }
  if (small) SDL_FreeSurface(small);
  return ok;
}

// [SECTION] pack.json: reading and writing ---------------------------------------------------

nlohmann::json TextsJson(const std::map<std::string, std::string>& texts) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [code, text] : texts) j[code] = text;
  return j;
}

// The pack's JSON as it is shared: the same pack gives the same text.
std::string PackJson(const Stored& st, bool withMade) {
  // The JSON library keeps an object's keys sorted, and the words follow the pack's order, so
  // nothing here depends on the moment of writing. `made` is the pack's place in this family's
  // list and means nothing elsewhere, so the shared form leaves it out.
  const OwnPack& pack = st.pack;
  nlohmann::json j = nlohmann::json::object();
  j["format"] = kFormat;
  j["id"] = pack.id;
  j["names"] = TextsJson(pack.names);
  j["cover"] = pack.cover;
  j["nextWord"] = st.nextWord;
  if (withMade) j["made"] = st.made;
  nlohmann::json words = nlohmann::json::array();
  for (const OwnWord& word : pack.words) {
    nlohmann::json w = nlohmann::json::object();
    w["id"] = word.id;
    w["texts"] = TextsJson(word.texts);
    w["picture"] = word.hasPicture;
    w["clips"] = nlohmann::json(std::vector<std::string>(word.clips.begin(), word.clips.end()));
    words.push_back(std::move(w));
  }
  j["words"] = std::move(words);
  // The replace handler turns broken UTF-8 into a replacement character; with the default one,
  // such a text would throw in the middle of a save.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// One bad entry refuses the whole object. Entries read before it stay in `out`, so a caller has to
// drop what it was filling when this gives false.
bool ReadTexts(const nlohmann::json& j, std::map<std::string, std::string>& out, std::string& why,
               const std::string& what) {
  if (!j.is_object()) {
    why = what + " is not an object";
    return false;
  }
  for (const auto& [code, text] : j.items()) {
    if (!IsCode(code) || !text.is_string() || Characters(text.get<std::string>()) > limits::kWordCharacters) {
      why = what + " has a bad entry \"" + code + "\"";
      return false;
    }
    out[code] = text.get<std::string>();
  }
  return true;
}

// Reads a pack's JSON; false with `why`. The files it names are not looked at.
bool ParsePack(const std::string& text, Stored& st, std::string& why) {
  // Exceptions are off, so broken text gives a discarded value. On any later failure `st` may be
  // half filled, and the callers do not use it then.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "pack.json is not a JSON object";
    return false;
  }
  const auto id = j.find("id");
  if (id == j.end() || !id->is_string() || !IsOwnId(id->get<std::string>())) {
    why = "pack.json has no own pack id";
    return false;
  }
  st.pack.id = id->get<std::string>();
  if (j.value("format", 0) != kFormat) {
    why = "pack.json is of another format";
    return false;
  }
  // ReadTexts fills `why` itself, while a missing key leaves it empty; that tells the two cases
  // apart. `why` must therefore be empty when this method is entered.
  if (!j.contains("names") || !ReadTexts(j["names"], st.pack.names, why, "its names")) {
    if (why.empty()) why = "pack.json has no names";
    return false;
  }
  // Whether the cover names a word of the pack is not checked, because CoverWord passes over one
  // that is gone or has no picture.
  const auto cover = j.find("cover");
  st.pack.cover = cover != j.end() && cover->is_string() ? cover->get<std::string>() : "";
  const auto next = j.find("nextWord");
  const auto made = j.find("made");
  // These two numbers have defaults and do not make the pack unreadable. A shared file has no
  // `made`; ImportBytes gives the pack its place itself.
  st.nextWord = next != j.end() && next->is_number_integer() ? next->get<int>() : 1;
  st.made = made != j.end() && made->is_number_integer() ? made->get<int>() : 0;
  const auto words = j.find("words");
  if (words == j.end() || !words->is_array()) {
    why = "pack.json has no word list";
    return false;
  }
  if (words->size() > static_cast<std::size_t>(limits::kOwnWordsPerPack)) {
    why = "pack.json has " + std::to_string(words->size()) + " words, more than " +
          std::to_string(limits::kOwnWordsPerPack);
    return false;
  }
  // A word's id names its files, so two words with one id would share a picture and clips.
  std::set<std::string> seen;
  for (const nlohmann::json& w : *words) {
    OwnWord word;
    if (!w.is_object() || !w.contains("id") || !w["id"].is_string() || !IsPlainId(w["id"].get<std::string>())) {
      why = "pack.json has a word without a plain id";
      return false;
    }
    word.id = w["id"].get<std::string>();
    if (!seen.insert(word.id).second) {
      why = "pack.json has the word \"" + word.id + "\" twice";
      return false;
    }
    if (!w.contains("texts") || !ReadTexts(w["texts"], word.texts, why, "the word \"" + word.id + "\"")) {
      if (why.empty()) why = "the word \"" + word.id + "\" has no texts";
      return false;
    }
    word.hasPicture = w.value("picture", false);
    if (const auto clips = w.find("clips"); clips != w.end()) {
      if (!clips->is_array()) {
        why = "the word \"" + word.id + "\" has a bad clip list";
        return false;
      }
      for (const nlohmann::json& c : *clips) {
        if (!c.is_string() || !IsCode(c.get<std::string>())) {
          why = "the word \"" + word.id + "\" has a clip in an unknown language";
          return false;
        }
        word.clips.insert(c.get<std::string>());
      }
    }
    // Word ids are never given twice, whatever the file says comes next.
    if (word.id.size() > 1 && word.id.size() < 9 && word.id[0] == 'w' &&
        std::all_of(word.id.begin() + 1, word.id.end(), [](char c) { return c >= '0' && c <= '9'; }))
      st.nextWord = std::max(st.nextWord, std::stoi(word.id.substr(1)) + 1);
    // With a word "w12" and a nextWord of 5 in the file, nextWord is 13 by now. The length test
    // lets at most seven digits through, which keeps stoi within an int; AddWord steps over longer
    // ids when it meets them.
    st.pack.words.push_back(std::move(word));
  }
  return true;
}

// What is wrong with the files a pack names, or "".
std::string FilesFault(const fs::path& dir, const OwnPack& pack) {
  // Stops at the first fault. Files are read whole but not decoded, and the small copies are not
  // looked at, so a missing thumb does not make a pack damaged.
  std::vector<std::uint8_t> bytes;
  std::string why;
  for (const OwnWord& word : pack.words) {
    if (word.hasPicture) {
      if (!ReadFile(dir / PictureName(word.id), limits::kOwnPictureInBytes, bytes, why))
        return "the picture of the word \"" + word.id + "\" (" + PictureName(word.id) + ") " + why;
      if (!PngIsWhole(bytes)) return "the picture of the word \"" + word.id + "\" is damaged";
    }
    for (const std::string& code : word.clips) {
      if (!ReadFile(dir / ClipName(word.id, code), limits::kOwnPackEntryBytes, bytes, why))
        return "the " + code + " clip of the word \"" + word.id + "\" (" + ClipName(word.id, code) + ") " + why;
      if (!OggIsWhole(bytes)) return "the " + code + " clip of the word \"" + word.id + "\" is damaged";
    }
  }
  return "";
}

// An empty fault takes the mark away, so the same call marks a pack and mends it. The log gets a
// line when a whole pack turns damaged, not each time a damaged one is looked at again.
void MarkDamage(Stored& st, const std::string& fault) {
  const bool was = st.pack.damaged;
  st.pack.damaged = !fault.empty();
  st.pack.damage = fault;
  if (st.pack.damaged && !was)
    engine::Log::Warning("Own pack \"" + st.pack.id + "\" is damaged: " + fault + "; it is greyed in the pack grid");
}

// Writes the pack as it stands in memory, so the edit has to be made before this is called.
bool SaveJson(const Stored& st, std::string& why) {
  const std::string text = PackJson(st, true);
  return WriteFile(S().folder / st.pack.id / kPackFile, std::vector<std::uint8_t>(text.begin(), text.end()), why);
}

// Call this when the disk and `stored` already hold the change. Relist comes before the event
// because the handlers read List(), as the catalogue's does. A handler that throws is logged and
// goes no further: the change is already on disk, and an exception here would leave the operation
// without its result.
void Changed() {
  engine::Platform::DataFolderWritten();
  Relist();
  try {
    OwnPacks::onChanged.Raise();
  } catch (...) {
    engine::Log::Error("Own packs: a handler of onChanged failed");
  }
}

// Writes the pack's JSON and tells everyone; a refusal when the disk says no.
OwnPackResult Commit(Stored& st, const std::string& id) {
  // `st` already carries the edit. On a refusal nothing has been sorted or raised, and the caller
  // must put the old state back; after success `st` may name another pack, because Changed()
  // sorts. For that reason the damage is looked at before Changed().
  std::string why;
  if (!SaveJson(st, why)) return Refuse(OwnPackStatus::WriteFailed, OwnPacks::kMessageWriteFailed, why, st.pack.id);
  // What was just written is known whole; a pack damaged before is looked
  // at again (a new picture may have mended it).
  if (st.pack.damaged) MarkDamage(st, FilesFault(S().folder / st.pack.id, st.pack));
  Changed();
  return Done(id);
}

// [SECTION] reading the folder ---------------------------------------------------------------

void Tidy(const fs::path& folder) {
  std::error_code ec;
  // The paths are gathered before any is touched, since removing or renaming entries of a folder
  // still being walked may or may not show in the walk.
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder, ec)) entries.push_back(entry.path());
  for (const fs::path& path : entries) {
    const std::string name = path.filename().string();
    // Such a folder was not yet renamed into place, so no list has held its pack and it can go.
    if (name.rfind(kNewPrefix, 0) == 0) {
      fs::remove_all(path, ec);
    } else if (name.rfind(kTrashPrefix, 0) == 0) {
      // A replace killed between its two renames: the old pack comes back.
      const fs::path original = folder / name.substr(std::string(kTrashPrefix).size());
      // With the proper folder missing, the trash is the one copy left. With it present, the new
      // pack got into place and the old one is done with.
      if (!fs::exists(original, ec))
        fs::rename(path, original, ec);
      else
        fs::remove_all(path, ec);
    }
  }
  // Temporary files of writes killed midway.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().filename().string().find(".tmp.") != std::string::npos) {
      // A separate error code, because the loop ends as soon as `ec` is set; a file that cannot be
      // removed must not stop the walk.
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}

// Gives a pack in every case: what cannot be read comes back marked as damaged, so it stays in the
// list, where it can be seen and deleted.
Stored ReadPack(const fs::path& dir) {
  Stored st;
  const std::string name = dir.filename().string();
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadFile(dir / kPackFile, limits::kSettingsFileBytes, bytes, why) ||
      !ParsePack(std::string(bytes.begin(), bytes.end()), st, why)) {
    // A fresh record, as ParsePack may have filled `st` halfway. The folder's name, which Open has
    // checked, serves as the id.
    Stored damaged;
    damaged.pack.id = name;
    // Counting starts at 0 and goes up by one, so this large number puts an unreadable pack behind
    // those made in the ordinary way.
    damaged.made = 1 << 30;
    MarkDamage(damaged, why.empty() ? "pack.json cannot be read" : why);
    return damaged;
  }
  // Every path is built from the id, so the folder's name has to win. With the id from the file,
  // later writes and deletes would go to another folder.
  if (st.pack.id != name) {
    const std::string id = st.pack.id;
    st.pack.id = name;
    MarkDamage(st, "pack.json names the pack \"" + id + "\", not its folder's name");
    return st;
  }
  MarkDamage(st, FilesFault(dir, st.pack));
  return st;
}

}  // namespace

// [SECTION] operations -----------------------------------------------------------------------

const OwnWord* OwnPack::FindWord(const std::string& wordId) const {
  for (const OwnWord& word : words)
    if (word.id == wordId) return &word;
  return nullptr;
}

// The chosen cover counts while its word exists and has a picture; otherwise the first word with a
// picture stands in. With cover "w2" deleted, "w1" without a picture and "w3" with one, the answer
// is "w3". This lets DeleteWord leave `cover` as it is.
std::string OwnPack::CoverWord() const {
  if (const OwnWord* chosen = FindWord(cover); chosen && chosen->hasPicture) return chosen->id;
  for (const OwnWord& word : words)
    if (word.hasPicture) return word.id;
  return "";
}

// Closes first, so opening another folder leaves nothing of the former one. If the folder cannot
// be made, the store stays closed and the list empty. onChanged is not raised, so a catalogue
// filled earlier does not learn of the new packs from this call.
void OwnPacks::Open(const fs::path& dataFolder) {
  Close();
  State& s = S();
  const fs::path folder = dataFolder / "packs";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    engine::Log::Warning("Own packs: cannot make the folder " + folder.string() + "; there are no own packs");
    return;
  }
  s.open = true;
  s.folder = folder;
  // Must come before the folders are listed, since it may bring back a pack under its proper name.
  Tidy(folder);
  std::vector<fs::path> dirs;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_directory(ec) && IsOwnId(entry.path().filename().string())) dirs.push_back(entry.path());
  // A directory is walked in no fixed order. Sorting makes it the same packs that are left out
  // each time there are too many.
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& dir : dirs) {
    if (static_cast<int>(s.stored.size()) >= limits::kOwnPacks) {
      engine::Log::Warning("Own packs: more than " + std::to_string(limits::kOwnPacks) + " packs in " +
                           folder.string() + "; the rest are left out");
      break;
    }
    s.stored.push_back(ReadPack(dir));
  }
  Relist();
}

// Ends every pointer from Find() and every reference into List(), and makes Folder() empty.
// Subscribers of onChanged stay and are not told.
void OwnPacks::Close() {
  State& s = S();
  s = State{};
}

bool OwnPacks::IsOpen() { return S().open; }
const fs::path& OwnPacks::Folder() { return S().folder; }
const std::vector<OwnPack>& OwnPacks::List() { return S().list; }

// Null when there is no such pack. The pointer leads into the handed-out list and holds until the
// next change, Open or Close.
const OwnPack* OwnPacks::Find(const std::string& packId) {
  for (const OwnPack& pack : S().list)
    if (pack.id == packId) return &pack;
  return nullptr;
}

OwnPackResult OwnPacks::CreatePack(const std::map<std::string, std::string>& names) {
  State& s = S();
  if (!s.open) return Closed();
  if (static_cast<int>(s.stored.size()) >= limits::kOwnPacks)
    return Refuse(OwnPackStatus::PacksFull, kMessagePacksFull,
                  "there are " + std::to_string(limits::kOwnPacks) + " own packs already");
  // A result reads as true when it is Ok, so `!bad` is the refusal, passed on as it is.
  if (auto bad = CheckTexts(names, "the new pack's names"); !bad) return bad;
  Stored st;
  st.pack.id = NewPackId();
  st.pack.names = WithoutEmpty(names);
  // One above the highest number puts the new pack last: after 0, 1 and 4 it gets 5. An unreadable
  // pack counts with its large number, so a pack made after it comes behind it.
  for (const Stored& other : s.stored) st.made = std::max(st.made, other.made + 1);
  // Made aside and renamed into place: a pack is there whole or not at all.
  const fs::path aside = s.folder / (kNewPrefix + st.pack.id);
  const std::string text = PackJson(st, true);
  std::string why;
  std::error_code ec;
  // The rename runs only after a successful write, and the comma makes its error code the value
  // tested. If the rename is what failed, `why` is still empty and the message is made from the
  // id.
  if (!WriteFile(aside / kPackFile, std::vector<std::uint8_t>(text.begin(), text.end()), why) ||
      (fs::rename(aside, s.folder / st.pack.id, ec), ec)) {
    fs::remove_all(aside, ec);
    return Refuse(OwnPackStatus::WriteFailed, kMessageWriteFailed, why.empty() ? "cannot make " + st.pack.id : why);
  }
  // The pack joins the list only once its folder is in place, so a refusal has nothing to undo in
  // memory.
  s.stored.push_back(st);
  Changed();
  return Done(st.pack.id);
}

OwnPackResult OwnPacks::RenamePack(const std::string& packIdIn, const std::map<std::string, std::string>& names) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  if (!S().open) return Closed();
  Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  if (auto bad = CheckTexts(names, "the names of \"" + packId + "\""); !bad) return bad;
  Stored changed = *st;
  changed.pack.names = WithoutEmpty(names);
  // After the swap `changed` holds the pack as it was before, ready to be put back if the write is
  // refused.
  std::swap(*st, changed);
  OwnPackResult result = Commit(*st, packId);
  if (!result) *FindStored(packId) = changed;
  return result;
}

OwnPackResult OwnPacks::SetCover(const std::string& packIdIn, const std::string& wordIdIn) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  const std::string wordId = wordIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  if (!S().open) return Closed();
  Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  // The word must exist but needs no picture yet; until it gets one, CoverWord shows another
  // word's.
  if (!st->pack.FindWord(wordId)) return NoWord(packId, wordId);
  const std::string before = st->pack.cover;
  st->pack.cover = wordId;
  OwnPackResult result = Commit(*st, wordId);
  if (!result) FindStored(packId)->pack.cover = before;
  return result;
}

OwnPackResult OwnPacks::DeletePack(const std::string& packIdIn) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  State& s = S();
  if (!s.open) return Closed();
  if (!FindStored(packId)) return NoPack(packId);
  std::error_code ec;
  const fs::path trash = s.folder / (kTrashPrefix + packId);
  // A trash folder left under this name would make the rename fail, since a folder cannot be
  // renamed onto one that has files in it.
  fs::remove_all(trash, ec);
  // One rename takes the pack away whole, while deleting its files takes many steps. If it fails,
  // the folder and the list are both as they were.
  fs::rename(s.folder / packId, trash, ec);
  if (ec)
    return Refuse(OwnPackStatus::WriteFailed, kMessageWriteFailed,
                  "cannot delete " + (s.folder / packId).string() + ": " + ec.message(), packId);
  fs::remove_all(trash, ec);
  std::erase_if(s.stored, [&](const Stored& st) { return st.pack.id == packId; });
  Changed();
  return Done(packId);
}

OwnPackResult OwnPacks::AddWord(const std::string& packIdIn, const std::map<std::string, std::string>& texts) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  if (!S().open) return Closed();
  Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  if (static_cast<int>(st->pack.words.size()) >= limits::kOwnWordsPerPack)
    return Refuse(OwnPackStatus::WordsFull, kMessageWordsFull,
                  "the own pack \"" + packId + "\" has " + std::to_string(limits::kOwnWordsPerPack) + " words already",
                  packId);
  if (auto bad = CheckTexts(texts, "a new word of \"" + packId + "\""); !bad) return bad;
  OwnWord word;
  // The number goes up before the id is tested: with nextWord 3 and a "w3" already in the pack,
  // the word becomes "w4" and nextWord 5. A refused write does not turn it back, so a number may
  // be skipped but is not given twice.
  do word.id = "w" + std::to_string(st->nextWord++);
  while (st->pack.FindWord(word.id));
  word.texts = WithoutEmpty(texts);
  st->pack.words.push_back(word);
  OwnPackResult result = Commit(*st, word.id);
  if (!result) {
    Stored* again = FindStored(packId);
    // The new word is still the last one, because a refused Commit neither sorts nor calls a
    // handler.
    again->pack.words.pop_back();
  }
  return result;
}

OwnPackResult OwnPacks::SetWordTexts(const std::string& packIdIn, const std::string& wordIdIn,
                                     const std::map<std::string, std::string>& texts) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  const std::string wordId = wordIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  if (!S().open) return Closed();
  Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  OwnWord* word = FindWordIn(st->pack, wordId);
  if (!word) return NoWord(packId, wordId);
  if (auto bad = CheckTexts(texts, "the word \"" + wordId + "\" of \"" + packId + "\""); !bad) return bad;
  const auto before = word->texts;
  // The whole map is replaced and may end up empty; the word then stays in the pack with its
  // picture and clips.
  word->texts = WithoutEmpty(texts);
  OwnPackResult result = Commit(*st, wordId);
  if (!result) FindWordIn(FindStored(packId)->pack, wordId)->texts = before;
  return result;
}

OwnPackResult OwnPacks::MoveWord(const std::string& packIdIn, const std::string& wordIdIn, int index) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  const std::string wordId = wordIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  if (!S().open) return Closed();
  Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  auto& words = st->pack.words;
  const auto it = std::find_if(words.begin(), words.end(), [&](const OwnWord& w) { return w.id == wordId; });
  if (it == words.end()) return NoWord(packId, wordId);
  // Erasing and inserting shift the other words too, so the whole order is kept for the way back.
  const auto before = words;
  OwnWord word = *it;
  words.erase(it);
  // The index counts places in the list without the moved word, hence the clamp after the erase.
  // In a b c d, moving b to 2 gives a c b d; 99 becomes 3, the end, and a negative index the
  // front.
  index = std::clamp(index, 0, static_cast<int>(words.size()));
  words.insert(words.begin() + index, std::move(word));
  OwnPackResult result = Commit(*st, wordId);
  if (!result) FindStored(packId)->pack.words = before;
  return result;
}

OwnPackResult OwnPacks::DeleteWord(const std::string& packIdIn, const std::string& wordIdIn) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  const std::string wordId = wordIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  if (!S().open) return Closed();
  Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  const OwnWord* found = st->pack.FindWord(wordId);
  if (!found) return NoWord(packId, wordId);
  // A copy, because the erase below leaves `found` pointing at another word or at none, and the
  // clips are still needed to name the files.
  const OwnWord word = *found;
  const auto before = st->pack.words;
  std::erase_if(st->pack.words, [&](const OwnWord& w) { return w.id == wordId; });
  // The list first, then the files: a kill between leaves files nobody names.
  OwnPackResult result = Commit(*st, wordId);
  if (!result) {
    FindStored(packId)->pack.words = before;
    return result;
  }
  const fs::path dir = S().folder / packId;
  std::error_code ec;
  // A file that cannot be removed does no harm to the result: the list no longer names it, and
  // AddWord does not give its id again.
  fs::remove(dir / PictureName(wordId), ec);
  fs::remove(dir / ThumbName(wordId), ec);
  for (const std::string& code : word.clips) fs::remove(dir / ClipName(wordId, code), ec);
  return result;
}

OwnPackResult OwnPacks::SavePicture(const std::string& packIdIn, const std::string& wordIdIn,
                                    const std::vector<std::uint8_t>& png) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  const std::string wordId = wordIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  if (!S().open) return Closed();
  Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  OwnWord* word = FindWordIn(st->pack, wordId);
  if (!word) return NoWord(packId, wordId);
  OwnPackStatus status;
  if (const std::string fault = PictureFault(png, status); !fault.empty())
    return Refuse(status,
                  status == OwnPackStatus::PictureTooLarge ? kMessagePictureTooLarge : kMessagePictureUnreadable,
                  "the picture for the word \"" + wordId + "\" of \"" + packId + "\": " + fault, packId);
  std::vector<std::uint8_t> thumb;
  // Made before anything is written, so a picture that cannot be made small leaves the word's old
  // picture as it was.
  if (!MakeThumb(png, thumb))
    return Refuse(OwnPackStatus::PictureUnreadable, kMessagePictureUnreadable,
                  "cannot make the small copy of the picture of \"" + wordId + "\"", packId);
  // The picture and its copy first, the list last.
  const fs::path dir = S().folder / packId;
  // In this order a kill before the list is written leaves a file that pack.json does not name;
  // the other way round it would name a picture that is not there.
  std::string why;
  if (!WriteFile(dir / PictureName(wordId), png, why) || !WriteFile(dir / ThumbName(wordId), thumb, why))
    return Refuse(OwnPackStatus::WriteFailed, kMessageWriteFailed, why, packId);
  const bool before = word->hasPicture;
  // For a word that had a picture the flag does not change, yet the Commit is still needed: it
  // looks again at a damaged pack and tells the subscribers that the picture is new.
  word->hasPicture = true;
  OwnPackResult result = Commit(*st, wordId);
  if (!result) FindWordIn(FindStored(packId)->pack, wordId)->hasPicture = before;
  return result;
}

OwnPackResult OwnPacks::SaveClip(const std::string& packIdIn, const std::string& wordIdIn,
                                 const std::string& languageIn, const std::vector<std::uint8_t>& ogg) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;      // NOLINT(performance-unnecessary-copy-initialization)
  const std::string wordId = wordIdIn;      // NOLINT(performance-unnecessary-copy-initialization)
  const std::string language = languageIn;  // NOLINT(performance-unnecessary-copy-initialization)
  if (!S().open) return Closed();
  Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  OwnWord* word = FindWordIn(st->pack, wordId);
  if (!word) return NoWord(packId, wordId);
  // The code becomes a folder's name in ClipName, so it is checked before any path is built from
  // it.
  if (!IsCode(language))
    return Refuse(OwnPackStatus::BadLanguage, kMessageMissing, "\"" + language + "\" is not a language code", packId);
  OwnPackStatus status;
  if (const std::string fault = ClipFault(ogg, status); !fault.empty())
    return Refuse(status, status == OwnPackStatus::ClipTooLong ? kMessageClipTooLong : kMessageClipUnreadable,
                  "the " + language + " clip for the word \"" + wordId + "\" of \"" + packId + "\": " + fault, packId);
  std::string why;
  if (!WriteFile(S().folder / packId / ClipName(wordId, language), ogg, why))
    return Refuse(OwnPackStatus::WriteFailed, kMessageWriteFailed, why, packId);
  // If the word already had a clip in this language, its file is still there after a refused
  // Commit, so the code must stay in the set. Only a code added just now is taken out again.
  const bool had = word->clips.count(language) > 0;
  word->clips.insert(language);
  OwnPackResult result = Commit(*st, wordId);
  if (!result && !had) FindWordIn(FindStored(packId)->pack, wordId)->clips.erase(language);
  return result;
}

OwnPackResult OwnPacks::DeleteClip(const std::string& packIdIn, const std::string& wordIdIn,
                                   const std::string& languageIn) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;      // NOLINT(performance-unnecessary-copy-initialization)
  const std::string wordId = wordIdIn;      // NOLINT(performance-unnecessary-copy-initialization)
  const std::string language = languageIn;  // NOLINT(performance-unnecessary-copy-initialization)
  if (!S().open) return Closed();
  Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  OwnWord* word = FindWordIn(st->pack, wordId);
  if (!word) return NoWord(packId, wordId);
  if (!IsCode(language))
    return Refuse(OwnPackStatus::BadLanguage, kMessageMissing, "\"" + language + "\" is not a language code", packId);
  // A clip that is not there counts as deleted: the answer is Ok, with no write and no onChanged.
  if (!word->clips.erase(language)) return Done(wordId);
  OwnPackResult result = Commit(*st, wordId);
  if (!result) {
    FindWordIn(FindStored(packId)->pack, wordId)->clips.insert(language);
    return result;
  }
  std::error_code ec;
  // The file goes after the list, as in DeleteWord, so pack.json does not name a clip that is
  // already gone.
  fs::remove(S().folder / packId / ClipName(wordId, language), ec);
  return result;
}

// Only puts the path together. Whether the pack, the word or the file exists is not asked, and
// with the store closed the path is a relative one.
fs::path OwnPacks::PicturePath(const std::string& packId, const std::string& wordId) {
  return S().folder / packId / PictureName(wordId);
}

fs::path OwnPacks::ClipPath(const std::string& packId, const std::string& wordId, const std::string& language) {
  return S().folder / packId / ClipName(wordId, language);
}

// [SECTION] sharing: export and import -------------------------------------------------------

namespace {

// The entries of a shared pack: its JSON, then per word its picture and its
// clips (in code order). Thumbs are made again on import.
bool ExportEntries(const Stored& st, std::vector<engine::ZipEntry>& entries, std::string& why) {
  // Stops at the first file that cannot be read and leaves `entries` partly filled; ExportBytes
  // then writes no archive from it.
  const fs::path dir = S().folder / st.pack.id;
  const std::string json = PackJson(st, false);
  entries.push_back({kPackFile, std::vector<std::uint8_t>(json.begin(), json.end())});
  for (const OwnWord& word : st.pack.words) {
    std::vector<std::string> names;
    if (word.hasPicture) names.push_back(PictureName(word.id));
    for (const std::string& code : word.clips) names.push_back(ClipName(word.id, code));
    for (const std::string& name : names) {
      engine::ZipEntry entry{name, {}};
      if (!ReadFile(dir / name, limits::kOwnPackEntryBytes, entry.data, why)) {
        why = name + " " + why;
        return false;
      }
      entries.push_back(std::move(entry));
    }
  }
  return true;
}

// Whatever is wrong inside a shared file, the player sees one message; the exact reason goes to
// the log.
OwnPackResult Damaged(const std::string& detail) {
  return Refuse(OwnPackStatus::FileDamaged, OwnPacks::kMessageFileDamaged, "the pack file is refused: " + detail);
}

// Names marked as a second copy: "Garden" becomes "Garden (2)" in the
// words of each language's dictionary entry.
std::map<std::string, std::string> MarkedNames(const std::map<std::string, std::string>& names) {
  std::map<std::string, std::string> out;
  for (const auto& [code, name] : names) {
    std::string mark = LanguageManager::ready() ? LanguageManager::GetWord(code, OwnPacks::kCopyMark) : "";
    // An answer that is empty or still holds the key itself counts as no translation, so "(2)" is
    // used, as it is before the dictionary is ready.
    if (mark.empty() || mark.find(OwnPacks::kCopyMark) != std::string::npos) mark = "(2)";
    std::string marked = name + " " + mark;
    while (Characters(marked) > limits::kWordCharacters && !name.empty()) {
      // Cut the name, never the mark, at a character's start.
      std::string cut = marked.substr(0, marked.size() - mark.size() - 1);
      do cut.pop_back();
      while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
      if (!cut.empty()) cut.pop_back();
      marked = cut + " " + mark;
      if (cut.empty()) break;
    }
    out[code] = marked;
  }
  return out;
}

}  // namespace

OwnPackResult OwnPacks::ExportBytes(const std::string& packIdIn, std::vector<std::uint8_t>& bytes) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  // Emptied before the first check, so after a refusal the caller does not hold the bytes of an
  // earlier pack.
  bytes.clear();
  if (!S().open) return Closed();
  const Stored* st = FindStored(packId);
  if (!st) return NoPack(packId);
  // ExportEntries reads the files without checking their content, so this mark is what keeps a
  // damaged pack from being shared.
  if (st->pack.damaged)
    return Refuse(OwnPackStatus::FileUnreadable, kMessageDamagedPack,
                  "the own pack \"" + packId + "\" is damaged and cannot be shared: " + st->pack.damage, packId);
  std::vector<engine::ZipEntry> entries;
  std::string why;
  if (!ExportEntries(*st, entries, why))
    return Refuse(OwnPackStatus::FileUnreadable, kMessageFileUnreadable, "cannot share \"" + packId + "\": " + why,
                  packId);
  bytes = engine::WriteZip(entries);
  return Done(packId);
}

OwnPackResult OwnPacks::Export(const std::string& packIdIn, const fs::path& file) {
  // Copies: a caller may pass a string of the list this call changes.
  const std::string packId = packIdIn;  // NOLINT(performance-unnecessary-copy-initialization)
  std::vector<std::uint8_t> bytes;
  OwnPackResult result = ExportBytes(packId, bytes);
  if (!result) return result;
  std::string why;
  if (!WriteFile(file, bytes, why)) return Refuse(OwnPackStatus::FileUnreadable, kMessageFileUnreadable, why, packId);
  return result;
}

OwnPackResult OwnPacks::Import(const fs::path& file, ImportChoice choice) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadFile(file, limits::kOwnPackFileBytes, bytes, why))
    return Refuse(OwnPackStatus::FileUnreadable, kMessageFileUnreadable, "the pack file " + file.string() + " " + why);
  return ImportBytes(bytes, choice);
}

OwnPackResult OwnPacks::ImportBytes(const std::vector<std::uint8_t>& bytes, ImportChoice choice) {
  State& s = S();
  if (!s.open) return Closed();
  // Import has limited the file already, but bytes can also be given to this method directly.
  if (bytes.size() > limits::kOwnPackFileBytes)
    return Damaged("it is larger than " + limits::Bytes(limits::kOwnPackFileBytes));
  // Everything is checked before anything is written.
  std::vector<engine::ZipEntry> entries;
  std::string why;
  // The size of the archive says little about what it unpacks to, so entries, bytes and ratio have
  // limits of their own.
  const engine::ZipLimits zipLimits{limits::kOwnPackEntries, limits::kOwnPackEntryBytes, limits::kOwnPackUnpackedBytes,
                                    limits::kOwnPackInflateRatio};
  if (!engine::ReadZip(bytes.data(), bytes.size(), zipLimits, entries, why)) return Damaged(why);
  // The map points into `entries`, which must stay unchanged until the files have been written
  // from it.
  std::map<std::string, const std::vector<std::uint8_t>*> byName;
  for (const engine::ZipEntry& entry : entries) byName[entry.name] = &entry.data;
  const auto json = byName.find(kPackFile);
  if (json == byName.end()) return Damaged("it has no pack.json");
  if (json->second->size() > limits::kSettingsFileBytes) return Damaged("its pack.json is too large");
  Stored incoming;
  if (!ParsePack(std::string(json->second->begin(), json->second->end()), incoming, why)) return Damaged(why);
  // Collects the names that pack.json accounts for. Any other entry refuses the file, even a small
  // copy of a picture, so what gets written are names built here from checked ids and codes.
  std::set<std::string> expected{kPackFile};
  for (const OwnWord& word : incoming.pack.words) {
    OwnPackStatus status;
    if (word.hasPicture) {
      const auto picture = byName.find(PictureName(word.id));
      if (picture == byName.end()) return Damaged("the picture of the word \"" + word.id + "\" is missing");
      if (const std::string fault = PictureFault(*picture->second, status); !fault.empty())
        return Damaged("word \"" + word.id + "\": " + fault);
      expected.insert(picture->first);
    }
    for (const std::string& code : word.clips) {
      const auto clip = byName.find(ClipName(word.id, code));
      if (clip == byName.end()) return Damaged("the " + code + " clip of the word \"" + word.id + "\" is missing");
      if (const std::string fault = ClipFault(*clip->second, status); !fault.empty())
        return Damaged("word \"" + word.id + "\", " + code + ": " + fault);
      expected.insert(clip->first);
    }
  }
  for (const engine::ZipEntry& entry : entries)
    if (!expected.count(entry.name)) return Damaged("the entry \"" + entry.name + "\" is not part of the pack");
  // Where it goes.
  const std::string fileId = incoming.pack.id;
  const bool exists = FindStored(fileId) != nullptr;
  bool replace = false;
  if (exists) {
    // Nothing has been written yet, and the refusal carries the pack's id. The caller can put the
    // question to the player and call again with another choice.
    if (choice == ImportChoice::Ask)
      return Refuse(OwnPackStatus::IdExists, kMessageIdExists,
                    "the pack \"" + fileId + "\" is already here; keep both or replace", fileId);
    if (choice == ImportChoice::KeepBoth) {
      // The words keep their ids, which need to be unique only within one pack.
      incoming.pack.id = NewPackId();
      incoming.pack.names = MarkedNames(incoming.pack.names);
    } else {
      replace = true;
    }
  }
  // Replacing leaves the number of packs as it is, so it goes through even when the store is full.
  if (!replace && static_cast<int>(s.stored.size()) >= limits::kOwnPacks)
    return Refuse(OwnPackStatus::PacksFull, kMessagePacksFull,
                  "there are " + std::to_string(limits::kOwnPacks) + " own packs already");
  const std::string id = incoming.pack.id;
  incoming.made = 0;
  for (const Stored& other : s.stored) incoming.made = std::max(incoming.made, other.made + 1);
  // A replacing pack takes over the old one's number and so its place in the list; any other
  // import goes to the end.
  if (replace) incoming.made = FindStored(id)->made;

  // Written aside, the JSON last, then renamed into place.
  const fs::path aside = s.folder / (kNewPrefix + id);
  std::error_code ec;
  // Files left here by an earlier attempt would otherwise be renamed into place with the new pack.
  fs::remove_all(aside, ec);
  // Each refusal from here on goes through this, so no half-written folder stays behind.
  auto failed = [&](const std::string& what) {
    fs::remove_all(aside, ec);
    return Refuse(OwnPackStatus::WriteFailed, kMessageWriteFailed, what, id);
  };
  for (const OwnWord& word : incoming.pack.words) {
    if (word.hasPicture) {
      // The checks above found an entry for every picture and clip the pack names, so the look-up
      // cannot come back empty.
      const auto& png = *byName[PictureName(word.id)];
      std::vector<std::uint8_t> thumb;
      if (!MakeThumb(png, thumb)) return failed("cannot make the small copy of the picture of \"" + word.id + "\"");
      if (!WriteFile(aside / PictureName(word.id), png, why) || !WriteFile(aside / ThumbName(word.id), thumb, why))
        return failed(why);
    }
    for (const std::string& code : word.clips)
      if (!WriteFile(aside / ClipName(word.id, code), *byName[ClipName(word.id, code)], why)) return failed(why);
  }
  const std::string text = PackJson(incoming, true);
  if (!WriteFile(aside / kPackFile, std::vector<std::uint8_t>(text.begin(), text.end()), why)) return failed(why);
  const fs::path target = s.folder / id;
  const fs::path trash = s.folder / (kTrashPrefix + id);
  if (replace) {
    fs::remove_all(trash, ec);
    // The old folder has to step aside because a rename cannot replace a folder with files in it.
    // Until the next rename the pack has no folder under its own name; if the program is killed
    // here, Tidy puts the old one back at the next Open.
    fs::rename(target, trash, ec);
    if (ec) return failed("cannot set the old pack aside: " + ec.message());
  }
  fs::rename(aside, target, ec);
  if (ec) {
    // The old pack returns to its place. `stored` has not been touched yet, so it still describes
    // what is on disk.
    if (replace) fs::rename(trash, target, ec);
    return failed("cannot put the pack in place");
  }
  if (replace) {
    fs::remove_all(trash, ec);
    // The old record goes only now, with the new folder in place; before this, every way out kept
    // it.
    std::erase_if(s.stored, [&](const Stored& st) { return st.pack.id == id; });
  }
  // Every picture and clip was decoded whole above, so the quick check of the files is not run
  // again.
  MarkDamage(incoming, "");
  s.stored.push_back(std::move(incoming));
  Changed();
  return Done(id);
}

std::string OwnPacks::Message(const OwnPackResult& result) {
  if (result.ok() || result.messageKey.empty()) return "";
  std::string text = LanguageManager::GetWord(ResourcesManager::currentLanguageCode(), result.messageKey);
  // The limit a message names comes from the table, never from the text.
  std::string n;
  // The keys differ, so at most one of these lines sets `n`; for a message without a limit it
  // stays empty.
  if (result.messageKey == kMessagePacksFull) n = std::to_string(limits::kOwnPacks);
  if (result.messageKey == kMessageWordsFull) n = std::to_string(limits::kOwnWordsPerPack);
  if (result.messageKey == kMessageTextTooLong) n = std::to_string(limits::kWordCharacters);
  if (result.messageKey == kMessagePictureTooLarge)
    n = std::to_string(limits::kOwnPictureInBytes / limits::kMiB) + " MB";
  if (result.messageKey == kMessageClipTooLong) n = std::to_string(limits::kOwnClipSeconds);
  // Replaces the first "{n}"; a text without one is returned as it is.
  if (const auto at = text.find("{n}"); at != std::string::npos) text.replace(at, 3, n);
  return text;
}

void OwnPacks::ResetStaticsForTests() {
  Close();
  onChanged.Clear();
}

LW_STATIC_RESET("OwnPacks", Game, [] { OwnPacks::ResetStaticsForTests(); })

}  // namespace lw
