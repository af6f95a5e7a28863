#pragma once
// A family's own packs: packs a grown-up makes from their own photos and
// voice, kept in the data folder beside the settings, played like the
// shipped packs and shared as one ".lwpack" file.
//
// On disk, under <data>/packs/<id>/:
//   pack.json                     id, names per language, cover, words (with
//                                 their texts per language and which clips exist)
//   pictures/<word>.png           the word's picture (at most 512 px a side)
//   pictures/<word>_thumb.png     its small copy (the load popup's picture)
//   audio/<code>/<word>.ogg       the word spoken in one language
// A shared ".lwpack" file is a zip of pack.json (without the store's own
// creation order), then per word, in the pack's order, its picture and its
// clips, under the same names; small copies are made again on import.
//
// What a caller may rely on:
// - Every operation runs on the main thread and returns at once with an
//   OwnPackResult; none throws. On a refusal nothing on disk has changed and
//   `messageKey` names the dictionary entry that says why in the player's
//   language (OwnPacks::Message gives the text); `detail` is the developer's
//   line, already written to the log.
// - Every file is written atomically (temporary file, flushed, renamed), and
//   pictures and clips before pack.json: a save killed at any moment loses at
//   most the word being saved; every pack still reads whole. Each change asks
//   the web build to copy the data folder to the browser's storage.
// - Own pack ids begin with kIdPrefix ("own-") and never equal a shipped id.
//   Word ids are made by the store ("w1", "w2", ...) and never reused in a
//   pack. Ids are the folders' and files' names, so they are plain ASCII.
// - Texts and names are keyed by the ten language codes ("pt", "en", "es",
//   "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"); any other code is
//   refused (BadLanguage). A missing text reads as "".
// - A pack whose files are damaged (bad JSON, a missing picture, a clip that
//   does not decode) is listed with `damaged` set and `damage` saying what;
//   it is never offered to the child (greyed in the pack grid) and never
//   harms another pack. One warning names it.
// - The limits (engine/platform/Limits.h): limits::kOwnPacks packs,
//   limits::kOwnWordsPerPack words a pack, pictures of at most
//   limits::kOwnPictureSide px stored (limits::kOwnPictureInBytes is what the
//   picture import takes in), clips of at most limits::kOwnClipSeconds.
// - Export writes the same bytes for the same pack every time (fixed
//   timestamps, fixed order): export, import, export gives the first file
//   byte for byte. Import checks the whole file before writing anything.
// - onChanged is raised after every change that worked (the catalogue
//   re-reads the own packs then).

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Event.h"

namespace lw {

// One word of an own pack.
struct OwnWord {
  std::string id;
  std::map<std::string, std::string> texts;  // language code -> text
  std::set<std::string> clips;               // language codes that have a clip
  bool hasPicture = false;

  bool operator==(const OwnWord&) const = default;
};

// One own pack as stored.
struct OwnPack {
  std::string id;
  std::map<std::string, std::string> names;  // language code -> name
  std::string cover;                         // a word id, or "" (the first word's picture)
  std::vector<OwnWord> words;
  bool damaged = false;
  std::string damage;  // what is damaged, for the log and the developer

  const OwnWord* FindWord(const std::string& wordId) const;
  // The cover word's id: `cover` if it names a word with a picture, else the
  // first word with a picture, else "".
  std::string CoverWord() const;

  bool operator==(const OwnPack&) const = default;
};

enum class OwnPackStatus {
  Ok,
  StoreClosed,        // no data folder (Open was not called or failed)
  NoSuchPack,         // no own pack with that id
  NoSuchWord,         // no word with that id in the pack
  BadLanguage,        // not one of the ten codes
  TextTooLong,        // a text or name longer than limits::kWordCharacters
  PacksFull,          // limits::kOwnPacks own packs already
  WordsFull,          // limits::kOwnWordsPerPack words already
  PictureTooLarge,    // more bytes than limits::kOwnPictureInBytes, or a side over limits::kOwnPictureSide
  PictureUnreadable,  // not a PNG that decodes
  ClipTooLong,        // longer than limits::kOwnClipSeconds
  ClipUnreadable,     // not an Ogg Vorbis clip that decodes
  FileUnreadable,     // an import or export file that cannot be read or written
  FileDamaged,        // an import file that is not a whole, sound pack
  IdExists,           // an import whose id is already an own pack: ask KeepBoth or Replace
  WriteFailed,        // the disk refused a write
};

struct OwnPackResult {
  OwnPackStatus status = OwnPackStatus::Ok;
  std::string id;          // the pack or word the operation made or touched
  std::string messageKey;  // the dictionary key of the player's message ("" when Ok)
  std::string detail;      // the developer's line ("" when Ok)

