// A family's own pack made in the grown-ups' corner the way a parent makes
// it, on the packaged game in this process: through the child lock (its
// number words read off the screen), the corner, and the pack editor's
// pages by taps, typing, dropped files and the record button (a WAV file
// standing in for the microphone). Then the child plays the pack in the
// three games. Where to touch comes from object paths and the dump, as a
// scripted run reads them. LW_SCENARIO_DIR=folder keeps the screenshots.
#include "menus/PackEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/ScriptRunner.h"
#include "core/LanguageManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/media/VoiceRecorder.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/PackagedGame.h"
#include "packs/OwnPacks.h"
#include "ui/DynamicUI.h"

using namespace lw;

namespace {

using testsupport::PackagedGame;

struct Shape {
  const char* name;
  int w, h;
};
// Three shapes from squarish to very wide, 4:3, 16:9 and 19.5:9. Their names go into test names
// and folder names, so they must differ and hold only letters and digits.
constexpr Shape kShapes[] = {{"tablet", 1024, 768}, {"laptop", 1280, 720}, {"phone", 1560, 720}};

// The six words: English, then French.
const std::pair<const char*, const char*> kWords[] = {{"Grandma", "Mamie"}, {"Teddy", "Nounours"},
                                                      {"Garden", "Jardin"}, {"Bike", "Vélo"},
                                                      {"Cat", "Chat"},      {"Ice cream", "Glace"}};

// Plays the parent at the tablet. Run acts through script lines, as a finger or keyboard would,
// and the other methods read back what the screen and the editor show. Texts are checked on the
// understanding that French is the language learned and English the language of the interface.
class Parent {
 public:
  // The game is built first, as a member, and the store is opened on its data folder afterwards.
  // The microphone is replaced by a recording so that the tests need no sound hardware.
  Parent(const std::filesystem::path& folder, int w, int h) : game(folder, w, h, "fr") {
    // The store, as the app's start-up opens it; the catalogue follows it.
    OwnPacks::Open(folder / "data");
    engine::media::VoiceRecorder::UseFakeMicrophone(testsupport::Fixture("editor/voice.wav"));
  }
  // The log is printed here because the game, and the log with it, is destroyed right after this
  // body. The fake microphone and the store belong to the whole process, so they are undone for
  // the next test, and two of these objects must not exist at once.
  ~Parent() {
    // What went wrong, for the developer reading a failure.
    if (::testing::Test::HasFailure())
      for (const auto& entry : game.log.Entries())
        if (entry.level != engine::LogLevel::Message) std::cerr << entry.text << "\n";
    engine::media::VoiceRecorder::UseFakeMicrophone({});
    OwnPacks::Close();
  }

  void Run(const std::string& lines) { game.Run(lines); }

  engine::GameObject* Find(const std::string& path) {
    std::string error;
    // A runner made just for its path lookup, so the tests name objects exactly as the scripts do.
    // The error text is dropped and a missing object comes back as null.
    return app::ScriptRunner(game.engine, {}).FindObject(path, error);
  }

