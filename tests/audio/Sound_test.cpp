// Sounds through the audio service on the headless device: the registry and
// its sweep, unique and interrupting sounds, clip counting, Reset, sounds
// made paused, the NewSound forms, and missing or broken clips.
#include "audio/Sound.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "audio/AudioManager.h"
#include "audio/AudioServiceTestSupport.h"
#include "engine/scene/ActionList.h"

using namespace lw;

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Measures time in frames: the timed clips are whole multiples of kFrameSamples, so each frame
// moves a playing sound by a known fraction. NewSound puts a sound into AudioManager::sounds,
// where it is stepped every frame; at its end it gives up its source, its id and its share of the
// clip, and the sweep drops the entry one frame later. The list, Sound::uniques and
// Sound::usedClips are static and shared by all sounds, so the tests check them beside the sound
// itself. InterruptTest starts from the same fixture with several sounds already under way.
class SoundTest : public testsupport::AudioServiceTest {
 protected:
  void SetUp() override {
    AudioServiceTest::SetUp();
    PutClip("Audio/fx_tap", 3 * kFrameSamples);  // three frames long
    PutClip("Audio/fx_long", 10 * kFrameSamples);
    // The sweep test expects no AudioSource at all on the container once its sound is gone, so
    // this root must not put any of its own there.
    BuildRoot({});
  }
  // The type of the fifth argument picks the NewSound form: an int is the unique id, a bool is the
  // loop flag. `unique` must therefore stay an int. Language -1 means the current UI language.
  std::shared_ptr<Sound> Tap(int unique = -1, SoundCallback callback = {}) {
    return AudioManager::NewSound("fx_tap", AssetsPath::Audio, true, -1, unique, std::move(callback));
  }
};

TEST_F(SoundTest, PlaysItsClipOutThenIsSweptFromTheRegistry) {
  int calls = 0;
  Sound* calledWith = nullptr;
  auto sound = Tap(-1, [&](Sound& s) {
    ++calls;
    calledWith = &s;
  });
  ASSERT_TRUE(sound);
  ASSERT_TRUE(sound->source);
  EXPECT_EQ(sound->source->gameObject(), AudioManager::instanceObject.Get()) << "its source is on the container";
  EXPECT_TRUE(sound->playing());
  EXPECT_TRUE(Registered(sound));
  EXPECT_FLOAT_EQ(sound->progress(), 0);

  Frames(1);
  EXPECT_FLOAT_EQ(sound->progress(), 1.0f / 3);
  Frames(1);
  EXPECT_FLOAT_EQ(sound->progress(), 2.0f / 3);
  EXPECT_FALSE(sound->finished());
  EXPECT_EQ(calls, 0);

  Frames(1);  // the last samples are mixed; the step sees the end
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calledWith, sound.get());
  EXPECT_FALSE(sound->source) << "the source is let go at the end";
  EXPECT_TRUE(sound->finished());
  EXPECT_FLOAT_EQ(sound->progress(), 1);
  EXPECT_TRUE(Registered(sound)) << "the sweep removes it in the next frame";

  // The registry lets go of its pointer here, but the test's own shared_ptr keeps the Sound alive,
  // so its state can still be read afterwards.
  Frames(1);
  EXPECT_FALSE(Registered(sound));
  EXPECT_TRUE(AudioManager::instanceObject->GetComponents<engine::AudioSource>().empty())
      << "the source object is destroyed";
  Frames(5);
  EXPECT_EQ(calls, 1) << "the callback runs once";
}

TEST_F(SoundTest, EntriesWithoutASourceLeaveAndSoundsMadeDuringTheSweepWaitForTheNextFrame) {
  std::shared_ptr<Sound> madeInCallback;
  auto first = Tap(-1, [&](Sound&) {
    madeInCallback = AudioManager::NewSound("fx_long", AssetsPath::Audio);
    // At its end already: if the sweep stepped it in this frame it would end now.
    madeInCallback->source->SetTimeSamples(madeInCallback->clip->samples());
  });
  // The null lies between `first` and `after` in the list, so the walk has to erase it and still
  // reach the entry behind it, which then shows 3 of its 10 frames.
  AudioManager::sounds.push_back(nullptr);  // an empty entry is dropped, the walk goes on
  auto after = AudioManager::NewSound("fx_long", AssetsPath::Audio);
  Frames(3);
  ASSERT_TRUE(madeInCallback);
  EXPECT_FALSE(madeInCallback->hasEnded()) << "made during the sweep: not stepped in that frame";
  EXPECT_EQ(std::count(AudioManager::sounds.begin(), AudioManager::sounds.end(), nullptr), 0);
  EXPECT_FLOAT_EQ(after->highestProgress, 0.3f) << "the entry behind the empty one was stepped";
  Frames(1);
  EXPECT_TRUE(madeInCallback->hasEnded());
}

