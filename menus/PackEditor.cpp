// The pack editor.
// [SECTION] the crop area
// [SECTION] life and the pages
// [SECTION] the packs' page
// [SECTION] a pack's page
// [SECTION] a word's page: picture
// [SECTION] a word's page: text and voice
// [SECTION] messages and the dump
#include "menus/PackEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/media/VoiceRecorder.h"
#include "engine/platform/StaticState.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "menus/ConfirmPopup.h"
#include "packs/OwnPacks.h"
#include "ui/DynamicUI.h"
#include "ui/ScreenManager.h"
#include "ui/UIScreen.h"

namespace lw {

engine::Ref<PackEditor> PackEditor::instance;

namespace {

// Zooming in multiplies by this and zooming out divides by it, so one tap of each returns to the
// same zoom unless the photo's clamp stepped in.
constexpr float kZoomStep = 1.25f;
constexpr int kPreviewSide = 560;
constexpr int kThumbSide = 128;

std::shared_ptr<const engine::Template> ObjectTemplate(const std::string& name) {
  const auto path = ResourcesManager::FullPath(AssetsPath::Objects, name);
  // A missing template gives null, and the row builders then leave their list empty.
  if (!path) return nullptr;
  return engine::Template::Load(*path);
}

engine::GameObject* Child(engine::GameObject* o, const std::string& name) { return o ? o->Find(name) : nullptr; }

void SetText(engine::GameObject* o, const std::string& text) {
  if (!o) return;
  if (auto* t = o->GetComponent<engine::Text>()) t->text = text;
}

// Runs `fn` on a tap of the pressable element on `o`.
void OnTap(engine::GameObject* o, std::function<void()> fn) {
  if (!o) return;
  if (auto* d = o->GetComponent<DynamicUI>()) d->onExecute.Add(std::move(fn));
}

void ClearChildren(engine::GameObject* parent) {
  if (!parent) return;
  // A child already on its way out is skipped, so rebuilding the rows twice in a row does not
  // destroy the same one again.
  for (auto& child : parent->Children())
    if (!child->IsDestroying()) engine::Destroy(child.get());
}

// The learning language, or the interface language before one is chosen.
std::string LearningCode() {
  const std::string& code = Settings::learningLanguage();
  // The setting can hold the text "null" as well as an empty string while no language is chosen;
  // both fall back to the interface language.
  return code == "null" || code.empty() ? ResourcesManager::currentLanguageCode() : code;
}

std::string LanguageName(const std::string& code) { return LanguageManager::GetWord("language_" + code); }

// What a pack is called here: its name in the interface language, else in
// the learning language, else any, else "New pack".
std::string NameOf(const OwnPack& p) {
  // An entry that exists but is empty counts as missing. With the interface in "en", learning
  // "fr", and the names "de": "Tiere" and "en": "", neither preferred code gives a name and the
  // loop below returns "Tiere".
  for (const std::string& code : {ResourcesManager::currentLanguageCode(), LearningCode()})
    if (auto it = p.names.find(code); it != p.names.end() && !it->second.empty()) return it->second;
  for (const auto& [code, name] : p.names)
    if (!name.empty()) return name;
  return LanguageManager::GetWord("editor_untitled");
}

std::string TextOf(const OwnWord& w) {
  // Prefers the learning language, then takes the first filled text in the map's order of codes.
  // An empty result means that the word has no text in any language.
  if (auto it = w.texts.find(LearningCode()); it != w.texts.end() && !it->second.empty()) return it->second;
  for (const auto& [code, text] : w.texts)
    if (!text.empty()) return text;
  return "";
}

bool Empty(const OwnWord& w) {
  // A picture or one voice clip is enough to make the word worth keeping. Texts are compared by
  // length alone, so a single space counts as text too.
  if (w.hasPicture || !w.clips.empty()) return false;
  for (const auto& [code, text] : w.texts)
    if (!text.empty()) return false;
  return true;
}

bool HasText(const OwnWord& w) {
  for (const auto& [code, text] : w.texts)
    if (!text.empty()) return true;
  return false;
}

std::shared_ptr<engine::Sprite> PictureOf(const std::string& packId, const std::string& wordId, int side) {
  engine::media::MediaError error;
  auto photo = engine::media::PhotoPicture::Load(OwnPacks::PicturePath(packId, wordId), error);
  // The error is dropped on purpose of display: callers treat null as "no picture" and hide the
  // image.
  if (!photo) return nullptr;
  return photo->SquareSprite({}, side);
}

std::string MessageKeyOf(engine::media::MediaErrorCode code) {
  using C = engine::media::MediaErrorCode;
  // Several codes share one message key. None maps to the empty key, which makes Say clear the
  // message line.
  switch (code) {
    case C::None:
      return "";
    case C::FileUnreadable:
      return "editor_fileunreadable";
    case C::FileTooLarge:
    case C::TooManyPixels:
      return "editor_picturetoolarge";
    case C::NotAPicture:
    case C::UnsupportedFormat:
    case C::DamagedPicture:
      return "editor_notapicture";
    case C::NoMicrophone:
      return "editor_nomicrophone";
    case C::PermissionDenied:
      return "editor_micrefused";
    case C::MicrophoneFailed:
    case C::BusyRecording:
    case C::EncodeFailed:
      return "editor_micfailed";
    case C::NothingHeard:
      return "editor_nothingheard";
  }
  // Reached just for a value that matches no case above; the switch has no default, so a compiler
  // can warn when a new code is left out.
  return "editor_micfailed";
}

bool IsPackFile(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The extension is lowered before comparing, so a file name in capitals is accepted. The
  // unsigned char parameter matters because tolower is undefined for negative values, which plain
  // char can give for non-ASCII bytes.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == OwnPacks::kFileExtension;
}

}  // namespace

// [SECTION] the crop area ----------------------------------------------------------

void PictureCropArea::OnDrag(engine::PointerEvent& event) { onMoved.Raise(event.delta); }
// A drag reports its moves as deltas and its end separately, so the editor can move the frame
// cheaply and save once at the end.
void PictureCropArea::OnEndDrag(engine::PointerEvent&) { onReleased.Raise(); }

// [SECTION] life and the pages ------------------------------------------------------

PackEditor::PackEditor() = default;
PackEditor::~PackEditor() = default;

void PackEditor::Awake() { instance = this; }

void PackEditor::Start() {
  // The crop area is looked up from the frame upwards: it has to sit on the frame's own object or
  // on one of its parents.
  if (auto* area = cropFrame.Live() ? cropFrame->GetComponentInParent<PictureCropArea>() : nullptr) {
    area->onMoved.Subscribe([this](engine::Vector2 delta) {
      // Without a loaded photo there is nothing to crop, as a stored picture is shown without its
      // original.
      if (!photo || !picture.Live()) return;
      const engine::Rect r = picture->gameObject()->rectTransform()->rect();
      // This scale must match the one in PlaceCropFrame, or the frame would drift away from the
      // finger.
      const float scale =
          std::min(r.width / static_cast<float>(photo->width()), r.height / static_cast<float>(photo->height()));
      // Turns canvas units into fractions of the photo. A 400 x 200 photo in a 560 x 560 square is
      // drawn at scale 1.4, so 56 units to the right add 56 / (1.4 * 400) = 0.1 to centreX.
      crop.centreX += delta.x / (scale * static_cast<float>(photo->width()));
      // The sign flips because the canvas counts y upwards and the photo counts its rows
      // downwards: 28 units up take 0.1 off centreY in the same example.
      crop.centreY -= delta.y / (scale * static_cast<float>(photo->height()));
      crop = photo->Clamped(crop);
      PlaceCropFrame();
    });
    // Saving encodes a PNG and writes it to the store, so it waits for the end of the drag.
    area->onReleased.Subscribe([this] { SavePicture(); });
  }
  auto watch = [this](engine::Ref<engine::TextField>& field, std::function<void(const std::string&)> fn) {
    if (engine::TextField* f = field.Live()) fieldHandles.push_back(f->onTextChanged.Subscribe(std::move(fn)));
  };
  watch(nameLearning, [this](const std::string&) { NamesChanged(); });
  watch(nameInterface, [this](const std::string&) { NamesChanged(); });
  watch(wordText, [this](const std::string& text) { TextChanged(text); });
  for (engine::Ref<engine::TextField>* f : {&nameLearning, &nameInterface, &wordText})
    if (engine::TextField* field = f->Live()) field->onLimit.Add([this] { Say(OwnPacks::kMessageTextTooLong); });
  lang = LearningCode();
  // The word page works with the languages of kLanguages; a learning language outside that list
  // starts on the first one instead.
  if (std::find(std::begin(kLanguages), std::end(kLanguages), lang) == std::end(kLanguages)) lang = kLanguages[0];
  Show(Page::Packs);
}

void PackEditor::OnEnable() {
  // The subscription lasts while the component is enabled, and its handle is kept so that
  // OnDisable can take back exactly this one.
  dropHandle = engine::Input::onFileDropped().Subscribe([this](const std::string& path) { Dropped(path); });
}

void PackEditor::OnDisable() {
  engine::Input::onFileDropped().Unsubscribe(dropHandle);
  dropHandle = -1;
}

void PackEditor::OnDestroy() {
  // A recording still under way is cancelled before the recorder goes, since its finish callback
  // points at this editor.
  if (recorder) recorder->Cancel();
  recorder.reset();
  if (instance == this) instance.Reset();
}

void PackEditor::Show(Page p) {
  shown = p;
  // Typing must not run on into a field whose page is about to be hidden or refilled.
  if (engine::TextField* f = engine::TextField::Focused()) f->Blur();
  if (auto* o = packsPage.Live()) o->SetActive(p == Page::Packs);
  if (auto* o = packPage.Live()) o->SetActive(p == Page::Pack);
  if (auto* o = wordPage.Live()) o->SetActive(p == Page::Word);
  std::string title;
  switch (p) {
    case Page::Packs:
      title = LanguageManager::GetWord("editor_mypacks");
      // Each page is filled from the store whenever it is shown, so callers change the data first
      // and then call Show.
      BuildPackRows();
      break;
    case Page::Pack:
      title = LanguageManager::GetWord("editor_pack");
      FillPackPage();
      break;
    case Page::Word:
      title = LanguageManager::GetWord("editor_word");
      FillWordPage();
      break;
  }
  if (engine::Text* h = header.Live()) h->text = title;
}

void PackEditor::Back() {
  // Going back waits while a screen change runs or a popup is open, so the page under a popup does
  // not change.
  if (ScreenManager* m = ScreenManager::instance.Live(); m && (m->transitioning || m->popupsCount > 0)) return;
  switch (shown) {
    case Page::Word:
      // LeaveWord can refuse, and then the word page stays with its message.
      if (LeaveWord()) Show(Page::Pack);
      return;
    case Page::Pack:
      // An empty pack id makes NamesChanged ignore later changes of the name fields.
      pack.clear();
      Show(Page::Packs);
      return;
    case Page::Packs:
      if (auto* screen = GetComponent<UIScreen>()) screen->ChangeScreenRight("MainMenu");
      return;
  }
}

void PackEditor::NextRows() {
  int& first = shown == Page::Packs ? packsFirst : wordsFirst;
  // May run past the end; the row builders called by Show pull it back to the last page.
  first += kRowsPerPage;
  Show(shown);
}

void PackEditor::PreviousRows() {
  int& first = shown == Page::Packs ? packsFirst : wordsFirst;
  first = std::max(0, first - kRowsPerPage);
  Show(shown);
}

// [SECTION] the packs' page ---------------------------------------------------------

void PackEditor::BuildPackRows() {
  engine::GameObject* rows = packRows.Live();
  ClearChildren(rows);
  const auto& packs = OwnPacks::List();
  const int count = static_cast<int>(packs.size());
  // Falls back to the last page when rows have gone. Were kRowsPerPage 5, a first row of 10 with
  // 10 packs left would become 9 / 5 * 5 = 5. With no packs the result is 0.
  if (packsFirst >= count) packsFirst = std::max(0, (count - 1) / kRowsPerPage * kRowsPerPage);
  if (auto* o = noPacks.Live()) o->SetActive(count == 0);
  if (auto* o = packsPrevious.Live()) o->SetActive(packsFirst > 0);
  if (auto* o = packsNext.Live()) o->SetActive(packsFirst + kRowsPerPage < count);
  auto source = ObjectTemplate("EditorPackRow");
  // The arrows and the "no packs" label are set before this point, so they are right even when no
  // row can be built.
  if (!rows || !source) return;
  for (int i = packsFirst; i < std::min(count, packsFirst + kRowsPerPage); ++i) {
    const OwnPack& p = packs[static_cast<size_t>(i)];
    engine::GameObject* row = engine::Instantiate(*source, rows);
    if (!row) continue;
    // Rows are named by their place on the page, starting at 1, and not by pack, so "Pack1" is the
    // top row on any page.
    row->name = "Pack" + std::to_string(i - packsFirst + 1);
    row->transform()->SetLocalScale({1, 1, 1});
    SetText(Child(row, "Name"), NameOf(p) + (p.damaged ? "  (!)" : ""));
    SetText(Child(row, "Count"), std::to_string(p.words.size()));
    if (auto* cover = Child(row, "Cover")) {
      const std::string coverWord = p.CoverWord();
      auto sprite = coverWord.empty() ? nullptr : PictureOf(p.id, coverWord, kThumbSide);
      if (auto* image = cover->GetComponent<engine::Image>()) image->sprite = sprite;
      // Hidden when there is no cover word or its picture cannot be loaded, so that no blank image
      // shows.
      cover->SetActive(sprite != nullptr);
    }
    // The tap handlers run long after this loop, so they hold a copy of the id and not a reference
    // into the store's list.
    const std::string id = p.id;
    OnTap(row, [this, id] { OpenPack(id); });
    OnTap(Child(row, "Delete"), [this, id] { AskDeletePack(id); });
  }
}

void PackEditor::NewPack() {
  std::map<std::string, std::string> names;
  // The pack is created in the store straight away with no names; NameOf then falls back to the
  // word for an untitled pack.
  OwnPackResult made = OwnPacks::CreatePack(names);
  if (!Report(made)) return;
  OpenPack(made.id);
  // Focus has to come after OpenPack, because Show blurs whichever field is focused.
  if (engine::TextField* f = nameLearning.Live()) f->Focus();
}

void PackEditor::ImportPack() {
  // The desktop's file chooser is not asked: a pack file is dropped.
  Say("editor_droppack");
}

void PackEditor::OpenPack(const std::string& packId) {
  if (!OwnPacks::Find(packId)) {
    Say(OwnPacks::kMessageMissing);
    return;
  }
  pack = packId;
  // Each pack opens on its first words, whatever page of words the previous one was left on.
  wordsFirst = 0;
  Say("");
  Show(Page::Pack);
}

void PackEditor::AskDeletePack(const std::string& packId) {
  const OwnPack* p = OwnPacks::Find(packId);
  if (!p) return;
  ConfirmPopup::Ask("editor_deletepack", NameOf(*p), [this, packId] {
    if (!Report(OwnPacks::DeletePack(packId))) return;
    if (instance.Live() == this && shown == Page::Packs) BuildPackRows();
  });
}

// [SECTION] a pack's page -------------------------------------------------------------

void PackEditor::FillPackPage() {
  const OwnPack* p = OwnPacks::Find(pack);
  if (!p) {
    Show(Page::Packs);
    return;
  }
  const std::string learning = LearningCode(), ui = ResourcesManager::currentLanguageCode();
  // While this is set, NamesChanged ignores changes. It reads both fields, so a change raised
  // after filling the first one would save the previous pack's text from the second into this
  // pack.
  filling = true;
  if (engine::TextField* f = nameLearning.Live()) {
    auto it = p->names.find(learning);
    f->SetText(it == p->names.end() ? "" : it->second);
  }
  if (engine::TextField* f = nameInterface.Live()) {
    // When both languages are the same the two fields would edit one entry, so the second is
    // hidden.
    f->gameObject()->SetActive(ui != learning);
    auto it = p->names.find(ui);
    f->SetText(it == p->names.end() ? "" : it->second);
  }
  filling = false;
  std::string label = LanguageManager::GetWord("editor_name");
  auto with = [&](const std::string& code) {
    std::string s = label;
    // 6 is the length of "%lang%". A translation without the placeholder is shown unchanged.
    if (const size_t at = s.find("%lang%"); at != std::string::npos) s.replace(at, 6, LanguageName(code));
    return s;
  };
  if (engine::Text* t = nameLearningLabel.Live()) t->text = with(learning);
  if (engine::Text* t = nameInterfaceLabel.Live()) {
    t->gameObject()->SetActive(ui != learning);
    t->text = with(ui);
  }
  BuildWordRows();
}

void PackEditor::BuildWordRows() {
  engine::GameObject* rows = wordRows.Live();
  ClearChildren(rows);
  const OwnPack* p = OwnPacks::Find(pack);
  if (!p) return;
  const int count = static_cast<int>(p->words.size());
  // The same fallback as for packs: the last page that still has rows, or 0 for a pack without
  // words.
  if (wordsFirst >= count) wordsFirst = std::max(0, (count - 1) / kRowsPerPage * kRowsPerPage);
  if (auto* o = wordsPrevious.Live()) o->SetActive(wordsFirst > 0);
  if (auto* o = wordsNext.Live()) o->SetActive(wordsFirst + kRowsPerPage < count);
  auto source = ObjectTemplate("EditorWordRow");
  if (!rows || !source) return;
  const std::string cover = p->CoverWord();
  for (int i = wordsFirst; i < std::min(count, wordsFirst + kRowsPerPage); ++i) {
    const OwnWord& w = p->words[static_cast<size_t>(i)];
    engine::GameObject* row = engine::Instantiate(*source, rows);
    if (!row) continue;
    row->name = "Word" + std::to_string(i - wordsFirst + 1);
    row->transform()->SetLocalScale({1, 1, 1});
    // Numbers run through the whole pack, so the first row of a later page carries on from the
    // page before.
    SetText(Child(row, "Number"), std::to_string(i + 1));
    SetText(Child(row, "Text"), TextOf(w));
    if (auto* pic = Child(row, "Picture")) {
      auto sprite = w.hasPicture ? PictureOf(pack, w.id, kThumbSide) : nullptr;
      if (auto* image = pic->GetComponent<engine::Image>()) image->sprite = sprite;
      pic->SetActive(sprite != nullptr);
    }
    if (auto* star = Child(row, "Cover/Star")) star->SetActive(w.id == cover);
    // The first word of the pack has no "Earlier" and the last no "Later"; the test uses the place
    // in the pack, so both arrows stay at the edge between two pages.
    if (auto* up = Child(row, "Earlier")) up->SetActive(i > 0);
    if (auto* down = Child(row, "Later")) down->SetActive(i + 1 < count);
    const std::string id = w.id;
    OnTap(row, [this, id] { OpenWord(id); });
    OnTap(Child(row, "Earlier"), [this, id] { MoveWord(id, -1); });
    OnTap(Child(row, "Later"), [this, id] { MoveWord(id, 1); });
    OnTap(Child(row, "Cover"), [this, id] { MakeCover(id); });
  }
}

void PackEditor::NamesChanged() {
  // Changes that come from filling the fields, or while no pack is open, are not the user's and
  // must not be saved.
  if (filling || pack.empty()) return;
  const OwnPack* p = OwnPacks::Find(pack);
  if (!p) return;
  // Starts from the stored names because the whole map is handed to RenamePack: names in languages
  // without a field here would be lost otherwise.
  std::map<std::string, std::string> names = p->names;
  if (engine::TextField* f = nameLearning.Live()) names[LearningCode()] = f->text;
  // A hidden interface field is left out. Its language is then the learning language, and its text
  // would overwrite what was just typed in the first field.
  if (engine::TextField* f = nameInterface.Live(); f && f->gameObject()->activeSelf())
    names[ResourcesManager::currentLanguageCode()] = f->text;
  Report(OwnPacks::RenamePack(pack, names));
}

void PackEditor::AddWord() {
  // The word goes into the store at once with no content; LeaveWord removes it again if nothing is
  // added.
  OwnPackResult made = OwnPacks::AddWord(pack, {});
  if (!Report(made)) return;
  OpenWord(made.id);
}

void PackEditor::MoveWord(const std::string& wordId, int by) {
  const OwnPack* p = OwnPacks::Find(pack);
  if (!p) return;
  int at = 0;
  // Finds the word's current place by id, since the row's tap knows the id and the direction but
  // no index.
  for (; at < static_cast<int>(p->words.size()); ++at)
    if (p->words[static_cast<size_t>(at)].id == wordId) break;
  if (!Report(OwnPacks::MoveWord(pack, wordId, at + by))) return;
  // The page follows the word it moved onto another page.
  const int now = std::max(0, at + by);
  // Were kRowsPerPage 5, moving the word at index 4 one later puts it at 5, outside the rows 0 to
  // 4, so the list turns to 5 / 5 * 5 = 5.
  if (now < wordsFirst || now >= wordsFirst + kRowsPerPage) wordsFirst = now / kRowsPerPage * kRowsPerPage;
  BuildWordRows();
}

void PackEditor::MakeCover(const std::string& wordId) {
  const OwnPack* p = OwnPacks::Find(pack);
  const OwnWord* w = p ? p->FindWord(wordId) : nullptr;
  if (!w) return;
  // Refused here with its own message, as a cover is shown by drawing its word's picture.
  if (!w->hasPicture) {
    Say("editor_coverneedspicture");
    return;
  }
  if (Report(OwnPacks::SetCover(pack, wordId))) BuildWordRows();
}

void PackEditor::ExportPack() {
  const OwnPack* p = OwnPacks::Find(pack);
  if (!p) return;
  // Beside the packs' folder, named by the pack's id: a grown-up finds it
  // there, and the same pack always lands on the same file.
  const std::filesystem::path folder = OwnPacks::Folder().parent_path() / "exports";
  std::error_code ec;
  // The error_code form does not throw when the folder cannot be made; what the user is told rests
  // on the result of Export.
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / (p->id + OwnPacks::kFileExtension);
  if (Report(OwnPacks::Export(pack, file))) Say("editor_exported", "%file%", file.string());
}

// [SECTION] a word's page: picture -------------------------------------------------------

void PackEditor::OpenWord(const std::string& wordId) {
  const OwnPack* p = OwnPacks::Find(pack);
  if (!p || !p->FindWord(wordId)) {
    Say(OwnPacks::kMessageMissing);
    return;
  }
  word = wordId;
  // The old photo must go before the page is filled: ShowPicture prefers a loaded photo to the
  // stored picture, and a zoom tap would save it into the newly opened word.
  photo.reset();
  crop = {};
  Say("");
  Show(Page::Word);
}

void PackEditor::Dropped(const std::string& path) {
  // Dropped files reach each subscriber, so an editor that is not active on screen leaves them
  // alone.
  if (!isActiveAndEnabled()) return;
  if (IsPackFile(path)) {
    if (shown != Page::Packs) {
      Say("editor_droppackhere");
      return;
    }
    OwnPackResult got = OwnPacks::Import(path, ImportChoice::Ask);
    // When the id is already taken, the import is repeated with KeepBoth without asking the user.
    // Report below judges the result of the last attempt.
    if (got.status == OwnPackStatus::IdExists) got = OwnPacks::Import(path, ImportChoice::KeepBoth);
    if (Report(got)) {
      Say("editor_imported");
      BuildPackRows();
    }
    return;
  }
  if (shown != Page::Word) {
    Say("editor_droppicturehere");
    return;
  }
  engine::media::MediaError error;
  auto loaded = engine::media::PhotoPicture::Load(path, error);
  // A failed load returns before photo and crop are touched, so the picture in work stays as it
  // was.
  if (!loaded) {
    Say(MessageKeyOf(error.code));
    return;
  }
  photo = std::move(*loaded);
  // Starts from the default crop, fitted to this photo by the clamp.
  crop = photo->Clamped({});
  Say("");
  ShowPicture();
  // Saved right away, so the drop counts even if the user never moves the frame.
  SavePicture();
}

void PackEditor::ShowPicture() {
  engine::Image* image = picture.Live();
  if (!image) return;
  const OwnPack* p = OwnPacks::Find(pack);
  const OwnWord* w = p ? p->FindWord(word) : nullptr;
  // A freshly dropped photo is shown whole, with the crop frame over it. Without one, the stored
  // picture is shown as a square and PlaceCropFrame hides the frame.
  if (photo) {
    image->sprite = photo->PreviewSprite(kPreviewSide);
  } else {
    image->sprite = w && w->hasPicture ? PictureOf(pack, word, kPreviewSide) : nullptr;
  }
  image->gameObject()->SetActive(image->sprite != nullptr);
  if (auto* hint = pictureHint.Live()) hint->SetActive(image->sprite == nullptr);
  PlaceCropFrame();
}

void PackEditor::PlaceCropFrame() {
  engine::GameObject* frame = cropFrame.Live();
  if (!frame) return;
  // The frame is switched before the early return below, so it disappears when the photo is gone.
  frame->SetActive(photo.has_value());
  engine::Image* image = picture.Live();
  if (!photo || !image) return;
  // The photo drawn whole inside the picture's square, kept to its shape.
  const engine::Rect r = image->gameObject()->rectTransform()->rect();
  const float w = static_cast<float>(photo->width()), h = static_cast<float>(photo->height());
  // The smaller ratio keeps the whole photo inside: 400 x 200 in 560 x 560 gives min(1.4, 2.8) =
  // 1.4.
  const float scale = std::min(r.width / w, r.height / h);
  const engine::media::PixelSquare square = photo->SquareOf(crop);
  const float side = static_cast<float>(square.side) * scale;
  // Moves the square from pixels counted from the photo's top left to an offset from its centre,
  // with y upwards. At scale 1.4 in a 400 x 200 photo, a square at (200, 0) with side 200 measures
  // 280 and lands at x = 0 + 140 = 140, y = 140 - 140 = 0: the right half.
  const float x = (static_cast<float>(square.x) - w / 2) * scale + side / 2;
  const float y = (h / 2 - static_cast<float>(square.y)) * scale - side / 2;
  engine::RectTransform* rt = frame->rectTransform();
  rt->SetAnchoredPosition({x, y});
  rt->SetSizeDelta({side, side});
}

void PackEditor::SavePicture() {
  if (!photo) return;
  engine::media::MediaError error;
  // The crop is cut from the loaded photo each time and not from the last saved picture, so
  // repeated zooming does not wear the quality down.
  const std::vector<std::uint8_t> png = photo->EncodePng(crop, error);
  if (png.empty()) {
    Say(MessageKeyOf(error.code));
    return;
  }
  Report(OwnPacks::SavePicture(pack, word, png));
}

void PackEditor::ZoomIn() {
  // A stored picture cannot be zoomed, as its original is no longer here; the user is asked to
  // drop one.
  if (!photo) return Say("editor_droppicture");
  crop.zoom *= kZoomStep;
  // The clamp must come before the frame is placed and the picture saved, since both use crop as
  // it stands.
  crop = photo->Clamped(crop);
  PlaceCropFrame();
  SavePicture();
}

void PackEditor::ZoomOut() {
  if (!photo) return Say("editor_droppicture");
  crop.zoom /= kZoomStep;
  crop = photo->Clamped(crop);
  PlaceCropFrame();
  SavePicture();
}

// [SECTION] a word's page: text and voice ---------------------------------------------------

void PackEditor::FillWordPage() {
  const OwnPack* p = OwnPacks::Find(pack);
  const OwnWord* w = p ? p->FindWord(word) : nullptr;
  if (!w) {
    Show(Page::Pack);
    return;
  }
  // Keeps TextChanged from saving the text that is only being shown, here and on each change of
  // language tab.
  filling = true;
  if (engine::TextField* f = wordText.Live()) {
    auto it = w->texts.find(lang);
    f->SetText(it == w->texts.end() ? "" : it->second);
  }
  filling = false;
  if (engine::GameObject* tabs = languageTabs.Live())
    for (const char* code : kLanguages) {
      // The tabs are found by language code, so a tab object must be named exactly as in
      // kLanguages; one that is missing is skipped.
      engine::GameObject* tab = tabs->Find(code);
      if (!tab) continue;
      if (auto* mark = tab->Find("Selected")) mark->SetActive(lang == code);
      auto it = w->texts.find(code);
      if (auto* done = tab->Find("Done")) done->SetActive(it != w->texts.end() && !it->second.empty());
    }
  // Waiting counts as recording for the mark, so refilling the page in that state does not hide
  // it.
  const bool recording = recorder && (recorder->state() == engine::media::RecorderState::Recording ||
                                      recorder->state() == engine::media::RecorderState::Waiting);
  if (auto* mark = recordingMark.Live()) mark->SetActive(recording);
  if (auto* play = playButton.Live()) play->SetActive(w->clips.count(lang) > 0);
  ShowPicture();
}

void PackEditor::SelectLanguage(const std::string& code) {
  // The code arrives as an action's argument; one outside kLanguages is ignored, and lang stays a
  // valid tab.
  if (std::find(std::begin(kLanguages), std::end(kLanguages), code) == std::end(kLanguages)) return;
  lang = code;
  if (shown == Page::Word) FillWordPage();
}

void PackEditor::TextChanged(const std::string& text) {
  if (filling || shown != Page::Word) return;
  const OwnPack* p = OwnPacks::Find(pack);
  const OwnWord* w = p ? p->FindWord(word) : nullptr;
  if (!w) return;
  // The whole map is handed to the store, so the texts of the other languages have to be carried
  // along.
  std::map<std::string, std::string> texts = w->texts;
  texts[lang] = text;
  // Updates the one mark that can have changed. Refilling the page would set the text of the field
  // the user is typing in.
  if (Report(OwnPacks::SetWordTexts(pack, word, texts)))
    if (engine::GameObject* tabs = languageTabs.Live())
      if (auto* done = tabs->Find(lang + "/Done")) done->SetActive(!text.empty());
}

void PackEditor::Record() {
  if (shown != Page::Word) return;
  // The same action starts and stops: a tap during a recording ends it, and the result arrives
  // through onFinished.
  if (recorder && recorder->state() == engine::media::RecorderState::Recording) {
    recorder->Stop();
    return;
  }
  // A tap while the recorder is still waiting does nothing, so a second start is not attempted.
  if (recorder && recorder->state() == engine::media::RecorderState::Waiting) return;
  // Made on first use and then reused, so onFinished is subscribed once and a recording is not
  // handled twice.
  if (!recorder) {
    recorder = std::make_unique<engine::media::VoiceRecorder>();
    finishedHandle = recorder->onFinished.Subscribe([this] { RecordingFinished(); });
  }
  // Playback stops first, or the microphone could pick up the old clip.
  if (engine::AudioSource* s = voice.Live()) s->Stop();
  // The tab may be changed while recording, so the language is fixed at the start and the clip is
  // stored under it, not under lang at the end.
  recordingLanguage = lang;
  recorder->clipName = pack + "/" + word + "/" + lang;
  engine::media::MediaError error;
  if (!recorder->Start(error)) {
    Say(MessageKeyOf(error.code));
    return;
  }
  Say("editor_recording");
  // Set directly, as Start does not refill the page; RecordingFinished takes it off again.
  if (auto* mark = recordingMark.Live()) mark->SetActive(true);
}

void PackEditor::RecordingFinished() {
  if (auto* mark = recordingMark.Live()) mark->SetActive(false);
  if (!recorder) return;
  // An end without a usable recording reports the recorder's error and leaves an earlier stored
  // clip untouched.
  if (recorder->state() != engine::media::RecorderState::Done) {
    Say(MessageKeyOf(recorder->error().code));
    return;
  }
  // When storing fails, its message stays and nothing is played, so the user does not hear a clip
  // that was not kept.
  if (!Report(OwnPacks::SaveClip(pack, word, recordingLanguage, recorder->ogg()))) return;
  Say("");
  // Heard back at once: what is played is what was stored.
  if (engine::AudioSource* s = voice.Live()) {
    s->SetClip(recorder->clip());
    s->Play();
  }
  // The button belongs to the language on show; after a change of tab, SelectLanguage has already
  // set it for the other one.
  if (shown == Page::Word && lang == recordingLanguage)
    if (auto* play = playButton.Live()) play->SetActive(true);
}

void PackEditor::PlayVoice() {
  const OwnPack* p = OwnPacks::Find(pack);
  const OwnWord* w = p ? p->FindWord(word) : nullptr;
  // The button is hidden without a clip, but the action can still be called, so it is checked here
  // too.
  if (!w || !w->clips.count(lang)) return;
  auto clip = engine::AudioClip::LoadFile(OwnPacks::ClipPath(pack, word, lang), pack + "/" + word + "/" + lang);
  engine::AudioSource* s = voice.Live();
  if (!clip || !s) return Say(OwnPacks::kMessageClipUnreadable);
  s->Stop();
  s->SetClip(clip);
  s->Play();
}

void PackEditor::DeleteWord() {
  const OwnPack* p = OwnPacks::Find(pack);
  const OwnWord* w = p ? p->FindWord(word) : nullptr;
  if (!w) return;
  // The answer comes later, so it acts on the pack and word that were open when the question was
  // asked.
  const std::string packId = pack, wordId = word;
  ConfirmPopup::Ask("editor_deleteword", TextOf(*w), [this, packId, wordId] {
    if (recorder) recorder->Cancel();
    if (!Report(OwnPacks::DeleteWord(packId, wordId))) return;
    if (instance.Live() == this && shown == Page::Word && word == wordId) Show(Page::Pack);
  });
}

bool PackEditor::LeaveWord() {
  const OwnPack* p = OwnPacks::Find(pack);
  const OwnWord* w = p ? p->FindWord(word) : nullptr;
  // Cancelled before anything is decided, even if leaving is then refused: RecordingFinished
  // stores into the current pack and word, which must not change under a running recording.
  if (recorder) recorder->Cancel();
  if (!w) return true;
  // Undoes an AddWord that was left blank, without a question. The page is left even if the
  // deletion fails, with the reason in the message line.
  if (Empty(*w)) {
    Report(OwnPacks::DeleteWord(pack, word));
    return true;
  }
  // A word with a picture or a voice but no text keeps the user here until one language has a text
  // or the word is deleted.
  if (!HasText(*w)) {
    Say("editor_needtext");
    return false;
  }
  return true;
}

// [SECTION] messages and the dump -------------------------------------------------------------

void PackEditor::Say(const std::string& key, const std::string& replace, const std::string& with) {
  // The key is remembered and not the translated words, so the dump reads the same in each
  // interface language.
  messageShown = key;
  std::string text = key.empty() ? "" : LanguageManager::GetWord(key);
  if (!replace.empty())
    if (const size_t at = text.find(replace); at != std::string::npos) text.replace(at, replace.size(), with);
  if (engine::Text* m = message.Live()) m->text = text;
}

bool PackEditor::Report(const OwnPackResult& result) {
  // Success leaves the message line alone; callers that want an old message gone call Say
  // themselves.
  if (result.ok()) return true;
  messageShown = result.messageKey;
  // The store words its own message from the result, while messageShown still gets the bare key as
  // in Say.
  if (engine::Text* m = message.Live()) m->text = OwnPacks::Message(result);
  return false;
}

nlohmann::json PackEditor::Describe() const {
  nlohmann::json out;
  // Indexed by the value of Page, so the names must stay in the order of its enumerators.
  static const char* const kPages[] = {"packs", "pack", "word"};
  out["page"] = kPages[static_cast<int>(shown)];
  // The pack by its place in the list and its name: its id is drawn at
  // random when it is made, so a script's dumps would differ run to run.
  out["pack"] = nullptr;
  const auto& packs = OwnPacks::List();
  for (size_t i = 0; i < packs.size(); ++i)
    if (packs[i].id == pack) out["pack"] = {{"index", i}, {"name", NameOf(packs[i])}};
  // word keeps its last id after the page is left, so the page is checked as well.
  out["word"] = word.empty() || shown != Page::Word ? nlohmann::json(nullptr) : nlohmann::json(word);
  out["language"] = lang;
  const engine::TextField* focused = engine::TextField::Focused();
  out["focusedField"] = focused ? nlohmann::json(focused->gameObject()->name) : nlohmann::json(nullptr);
  out["message"] = messageShown;
  // The word page reports the first row of the word list behind it.
  out["firstRow"] = shown == Page::Packs ? packsFirst : wordsFirst;
  if (photo) {
    out["photo"] = {
        {"width", photo->width()}, {"height", photo->height()}, {"crop", {crop.centreX, crop.centreY, crop.zoom}}};
  } else {
    out["photo"] = nullptr;
  }
  out["recorder"] = recorder ? engine::media::StateName(recorder->state()) : "idle";
  return out;
}

nlohmann::json PackEditor::ServicesDump() {
  const PackEditor* editor = instance.Live();
  // Null tells the reader of the dump that no editor is alive, as opposed to one with nothing
  // open.
  return editor ? editor->Describe() : nlohmann::json(nullptr);
}

LW_REGISTER_COMPONENT(PictureCropArea) {}

LW_REGISTER_COMPONENT(PackEditor) {
  type.Field("header", &PackEditor::header)
      .Field("message", &PackEditor::message)
      .Field("packsPage", &PackEditor::packsPage)
      .Field("packPage", &PackEditor::packPage)
      .Field("wordPage", &PackEditor::wordPage)
      .Field("packRows", &PackEditor::packRows)
      .Field("wordRows", &PackEditor::wordRows)
      .Field("packsPrevious", &PackEditor::packsPrevious)
      .Field("packsNext", &PackEditor::packsNext)
      .Field("wordsPrevious", &PackEditor::wordsPrevious)
      .Field("wordsNext", &PackEditor::wordsNext)
      .Field("noPacks", &PackEditor::noPacks)
      .Field("nameLearning", &PackEditor::nameLearning)
      .Field("nameInterface", &PackEditor::nameInterface)
      .Field("wordText", &PackEditor::wordText)
      .Field("nameLearningLabel", &PackEditor::nameLearningLabel)
      .Field("nameInterfaceLabel", &PackEditor::nameInterfaceLabel)
      .Field("languageTabs", &PackEditor::languageTabs)
      .Field("picture", &PackEditor::picture)
      .Field("cropFrame", &PackEditor::cropFrame)
      .Field("pictureHint", &PackEditor::pictureHint)
      .Field("recordButton", &PackEditor::recordButton)
      .Field("recordingMark", &PackEditor::recordingMark)
      .Field("playButton", &PackEditor::playButton)
      .Field("voice", &PackEditor::voice)
      .Action("Back", &PackEditor::Back)
      .Action("NewPack", &PackEditor::NewPack)
      .Action("ImportPack", &PackEditor::ImportPack)
      .Action("ExportPack", &PackEditor::ExportPack)
      .Action("AddWord", &PackEditor::AddWord)
      .Action("NextRows", &PackEditor::NextRows)
      .Action("PreviousRows", &PackEditor::PreviousRows)
      .Action("SelectLanguage", &PackEditor::SelectLanguage)
      .Action("Record", &PackEditor::Record)
      .Action("PlayVoice", &PackEditor::PlayVoice)
      .Action("ZoomIn", &PackEditor::ZoomIn)
      .Action("ZoomOut", &PackEditor::ZoomOut)
      .Action("DeleteWord", &PackEditor::DeleteWord);
}

LW_STATIC_RESET("PackEditor", Game, [] { PackEditor::instance.Reset(); })

}  // namespace lw