  // An object that is missing or has no Text gives an empty string, so the caller's comparison
  // fails instead of the test crashing.
  std::string TextAt(const std::string& path) {
    engine::GameObject* o = Find(path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "";
  }

  // Reads the lock's question ("Type the numbers: seven, two, nine") and taps
  // the three digits it names, in the order it names them.
  void PassTheLock() {
    const std::string question = TextAt("ChildLockPopup/Window/Question");
    std::vector<std::pair<size_t, int>> found;
    for (int d = 0; d <= 9; ++d) {
      // The digit words come from the game's own dictionary, so the lock can be read in whatever
      // language it asks.
      const std::string word = LanguageManager::GetWord(std::to_string(d));
      // The search goes on from the next character after a hit, so a digit named twice is found
      // twice.
      for (size_t at = question.find(word); at != std::string::npos; at = question.find(word, at + 1)) {
        // A hit counts only as a whole word: "seven" inside "seventeen" is followed by a letter
        // and is dropped. The cast matters because isalpha may not be given a negative value,
        // which a byte of an accented letter can be.
        const bool starts = at == 0 || !std::isalpha(static_cast<unsigned char>(question[at - 1]));
        const size_t end = at + word.size();
        const bool ends = end == question.size() || !std::isalpha(static_cast<unsigned char>(question[end]));
        if (starts && ends) found.push_back({at, d});
      }
    }
    // The hits were gathered digit by digit. For "seven, two, nine" they come as 2, 7, 9, and
    // sorting by position puts them back into the order to be typed: 7, 2, 9.
    std::sort(found.begin(), found.end());
    // A fatal check leaves only this method and the caller goes on. The checks that follow in the
    // tests then fail on a screen that never opened.
    ASSERT_EQ(found.size(), 3u) << question;
    for (auto [at, d] : found) Run("tap ChildLockPopup/Window/Keys/" + std::to_string(d) + "\nwait 0.2\n");
  }

  void IntoTheEditor() {
    Run("wait 1\ntap MainMenu/GrownUps\nwait 1.2\n");
    PassTheLock();
    // The waits cover the popups and the change of screen. A tap sent too early would land on
    // something still moving.
    Run("wait 1.2\ntap GrownUpsCorner/Window/Entries/MyPacks\nwait 2.5\n");
  }

  // The editor's part of the dump. It is null while the editor is not shown, and the tests use
  // that to tell that it has been left.
  nlohmann::json Editor() const { return PackEditor::ServicesDump(); }

  PackagedGame game;
};

// Every control of the editor's page shown is a big target, and every
// picture and text lies inside the screen with room to spare.
void CheckPage(Parent& parent, const std::string& what) {
  engine::GameObject* screen = parent.Find("PackEditor");
  ASSERT_TRUE(screen) << what;
  const engine::Vector2 canvas = engine::Input::canvasSize();
  // Held in a std::function because the visit calls itself for the children, which a plain lambda
  // can't do by its own name.
  std::function<void(engine::GameObject*)> visit = [&](engine::GameObject* o) {
    // Leaving out an inactive object leaves out everything below it, so only the page being shown
    // is measured. Each page needs its own call.
    if (!o->activeInHierarchy()) return;
    const auto r = engine::Canvas::CanvasRectOf(o);
    const bool drawn = o->GetComponent<engine::Graphic>() != nullptr;
    // Objects that draw nothing, such as bare containers, may reach past the edges. The margins
    // are in canvas units, 16 at the sides and 8 at the top and bottom, with y counted from the
    // bottom.
    if (r && drawn && r->width > 0 && r->height > 0) {
      EXPECT_GE(r->x, 16) << what << ": " << o->Path() << " touches the left edge";
      EXPECT_GE(r->y, 8) << what << ": " << o->Path() << " touches the bottom edge";
      EXPECT_LE(r->x + r->width, canvas.x - 16) << what << ": " << o->Path() << " is cut off on the right";
      EXPECT_LE(r->y + r->height, canvas.y - 8) << what << ": " << o->Path() << " is cut off at the top";
    }
    // The shorter side counts, so a long but thin button still fails. A control is measured even
    // if it draws nothing itself, since it is the area to be touched that has to be big.
    if (r && (o->GetComponent<DynamicUI>() || o->GetComponent<engine::TextField>())) {
      EXPECT_GE(std::min(r->width, r->height), 90) << what << ": " << o->Path() << " is too small a target";
    }
    // An object being destroyed can still hang under its parent for a while. It is left out so
    // that a row just replaced is not measured along with the new one.
    for (auto& child : o->Children())
      if (!child->IsDestroying()) visit(child.get());
  };
  visit(screen);
}

// --- Making a pack ---------------------------------------------------------------------------

TEST(PackEditor, AParentMakesAPackOfSixWordsInTwoLanguagesAndTheChildPlaysItInEveryGame) {
  testsupport::ScratchDir scratch;
  // The folder depends on whether screenshots are to be kept; the scratch folder serves when they
  // are not.
  Parent parent(testsupport::ScenarioFolder(scratch, "editor-make"), 1280, 720);
  parent.IntoTheEditor();
  ASSERT_TRUE(parent.Editor().is_object()) << "the editor is shown";
  EXPECT_EQ(parent.Editor()["page"], "packs");
  parent.Run("screenshot packs-empty.png\n");

  parent.Run("tap PackEditor/Pages/Packs/NewPack\nwait 0.5\n");
  nlohmann::json e = parent.Editor();
  ASSERT_EQ(e["page"], "pack");
  EXPECT_EQ(e["focusedField"], "NameLearning") << "a new pack asks for its name at once";
  EXPECT_EQ(e["pack"]["index"], 0);
  // The id is kept for the whole test. Indexes and pointers may change as the store is edited, and
  // the grid's cell is named by this id too.
  const std::string packId = PackEditor::instance->packId();
  // The first word goes into the field that already has the focus. In the second field "Famly"
  // less two characters is "Fam", and "ily" makes it "Family", so the names checked below also
  // prove that backspace works.
  parent.Run(
      "type Famille\ntap PackEditor/Pages/Pack/NameInterface\ntype Famly\nkey backspace\nkey backspace\n"
      "type ily\nkey enter\n");
  EXPECT_TRUE(parent.Editor()["focusedField"].is_null()) << "Enter finishes the typing";

  const std::string photo = testsupport::Fixture("editor/photo.png").string();
  for (const auto& [english, french] : kWords) {
    parent.Run("tap PackEditor/Pages/Pack/AddWord\nwait 0.5\n");
    ASSERT_EQ(parent.Editor()["page"], "word");
    // The path is quoted because a folder name may contain spaces.
    parent.Run("drop \"" + photo + "\"\n");
    e = parent.Editor();
    ASSERT_TRUE(e["photo"].is_object()) << e.dump();
    EXPECT_EQ(e["photo"]["width"], 800);
    // The square moves with a drag over the photo, and zooms in.
    const float before = e["photo"]["crop"][0];
    parent.Run(
        "tap PackEditor/Pages/Word/ZoomIn\nwait 0.2\n"
        "drag PackEditor/Pages/Word/PictureFrame to 300,500 0.3\nwait 0.2\n");
    e = parent.Editor();
    // The third number of the crop is the zoom and the first is its place across the photo, which
    // was read before the buttons were used.
    EXPECT_GT(e["photo"]["crop"][2].get<float>(), 1.1f) << "zoomed in";
    EXPECT_NE(e["photo"]["crop"][0].get<float>(), before) << "moved by the drag";

    for (const auto& [code, text] : {std::pair{"en", english}, std::pair{"fr", french}}) {
      // The language is chosen before the text and the recording, so both belong to that language.
      // The first tap on Record starts the take and the second, below, ends it.
      parent.Run(std::string("tap PackEditor/Pages/Word/Languages/") + code + "\ntap PackEditor/Pages/Word/Text\n" +
                 "type \"" + text + "\"\nkey enter\ntap PackEditor/Pages/Word/Record\nwait 1.5\n");
      EXPECT_EQ(parent.Editor()["recorder"], "recording");
      parent.Run("tap PackEditor/Pages/Word/Record\nwait 0.3\n");
      EXPECT_EQ(parent.Editor()["recorder"], "done") << parent.Editor().dump();
      engine::GameObject* screen = parent.Find("PackEditor");
      auto* voice = screen ? screen->GetComponent<engine::AudioSource>() : nullptr;
      ASSERT_TRUE(voice);
      // This is 0.3 seconds after the take ended, so the playback has to start by itself and still
      // be running; nobody has tapped Play.
      EXPECT_TRUE(voice->isPlaying()) << "the take is heard back at once";
      EXPECT_TRUE(parent.Find("PackEditor/Pages/Word/Play")->activeSelf());
    }
    if (std::string(english) == "Grandma") parent.Run("screenshot word.png\n");
    // Leaving the word's page brings back the pack's page, from which the next round adds its
    // word.
    parent.Run("tap PackEditor/Back\nwait 0.5\n");
    ASSERT_EQ(parent.Editor()["page"], "pack");
  }

  const OwnPack* pack = OwnPacks::Find(packId);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->names.at("fr"), "Famille");
  EXPECT_EQ(pack->names.at("en"), "Family");
  ASSERT_EQ(pack->words.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const OwnWord& w = pack->words[i];
    EXPECT_EQ(w.texts.at("en"), kWords[i].first);
    EXPECT_EQ(w.texts.at("fr"), kWords[i].second);
    // A set of language codes: one recording for each of the two languages, and no others.
    EXPECT_EQ(w.clips, (std::set<std::string>{"en", "fr"}));
    EXPECT_TRUE(w.hasPicture);
  }
  // Rows are counted from 1 and words from 0, so Word4 shows the fourth pair, Bike and Vélo.
  EXPECT_EQ(parent.TextAt("PackEditor/Pages/Pack/Words/Word4/Text"), "Vélo") << "rows read in the learning language";