TEST_F(SoundTest, ASecondRequestWithAHeldUniqueIdPlaysNothingUntilTheFirstHasFinished) {
  auto first = Tap(77);
  ASSERT_TRUE(first);
  EXPECT_TRUE(HoldsId(77));
  const size_t registered = AudioManager::sounds.size();
  EXPECT_EQ(Tap(77), nullptr);
  EXPECT_EQ(AudioManager::sounds.size(), registered) << "nothing was made";
  EXPECT_TRUE(Tap(78)) << "another id plays alongside";

  // The clip is three frames long: after two the id is still held, and the third ends the sound
  // and frees the id at once. The sweep comes a frame later, so a successor can start while the
  // old entry is still in the list.
  Frames(2);
  EXPECT_EQ(Tap(77), nullptr) << "still held while the first plays";
  Frames(1);
  EXPECT_FALSE(HoldsId(77)) << "released when the first finished";
  auto next = Tap(77);
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->playing());
}

// Ids of zero and below are never entered in Sound::uniques, which is what lets -1 serve as the
// default for sounds that may overlap freely.
TEST_F(SoundTest, IdsAtOrBelowZeroNeverBlock) {
  for (int id : {-1, 0, -77}) {
    auto a = Tap(id), b = Tap(id), c = Tap(id);
    ASSERT_TRUE(a && b && c) << "id " << id;
    EXPECT_TRUE(a->playing() && b->playing() && c->playing()) << "id " << id;
    EXPECT_TRUE(Sound::uniques.empty()) << "id " << id;
  }
}

TEST_F(SoundTest, TwoSoundsOnOneClipUnloadItOnceAfterTheLast) {
  auto first = Tap();
  Frames(1);
  auto second = Tap();
  // Kept as the key into usedClips for the rest of the test. The count goes from 2 to 1 when the
  // first sound ends in frame 3, and in frame 4 the entry is erased, not left at 0.
  const auto clip = first->clip;
  ASSERT_EQ(second->clip, clip) << "one clip, shared through the cache";
  EXPECT_EQ(Sound::usedClips.at(clip), 2);

  Frames(2);  // the first ends
  ASSERT_TRUE(first->hasEnded());
  EXPECT_EQ(Sound::usedClips.at(clip), 1);
  EXPECT_TRUE(ResourcesManager::loadedAssets().count("Audio/fx_tap")) << "still loaded for the second";
  EXPECT_FALSE(second->hasEnded());

  Frames(1);  // the second ends
  ASSERT_TRUE(second->hasEnded());
  EXPECT_EQ(Sound::usedClips.count(clip), 0u);
  EXPECT_EQ(ResourcesManager::loadedAssets().count("Audio/fx_tap"), 0u) << "handed back to the cache";
  const auto paths = engine::ResourceStore::LoadedPaths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Audio/fx_tap"), 0) << "and released by the store";
}

TEST_F(SoundTest, ALoopingSoundIsNeverFinishedNorSwept) {
  auto sound = AudioManager::NewSound("fx_tap", AssetsPath::Audio, true, -1, true);
  ASSERT_TRUE(sound->loop);
  // The position falls back to the start every third frame. For a sound that does not loop such a
  // fall counts as the end, as ResetIsTakenAsTheEnd shows, so the loop flag has to be what keeps
  // this one alive.
  for (int frame = 0; frame < 12; ++frame) {
    Frames(1);
    EXPECT_FALSE(sound->finished());
    EXPECT_TRUE(sound->playing());
  }
  EXPECT_TRUE(Registered(sound));
  EXPECT_TRUE(sound->source->loop()) << "its source loops";
  EXPECT_FLOAT_EQ(sound->progress(), 0) << "twelve frames are four times round a three-frame clip";
}

