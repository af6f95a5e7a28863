/*
 * Tests the store of own packs against the disk: what it writes, what it refuses and what it reads
 * back. The tests share a fixture with a scratch folder and a log capture, and compare the store's
 * answers with the files themselves. Two tables run one body over many cases, one for calls that
 * must change nothing and one for packs harmed while the store is closed. The last test kills a
 * saving process again and again, and checks after each kill that the pack still reads whole.
 */
#include "packs/OwnPacks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "TestSupport.h"
#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "engine/log/Log.h"
#include "engine/platform/Limits.h"
#include "engine/resources/ResourceStore.h"
#include "packs/OwnPackSupport.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;
namespace limits = engine::limits;
using testsupport::MakePng;
using testsupport::Snapshot;

// The store is static, so each test starts by opening it on a scratch folder of its own. A Close
// and an Open within a test stand for a restart of the game.
class OwnPacksTest : public ::testing::Test {
 protected:
  void SetUp() override { OwnPacks::Open(scratch.path()); }
  fs::path Packs() const { return scratch.path() / "packs"; }
  // A pack with `n` words, each with a picture and an English clip.
  std::string PackWithWords(int n) {
    const std::string id = OwnPacks::CreatePack({{"en", "Garden"}, {"pt", "Jardim"}}).id;
    for (int i = 0; i < n; ++i) {
      const std::string word = OwnPacks::AddWord(id, {{"en", "rose" + std::to_string(i)}}).id;
      // The green part sets the pictures apart: 0 for the first word, 40 for the second. It would
      // wrap past 255 from the eighth word on, where 7 times 40 is 280.
      EXPECT_TRUE(OwnPacks::SavePicture(id, word, MakePng(64, 48, 200, static_cast<std::uint8_t>(40 * i), 90)));
      EXPECT_TRUE(OwnPacks::SaveClip(id, word, "en", testsupport::ShortClip()));
    }
    return id;
  }

  testsupport::ScratchDir scratch;
  engine::LogCapture log;
};