  // Reordered by the arrows, and the cover chosen by the star.
  const std::string second = pack->words[1].id;
  // Later moves the word from index 1 to 2, and Earlier on what is now the third row brings it
  // back. The pack is looked up again after each change instead of reading through the pointer
  // taken before.
  parent.Run("tap PackEditor/Pages/Pack/Words/Word2/Later\nwait 0.3\n");
  EXPECT_EQ(OwnPacks::Find(packId)->words[2].id, second);
  parent.Run(
      "tap PackEditor/Pages/Pack/Words/Word3/Earlier\nwait 0.3\ntap PackEditor/Pages/Pack/Words/Word2/Cover\n"
      "wait 0.3\n");
  EXPECT_EQ(OwnPacks::Find(packId)->words[1].id, second);
  // The second word is chosen on purpose: had the star done nothing, a cover that is simply the
  // first word would not match.
  EXPECT_EQ(OwnPacks::Find(packId)->CoverWord(), second);
  EXPECT_TRUE(parent.Find("PackEditor/Pages/Pack/Words/Word2/Cover/Star")->activeSelf());
  parent.Run("screenshot pack.png\n");

  // A seventh word, deleted after a yes.
  parent.Run(
      "tap PackEditor/Pages/Pack/AddWord\nwait 0.5\ntap PackEditor/Pages/Word/Text\ntype Oops\nkey enter\n"
      "tap PackEditor/Pages/Word/Delete\nwait 1\ntap ConfirmPopup/Window/Yes\nwait 1\n");
  EXPECT_EQ(parent.Editor()["page"], "pack");
  // Six again, so the yes removed the new word and none of the finished ones.
  EXPECT_EQ(OwnPacks::Find(packId)->words.size(), 6u);