TEST_F(SoundTest, ResetIsTakenAsTheEnd) {
  int calls = 0;
  auto sound = AudioManager::NewSound("fx_long", AssetsPath::Audio, true, -1, -1, [&](Sound&) { ++calls; });
  Frames(4);
  EXPECT_FLOAT_EQ(sound->progress(), 0.4f);
  // Reset only moves the position. The sound ends in the next step, which finds it below the 0.4
  // already reached, and that end runs the callback like any other.
  sound->Reset();
  EXPECT_FLOAT_EQ(sound->progress(), 0);
  Frames(1);
  EXPECT_TRUE(sound->hasEnded()) << "the position went back: the sound is over";
  EXPECT_EQ(calls, 1);
}

TEST_F(SoundTest, ASoundMadeWithPlayFalseStaysRegisteredPausedAtTheStart) {
  auto sound = AudioManager::NewSound("fx_tap", AssetsPath::Audio, false);
  ASSERT_TRUE(sound);
  // Ten frames are well past the three the clip lasts, so time must not count while the sound is
  // paused, and a progress of 0 without playing must not be taken for an end.
  Frames(10);
  EXPECT_TRUE(Registered(sound));
  EXPECT_FALSE(sound->playing());
  EXPECT_FLOAT_EQ(sound->progress(), 0);
  EXPECT_FALSE(sound->hasEnded());

  sound->SetPlaying(true);
  Frames(1);
  EXPECT_FLOAT_EQ(sound->progress(), 1.0f / 3);
}

TEST_F(SoundTest, PausingAndResumingKeepsThePosition) {
  auto sound = AudioManager::NewSound("fx_long", AssetsPath::Audio);
  Frames(2);
  sound->SetPlaying(false);
  // The five paused frames add nothing: 2 of 10 frames before the pause and 1 after it give 0.3.
  Frames(5);
  EXPECT_FLOAT_EQ(sound->progress(), 0.2f);
  EXPECT_TRUE(Registered(sound));
  sound->SetPlaying(true);
  Frames(1);
  EXPECT_FLOAT_EQ(sound->progress(), 0.3f);
}

// --- Interrupting sounds ----------------------------------------------------------------

class InterruptTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    PutClip("Audio/very_good", 2 * kFrameSamples);
    a = AudioManager::NewSound("fx_long", AssetsPath::Audio);
    b = AudioManager::NewSound("fx_long", AssetsPath::Audio);
    paused = AudioManager::NewSound("fx_long", AssetsPath::Audio, false);
    // One frame passes before the interruption, so `a` and `b` are held at 0.1 and not at 0. A
    // sound that was restarted instead of resumed would then show a different progress.
    Frames(1);
    praise = AudioManager::NewSound("very_good", AssetsPath::Audio, true, -1, false, true);
  }
  std::shared_ptr<Sound> a, b, paused, praise;
};

TEST_F(InterruptTest, AnInterruptingSoundHoldsEveryOtherPlayingSound) {
  ASSERT_TRUE(praise->playing());
  for (auto* held : {a.get(), b.get()}) {
    EXPECT_TRUE(held->interrupted);
    EXPECT_FALSE(held->playing());
  }
  EXPECT_FALSE(paused->interrupted) << "a sound that was not playing is left alone";
  // `paused` was not playing when the praise began, so it is not recorded, and the later release
  // cannot start it by mistake. The entries are weak pointers: the list does not keep the held
  // sounds alive, and they must be locked before use.
  ASSERT_EQ(praise->interruptedSounds.size(), 2u);
  EXPECT_EQ(praise->interruptedSounds[0].lock(), a) << "in registry order";
  EXPECT_EQ(praise->interruptedSounds[1].lock(), b);
  Frames(1);
  EXPECT_FLOAT_EQ(a->progress(), 0.1f) << "held where it was";
}