  bool ok() const { return status == OwnPackStatus::Ok; }
  explicit operator bool() const { return ok(); }
};

// What an import does when the file's pack id is already an own pack.
enum class ImportChoice {
  Ask,       // refuse with IdExists; the caller asks and calls again
  KeepBoth,  // import under a new id, each name marked (dictionary "ownpack_copymark")
  Replace,   // the file's pack takes the old one's place
};

class OwnPacks {
 public:
  static constexpr const char* kIdPrefix = "own-";
  static constexpr const char* kFileExtension = ".lwpack";

  // The dictionary keys of the messages (each holds the text in ten languages).
  static constexpr const char* kMessagePacksFull = "ownpack_packsfull";
  static constexpr const char* kMessageWordsFull = "ownpack_wordsfull";
  static constexpr const char* kMessageTextTooLong = "ownpack_texttoolong";
  static constexpr const char* kMessagePictureTooLarge = "ownpack_picturetoolarge";
  static constexpr const char* kMessagePictureUnreadable = "ownpack_pictureunreadable";
  static constexpr const char* kMessageClipTooLong = "ownpack_cliptoolong";
  static constexpr const char* kMessageClipUnreadable = "ownpack_clipunreadable";
  static constexpr const char* kMessageFileDamaged = "ownpack_filedamaged";
  static constexpr const char* kMessageFileUnreadable = "ownpack_fileunreadable";
  static constexpr const char* kMessageIdExists = "ownpack_idexists";
  static constexpr const char* kMessageWriteFailed = "ownpack_writefailed";
  static constexpr const char* kMessageMissing = "ownpack_missing";      // no such pack or word, no store
  static constexpr const char* kMessageDamagedPack = "ownpack_damaged";  // shown on a greyed pack
  static constexpr const char* kCopyMark = "ownpack_copymark";           // "keep both" adds it to the names

  // Opens <dataFolder>/packs (creating it) and reads every own pack in it.
  // Temporary files left by a killed save are removed.
  static void Open(const std::filesystem::path& dataFolder);
  // Forgets the folder and the packs (operations then answer StoreClosed).
  static void Close();
  static bool IsOpen();
  static const std::filesystem::path& Folder();  // <data>/packs, or empty

  // Every own pack, damaged ones included, oldest first.
  static const std::vector<OwnPack>& List();
  static const OwnPack* Find(const std::string& packId);

  // A new empty pack; result.id is its id.
  static OwnPackResult CreatePack(const std::map<std::string, std::string>& names);
  static OwnPackResult RenamePack(const std::string& packId, const std::map<std::string, std::string>& names);
  static OwnPackResult SetCover(const std::string& packId, const std::string& wordId);
  static OwnPackResult DeletePack(const std::string& packId);

  // A new word at the end; result.id is its id.
  static OwnPackResult AddWord(const std::string& packId, const std::map<std::string, std::string>& texts);
  static OwnPackResult SetWordTexts(const std::string& packId, const std::string& wordId,
                                    const std::map<std::string, std::string>& texts);
  // Moves the word to `index` (clamped to the list), the others keep their order.
  static OwnPackResult MoveWord(const std::string& packId, const std::string& wordId, int index);
  static OwnPackResult DeleteWord(const std::string& packId, const std::string& wordId);

  // The word's picture: PNG bytes (the picture import makes them); its small
  // copy is made here. Replaces any picture it had.
  static OwnPackResult SavePicture(const std::string& packId, const std::string& wordId,
                                   const std::vector<std::uint8_t>& png);
  // The word spoken in `language`: Ogg Vorbis bytes. Replaces any clip it had.
  static OwnPackResult SaveClip(const std::string& packId, const std::string& wordId, const std::string& language,
                                const std::vector<std::uint8_t>& ogg);
  static OwnPackResult DeleteClip(const std::string& packId, const std::string& wordId, const std::string& language);

  // Where the game reads them (also for the editor's previews).
  static std::filesystem::path PicturePath(const std::string& packId, const std::string& wordId);
  static std::filesystem::path ClipPath(const std::string& packId, const std::string& wordId,
                                        const std::string& language);

  // The pack as one ".lwpack" file (a zip of pack.json, pictures and clips).
  static OwnPackResult Export(const std::string& packId, const std::filesystem::path& file);
  static OwnPackResult ExportBytes(const std::string& packId, std::vector<std::uint8_t>& bytes);
  // Reads a ".lwpack" file; result.id is the id the pack has now.
  static OwnPackResult Import(const std::filesystem::path& file, ImportChoice choice = ImportChoice::Ask);
  static OwnPackResult ImportBytes(const std::vector<std::uint8_t>& bytes, ImportChoice choice = ImportChoice::Ask);

  // The player's message for a result, in the UI language ("" when Ok); the
  // limit it names ("{n}" in the dictionary) is filled from the limits table.
  static std::string Message(const OwnPackResult& result);

  static engine::Event<> onChanged;

  // Closed, no packs, no subscribers.
  static void ResetStaticsForTests();
};

}  // namespace lw