  parent.Run("tap PackEditor/Back\nwait 0.5\nscreenshot packs.png\n");
  EXPECT_EQ(parent.Editor()["page"], "packs");
  // The list of packs uses the interface's language, unlike the rows of words inside a pack.
  EXPECT_EQ(parent.TextAt("PackEditor/Pages/Packs/Rows/Pack1/Name"), "Family");
  parent.Run("tap PackEditor/Back\nwait 2.5\n");
  EXPECT_TRUE(parent.Editor().is_null()) << "back on the main menu";

  // The child plays it, found on the own packs' page of the grid: flashcards, every card reached by the button.
  const std::string cell = "PackMenu/Grid/Packs/" + packId;
  // Own packs have a page of their own in the grid, so the Pages button comes before the tap on
  // the cell.
  parent.Run(
      "wait 1\ntap MainMenu/Buttons/Flashcards\nwait 2.5\ntap PackMenu/Pages\nwait 1\nscreenshot grid.png\ntap " +
      cell + "\nwait 3.5\n");
  nlohmann::json g = parent.game.Game();
  ASSERT_TRUE(g.is_object()) << "the flashcards game runs the own pack";
  ASSERT_EQ(g["words"].size(), 6u);
  std::set<int> seen{g["currentIndex"].get<int>()};
  // Five more cards need at least five taps, and three are spare for a tap that falls into a
  // moving card. A set is used so that a card seen twice counts once.
  for (int i = 0; i < 8 && seen.size() < 6; ++i) {
    parent.Run("tap GameFlashcards/Controls/Next\nwait 1.5\n");
    seen.insert(parent.game.Game()["currentIndex"].get<int>());
  }
  EXPECT_EQ(seen.size(), 6u) << "every card of the pack reached";
  parent.Run("screenshot flashcards.png\ntap GameFlashcards/Home\nwait 3\ntap PackMenu/Back\nwait 2.5\n");