TEST_F(InterruptTest, SwitchingTheInterruptingSoundOffLetsTheOthersPlayOn) {
  // The release happens inside this call, not in the next step, so the held sounds are checked
  // before any frame runs.
  praise->SetPlaying(false);
  EXPECT_TRUE(praise->interruptedSounds.empty());
  for (auto* held : {a.get(), b.get()}) {
    EXPECT_FALSE(held->interrupted);
    EXPECT_TRUE(held->playing());
  }
  Frames(1);
  EXPECT_FLOAT_EQ(a->progress(), 0.2f);
}

TEST_F(InterruptTest, TheHeldSoundsPlayOnWhenTheInterruptingSoundEndsByItself) {
  Frames(2);  // the praise plays out
  ASSERT_TRUE(praise->hasEnded());
  for (auto* held : {a.get(), b.get()}) {
    EXPECT_FALSE(held->interrupted);
    EXPECT_TRUE(held->playing());
  }
  EXPECT_FLOAT_EQ(a->progress(), 0.1f);
  // Held at 0.1, the two sounds need nine more frames to reach 1.0. One further frame lets the
  // sweep remove them.
  Frames(9);
  EXPECT_TRUE(a->hasEnded()) << "and end in their turn";
  EXPECT_TRUE(b->hasEnded());
  Frames(1);
  EXPECT_FALSE(Registered(a));
  EXPECT_FALSE(Registered(b));
}

TEST_F(InterruptTest, AnInterruptingSoundStartedFromTheEndCallbackHoldsThemAgain) {
  std::shared_ptr<Sound> next;
  // Only playing sounds are recorded by an interrupting one, so for `next` to hold two, the praise
  // must let `a` and `b` go before it runs its callback. With the callback first, `next` would
  // find nothing to hold and the others would play over it.
  praise->callback = [&](Sound&) {
    next = AudioManager::NewSound("very_good", AssetsPath::Audio, true, -1, false, true);
  };
  Frames(2);
  ASSERT_TRUE(next);
  EXPECT_TRUE(a->interrupted) << "held by the next praise without a gap";
  EXPECT_EQ(next->interruptedSounds.size(), 2u);
  Frames(2);
  EXPECT_TRUE(a->playing());
}

TEST_F(InterruptTest, AnInterruptingSoundThatHasEndedHoldsNothingWhenStartedAgain) {
  Frames(2);
  ASSERT_TRUE(praise->hasEnded());
  // An ended sound has no source and leaves the registry. If it held `a` and `b` again here, no
  // end of its own would follow to let them go.
  praise->SetPlaying(true);
  EXPECT_FALSE(a->interrupted);
  EXPECT_TRUE(a->playing());
  EXPECT_TRUE(praise->interruptedSounds.empty());
}

// --- Ending ---------------------------------------------------------------------------------

TEST_F(SoundTest, FinishingTwiceHandsBackNothingASecondTime) {
  auto first = Tap(5);
  first->Finish();
  auto second = Tap(5);
  ASSERT_TRUE(second);
  const auto clip = second->clip;
  // Both sounds used id 5 and the same clip. Were the second Finish to hand things back again, it
  // would take the id from `second` and bring the clip's count from 1 to none while that clip is
  // still playing.
  first->Finish();
  first->SetPlaying(false);  // no source: finishes again
  EXPECT_TRUE(HoldsId(5)) << "the id now belongs to the second sound";
  EXPECT_EQ(Sound::usedClips.at(clip), 1);
  EXPECT_EQ(Tap(5), nullptr);
}

TEST_F(SoundTest, FinishStopsTheSoundAtOnce) {
  auto sound = Tap(9);
  Frames(1);
  sound->Finish();
  EXPECT_FALSE(sound->playing());
  EXPECT_FALSE(HoldsId(9));
  // Capture is switched on only after Finish, so the captured frame holds nothing from the time
  // the sound was playing.
  engine::AudioDevice::SetCapture(true);
  Frames(1);
  const auto mix = engine::AudioDevice::TakeCaptured();
  // max_element on an empty range returns the end, which must not be dereferenced, so an empty mix
  // has to stop the test here.
  ASSERT_FALSE(mix.empty());
  EXPECT_EQ(*std::max_element(mix.begin(), mix.end()), 0.0f) << "nothing more is heard";
}

