// Sharing own packs as ".lwpack" files: the export is the same bytes every
// time and survives an import whole; a damaged or hostile file is refused
// whole, with nothing written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "engine/archive/ZipArchive.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "packs/OwnPackSupport.h"
#include "packs/OwnPacks.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;
namespace limits = engine::limits;
using Bytes = std::vector<std::uint8_t>;
using testsupport::MakePng;
using testsupport::Snapshot;

// Holds the scratch store and the log capture that the sharing tests and the table of hostile
// files both use. Sample fills the store with a pack, and GoodEntries turns an export of it into
// entries a test can spoil. The store is reached through static calls, so Open decides which
// folder they all work on, and a test that opens another folder moves the whole store there.
class OwnPackShare : public ::testing::Test {
 protected:
  void SetUp() override { OwnPacks::Open(scratch.path()); }
  fs::path Packs() const { return scratch.path() / "packs"; }
  // Makes a pack in which a mix-up would show: each picture has its own width and colour, only the
  // second word has a Spanish clip, and the cover is the third word instead of the first. It
  // checks with EXPECT because gtest's ASSERT macros return without a value and do not compile in
  // a function that returns a string.
  std::string Sample() {
    const std::string id = OwnPacks::CreatePack({{"en", "Our house"}, {"es", "Nuestra casa"}}).id;
    const char* colours[3][3] = {{"200", "40", "40"}, {"40", "200", "40"}, {"40", "40", "200"}};
    for (int i = 0; i < 3; ++i) {
      const std::string word = OwnPacks::AddWord(id, {{"en", "thing" + std::to_string(i)}, {"es", "cosa"}}).id;
      EXPECT_TRUE(OwnPacks::SavePicture(id, word,
                                        MakePng(100 + i, 90, static_cast<std::uint8_t>(std::stoi(colours[i][0])),
                                                static_cast<std::uint8_t>(std::stoi(colours[i][1])),
                                                static_cast<std::uint8_t>(std::stoi(colours[i][2])))));
      EXPECT_TRUE(OwnPacks::SaveClip(id, word, "en", testsupport::WordClip()));
      if (i == 1) {
        EXPECT_TRUE(OwnPacks::SaveClip(id, word, "es", testsupport::ShortClip()));
      }
    }
    EXPECT_TRUE(OwnPacks::SetCover(id, OwnPacks::Find(id)->words[2].id));
    return id;
  }
  // The entries of a good export, for a test to spoil one of them.
  std::vector<engine::ZipEntry> GoodEntries(const std::string& id) {
    Bytes bytes;
    EXPECT_TRUE(OwnPacks::ExportBytes(id, bytes));
    std::vector<engine::ZipEntry> entries;
    std::string why;
    EXPECT_TRUE(engine::ReadZip(bytes.data(), bytes.size(), {10000, 1u << 30, 1u << 31, 1000}, entries, why)) << why;
    return entries;
  }

  testsupport::ScratchDir scratch;
  engine::LogCapture log;
};

TEST_F(OwnPackShare, ExportImportExportGivesTheSameBytesAndTheSamePack) {
  const std::string id = Sample();
  // A copy, not a pointer, because the store is opened on another folder before the comparison.
  const OwnPack original = *OwnPacks::Find(id);
  const fs::path file = scratch.path() / ("ours" + std::string(OwnPacks::kFileExtension));
  ASSERT_TRUE(OwnPacks::Export(id, file));
  Bytes again;
  ASSERT_TRUE(OwnPacks::ExportBytes(id, again));
  const Bytes first = testsupport::ReadBytes(file);
  EXPECT_EQ(again, first) << "the same pack gives the same bytes";

  // On another device (a fresh data folder) it comes in whole.
  testsupport::ScratchDir other;
  // From here on the static calls work on the second folder, where the id is still free, so the
  // import needs no choice.
  OwnPacks::Open(other.path());
  const OwnPackResult in = OwnPacks::Import(file);
  ASSERT_TRUE(in) << in.detail;
  EXPECT_EQ(in.id, id);
  OwnPack imported = *OwnPacks::Find(id);
  EXPECT_EQ(imported, original);
  EXPECT_TRUE(fs::exists(other.path() / "packs" / id / "pictures" / (original.words[0].id + "_thumb.png")));
  Bytes second;
  ASSERT_TRUE(OwnPacks::ExportBytes(id, second));
  EXPECT_EQ(second, first) << "import then export round-trips byte for byte";
  // And after a restart.
  OwnPacks::Open(other.path());
  // Opening again makes the store read the imported pack from disk instead of answering from
  // memory.
  EXPECT_EQ(*OwnPacks::Find(id), original);
}