  // Letter match: every word spelled by drags, in the learning language.
  parent.Run("wait 1\ntap MainMenu/Buttons/Spelling\nwait 2.5\ntap PackMenu/Pages\nwait 1\ntap " + cell +
             "\nwait 3.5\n");
  g = parent.game.Game();
  ASSERT_TRUE(g.is_object()) << "the letter-match game runs the own pack";
  std::set<int> spelled;
  // The limit ends the test with a failure if a word can't be finished, instead of looping for
  // ever. Each round reads the state afresh and makes at most one move.
  for (int step = 0; step < 400 && spelled.size() < 6; ++step) {
    const nlohmann::json state = parent.game.Game();
    const int index = state["currentIndex"];
    // While a word is solved or changing, the letters may not be where the dump says, so nothing
    // is dragged. The index is noted here because the game goes on to the next word by itself.
    if (state["inTransition"] || state["solved"]) {
      if (state["solved"]) spelled.insert(index);
      parent.Run("wait 0.5\n");
      continue;
    }
    bool dragged = false;
    for (const auto& pin : state["pins"]) {
      if (pin["placed"]) continue;
      for (const auto& slot : state["slots"])
        if (slot["letter"] == pin["letter"] && !slot["filled"]) {
          parent.Run("drag " + testsupport::Point(pin["position"]) + " to " + testsupport::Point(slot["position"]) +
                     " 0.3\nwait 0.4\n");
          dragged = true;
          break;
        }
      // Only the first letter not yet placed is tried in a round. After a drag the positions read
      // earlier are out of date.
      break;
    }
    if (!dragged) {  // a word with nothing left to place is left by a swipe
      spelled.insert(index);
      parent.Run("drag 1600,300 to 900,300 0.3\nwait 0.5\n");
    }
  }
  EXPECT_EQ(spelled.size(), 6u) << "every word spelled";
  parent.Run("screenshot match.png\ntap GameMatch/Home\nwait 3\ntap PackMenu/Back\nwait 2.5\n");