TEST_F(SoundTest, ASourceDestroyedFromOutsideIsDroppedWithoutItsCallbackAndGivesBackItsId) {
  int calls = 0;
  auto sound = Tap(12, [&](Sound&) { ++calls; });
  const auto clip = sound->clip;
  // The sound loses its source without reaching its end. The sweep still has to give back the id
  // and the clip count, or id 12 would block every later request. The callback does not run on
  // this path, so callers cannot rely on it for cleaning up.
  engine::Destroy(sound->source.Get());
  Frames(2);
  EXPECT_FALSE(Registered(sound));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(HoldsId(12)) << "the id is free again";
  EXPECT_EQ(Sound::usedClips.count(clip), 0u);
  EXPECT_TRUE(Tap(12));
}

TEST_F(SoundTest, AThrowingCallbackIsLoggedAndTheSoundStillEnds) {
  LogCapture log;
  auto sound = Tap(3, [](Sound&) { throw std::runtime_error("the card is gone"); });
  // Made second, so it stands behind the throwing sound in the list. It reaches 0.3 only if the
  // exception is caught around the one callback and does not end the walk.
  auto other = AudioManager::NewSound("fx_long", AssetsPath::Audio);
  Frames(3);
  EXPECT_TRUE(log.Contains("the card is gone", LogLevel::Error));
  EXPECT_TRUE(sound->hasEnded());
  EXPECT_FALSE(sound->source);
  EXPECT_FALSE(HoldsId(3));
  EXPECT_FLOAT_EQ(other->progress(), 0.3f) << "the other sounds went on";
  Frames(1);
  EXPECT_FALSE(Registered(sound));
}

// --- The four forms -------------------------------------------------------------------------

TEST_F(SoundTest, TheFourFormsReadTheLanguageAndTheOptions) {
  for (const char* code : {"pt", "en", "es"}) PutClip(std::string("ThemePacks/audio/") + code + "/animals/cat", 800);
  // No case below asks for "pt", so a path with it can only come from the fall back to the UI
  // language.
  ResourcesManager::SetLanguage("pt");
  struct Case {
    const char* what;
    std::shared_ptr<Sound> sound;
    const char* clipPath;
    bool loop, interrupts;
    int unique;
  };
  // The sounds are all made while this array is filled and are alive together, so the positive ids
  // 4, 6 and 8 must differ; a repeated one would give nullptr.
  Case cases[] = {
      {"form 1, a code",
       AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, std::string("es"), 4),
       "ThemePacks/audio/es/animals/cat", false, false, 4},
      {"form 1, not a code: the UI language",
       AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, std::string("xx")),
       "ThemePacks/audio/pt/animals/cat", false, false, -1},
      {"form 2, an index", AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, 1, 6),
       "ThemePacks/audio/en/animals/cat", false, false, 6},
      {"form 2, the defaults", AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc),
       "ThemePacks/audio/pt/animals/cat", false, false, -1},
      {"form 3", AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, 2, true, true, 8),
       "ThemePacks/audio/es/animals/cat", true, true, 8},
      {"form 3, index below -1", AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, -5, true),
       "ThemePacks/audio/pt/animals/cat", true, false, -1},
      {"form 4", AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, std::string("en"), true),
       "ThemePacks/audio/en/animals/cat", true, false, -1},
      {"a language prefix in the name",
       AudioManager::NewSound("es:animals/cat", AssetsPath::ThemePacksAudioLoc, true, 1),
       "ThemePacks/audio/es/animals/cat", false, false, -1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.sound) << c.what;
    // In the last case the prefix "es:" wins over index 1, which alone would give "en", and it
    // does not appear in the path.
    EXPECT_EQ(c.sound->clipPath, c.clipPath) << c.what;
    EXPECT_EQ(c.sound->loop, c.loop) << c.what;
    EXPECT_EQ(c.sound->interrupts, c.interrupts) << c.what;
    EXPECT_EQ(c.sound->unique, c.unique) << c.what;
    // Index -5 is not stored as given: anything below -1 is brought up to the range that starts at
    // -1, the UI language.
    EXPECT_GE(c.sound->language, -1) << c.what;
  }
}