TEST_F(OwnPackShare, AnIdAlreadyHereIsAskedAboutThenKeptTwiceOrReplaced) {
  const std::string id = Sample();
  Bytes file;
  ASSERT_TRUE(OwnPacks::ExportBytes(id, file));
  const auto before = Snapshot(Packs());

  // With no choice given, an id that is taken comes back as a question: the status is IdExists and
  // the id names the pack in the way.
  const OwnPackResult asked = OwnPacks::ImportBytes(file);
  EXPECT_EQ(asked.status, OwnPackStatus::IdExists);
  EXPECT_EQ(asked.messageKey, OwnPacks::kMessageIdExists);
  EXPECT_EQ(asked.id, id);
  EXPECT_EQ(Snapshot(Packs()), before) << "asking writes nothing";

  const OwnPackResult both = OwnPacks::ImportBytes(file, ImportChoice::KeepBoth);
  ASSERT_TRUE(both) << both.detail;
  EXPECT_NE(both.id, id);
  // rfind with position 0 can match only at the start, so a result of 0 means that the id begins
  // with the prefix.
  EXPECT_EQ(both.id.rfind(OwnPacks::kIdPrefix, 0), 0u);
  ASSERT_EQ(OwnPacks::List().size(), 2u);
  const OwnPack* copy = OwnPacks::Find(both.id);
  EXPECT_NE(copy->names.at("en"), "Our house");
  // The space at the end of the searched text matters: something has to follow the old name for
  // the copy to be told apart.
  EXPECT_EQ(copy->names.at("en").rfind("Our house ", 0), 0u) << copy->names.at("en");
  EXPECT_EQ(copy->words, OwnPacks::Find(id)->words);

  // Replace: the file's pack takes the old one's place, in its place in the list.
  ASSERT_TRUE(OwnPacks::AddWord(id, {{"en", "extra"}}));
  // The extra word and the new name make the stored pack differ from the file. A Replace that did
  // nothing would leave four words and the name "Changed", where the checks want three words and
  // "Our house".
  ASSERT_TRUE(OwnPacks::RenamePack(id, {{"en", "Changed"}}));
  const OwnPackResult replaced = OwnPacks::ImportBytes(file, ImportChoice::Replace);
  ASSERT_TRUE(replaced) << replaced.detail;
  EXPECT_EQ(OwnPacks::List().size(), 2u);
  // The copy made above stands second, so index 0 shows that the replaced pack did not move to the
  // end.
  EXPECT_EQ(OwnPacks::List()[0].id, id);
  EXPECT_EQ(OwnPacks::Find(id)->names.at("en"), "Our house");
  EXPECT_EQ(OwnPacks::Find(id)->words.size(), 3u);
  OwnPacks::Open(scratch.path());
  EXPECT_EQ(OwnPacks::List().size(), 2u);
  EXPECT_FALSE(OwnPacks::Find(id)->damaged);
}

// --- Hostile and damaged files -----------------------------------------------------------------------

// A zip as a hostile file may have it: entries with any names and sizes,
// and central directory records that may claim sizes the data does not have.
struct RawEntry {
  std::string name;
  Bytes packed;
  // Written to both headers as it stands, so it may claim any size whatever the packed bytes hold.
  std::uint32_t unpackedSize;
  std::uint16_t method;
  std::uint32_t crc = 0;
};

