// The child lock and the ways out of the game on a fixed step: the question
// read back as a grown-up reads it, the third digit submitting by itself,
// the guarded action once and only once, wrong answers turning red and
// clearing (one pending clear), the back key and screen changes opening
// nothing, every store link behind the lock, the store addresses read from
// their resource file, and the answer kept out of the dump and the log.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "MenuTestSupport.h"
#include "engine/math/Random.h"
#include "engine/settings/SettingsStore.h"
#include "engine/templates/SceneDump.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menus/ChildLockPopup.h"
#include "menus/MenuActions.h"
#include "menus/StoreButton.h"
#include "menus/StoreLinks.h"

using namespace lw;

namespace {

using engine::Platform;

// Locks are opened on a stepped scene and answered as a person would, by turning the number words
// of the question back into digits, so no test needs the stored answer. The counter guarded shows
// how often the protected action ran, and Platform::OpenedLinks shows which links were opened.
// Time moves only with Step and Seconds, which lets the tests look just before and just after the
// half second of a pending clear. StoreLinksTest, further down, checks the addresses by themselves
// and has to empty their caches between cases.
class ChildLockTest : public testsupport::MenuTest {
 protected:
  void SetUp() override {
    // Stored before the scene starts, so the addresses are in place for whatever reads them first.
    statics.resources.Put("StoreLinks.json",
                          R"({"gamePage": "appstream://org.example.Game", "makerPage": "https://example.org/maker"})");
    StartScene();
  }

  // The lock that is open, or null.
  ChildLockPopup* Lock() const {
    // The list may hold popups of other kinds, hence the cast, and a lock that is already being
    // destroyed counts as closed.
    for (const auto& popup : manager->popups)
      if (auto* lock = dynamic_cast<ChildLockPopup*>(popup.Get()); lock && !lock->IsDestroying()) return lock;
    return nullptr;
  }
  // Opens a lock guarding a counter and waits until it has grown in.
  ChildLockPopup* OpenLock() {
    // The call gives null when a lock is refused, and that null is passed on after the wait. The
    // action captures the fixture, which outlives the lock.
    ChildLockPopup* lock = ChildLockPopup::CallChildLock([this] { ++guarded; });
    Seconds(0.7f);
    return lock;
  }
  // The digits the question asks for, read from its number words.
  static std::string Answer(const ChildLockPopup& lock) {
    static const std::map<std::string, char> words{{"zero", '0'},  {"one", '1'},  {"two", '2'}, {"three", '3'},
                                                   {"four", '4'},  {"five", '5'}, {"six", '6'}, {"seven", '7'},
                                                   {"eight", '8'}, {"nine", '9'}};
    std::string question = lock.problemText->text;
    EXPECT_EQ(question.rfind("Type the numbers: ", 0), 0u) << question;
    // For "Type the numbers: zero, four, nine" the rest after the colon is split at the commas,
    // each piece loses its leading space, and the result is "049".
    question = question.substr(question.find(':') + 1);
    std::string answer, word;
    std::istringstream in(question);
    while (std::getline(in, word, ',')) {
      word.erase(0, word.find_first_not_of(' '));
      auto it = words.find(word);
      EXPECT_NE(it, words.end()) << word;
      // An unknown word has already failed the check above; it is skipped so that the end iterator
      // is not read, and the answer comes out shorter.
      if (it != words.end()) answer += it->second;
    }
    return answer;
  }
  static void Type(ChildLockPopup& lock, const std::string& digits) {
    // KeyPress takes the digit's value and not its character: '7' - '0' is 7.
    for (char d : digits) lock.KeyPress(d - '0');
  }
  static engine::Color Background(const ChildLockPopup& lock) { return lock.inputTextBg->color; }
  // Any digit other than `d`.
  static char Other(char d) { return d == '9' ? '0' : static_cast<char>(d + 1); }

  // Raised by the guarded action itself: 0 means the lock held, and 2 would mean that one answer
  // let it run twice.
  int guarded = 0;
};

TEST_F(ChildLockTest, TheQuestionNamesThreeDigitsInTheUiLanguage) {
  ChildLockPopup* lock = OpenLock();
  ASSERT_TRUE(lock);
  EXPECT_EQ(Answer(*lock).size(), 3u);
  EXPECT_EQ(lock->inputText->text, "");
  EXPECT_EQ(Background(*lock), lock->defaultColor);
}

TEST_F(ChildLockTest, ThreeRightDigitsSubmitByThemselvesAndRunTheGuardedActionOnce) {
  ChildLockPopup* lock = OpenLock();
  ASSERT_TRUE(lock);
  const std::string answer = Answer(*lock);
  lock->KeyPress(answer[0] - '0');
  lock->KeyPress(answer[1] - '0');
  EXPECT_EQ(lock->inputText->text, std::string() + answer[0] + "  " + answer[1]) << "two spaces between digits";
  EXPECT_EQ(guarded, 0);
  lock->KeyPress(answer[2] - '0');
  // No frame passes between the key and this check, so the action has to run within the third
  // KeyPress.
  EXPECT_EQ(guarded, 1);
  EXPECT_EQ(Background(*lock), lock->rightColor);
  EXPECT_TRUE(lock->solved());
  // The digits stay up while the lock closes: Submit and more keys change nothing.
  lock->OnSubmit();
  // The lock is still alive here, because closing takes time. Each way of finishing is tried
  // again, and none may reach the action a second time.
  lock->Finish();
  Type(*lock, answer);
  Step();
  lock->OnSubmit();
  EXPECT_EQ(guarded, 1);
  Seconds(1);
  // Asks the manager and not the old pointer, which is no longer good to use once the lock has
  // closed.
  EXPECT_EQ(Lock(), nullptr) << "closed";
  EXPECT_EQ(manager->popupsCount, 0);
  EXPECT_EQ(guarded, 1);
}

TEST_F(ChildLockTest, AWrongThirdDigitTurnsRedAndClearsAfterHalfASecond) {
  ChildLockPopup* lock = OpenLock();
  const std::string answer = Answer(*lock);
  // Two right digits and a wrong last one: for "472" this types "473". It shows that the whole
  // number is compared and not just its beginning.
  Type(*lock, answer.substr(0, 2) + Other(answer[2]));
  EXPECT_EQ(Background(*lock), lock->wrongColor);
  EXPECT_TRUE(lock->toClear);
  EXPECT_EQ(lock->typedDigits().size(), 3u);
  // Together with the 0.15 s below this brackets the clear, due after 0.5 s: the digits are still
  // there at 0.4 s and gone by 0.55 s.
  Seconds(0.4f);
  EXPECT_EQ(lock->typedDigits().size(), 3u) << "still shown";
  const engine::Color fading = Background(*lock);
  EXPECT_NE(fading, lock->wrongColor) << "the red fades back";
  Seconds(0.15f);
  EXPECT_EQ(lock->inputText->text, "");
  EXPECT_FALSE(lock->toClear);
  // The same numbers stay asked: typing them now opens.
  Type(*lock, answer);
  EXPECT_EQ(guarded, 1);
}

TEST_F(ChildLockTest, AKeyBeforeTheClearStartsAFreshInputWithThatDigit) {
  ChildLockPopup* lock = OpenLock();
  const std::string answer = Answer(*lock);
  Type(*lock, answer.substr(0, 2) + Other(answer[2]));
  Seconds(0.2f);
  // Comes 0.2 s into the wait. The key has to cancel the pending clear and drop the three old
  // digits, leaving itself as the first of a new input.
  lock->KeyPress(answer[0] - '0');
  EXPECT_EQ(lock->inputText->text, std::string(1, answer[0]));
  EXPECT_FALSE(lock->toClear);
  EXPECT_EQ(Background(*lock), lock->defaultColor);
  // Now 0.7 s after the wrong answer, well past the moment when the cancelled clear was due.
  Seconds(0.5f);
  EXPECT_EQ(lock->inputText->text, std::string(1, answer[0])) << "the cancelled clear never comes";
  Type(*lock, answer.substr(1));
  EXPECT_EQ(guarded, 1);
}

TEST_F(ChildLockTest, ASubmitWithFewerDigitsIsWrong) {
  ChildLockPopup* lock = OpenLock();
  const std::string answer = Answer(*lock);
  // Nothing, one digit and two digits, each a correct beginning, so it is the missing digits that
  // make them wrong.
  for (const std::string& typed : {std::string(), answer.substr(0, 1), answer.substr(0, 2)}) {
    SCOPED_TRACE(typed);
    Type(*lock, typed);
    lock->OnSubmit();
    EXPECT_EQ(Background(*lock), lock->wrongColor);
    EXPECT_EQ(guarded, 0);
    // Longer than the 0.5 s of the clear, so the next round starts empty and its red has to come
    // from its own submit.
    Seconds(0.6f);
  }
}

TEST_F(ChildLockTest, TwoWrongSubmitsLeaveOneClearPending) {
  ChildLockPopup* lock = OpenLock();
  const std::string answer = Answer(*lock);
  lock->KeyPress(Other(answer[0]) - '0');
  lock->OnSubmit();  // a clear due in 0.5 s
  Seconds(0.4f);
  // Counted from the first submit: that clear was due at 0.5 s, and this one moves it to 0.9 s.
  // The digit is therefore still there at 0.6 s and gone at 0.95 s.
  lock->OnSubmit();  // due 0.5 s from now instead
  Seconds(0.2f);
  EXPECT_EQ(lock->typedDigits().size(), 1u) << "the first clear was replaced";
  Seconds(0.35f);
  EXPECT_EQ(lock->inputText->text, "");
  lock->KeyPress(answer[0] - '0');
  // Long enough for a leftover clear to fire and wipe the new digit, if one were still pending.
  Seconds(1);
  EXPECT_EQ(lock->inputText->text, std::string(1, answer[0])) << "no second clear wipes what came after";
}

TEST_F(ChildLockTest, RepeatedDigitsAreAskedAndAccepted) {
  // The digits come from the engine's random source: find a seed that draws
  // 0, 0, 0 after the one draw of the dimmer as the lock begins to open.
  uint32_t seed = 0;
  for (;; ++seed) {
    engine::Random::InitState(seed);
    // Stands for the dimmer's draw, so the three that follow line up with the digits. If opening a
    // lock came to draw more or fewer numbers, the question checked below would no longer read
    // zero three times.
    engine::Random::value();
    if (engine::Random::Range(0, 10) == 0 && engine::Random::Range(0, 10) == 0 && engine::Random::Range(0, 10) == 0)
      break;
  }
  // The search has used up draws from this seed, so the source is wound back to its start before
  // the lock opens.
  engine::Random::InitState(seed);
  ChildLockPopup* lock = OpenLock();
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->problemText->text, "Type the numbers: zero, zero, zero");
  Type(*lock, "000");
  EXPECT_EQ(guarded, 1);
}

TEST_F(ChildLockTest, TheBackKeyClosesTheLockAndNothingRunsEvenWithTheRightDigitsAfter) {
  ChildLockPopup* lock = OpenLock();
  const std::string answer = Answer(*lock);
  lock->KeyPress(answer[0] - '0');
  lock->KeyPress(answer[1] - '0');
  // Two right digits are in by now, so one more key would complete the answer while the lock is
  // closing.
  PressBack();
  EXPECT_TRUE(lock->closing);
  lock->KeyPress(answer[2] - '0');  // a quick finger while it shrinks
  Seconds(1);
  EXPECT_EQ(Lock(), nullptr);
  EXPECT_EQ(guarded, 0);
  EXPECT_TRUE(Platform::OpenedLinks().empty());
}

TEST_F(ChildLockTest, TheLockDoesNotOpenDuringAScreenChange) {
  manager->ChangeScreen("PackMenu", 1);
  // Without a change under way the refusals below would prove nothing, so the test stops here if
  // it has not begun.
  ASSERT_TRUE(manager->transitioning);
  EXPECT_EQ(ChildLockPopup::CallChildLock([this] { ++guarded; }), nullptr);
  MenuActions::OpenGameStorePage();
  MenuActions::Chartboost();
  // Runs past the end of the one-second change, so a lock that was merely put off until later
  // would show up too.
  Seconds(1.5f);
  EXPECT_EQ(manager->popupsCount, 0);
  EXPECT_EQ(guarded, 0);
  EXPECT_TRUE(Platform::OpenedLinks().empty());
}

TEST_F(ChildLockTest, OneLockAtATime) {
  ChildLockPopup* first = OpenLock();
  ASSERT_TRUE(first);
  // A refused call gives null, not the lock that is already open, and its action is dropped.
  EXPECT_EQ(ChildLockPopup::CallChildLock([this] { ++guarded; }), nullptr);
  EXPECT_EQ(manager->popupsCount, 1);
}

TEST_F(ChildLockTest, EveryStoreLinkWaitsBehindTheLock) {
  struct Case {
    const char* action;
    const char* opens;
  };
  const Case cases[] = {{"OpenGameStorePage", "appstream://org.example.Game"},
                        {"Chartboost", "https://example.org/maker"},
                        {"OpenKelvaneStorePage", "https://example.org/maker"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Forgets the link of the case before, so the list below must hold exactly the one this action
    // opened.
    Platform::ResetLinksForTests();
    Call(*manager->currentScreen, c.action);
    EXPECT_TRUE(Platform::OpenedLinks().empty()) << "nothing opens before the answer";
    Seconds(0.7f);
    ChildLockPopup* lock = Lock();
    ASSERT_TRUE(lock);
    Type(*lock, Answer(*lock));
    EXPECT_EQ(Platform::OpenedLinks(), std::vector<std::string>{c.opens});
    // The lock has to be gone before the next case, since a second one is refused while the first
    // is open.
    Seconds(1);
    ASSERT_EQ(Lock(), nullptr);
  }
}

TEST_F(ChildLockTest, TheAnswerIsKeptOutOfTheDumpAndTheLog) {
  ChildLockPopup* lock = OpenLock();
  const std::string answer = Answer(*lock);
  const nlohmann::json dump = engine::SceneDump::Write(engine);
  for (const auto& object : dump["objects"])
    for (const auto& component : object["components"])
      if (component["type"] == "ChildLockPopup")
        for (const auto& [name, value] : component["fields"].items()) {
          // Leaving out the first letter finds both "answer" and "Answer" in a field's name. The
          // next check catches the value under some other name.
          EXPECT_EQ(name.find("nswer"), std::string::npos) << name;
          EXPECT_NE(value, nlohmann::json(answer)) << name;
        }
  // A wrong answer followed by the right one, so that whatever the lock logs in either case is
  // among the entries searched.
  Type(*lock, answer.substr(0, 2) + Other(answer[2]));
  Type(*lock, answer);
  for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find(answer), std::string::npos) << entry.text;
}

TEST_F(ChildLockTest, TheRateReminderIsStored) {
  Call(*manager->currentScreen, "SetRateReminderState", {2});
  // The default of -1 differs from the stored 2, so a setting that was not written fails the
  // check.
  EXPECT_EQ(engine::SettingsStore::GetInt("ratereminder", -1), 2);
}

TEST_F(ChildLockTest, WithoutAMakerPageTheLockOpensNothingOnSuccess) {
  // Replaces the file from SetUp with one whose addresses are both empty.
  statics.resources.Put("StoreLinks.json", R"({"gamePage": "", "makerPage": ""})");
  MenuActions::Chartboost();
  Seconds(0.7f);
  ChildLockPopup* lock = Lock();
  ASSERT_TRUE(lock);
  Type(*lock, Answer(*lock));
  // The answer is accepted as usual; the lack of an address shows only afterwards, as a warning in
  // place of a link.
  EXPECT_TRUE(lock->solved());
  EXPECT_TRUE(Platform::OpenedLinks().empty());
  EXPECT_TRUE(log.Contains("no maker's page", engine::LogLevel::Warning));
}

// --- The store addresses -------------------------------------------------------------

class StoreLinksTest : public testsupport::MenuTest {};

TEST_F(StoreLinksTest, AddressesComeFromTheirFileAndFallBackSafely) {
  struct Case {
    const char* name;
    const char* file;  // null: no file
    const char* game;
    const char* maker;
    const char* warning;  // null: none
  };
  // Kept in a named string because the cases hold bare pointers into it, which must stay good for
  // the whole loop.
  const std::string appPage = "appstream://" + Platform::appId();
  // Two kinds of failure differ here. With no file, or one that is not JSON, the game page falls
  // back to the app's own appstream address. In a file that does read, an empty, absent or refused
  // address gives an empty string and no fallback.
  const Case cases[] = {
      {"both set", R"({"gamePage": "https://example.org/game", "makerPage": "https://example.org/maker"})",
       "https://example.org/game", "https://example.org/maker", nullptr},
      {"no file", nullptr, appPage.c_str(), "", "no StoreLinks.json"},
      {"not JSON", "{gamePage", appPage.c_str(), "", "not a JSON object"},
      {"a key missing", R"({"gamePage": ""})", "", "", "has no \"makerPage\""},
      {"a scheme that never opens", R"({"gamePage": "file:///etc/passwd", "makerPage": "javascript:x"})", "", "",
       "no https, http or appstream address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three places can still hold the previous case: the parsed addresses, the resource cache and
    // the file on disk. Leaving out one of these steps could let a case read the addresses of the
    // one before.
    StoreLinks::ResetStaticsForTests();
    ResourcesManager::Clear();
    std::filesystem::remove(statics.resources.path() / "StoreLinks.json");
    if (c.file) statics.resources.Put("StoreLinks.json", c.file);
    // Cleared just before the addresses are read, so the warnings counted below belong to this
    // case.
    log.Clear();
    EXPECT_EQ(StoreLinks::gamePage(), c.game);
    EXPECT_EQ(StoreLinks::makerPage(), c.maker);
    if (c.warning)
      EXPECT_TRUE(log.Contains(c.warning, engine::LogLevel::Warning));
    else
      EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  }
}

TEST_F(StoreLinksTest, AStoreButtonWithoutAnAddressIsNotShown) {
  statics.resources.Put("StoreLinks.json", R"({"gamePage": "appstream://org.example.Game", "makerPage": ""})");
  StartScene();
  auto* game = engine::GameObject::CreateUI("Rate", canvasObject);
  game->AddComponent<StoreButton>()->page = StoreButton::Page::Game;
  auto* maker = engine::GameObject::CreateUI("More games", canvasObject);
  maker->SetActive(false);  // its page is set in the template before it wakes
  maker->AddComponent<StoreButton>()->page = StoreButton::Page::Maker;
  // The page is known by the time the button wakes, so it can look up its address, find none and
  // switch its object off again. That is why the object ends up inactive right after being
  // activated.
  maker->SetActive(true);
  EXPECT_TRUE(game->activeSelf());
  EXPECT_FALSE(maker->activeSelf());
}

}  // namespace