TEST_F(SoundTest, EachStartFromTheBeginningIsAnnounced) {
  std::vector<std::string> started;
  Sound::onStarted.Subscribe([&](const Sound& s) { started.push_back(s.name); });
  auto sound = AudioManager::NewSound("fx_long", AssetsPath::Audio);
  auto later = AudioManager::NewSound("fx_tap", AssetsPath::Audio, false);
  Frames(1);
  // What counts is the position. `sound` goes on from 0.1 and is not announced again, while
  // `later` has not moved from 0, so its first SetPlaying(true) is a start.
  sound->SetPlaying(false);
  sound->SetPlaying(true);  // a resume, not a start
  later->SetPlaying(true);
  EXPECT_EQ(started, (std::vector<std::string>{"fx_long", "fx_tap"}));
}

// --- Missing and broken clips ------------------------------------------------------------

TEST_F(SoundTest, AMissingClipThrowsAnErrorNamingItAndRegistersNothing) {
  const size_t registered = AudioManager::sounds.size();
  try {
    // This one succeeds and stays registered, which is why the count below grows by one and not by
    // none.
    Tap();
    AudioManager::NewSound("fx_nothing", AssetsPath::Audio);
    FAIL() << "no error";
  } catch (const MissingClipError& e) {
    EXPECT_EQ(e.clipPath(), "Audio/fx_nothing");
    EXPECT_NE(std::string(e.what()).find("'Audio/fx_nothing'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("among the packaged resources?"), std::string::npos) << e.what();
  }
  EXPECT_EQ(AudioManager::sounds.size(), registered + 1) << "only the sound that has a clip";
}

TEST_F(SoundTest, AFileThatIsNotAudioEndsTheActionAsDamagedNotMissing) {
  resources.Put("Audio/fx_text.ogg", "this is a letter to grandma, not a sound\n");
  // The length is given because the text holds a zero byte; without it the string would stop after
  // "OggS". The file thus begins like an Ogg stream and then breaks off, while fx_text does not
  // look like one at all.
  resources.Put("Audio/fx_cut.ogg", std::string("OggS\0\x02", 6));
  for (const char* name : {"fx_text", "fx_cut"}) {
    LogCapture log;
    // The first attempt decodes and logs the error. The next two must throw the same error from
    // the remembered failure, without decoding or logging again, so the count stays at 1.
    for (int attempt = 0; attempt < 3; ++attempt) {
      try {
        AudioManager::NewSound(name, AssetsPath::Audio);
        FAIL() << "no error";
      } catch (const MissingClipError& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("among the packaged resources"), std::string::npos) << e.what();
      }
    }
    EXPECT_TRUE(log.Contains(name, LogLevel::Error)) << "the decoder names the file";
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "decoded once, said once: " << name;
  }
  EXPECT_TRUE(Sound::usedClips.empty());
}

TEST_F(SoundTest, AFailedLoadHoldsNoUniqueId) {
  // No cat clip was put, so the load fails while id 771 is being asked for. If the id stayed
  // taken, no sound would exist whose end could free it, and the dog below would get nullptr.
  EXPECT_THROW(AudioManager::NewSound("animals/cat", AssetsPath::ThemePacksAudioLoc, true, 1, 771), MissingClipError);
  EXPECT_FALSE(HoldsId(771)) << "one missing word clip must not silence its place for the rest of the run";
  PutClip("ThemePacks/audio/en/animals/dog", 800);
  auto next = AudioManager::NewSound("animals/dog", AssetsPath::ThemePacksAudioLoc, true, 1, 771);
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->playing());
}

TEST_F(SoundTest, AMissingClipEndsTheCallingActionAndTheGameGoesOn) {
  bool laterActionRan = false;
  // Invoke catches what an action throws, logs it and goes on to the next action, so the missing
  // clip ends only the first lambda and the test needs no try of its own.
  engine::ActionList onTap;
  onTap.Add([] {
    AudioManager::NewSound("fx_missing", AssetsPath::Audio);
    ADD_FAILURE() << "the action went on after the error";
  });
  onTap.Add([&] { laterActionRan = true; });
  LogCapture log;
  onTap.Invoke();
  EXPECT_TRUE(log.Contains("'Audio/fx_missing'", LogLevel::Error));
  EXPECT_TRUE(laterActionRan);
  auto tap = Tap();
  Frames(3);
  EXPECT_TRUE(tap->hasEnded()) << "sounds go on";
}

}  // namespace
