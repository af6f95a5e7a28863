#pragma once
// PackEditor: the grown-ups' editor of a family's own packs, the screen
// "PackEditor" reached from the grown-ups' corner. One screen, three pages:
//   packs  the own packs, six to a page: make one, open one, delete one
//          (after a yes in the confirmation popup), import one by dropping
//          its ".lwpack" file on the window;
//   pack   a pack's names (in the learning language and in the interface
//          language), its words six to a page in their order, each moved
//          earlier or later, made the cover, deleted or opened; add a word; export;
//   word   a word's picture (a photo dropped on the window, its square moved
//          by a drag and zoomed by buttons), its text in each learning
//          language (a tab per language) and a big record button per
//          language that plays the take back at once.
//
// What a caller may rely on:
// - Every change goes straight to the store of own packs (packs/OwnPacks)
//   as it is made; nothing waits for a "save". A refusal of the store or of
//   the picture import or the recorder is shown in the message strip in the
//   player's language (one line in the log says why); the page stays usable.
// - A word left with nothing in it (no text, picture or voice) is taken away
//   when its page is left; a word with a picture or voice but no text keeps
//   its page open and asks for a text in at least one language.
// - The back key and the back button go one page up: word -> pack -> packs
//   -> the main menu.
// - A dropped file is for the page shown: a picture on a word's page, a
//   pack file on the packs' page; anything else is refused with a message.
// - Describe() is the editor's part of the scene dump (the page, the pack
//   by its place in the list and its name, the word's id, the language, the
//   focused field's name, the photo and its crop, the recorder, the
//   message's key), the same from run to run for the same script.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/media/PhotoPicture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/scene/PointerEvents.h"

namespace engine {
class AudioSource;
class Image;
class Text;
class TextField;
namespace media {
class VoiceRecorder;
}
}  // namespace engine

namespace lw {

struct OwnPackResult;

// The square of a word's picture, moved by a drag over the photo.
class PictureCropArea : public engine::Component, public engine::IDragHandler, public engine::IEndDragHandler {
 public:
  engine::Event<engine::Vector2> onMoved;  // canvas units
  engine::Event<> onReleased;
  void OnDrag(engine::PointerEvent& event) override;
  void OnEndDrag(engine::PointerEvent& event) override;
};

class PackEditor : public engine::Component {
 public:
  static constexpr int kRowsPerPage = 6;
  // The learning languages a word's text and voice may be given in.
  static constexpr const char* kLanguages[] = {"en", "pt", "es", "de", "fr", "it"};

  enum class Page { Packs, Pack, Word };

  // Set in the template.
  engine::Ref<engine::Text> header;
  engine::Ref<engine::Text> message;
  engine::Ref<engine::GameObject> packsPage, packPage, wordPage;
  engine::Ref<engine::GameObject> packRows, wordRows;
  engine::Ref<engine::GameObject> packsPrevious, packsNext, wordsPrevious, wordsNext;
  engine::Ref<engine::GameObject> noPacks;
  engine::Ref<engine::TextField> nameLearning, nameInterface, wordText;
  engine::Ref<engine::Text> nameLearningLabel, nameInterfaceLabel;
  engine::Ref<engine::GameObject> languageTabs;
  engine::Ref<engine::Image> picture;
  engine::Ref<engine::GameObject> cropFrame;
  engine::Ref<engine::GameObject> pictureHint;
  engine::Ref<engine::GameObject> recordButton, recordingMark, playButton;
  engine::Ref<engine::AudioSource> voice;

  static engine::Ref<PackEditor> instance;

  PackEditor();
  ~PackEditor() override;

  // --- Actions (the template's buttons) ----------------------------------------
  void Back();
  void NewPack();
  void ImportPack();
  void ExportPack();
  void AddWord();
  void NextRows();
  void PreviousRows();
  void SelectLanguage(const std::string& code);
  void Record();
  void PlayVoice();
  void ZoomIn();
  void ZoomOut();
  void DeleteWord();

  // --- What the rows do (also for tests) --------------------------------------------
  void OpenPack(const std::string& packId);
  void AskDeletePack(const std::string& packId);
  void OpenWord(const std::string& wordId);
  void MoveWord(const std::string& wordId, int by);
  void MakeCover(const std::string& wordId);
  // A file dropped on the window (Input::onFileDropped).
  void Dropped(const std::string& path);

  Page page() const { return shown; }
  const std::string& packId() const { return pack; }
  const std::string& wordId() const { return word; }
  const std::string& language() const { return lang; }
  const std::string& messageKey() const { return messageShown; }
  nlohmann::json Describe() const;
  // The live editor's Describe(), or null while no editor is shown.
  static nlohmann::json ServicesDump();

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Show(Page p);
  void BuildPackRows();
  void BuildWordRows();
  void FillPackPage();
  void FillWordPage();
  void ShowPicture();
  void PlaceCropFrame();
  void SavePicture();
  void Say(const std::string& key, const std::string& replace = {}, const std::string& with = {});
  bool Report(const OwnPackResult& result);
  void NamesChanged();
  void TextChanged(const std::string& text);
  void RecordingFinished();
  bool LeaveWord();

  Page shown = Page::Packs;
  std::string pack, word, lang = "en";
  int packsFirst = 0, wordsFirst = 0;
  std::string messageShown;
  std::optional<engine::media::PhotoPicture> photo;
  engine::media::PictureCrop crop;
  std::unique_ptr<engine::media::VoiceRecorder> recorder;
  std::string recordingLanguage;
  engine::EventHandle dropHandle = -1, finishedHandle = -1;
  std::vector<engine::EventHandle> fieldHandles;
  bool filling = false;  // the fields are being filled from the store
};

}  // namespace lw