// Makes changes of many kinds to one pack, then checks the result in memory, on disk and after a
// reopening, which must all agree.
TEST_F(OwnPacksTest, EveryChangeIsOnDiskAndReadsBackTheSameAfterReopening) {
  const OwnPackResult made = OwnPacks::CreatePack({{"en", "Grandma's garden"}, {"de", "Omas Garten"}});
  ASSERT_TRUE(made) << made.detail;
  const std::string id = made.id;
  EXPECT_EQ(id.rfind(OwnPacks::kIdPrefix, 0), 0u);
  const std::string rose = OwnPacks::AddWord(id, {{"en", "rose"}, {"fr", "rose"}}).id;
  const std::string tulip = OwnPacks::AddWord(id, {{"en", "tulip"}}).id;
  const std::string daisy = OwnPacks::AddWord(id, {{"en", "daisy"}}).id;
  ASSERT_FALSE(rose.empty());
  ASSERT_TRUE(OwnPacks::SetWordTexts(id, tulip, {{"en", "tulip"}, {"it", "tulipano"}}));
  // Turns rose, tulip, daisy into daisy, rose, tulip. With tulip deleted further down, daisy and
  // rose are left in that order.
  ASSERT_TRUE(OwnPacks::MoveWord(id, daisy, 0));
  ASSERT_TRUE(OwnPacks::SavePicture(id, rose, MakePng(512, 384, 220, 30, 60)));
  ASSERT_TRUE(OwnPacks::SaveClip(id, rose, "en", testsupport::WordClip()));
  ASSERT_TRUE(OwnPacks::SaveClip(id, rose, "ja", testsupport::ShortClip()));
  ASSERT_TRUE(OwnPacks::DeleteClip(id, rose, "ja"));
  ASSERT_TRUE(OwnPacks::SetCover(id, rose));
  // A rename replaces the whole set of names, so the German name given at creation is gone
  // afterwards.
  ASSERT_TRUE(OwnPacks::RenamePack(id, {{"en", "The garden"}}));
  ASSERT_TRUE(OwnPacks::DeleteWord(id, tulip));

  // A copy, since it has to outlast the Close below and be compared with what the next Open reads.
  const OwnPack expected = *OwnPacks::Find(id);
  EXPECT_EQ(expected.names, (std::map<std::string, std::string>{{"en", "The garden"}}));
  ASSERT_EQ(expected.words.size(), 2u);
  EXPECT_EQ(expected.words[0].id, daisy);
  EXPECT_EQ(expected.words[1].id, rose);
  EXPECT_TRUE(expected.words[1].hasPicture);
  EXPECT_EQ(expected.words[1].clips, std::set<std::string>{"en"});
  EXPECT_EQ(expected.CoverWord(), rose);
  EXPECT_FALSE(expected.damaged) << expected.damage;
  EXPECT_TRUE(fs::exists(OwnPacks::PicturePath(id, rose)));
  EXPECT_TRUE(fs::exists(Packs() / id / "pictures" / (rose + "_thumb.png")));
  EXPECT_FALSE(fs::exists(OwnPacks::ClipPath(id, rose, "ja"))) << "a deleted clip's file goes";

  OwnPacks::Close();
  OwnPacks::Open(scratch.path());
  ASSERT_EQ(OwnPacks::List().size(), 1u);
  EXPECT_EQ(OwnPacks::List()[0], expected);
  // Word ids are never given twice in a pack, also after a reopening.
  const std::string next = OwnPacks::AddWord(id, {{"en", "lily"}}).id;
  // tulip is the id to watch: its word is deleted, so an id chosen only by looking at the
  // remaining words could give it out again.
  EXPECT_NE(next, tulip);
  EXPECT_NE(next, daisy);
  EXPECT_NE(next, rose);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(OwnPacksTest, PacksAreListedOldestFirstAndDeletedWhole) {
  const std::string a = OwnPacks::CreatePack({{"en", "A"}}).id;
  const std::string b = OwnPacks::CreatePack({{"en", "B"}}).id;
  const std::string c = OwnPacks::CreatePack({{"en", "C"}}).id;
  // Deleting the middle pack shows that the order of the others holds across the gap and the
  // reopening.
  ASSERT_TRUE(OwnPacks::DeletePack(b));
  EXPECT_FALSE(fs::exists(Packs() / b));
  OwnPacks::Close();
  OwnPacks::Open(scratch.path());
  std::vector<std::string> ids;
  for (const OwnPack& pack : OwnPacks::List()) ids.push_back(pack.id);
  EXPECT_EQ(ids, (std::vector<std::string>{a, c}));
}

struct Refusal {
  const char* name;
  OwnPackStatus status;
  const char* key;
  // Gets the ids of a healthy pack and of its one word, so a row spoils only the argument it is
  // about.
  std::function<OwnPackResult(const std::string& pack, const std::string& word)> call;
};

// Lets gtest print the row's name in a failure instead of the bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class OwnPackRefusals : public OwnPacksTest, public ::testing::WithParamInterface<Refusal> {};

// Each refusal says why in the player's words (its key), writes one line to
// the log, and leaves every file as it was.
TEST_P(OwnPackRefusals, SayWhyAndChangeNothing) {
  const std::string id = PackWithWords(1);
  const std::string word = OwnPacks::Find(id)->words[0].id;
  const auto before = Snapshot(Packs());
  // Kept beside the snapshot of the files, because a refused call must leave the pack in memory as
  // it was too.
  const OwnPack packBefore = *OwnPacks::Find(id);
  // Drops what the setup may have logged, so that the one warning counted below comes from the
  // refused call.
  log.Clear();
  const OwnPackResult result = GetParam().call(id, word);
  EXPECT_EQ(result.status, GetParam().status) << result.detail;
  EXPECT_EQ(result.messageKey, GetParam().key);
  EXPECT_FALSE(result.detail.empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_EQ(Snapshot(Packs()), before);
  EXPECT_EQ(*OwnPacks::Find(id), packBefore);
}

// One character over the bound. It is plain ASCII, so the count is the same in bytes and in
// characters. The rows below use it without a capture because it stands at namespace scope.
const std::string kLong(limits::kWordCharacters + 1, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, OwnPackRefusals,
    ::testing::Values(
        Refusal{"UnknownLanguage", OwnPackStatus::BadLanguage, OwnPacks::kMessageMissing,
                [](auto& p, auto& w) {
                  return OwnPacks::SetWordTexts(p, w, {{"xx", "rose"}});
                }},
        Refusal{"TextTooLong", OwnPackStatus::TextTooLong, OwnPacks::kMessageTextTooLong,
                [](auto& p, auto&) {
                  return OwnPacks::AddWord(p, {{"en", kLong}});
                }},
        Refusal{"NameTooLong", OwnPackStatus::TextTooLong, OwnPacks::kMessageTextTooLong,
                [](auto& p, auto&) {
                  return OwnPacks::RenamePack(p, {{"en", kLong}});
                }},
        Refusal{"NoSuchPack", OwnPackStatus::NoSuchPack, OwnPacks::kMessageMissing,
                [](auto&, auto& w) { return OwnPacks::SavePicture("own-none", w, MakePng(8, 8, 1, 2, 3)); }},
        Refusal{"NoSuchWord", OwnPackStatus::NoSuchWord, OwnPacks::kMessageMissing,
                [](auto& p, auto&) { return OwnPacks::SaveClip(p, "w99", "en", testsupport::ShortClip()); }},
        Refusal{"PictureNotAPng", OwnPackStatus::PictureUnreadable, OwnPacks::kMessagePictureUnreadable,
                [](auto& p, auto& w) { return OwnPacks::SavePicture(p, w, std::vector<std::uint8_t>(2000, 0x41)); }},
        Refusal{"PictureTruncated", OwnPackStatus::PictureUnreadable, OwnPacks::kMessagePictureUnreadable,
                [](auto& p, auto& w) {
                  auto png = MakePng(64, 64, 9, 9, 9);
                  // The first half still starts with a valid PNG signature, so the fault shows
                  // only once the picture is read further.
                  png.resize(png.size() / 2);
                  return OwnPacks::SavePicture(p, w, png);
                }},
        Refusal{"PictureOver512", OwnPackStatus::PictureTooLarge, OwnPacks::kMessagePictureTooLarge,
                [](auto& p, auto& w) { return OwnPacks::SavePicture(p, w, MakePng(600, 300, 9, 9, 9)); }},
        Refusal{"PictureOver40MB", OwnPackStatus::PictureTooLarge, OwnPacks::kMessagePictureTooLarge,
                [](auto& p, auto& w) {
                  // One byte over the bound and all zeros, so it is no picture either. The
                  // expected status is too large, not unreadable, so the size has to be judged
                  // before the content.
                  return OwnPacks::SavePicture(p, w, std::vector<std::uint8_t>(limits::kOwnPictureInBytes + 1, 0));
                }},
        Refusal{"ClipNotOgg", OwnPackStatus::ClipUnreadable, OwnPacks::kMessageClipUnreadable,
                [](auto& p, auto& w) { return OwnPacks::SaveClip(p, w, "en", MakePng(8, 8, 1, 1, 1)); }},
        Refusal{"ClipDamaged", OwnPackStatus::ClipUnreadable, OwnPacks::kMessageClipUnreadable,
                [](auto& p, auto& w) {
                  auto ogg = testsupport::WordClip();
                  // The first 200 bytes keep the Ogg mark at the start but lose nearly all the
                  // sound.
                  ogg.resize(200);
                  return OwnPacks::SaveClip(p, w, "en", ogg);
                }},
        Refusal{"ClipOver5s", OwnPackStatus::ClipTooLong, OwnPacks::kMessageClipTooLong,
                [](auto& p, auto& w) { return OwnPacks::SaveClip(p, w, "de", testsupport::LongClip()); }},
        Refusal{"ClipUnknownLanguage", OwnPackStatus::BadLanguage, OwnPacks::kMessageMissing,
                [](auto& p, auto& w) { return OwnPacks::SaveClip(p, w, "ko", testsupport::ShortClip()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OwnPacksTest, FiftyPacksAndAHundredWordsArePlainLimits) {
  // Fills the store exactly to its bound; every one of these must succeed, so the next creation is
  // the first one over.
  for (int i = 0; i < limits::kOwnPacks; ++i) ASSERT_TRUE(OwnPacks::CreatePack({{"en", "P" + std::to_string(i)}}));
  const OwnPackResult full = OwnPacks::CreatePack({{"en", "one more"}});
  EXPECT_EQ(full.status, OwnPackStatus::PacksFull);
  EXPECT_EQ(full.messageKey, OwnPacks::kMessagePacksFull);
  EXPECT_EQ(OwnPacks::List().size(), static_cast<size_t>(limits::kOwnPacks));

  const std::string id = OwnPacks::List()[0].id;
  // The same text each time: words in a pack may share a text, and only their number counts here.
  for (int i = 0; i < limits::kOwnWordsPerPack; ++i) ASSERT_TRUE(OwnPacks::AddWord(id, {{"en", "w"}}));
  const OwnPackResult words = OwnPacks::AddWord(id, {{"en", "w"}});
  EXPECT_EQ(words.status, OwnPackStatus::WordsFull);

  // The player reads them in the UI language, with the numbers of the table.
  engine::ResourceStore::SetRoot(LW_RESOURCES_DIR);
  LanguageManager::Init();
  ResourcesManager::SetLanguage("de");
  // The expected number is written out, so changing the limit means changing this check as well.
  EXPECT_NE(OwnPacks::Message(full).find("50"), std::string::npos) << OwnPacks::Message(full);
  EXPECT_NE(OwnPacks::Message(full).find("Familienpakete"), std::string::npos) << OwnPacks::Message(full);
  ResourcesManager::SetLanguage("ja");
  EXPECT_NE(OwnPacks::Message(words).find("100"), std::string::npos) << OwnPacks::Message(words);
  // The pack is already full here, so the text is not the only thing wrong with this call.
  // Whichever message comes back, its placeholder must have been filled in.
  EXPECT_EQ(OwnPacks::Message(OwnPacks::AddWord(id, {{"en", kLong}})).find("{n}"), std::string::npos);
}

// --- Damaged packs ------------------------------------------------------------------------------

struct Damage {
  const char* name;
  // Gets the pack's own folder and changes its files directly, behind the store's back.
  std::function<void(const fs::path& pack)> harm;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Runs the test below once for each kind of harm, on the same fixture as the plain store tests.
class OwnPackDamage : public OwnPacksTest, public ::testing::WithParamInterface<Damage> {};

// A harmed pack is listed damaged, with one warning naming it; the pack
// beside it reads whole.
TEST_P(OwnPackDamage, IsListedDamagedWithOneWarningAndHarmsNoOtherPack) {
  const std::string harmed = PackWithWords(2);
  const std::string fine = PackWithWords(2);
  const OwnPack fineBefore = *OwnPacks::Find(fine);
  // Closed before the harm, so that the damage has to be found by reading the folder at the next
  // Open.
  OwnPacks::Close();
  GetParam().harm(Packs() / harmed);
  log.Clear();
  OwnPacks::Open(scratch.path());
  ASSERT_EQ(OwnPacks::List().size(), 2u);
  const OwnPack* bad = OwnPacks::Find(harmed);
  ASSERT_TRUE(bad);
  EXPECT_TRUE(bad->damaged);
  EXPECT_FALSE(bad->damage.empty());
  // Read together with the next check: one warning names the harmed pack and there is one warning
  // in all, so they are the same line and the other pack caused none.
  EXPECT_EQ(log.Count(harmed, engine::LogLevel::Warning), 1) << testsupport::Lines(log);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << testsupport::Lines(log);
  EXPECT_EQ(*OwnPacks::Find(fine), fineBefore);
  // Nor can it be shared as it is.
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(OwnPacks::ExportBytes(harmed, bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnPackDamage,
    ::testing::Values(Damage{"BadJson",
                             [](const fs::path& p) {
                               // An object whose first key never ends, so the parser runs out of
                               // text.
                               testsupport::WriteBytes(p / "pack.json", {'{', '"'});
                             }},
                      Damage{"NoJson", [](const fs::path& p) { fs::remove(p / "pack.json"); }},
                      Damage{"MissingPicture",
                             [](const fs::path& p) {
                               // Takes the first full-size picture it meets and stops. Directory
                               // order is not fixed, so it may belong to either word. Leaving the
                               // loop at once also avoids walking on through a folder that has
                               // just changed.
                               for (auto& e : fs::directory_iterator(p / "pictures"))
                                 if (e.path().filename().string().find("_thumb") == std::string::npos) {
                                   fs::remove(e.path());
                                   break;
                                 }
                             }},
                      Damage{"TruncatedPicture",
                             [](const fs::path& p) {
                               auto png = testsupport::ReadBytes(p / "pictures" / "w1.png");
                               // The last 20 bytes cover the 12-byte IEND chunk that closes a PNG
                               // and 8 bytes of what stands before it.
                               png.resize(png.size() - 20);
                               testsupport::WriteBytes(p / "pictures" / "w1.png", png);
                             }},
                      Damage{"FlippedBitInClip",
                             [](const fs::path& p) {
                               auto ogg = testsupport::ReadBytes(p / "audio" / "en" / "w2.ogg");
                               // Flips one bit in the middle and leaves the length alone. Each Ogg
                               // page carries a checksum, so such a change can be found although
                               // the file still starts and ends as it should.
                               ogg[ogg.size() / 2] ^= 0x10;
                               testsupport::WriteBytes(p / "audio" / "en" / "w2.ogg", ogg);
                             }},
                      Damage{"ClipGone", [](const fs::path& p) { fs::remove(p / "audio" / "en" / "w1.ogg"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Killed mid-save ------------------------------------------------------------------------------

// A child process saves words (a text, a picture, a clip each) in a loop and
// says on a pipe how many it has finished; it is killed at random moments,
// 200 times. Every time, the pack then reads whole, and holds every word the
// child had finished, plus at most the one it was saving.
TEST_F(OwnPacksTest, AKillAtAnyMomentLosesAtMostTheWordBeingSaved) {
  const std::string id = OwnPacks::CreatePack({{"en", "Killed"}}).id;
  const auto picture = MakePng(32, 32, 10, 120, 200);
  const auto clip = testsupport::ShortClip();
  // The fixed seed gives the same waiting times on every run. Where a kill lands still depends on
  // the machine.
  std::mt19937 random(7);
  int finished = 0;  // words the children have reported done, in all
  int kills = 0;
  for (int round = 0; round < 200; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child gets a copy of finished as it stands now, and counts on from there.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      OwnPacks::Open(scratch.path());
      // The word the last child was saving when it died is finished first,
      // as the editor would on its next start.
      if (const OwnPack* pack = OwnPacks::Find(id); !pack->words.empty()) {
        // A copy, because the saves that follow change the pack that the pointer leads to.
        const OwnWord last = pack->words.back();
        if (!last.hasPicture) OwnPacks::SavePicture(id, last.id, picture);
        if (!last.clips.count("en")) OwnPacks::SaveClip(id, last.id, "en", clip);
        const int n = std::stoi(last.texts.at("en"));
        // Reports the word even if it was already complete, since the last child may have died
        // after saving the clip but before saying so. _exit ends the child without running the
        // test program's own exit handlers.
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
      }
      // No condition ends this loop: the child goes on until it is killed or a write to the pipe
      // fails.
      for (int n = finished + 1;; ++n) {
        const OwnPack* pack = OwnPacks::Find(id);
        // Skips a number that is on disk already. With 12 reported and 13 left half saved, 13 is
        // completed above, so the loop passes over it and goes on with 14.
        if (!pack->words.empty() && std::stoi(pack->words.back().texts.at("en")) >= n) continue;
        // Keeps the pack below its limit of words. Taking the oldest from the front leaves the
        // numbers an unbroken run.
        if (pack->words.size() >= 90) OwnPacks::DeleteWord(id, pack->words.front().id);
        const std::string word = OwnPacks::AddWord(id, {{"en", std::to_string(n)}}).id;
        OwnPacks::SavePicture(id, word, picture);
        OwnPacks::SaveClip(id, word, "en", clip);
        // Sent only after text, picture and clip are all saved, so a reported number is a promise
        // that the whole word is on disk.
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
      }
    }
    // The parent must give up its own writing end, or the reads below would wait for ever instead
    // of seeing the end of the pipe once the child is dead.
    close(fds[1]);
    // Mostly within one write, now and then long enough for words to be finished.
    const bool longRun = std::bernoulli_distribution(0.15)(random);
    // About 30 of the 200 rounds wait 40 to 120 ms; the others wait 0.5 to 20 ms, so that kills
    // also fall close to the start.
    const int micros = longRun ? std::uniform_int_distribution<int>(40000, 120000)(random)
                               : std::uniform_int_distribution<int>(500, 20000)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that left through _exit does not count as a kill, and the total is checked at the
    // end.
    if (WIFSIGNALED(status)) ++kills;
    // What the child wrote stays in the pipe after its death. Writes this small are not split, so
    // each read gives a whole number, and the last one stands. With no report, finished keeps its
    // old value.
    for (int n; read(fds[0], &n, sizeof n) == sizeof n;) finished = n;
    close(fds[0]);

    OwnPacks::Open(scratch.path());
    const OwnPack* pack = OwnPacks::Find(id);
    ASSERT_TRUE(pack) << "round " << round;
    ASSERT_FALSE(pack->damaged) << "round " << round << ": " << pack->damage;
    // The words are a run of numbers; a finished one has its picture and clip.
    int last = 0;
    for (size_t i = 0; i < pack->words.size(); ++i) {
      const OwnWord& word = pack->words[i];
      const int n = std::stoi(word.texts.at("en"));
      // The first word can have any number, because older ones are deleted from the front; from
      // the second on there must be no gap.
      if (i > 0) {
        ASSERT_EQ(n, last + 1) << "round " << round;
      }
      last = n;
      // Only reported words have to be complete. The one after them may lack its picture or its
      // clip.
      if (n <= finished) {
        ASSERT_TRUE(word.hasPicture) << "round " << round << " word " << n;
        ASSERT_EQ(word.clips.count("en"), 1u) << "round " << round << " word " << n;
      }
    }
    ASSERT_GE(last, finished) << "round " << round << ": a finished word was lost";
    // One more than reported is allowed: the word being saved at the kill, or one that was saved
    // but not yet reported.
    ASSERT_LE(last, finished + 1) << "round " << round;
    OwnPacks::Close();
  }
  // Guards against a test that passes for nothing: if the children saved no words, all the checks
  // above would hold trivially.
  EXPECT_GT(finished, 10) << "the children got words saved";
  EXPECT_GT(kills, 150) << "most rounds ended by a kill";
  // No temporary files or half-made folders are left once the store opens.
  OwnPacks::Open(scratch.path());
  for (const auto& [path, bytes] : Snapshot(Packs())) EXPECT_EQ(path.find(".tmp."), std::string::npos) << path;
}

}  // namespace