// Writes the low byte first, as zip wants it: 0x0800 becomes 00 08. Bits above the lowest sixteen
// are dropped, so a name length or an entry count must stay below 65536.
void Put16(Bytes& o, std::uint32_t v) {
  o.push_back(v & 0xff);
  o.push_back((v >> 8) & 0xff);
}
// Low half first, so the signature 0x04034b50 comes out as the bytes 50 4b 03 04, which begin with
// "PK".
void Put32(Bytes& o, std::uint32_t v) {
  Put16(o, v & 0xffff);
  Put16(o, v >> 16);
}

// Builds the local headers with their data in one buffer and the central directory in another,
// then joins them and adds the end record. Nothing is checked or corrected on the way: names,
// sizes, methods and checksums go in as the entry gives them.
Bytes RawZip(const std::vector<RawEntry>& entries) {
  Bytes out, central;
  for (const RawEntry& e : entries) {
    // Taken before the local header is written, since the central record must point at the start
    // of that header.
    const auto offset = static_cast<std::uint32_t>(out.size());
    // Both headers share most fields in the same order, so one loop writes them and c switches on
    // what only the central record has.
    for (Bytes* b : {&out, &central}) {
      const bool c = b == &central;
      Put32(*b, c ? 0x02014b50 : 0x04034b50);
      if (c) Put16(*b, 20);
      Put16(*b, 20);
      Put16(*b, 0);
      Put16(*b, e.method);
      Put16(*b, 0);
      // The DOS date for 1 January 1980: day 1 in the low five bits and month 1 above them, 1 + 32
      // = 0x21. A fixed date keeps the bytes the same on every run.
      Put16(*b, 0x21);
      Put32(*b, e.crc);
      // The packed size is the true one, so a reader can step from entry to entry even when the
      // unpacked size beside it is false.
      Put32(*b, static_cast<std::uint32_t>(e.packed.size()));
      Put32(*b, e.unpackedSize);
      Put16(*b, static_cast<std::uint32_t>(e.name.size()));
      Put16(*b, 0);
      // Comment length, disk number and the two attribute fields are all zero; the offset of the
      // local header comes last, just before the name.
      if (c) {
        Put16(*b, 0);
        Put16(*b, 0);
        Put16(*b, 0);
        Put32(*b, 0);
        Put32(*b, offset);
      }
      b->insert(b->end(), e.name.begin(), e.name.end());
    }
    out.insert(out.end(), e.packed.begin(), e.packed.end());
  }
  // Must be read before the directory is appended, or it would point behind the directory.
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  // The end record: two disk numbers, the entry count for this disk and in all, the directory's
  // size and offset, and an empty comment.
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

// zlib wraps its output in a 2-byte header and a 4-byte checksum, but a zip entry of method 8
// holds the bare deflate data, so both are cut off. compress2 lowers size from the upper bound to
// the length really written, and the end is counted from that length, not from the buffer's.
Bytes Deflated(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes z(size);
  compress2(z.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
  return Bytes(z.begin() + 2, z.begin() + static_cast<long>(size) - 4);  // the raw deflate stream
}

std::uint32_t Crc(const Bytes& data) {
  return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One row of the table below. The name also becomes the test's suffix, so it must be unique and
// made of letters and digits.
struct Hostile {
  const char* name;
  // Makes the file from a good pack's entries.
  std::function<Bytes(std::vector<engine::ZipEntry> good)> make;
};

// gtest finds this by its name and prints the row's name in a failure instead of the raw bytes of
// the struct.
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class OwnPackHostile : public OwnPackShare, public ::testing::WithParamInterface<Hostile> {};

// Rebuilds the good pack with one more entry at the end. All entries are stored unpacked (method
// 0) with true sizes and checksums, so what is wrong is the added entry and not the zip around it.
Bytes WithExtra(std::vector<engine::ZipEntry> good, const std::string& name, Bytes data) {
  good.push_back({name, std::move(data)});
  std::vector<RawEntry> raw;
  for (const auto& e : good) raw.push_back({e.name, e.data, static_cast<std::uint32_t>(e.data.size()), 0, Crc(e.data)});
  return RawZip(raw);
}

// Swaps the content of the entry with this name. If no entry matches, the result is still a good
// pack, and the refusal test would fail on it.
Bytes Replaced(std::vector<engine::ZipEntry> good, const std::string& name, const Bytes& data) {
  for (auto& e : good)
    if (e.name == name) e.data = data;
  return engine::WriteZip(good);
}

// Gives the name of the first entry in the pictures folder, or an empty string if there is none.
std::string FirstPicture(const std::vector<engine::ZipEntry>& good) {
  for (const auto& e : good)
    if (e.name.rfind("pictures/", 0) == 0) return e.name;
  return "";
}
std::string FirstClip(const std::vector<engine::ZipEntry>& good) {
  for (const auto& e : good)
    if (e.name.rfind("audio/", 0) == 0) return e.name;
  return "";
}

// Runs once for each row: make a good pack, free its id, spoil the file and import it. Every row
// must end the same way, with one status, one message, one warning and an untouched folder.
TEST_P(OwnPackHostile, IsRefusedWholeWithNothingWritten) {
  const std::string id = Sample();
  const auto good = GoodEntries(id);
  ASSERT_TRUE(OwnPacks::DeletePack(id));  // the file's id is free: only its faults can refuse it
  const Bytes file = GetParam().make(good);
  // Taken after the deletion, so that only what the import does can make a difference.
  const auto before = Snapshot(Packs());
  log.Clear();
  // Replace rules out the question about a taken id, so IdExists cannot hide the refusal under
  // test.
  const OwnPackResult result = OwnPacks::ImportBytes(file, ImportChoice::Replace);
  EXPECT_EQ(result.status, OwnPackStatus::FileDamaged) << result.detail;
  EXPECT_EQ(result.messageKey, OwnPacks::kMessageFileDamaged);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << testsupport::Lines(log);
  // Snapshot lists regular files only, so an empty folder left behind would pass here; the
  // is_empty check below catches that.
  EXPECT_EQ(Snapshot(Packs()), before);
  EXPECT_TRUE(OwnPacks::List().empty());
  // The folder holds nothing more, not even something set aside.
  EXPECT_TRUE(fs::is_empty(Packs()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnPackHostile,
    ::testing::Values(
        Hostile{"NotAZip", [](auto) { return Bytes(5000, 0x37); }}, Hostile{"Empty", [](auto) { return Bytes{}; }},
        Hostile{"CutInHalf",
                [](auto good) {
                  Bytes b = engine::WriteZip(good);
                  // A zip's directory and end record stand at its end, so the first half has lost
                  // both.
                  b.resize(b.size() / 2);
                  return b;
                }},
        Hostile{"FlippedBit",
                [](auto good) {
                  Bytes b = engine::WriteZip(good);
                  b[b.size() / 3] ^= 0x04;
                  return b;
                }},
        Hostile{"PathUp", [](auto good) { return WithExtra(good, "../evil.png", Text("x")); }},
        Hostile{"PathUpInside", [](auto good) { return WithExtra(good, "pictures/../../evil", Text("x")); }},
        Hostile{"AbsolutePath", [](auto good) { return WithExtra(good, "/etc/evil", Text("x")); }},
        Hostile{"DriveLetter", [](auto good) { return WithExtra(good, "C:/evil", Text("x")); }},
        Hostile{"Backslashes", [](auto good) { return WithExtra(good, "pictures\\..\\..\\evil", Text("x")); }},
        Hostile{"EntryNotOfThePack", [](auto good) { return WithExtra(good, "pictures/w77.png", Text("x")); }},
        Hostile{"TwiceTheSameName", [](auto good) { return WithExtra(good, "pack.json", good[0].data); }},
        Hostile{"ZipBombByRatio",
                [](auto good) {
                  // 8 MB of zeros packs into some 8 KB.
                  const Bytes zeros(limits::kOwnPackEntryBytes, 0);
                  std::vector<RawEntry> raw;
                  for (const auto& e : good)
                    raw.push_back({e.name, e.data, static_cast<std::uint32_t>(e.data.size()), 0, Crc(e.data)});
                  // Size and checksum are true for this entry; what stands out is how little
                  // packed data claims to hold them.
                  raw.push_back(
                      {"pictures/bomb.png", Deflated(zeros), static_cast<std::uint32_t>(zeros.size()), 8, Crc(zeros)});
                  return RawZip(raw);
                }},
        Hostile{"ZipBombByTotal",
                [](auto good) {
                  // Entries that each claim just under the entry bound add up past the total.
                  std::vector<RawEntry> raw;
                  // The cases that use good[0] rely on the export putting pack.json first.
                  raw.push_back({"pack.json", good[0].data, static_cast<std::uint32_t>(good[0].data.size()), 0,
                                 Crc(good[0].data)});
                  // Seventy entries of 64 KB are about 4.4 MB of file, but at 8 MB claimed for
                  // each they add up to 560 MB. The packed bytes are filler, not a deflate stream.
                  for (int i = 0; i < 70; ++i)
                    raw.push_back({"pictures/b" + std::to_string(i) + ".png", Bytes(64 * 1024, 1),
                                   static_cast<std::uint32_t>(limits::kOwnPackEntryBytes), 8, 0});
                  return RawZip(raw);
                }},
        Hostile{"HundredMegabytePicture",
                [](auto good) {
                  std::vector<RawEntry> raw;
                  for (const auto& e : good) {
                    const bool picture = e.name == FirstPicture(good);
                    // The picture has 600 KB of filler but claims 100 MB, about 170 times as much.
                    // The other entries keep their true data, size and method.
                    raw.push_back({e.name, picture ? Bytes(600 * 1024, 7) : e.data,
                                   picture ? 100u * 1024 * 1024 : static_cast<std::uint32_t>(e.data.size()),
                                   static_cast<std::uint16_t>(picture ? 8 : 0), Crc(e.data)});
                  }
                  return RawZip(raw);
                }},
        Hostile{"PictureThatDoesNotDecode",
                [](auto good) { return Replaced(good, FirstPicture(good), Bytes(3000, 0x55)); }},
        Hostile{"PictureOver512",
                [](auto good) { return Replaced(good, FirstPicture(good), MakePng(700, 200, 1, 2, 3)); }},
        Hostile{"ClipThatDoesNotDecode",
                [](auto good) {
                  // The first four bytes are the mark of a real Ogg page, so looking at the start
                  // of the file alone would not find the fault.
                  Bytes ogg = Text("OggS");
                  ogg.resize(4000, 0x21);
                  return Replaced(good, FirstClip(good), ogg);
                }},
        Hostile{"ClipOver5s", [](auto good) { return Replaced(good, FirstClip(good), testsupport::LongClip()); }},
        Hostile{"TooManyEntries",
                [](auto good) {
                  // These come on top of the good entries, so the count is past the bound however
                  // many files the sample has.
                  for (int i = 0; i < limits::kOwnPackEntries + 1; ++i)
                    good.push_back({"audio/en/x" + std::to_string(i) + ".ogg", Text("x")});
                  return engine::WriteZip(good);
                }},
        Hostile{"BadJson", [](auto good) { return Replaced(good, "pack.json", Text("{\"id\": \"own-1\", ")); }},
        Hostile{"NoJson",
                [](auto good) {
                  // Drops pack.json, the first entry, and leaves the pictures and clips with
                  // nothing that describes them.
                  good.erase(good.begin());
                  return engine::WriteZip(good);
                }},
        Hostile{"ShippedId",
                [](auto good) {
                  auto j = nlohmann::json::parse(std::string(good[0].data.begin(), good[0].data.end()));
                  j["id"] = "animals";
                  return Replaced(good, "pack.json", Text(j.dump()));
                }},
        Hostile{"IdThatLeavesTheFolder",
                [](auto good) {
                  auto j = nlohmann::json::parse(std::string(good[0].data.begin(), good[0].data.end()));
                  // Begins like an own pack's id, so a check of the beginning alone would let it
                  // through to be used as a folder name.
                  j["id"] = "own-../../x";
                  return Replaced(good, "pack.json", Text(j.dump()));
                }},
        Hostile{"WordIdThatLeavesTheFolder",
                [](auto good) {
                  auto j = nlohmann::json::parse(std::string(good[0].data.begin(), good[0].data.end()));
                  // Word ids are part of the names of pictures and clips, so dots and slashes here
                  // would lead out of the pack's folder.
                  j["words"][0]["id"] = "../w1";
                  return Replaced(good, "pack.json", Text(j.dump()));
                }},
        Hostile{"TooManyWords",
                [](auto good) {
                  auto j = nlohmann::json::parse(std::string(good[0].data.begin(), good[0].data.end()));
                  // Added to the three words of the sample, so the pack ends up four over the
                  // bound.
                  for (int i = 0; i < limits::kOwnWordsPerPack + 1; ++i)
                    j["words"].push_back({{"id", "x" + std::to_string(i)}, {"texts", {{"en", "x"}}}});
                  return Replaced(good, "pack.json", Text(j.dump()));
                }},
        Hostile{"PictureNamedButMissing",
                [](auto good) {
                  std::erase_if(good, [&](const engine::ZipEntry& e) { return e.name == FirstPicture(good); });
                  return engine::WriteZip(good);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The command line ---------------------------------------------------------------------------------

TEST_F(OwnPackShare, TheCommandLineImportsSaysSoAndEndsWithAStatus) {
  const std::string id = Sample();
  const fs::path file = scratch.path() / "shared.lwpack";
  ASSERT_TRUE(OwnPacks::Export(id, file));
  // The game runs as a process of its own below, so this process lets go of the store first.
  OwnPacks::Close();
  testsupport::ScratchDir device;
  // Begins with a space because it is appended straight after the quoted file name or after
  // --keep-both.
  const std::string data =
      " --data-dir " + testsupport::Quoted(device.path()) + " --resources " + testsupport::Quoted(LW_RESOURCES_DIR);
  const auto first = testsupport::RunGame("--import-pack " + testsupport::Quoted(file) + data);
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("imported the pack \"Our house\" as " + id), std::string::npos) << first.output;
  const auto again = testsupport::RunGame("--import-pack " + testsupport::Quoted(file) + data);
  // Status 3 is kept for an id already there, and the output names the option that settles it; a
  // file that cannot be imported gives 1, as the damaged and the missing one show.
  EXPECT_EQ(again.status, 3) << again.output;
  EXPECT_NE(again.output.find("--keep-both"), std::string::npos) << again.output;
  const auto both = testsupport::RunGame("--import-pack " + testsupport::Quoted(file) + " --keep-both" + data);
  EXPECT_EQ(both.status, 0) << both.output;
  const fs::path bad = scratch.path() / "bad.lwpack";
  testsupport::WriteBytes(bad, Bytes(100, 1));
  const auto refused = testsupport::RunGame("--import-pack " + testsupport::Quoted(bad) + data);
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find("cannot import"), std::string::npos) << refused.output;
  const auto missing = testsupport::RunGame("--import-pack " + testsupport::Quoted(scratch.path() / "none") + data);
  EXPECT_EQ(missing.status, 1) << missing.output;
  // Without --import-pack the option has nothing to act on, and this ends with 2, apart from the
  // statuses of an import.
  EXPECT_EQ(testsupport::RunGame("--keep-both").status, 2);

  // Opens the folder the game wrote to, so the checks see what is on disk. Two packs means that
  // the asked, refused and missing runs added nothing.
  OwnPacks::Open(device.path());
  ASSERT_EQ(OwnPacks::List().size(), 2u);
  EXPECT_EQ(OwnPacks::List()[0].id, id);
  EXPECT_NE(OwnPacks::List()[1].names.at("en"), "Our house");
  EXPECT_NE(OwnPacks::List()[1].names.at("en").find("(copy)"), std::string::npos) << "marked in the player's words";
}

}  // namespace