  // Memory: the board won by taps, to its end.
  parent.Run("wait 1\ntap MainMenu/Buttons/Memory\nwait 2.5\ntap PackMenu/Pages\nwait 1\ntap " + cell + "\nwait 3.5\n");
  g = parent.game.Game();
  ASSERT_TRUE(g.is_object()) << "the memory game runs the own pack";
  // A board without cards would have no pairs remaining and look won at once, so the cards are
  // checked first.
  ASSERT_GT(g["cards"].size(), 0u);
  bool won = false;
  for (int tries = 0; tries < 300 && !won; ++tries) {
    const nlohmann::json state = parent.game.Game();
    if (state["pairsRemaining"] == 0) {
      won = true;
      break;
    }
    std::vector<nlohmann::json> inPlay, faceUp;
    for (const auto& card : state["cards"]) {
      // A card still changing its size is passed over, as a tap on it might not count. The rest
      // are split into face up and face down.
      if (card["scaling"]) continue;
      (card["showing"] ? faceUp : inPlay).push_back(card);
    }
    // With two cards up the game is still judging the pair, and with none face down there is
    // nothing to tap. Either way the round only waits.
    if (faceUp.size() >= 2 || inPlay.empty()) {
      parent.Run("wait 0.6\n");
      continue;
    }
    // The first card of a pair changes with the round, so the test doesn't keep tapping one card
    // that won't turn. If one card is already up, the choice is replaced by the face-down card
    // with the same part, which the dump gives away, so no pair has to be guessed.
    nlohmann::json target = inPlay[static_cast<size_t>(tries) % inPlay.size()];
    if (faceUp.size() == 1)
      for (const auto& card : inPlay)
        if (card["part"] == faceUp[0]["part"]) target = card;
    parent.Run("tap " + testsupport::Point(target["position"]) + "\nwait 0.6\n");
  }
  EXPECT_TRUE(won) << "the memory board is won";
  parent.Run("screenshot memory-won.png\n");
  // Covers the whole session, from the editor through all three games, including errors that left
  // no trace on the screen.
  EXPECT_EQ(parent.game.log.Count(engine::LogLevel::Error), 0);
}

// --- The script runner's typing, on the built game -----------------------------------------------

TEST(PackEditorScript, TypingMendedByBackspaceAndEnterShowsInTheDump) {
  testsupport::ScratchDir out;
  const testsupport::CommandRun run = testsupport::RunGame(
      "--headless --size 1280x720 --seed 11 --lang en --resources " + testsupport::Quoted(LW_RESOURCES_DIR) +
      " --data-dir " + testsupport::Quoted(out.path() / "data") + " --script " +
      testsupport::Quoted(testsupport::Fixture("scenarios/editor.script")) + " --screenshot-dir " +
      testsupport::Quoted(out.path()));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
  // Reads one field of one component, and gives null if the object, or a component of that type,
  // is not in the dump. A wrong path then shows as a failed comparison.
  auto text = [](const nlohmann::json& dump, const std::string& path, const char* type, const char* field) {
    const nlohmann::json* object = testsupport::ObjectAt(dump, path);
    if (object)
      for (const auto& c : (*object)["components"])
        if (c["type"] == type) return c["fields"][field];
    return nlohmann::json(nullptr);
  };
  const nlohmann::json imported = testsupport::ReadJson(out.path() / "2-imported.json");
  EXPECT_EQ(imported["services"]["editor"]["message"], "editor_imported");
  EXPECT_EQ(imported["services"]["editor"]["pack"], nullptr) << "the list is shown, no pack opened";

  const nlohmann::json named = testsupport::ReadJson(out.path() / "3-named.json");
  EXPECT_EQ(named["services"]["editor"]["page"], "pack");
  EXPECT_EQ(named["services"]["editor"]["focusedField"], "NameInterface");
  const std::string field = "Main/Canvas/Screens/PackEditor/Pages/Pack/NameInterface";
  // "My family" less six characters, then "Fammily" mended: "My Family".
  EXPECT_EQ(text(named, field, "TextField", "text"), "My Family");
  EXPECT_EQ(text(named, field, "TextField", "focused"), true);
  // The caret is an object of its own inside the field's label. It has to be active together with
  // all its parents to count as seen.
  const nlohmann::json* caret = testsupport::ObjectAt(named, field + "/Label/Caret");
  ASSERT_TRUE(caret);
  EXPECT_EQ((*caret)["activeInHierarchy"], true) << "the caret shows in the focused field";
  EXPECT_EQ(text(named, "Main/Canvas/Screens/PackEditor/Pages/Pack/NameLearning", "TextField", "text"), "Ma famille")
      << "the imported pack's other name";

  const nlohmann::json word = testsupport::ReadJson(out.path() / "4-word.json");
  EXPECT_EQ(word["services"]["editor"]["word"], "w2") << "after the imported pack's one word";
  EXPECT_EQ(word["services"]["editor"]["language"], "fr");
  EXPECT_EQ(text(word, "Main/Canvas/Screens/PackEditor/Pages/Word/Text", "TextField", "text"), "Grand chien");

  const nlohmann::json pack = testsupport::ReadJson(out.path() / "5-pack.json");
  EXPECT_EQ(pack["services"]["editor"]["pack"], (nlohmann::json{{"index", 0}, {"name", "My Family"}}));
  EXPECT_TRUE(pack["services"]["editor"]["focusedField"].is_null());
  // The rows show the learning language, so the imported word and the new one both appear in
  // French although the pack's name above is the English one.
  EXPECT_EQ(text(pack, "Main/Canvas/Screens/PackEditor/Pages/Pack/Words/Word1/Text", "Text", "text"), "Chat");
  EXPECT_EQ(text(pack, "Main/Canvas/Screens/PackEditor/Pages/Pack/Words/Word2/Text", "Text", "text"), "Grand chien");
}

// --- Refusals, deletions, empty words --------------------------------------------------------------

TEST(PackEditor, RefusalsAreSaidInThePlayersLanguageAndNothingIsLost) {
  testsupport::ScratchDir scratch;
  Parent parent(testsupport::ScenarioFolder(scratch, "editor-refusals"), 1024, 768);
  parent.IntoTheEditor();
  parent.Run("tap PackEditor/Pages/Packs/NewPack\nwait 0.5\ntype Spare\nkey enter\n");
  const std::string packId = PackEditor::instance->packId();
  EXPECT_EQ(parent.Editor()["pack"]["name"], "Spare");

  // A dropped file that is no picture, and a pack file dropped on a pack's page.
  const auto notes = parent.game.folder / "notes.png";
  // The name ends in .png but the content is plain text, so the refusal has to come from reading
  // the file and not from its name.
  std::ofstream(notes) << "not a picture";
  parent.Run("tap PackEditor/Pages/Pack/AddWord\nwait 0.5\ndrop \"" + notes.string() + "\"\n");
  EXPECT_EQ(parent.Editor()["message"], "editor_notapicture");
  // The dump holds the message's key and the screen holds its words. Comparing with the dictionary
  // shows that the player is not given the bare key.
  EXPECT_EQ(parent.TextAt("PackEditor/Message"), LanguageManager::GetWord("editor_notapicture"));
  EXPECT_TRUE(parent.Editor()["photo"].is_null());

  // No microphone: said, and the page goes on.
  engine::media::VoiceRecorder::UseFakeMicrophone(parent.game.folder / "missing.wav");
  // The fake microphone now points to a file that doesn't exist, which is how the test plays a
  // device without one.
  parent.Run("tap PackEditor/Pages/Word/Record\nwait 0.3\n");
  EXPECT_EQ(parent.Editor()["message"], "editor_nomicrophone");
  EXPECT_EQ(parent.Editor()["page"], "word");

  // A word left empty goes when its page is left; the pack stays as it was.
  parent.Run("tap PackEditor/Back\nwait 0.5\n");
  EXPECT_EQ(parent.Editor()["page"], "pack");
  // Both the picture and the recording were refused and nothing was typed, so the word has no
  // content at all.
  EXPECT_TRUE(OwnPacks::Find(packId)->words.empty());

  // Typing beyond the limit is cut and said.
  parent.Run("tap PackEditor/Pages/Pack/NameLearning\ntype \"" + std::string(60, 'a') + "\"\nkey enter\n");
  EXPECT_EQ(parent.Editor()["message"], OwnPacks::kMessageTextTooLong);
  // "Spare" and 60 letters would make 65. The limit of 40 is counted in characters and not in
  // bytes, so accented letters don't use up more of it.
  EXPECT_LE(engine::Unicode::Length(OwnPacks::Find(packId)->names.at("fr")), 40);

  // Deleting a pack asks first; no keeps it, yes deletes it.
  parent.Run("tap PackEditor/Back\nwait 0.5\ntap PackEditor/Pages/Packs/Rows/Pack1/Delete\nwait 1\n");
  ASSERT_TRUE(parent.Find("ConfirmPopup/Window/Question"));
  // The name now has the run of a's at its end, which no fixed wording of the question would
  // contain.
  EXPECT_NE(parent.TextAt("ConfirmPopup/Window/Question").find("aaaa"), std::string::npos) << "it names the pack";
  parent.Run("tap ConfirmPopup/Window/No\nwait 1\n");
  EXPECT_TRUE(OwnPacks::Find(packId));
  parent.Run("tap PackEditor/Pages/Packs/Rows/Pack1/Delete\nwait 1\ntap ConfirmPopup/Window/Yes\nwait 1\n");
  EXPECT_FALSE(OwnPacks::Find(packId));
  // The page has a notice of its own for an empty list, and it has to come back when the last pack
  // goes.
  EXPECT_TRUE(parent.Find("PackEditor/Pages/Packs/NoPacks")->activeSelf());
}

// --- The pages at each shape ---------------------------------------------------------------------

class PackEditorPages : public ::testing::TestWithParam<Shape> {};

TEST_P(PackEditorPages, EveryPageFitsWithBigTargets) {
  const Shape& s = GetParam();
  testsupport::ScratchDir scratch;
  // The shape's name is part of the folder's name, so kept screenshots of the three shapes don't
  // overwrite one another.
  Parent parent(testsupport::ScenarioFolder(scratch, std::string("editor-pages-") + s.name), s.w, s.h);
  parent.Run("wait 1\ntap MainMenu/GrownUps\nwait 1.2\n");
  parent.PassTheLock();
  parent.Run("wait 1.2\nscreenshot corner.png\n");
  ASSERT_TRUE(parent.Find("GrownUpsCorner/Window/Entries/MyPacks"));
  parent.Run("tap GrownUpsCorner/Window/Entries/MyPacks\nwait 2.5\n");
  CheckPage(parent, "the packs");
  parent.Run("screenshot packs.png\ntap PackEditor/Pages/Packs/NewPack\nwait 0.5\ntype \"Les vacances\"\nkey enter\n");
  for (int i = 0; i < 7; ++i) {
    // Each word gets a text because an empty one would vanish on the way back. Seven are made
    // because six fill the page, which brings out the button to the next one as well.
    parent.Run("tap PackEditor/Pages/Pack/AddWord\nwait 0.4\ntap PackEditor/Pages/Word/Text\ntype \"Word " +
               std::to_string(i + 1) + "\"\nkey enter\ntap PackEditor/Back\nwait 0.4\n");
  }
  CheckPage(parent, "a pack");
  EXPECT_TRUE(parent.Find("PackEditor/Pages/Pack/WordsNext")->activeSelf()) << "the seventh word is on a next page";
  parent.Run("screenshot pack.png\ntap PackEditor/Pages/Pack/Words/Word1\nwait 0.4\n");
  // The word's page is measured at its fullest: with a photo, and with a composition still open in
  // the text field, as no Enter follows it.
  parent.Run("drop \"" + testsupport::Fixture("editor/photo.png").string() +
             "\"\ntap PackEditor/Pages/Word/Text\n"
             "compose にほ\n");
  CheckPage(parent, "a word");
  // The field must still have the focus, which shows that the page was measured in the middle of
  // typing.
  EXPECT_EQ(parent.Editor()["focusedField"], "Text");
  parent.Run("screenshot word.png\n");
}

// Names each case after its shape, so a failure reads as tablet, laptop or phone instead of a
// number.
INSTANTIATE_TEST_SUITE_P(Shapes, PackEditorPages, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
