#pragma once
// The game's limits, all in one table: how large a file of each kind may be,
// how far a picture or a clip may unfold once decoded, how long a word may
// be, how many words and packs the catalogue holds, how deep a template may
// nest and how long a script may run on. Every reader takes its limit from
// here, so no file, word or setting can make the game hang or eat gigabytes.
//
// What a caller may rely on:
// - Each refusal is one warning that names the file (or the word) and the
//   limit it passed, in the words of Limits::Describe.
// - The limits are far above anything the game ships (the largest shipped
//   value is noted beside each), so a good file is never refused.
// - Changing a number here changes it everywhere; the limits test
//   (tests/engine/platform/Limits_test.cpp) reads each of them back through
//   its reader, just under and just over.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::limits {

inline constexpr std::uint64_t kKiB = 1024;
inline constexpr std::uint64_t kMiB = 1024 * kKiB;

// --- Files, by kind (bytes) ---------------------------------------------------
// Text resources: the packs file (84 KB shipped), the dictionary (13 KB).
inline constexpr std::uint64_t kTextFileBytes = 16 * kMiB;
// Templates (22 KB the largest shipped).
inline constexpr std::uint64_t kTemplateFileBytes = 4 * kMiB;
// Pictures (a 512 px word picture is some 100 KB).
inline constexpr std::uint64_t kPictureFileBytes = 64 * kMiB;
// Clips: a ten-minute WAV at 48 kHz in stereo is 110 MB.
inline constexpr std::uint64_t kAudioFileBytes = 128 * kMiB;
// Fonts (a system CJK collection is some 20 MB).
inline constexpr std::uint64_t kFontFileBytes = 64 * kMiB;
// The settings file (a few hundred bytes).
inline constexpr std::uint64_t kSettingsFileBytes = 1 * kMiB;
// A script given with --script, and one line of it.
inline constexpr std::uint64_t kScriptFileBytes = 1 * kMiB;
inline constexpr std::size_t kScriptLineBytes = 4096;
// The local analytics file keeps its last lines only (one a launch or so).
inline constexpr int kAnalyticsLines = 1000;

// --- Pictures -------------------------------------------------------------------
// A side in pixels: twice the largest picture the game ships.
inline constexpr int kPictureSide = 2048;
// What a PNG's pixel data may inflate to beyond what its header needs (one
// filter byte a row and the pixels the width, height, bit depth and colour
// type ask for): stb_image's buffer doubles once for an interlaced picture,
// and a few bytes of slack cost nothing.
inline constexpr std::uint64_t kPictureInflateSlackBytes = 64 * kKiB;
// The header's own need is taken twice (the doubling above) plus the slack.
inline constexpr std::uint64_t PictureInflateLimit(std::uint64_t headerNeeds) {
  return 2 * headerNeeds + kPictureInflateSlackBytes;
}

// --- Clips ------------------------------------------------------------------------
// Seconds a clip may last once decoded, by its kind. Speech (a word, a
// letter, a phrase: under 2 s shipped) and effects (under 1 s) are short;
// music (under 20 s shipped) plays as long as it says, up to ten minutes.
inline constexpr int kSpeechSeconds = 20;
inline constexpr int kEffectSeconds = 20;
inline constexpr int kMusicSeconds = 10 * 60;
// Source frames a clip may hold at any rate (ten minutes at 192 kHz).
inline constexpr std::int64_t kClipSourceFrames = std::int64_t{kMusicSeconds} * 192000;
// Bytes the conversion to the mix rate works on at once.
inline constexpr std::uint64_t kClipConvertChunkBytes = 4 * kMiB;

// --- Words and packs --------------------------------------------------------------
// Characters of one text of a pack's word (22 the longest shipped).
inline constexpr int kWordCharacters = 64;
// Words a pack holds (26 the most shipped); the rest are left out.
inline constexpr int kWordsPerPack = 200;
// Packs the catalogue holds (14 shipped); the rest are left out.
inline constexpr int kPacks = 200;
// Characters a row of letters builds (a flashcard's word).
inline constexpr int kLetterRow = kWordCharacters;

// --- A family's own packs -----------------------------------------------------------
// Own packs a data folder keeps, and words an own pack holds.
inline constexpr int kOwnPacks = 50;
inline constexpr int kOwnWordsPerPack = 100;
// A photo the picture import takes in, and the side a stored picture keeps.
inline constexpr std::uint64_t kOwnPictureInBytes = 40 * kMiB;
inline constexpr int kOwnPictureSide = 512;
// Seconds a recorded word may last.
inline constexpr int kOwnClipSeconds = 5;
// A shared pack file, and what its entries may unfold to: 100 words with a
// picture (under 1 MB at 512 px) and a few clips each fit well inside.
inline constexpr std::uint64_t kOwnPackFileBytes = 256 * kMiB;
inline constexpr std::uint64_t kOwnPackUnpackedBytes = 512 * kMiB;
// Bytes one entry of a shared pack may unfold to (its JSON, a picture, a clip).
inline constexpr std::uint64_t kOwnPackEntryBytes = 8 * kMiB;
// How far one entry may inflate beyond its packed size.
inline constexpr int kOwnPackInflateRatio = 200;
// Entries a shared pack may hold: its JSON, then per word a picture and
// a clip in each of the ten languages.
inline constexpr int kOwnPackEntries = 1 + kOwnWordsPerPack * 12;

// --- Templates --------------------------------------------------------------------
// Objects one template builds, objects nested in objects, templates nested
// in templates, and JSON values nested in values.
inline constexpr int kTemplateObjects = 10000;
inline constexpr int kTemplateDepth = 64;
inline constexpr int kTemplateNesting = 16;
inline constexpr int kJsonDepth = 512;

// --- The log ----------------------------------------------------------------------
// Warnings of one kind written before the rest are only counted.
inline constexpr int kWarningsOfAKind = 3;

// "1 MB", "64 KB", "200 bytes": a size in the words refusals use.
std::string Bytes(std::uint64_t bytes);
// 9990 -> "9,990".
std::string Count(std::uint64_t count);

}  // namespace engine::limits

namespace engine {

// Reads a whole regular file of at most `limit` bytes into `bytes`. A FIFO,
// a device, a folder or a link to one is never opened for reading (nothing
// blocks, nothing is read without a bound); a larger file is not read. False
// with `why` saying what it was ("it is not a regular file (a FIFO)", "it is
// larger than 1 MB", "cannot be read: ...") and `bytes` empty.
bool ReadRegularFile(const std::filesystem::path& file, std::uint64_t limit, std::vector<char>& bytes,
                     std::string& why);

}  // namespace engine
