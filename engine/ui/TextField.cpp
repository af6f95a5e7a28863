/*
 * Edits a text from the frame's input events, with one focused field at a time. Focus and Blur
 * move the shared reference in FocusedRef and start or stop text input; Update, while focused,
 * looks for a press outside and then applies the edits in order. Committed text lives in `text`
 * and an unfinished composition in `composing`. Refresh shows both through the label, caret,
 * compose line and placeholder, and Changed also tells the listeners.
 */
#include "engine/ui/TextField.h"

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
Ref<TextField>& FocusedRef() {
  static Ref<TextField> focused;
  return focused;
}

// The width the label takes for `shown`, in its own units.
float WidthOf(Text& label, const std::string& shown) {
  // The label itself does the measuring, so its font and settings apply; its own text is put back
  // afterwards.
  const std::string kept = label.text;
  label.text = shown;
  const float w = shown.empty() ? 0.0f : label.preferredSize().x;
  label.text = kept;
  return w;
}

void Place(Image* image, float x, float width) {
  if (!image) return;
  RectTransform* rt = image->gameObject()->rectTransform();
  if (!rt) return;
  rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
  // A width of 0 keeps the image's size, which is how the caret is moved without being resized.
  if (width > 0) rt->SetSizeDelta({width, rt->sizeDelta().y});
}
}  // namespace

TextField* TextField::Focused() { return FocusedRef().Live(); }

void TextField::OnPointerClick(PointerEvent&) { Focus(); }

void TextField::Focus() {
  if (!isActiveAndEnabled()) return;
  TextField* other = Focused();
  if (other == this) return;
  // The old field lets go first, so its StopTextInput comes before this field's StartTextInput and
  // cannot end the new session.
  if (other) other->Blur();
  FocusedRef() = this;
  focused = true;
  const auto area = Canvas::CanvasRectOf(gameObject());
  Input::StartTextInput(area ? *area : Rect{});
  Refresh();
}

void TextField::Blur() {
  // Makes repeated calls harmless, as when OnDisable and OnDestroy both end the editing. An
  // unfinished composition is dropped, not committed.
  if (!focused) return;
  focused = false;
  composing.clear();
  if (FocusedRef() == this) {
    FocusedRef().Reset();
    Input::StopTextInput();
  }
  Refresh();
}

void TextField::SetText(const std::string& value) {
  std::string composed = Unicode::Composed(value);
  std::u32string points = Unicode::CodePoints(composed);
  // The limit counts code points after composing, and a negative maxLength acts as 0.
  if (static_cast<int>(points.size()) > maxLength) {
    points.resize(static_cast<size_t>(std::max(0, maxLength)));
    composed = Unicode::Encode(points);
  }
  if (composed == text) return;
  text = composed;
  Changed();
}

void TextField::Start() { Refresh(); }

void TextField::Update() {
  if (!focused) return;
  // A press outside the field ends the editing.
  if (const EventSystem* events = EventSystem::current())
    for (const PointerSample& p : Input::FrameSamples()) {
      if (p.kind != PointerSample::Kind::Down) continue;
      GameObject* top = events->RaycastTop(Input::ScreenToCanvas(p.screenPosition));
      // A press that hits nothing counts as outside; one on the field or anything below it keeps
      // the focus. After the Blur, this frame's remaining edits are not applied.
      if (!top || (top != gameObject() && !top->IsChildOf(gameObject()))) {
        Blur();
        return;
      }
    }
  for (const TextEdit& e : Input::FrameTextEdits()) {
    // A submit, or a listener called by an earlier edit, may have blurred the field; the edits
    // left over are then ignored.
    if (!focused) break;
    switch (e.kind) {
      case TextEdit::Kind::Insert:
        composing.clear();
        Insert(e.text);
        break;
      case TextEdit::Kind::Compose:
        composing = e.text;
        Refresh();
        break;
      case TextEdit::Kind::Backspace:
        // While a composition is open, Backspace leaves the committed text alone.
        if (!composing.empty() || text.empty()) break;
        text = Unicode::WithoutLastGrapheme(text);
        Changed();
        break;
      case TextEdit::Kind::Submit:
        if (!composing.empty()) break;  // Enter commits the composition first
        // Blur comes before the event, so a handler finds the field released and may focus it
        // again.
        Blur();
        onSubmit.Invoke();
        break;
    }
  }
}

void TextField::OnDisable() { Blur(); }
void TextField::OnDestroy() { Blur(); }

void TextField::Insert(const std::string& typed) {
  std::u32string points = Unicode::CodePoints(text + typed);
  // Typing is cut, not refused: with maxLength 5, "abcd" plus "xyz" becomes "abcdx" and onLimit
  // follows. In a full field the text stays equal, so only Refresh runs, clearing the old
  // composition from the label.
  const bool over = static_cast<int>(points.size()) > maxLength;
  if (over) points.resize(static_cast<size_t>(std::max(0, maxLength)));
  std::string composed = Unicode::Encode(points);
  if (composed != text) {
    text = composed;
    Changed();
  } else {
    Refresh();
  }
  if (over) {
    Log::Message("TextField '" + gameObject()->Path() + "': at most " + std::to_string(maxLength) +
                 " characters; the rest of the typing is left out");
    onLimit.Invoke();
  }
}

void TextField::Changed() {
  // Refreshing first means listeners find the label already up to date.
  Refresh();
  onTextChanged.Raise(text);
}

void TextField::Refresh() {
  Text* shown = label.Live();
  if (shown) {
    const float before = WidthOf(*shown, text);
    const float after = composing.empty() ? before : WidthOf(*shown, text + composing);
    shown->text = text + composing;
    Place(caret.Live(), after, 0);
    Place(composeLine.Live(), before, after - before);
  }
  if (Image* c = caret.Live()) c->gameObject()->SetActive(focused);
  if (Image* u = composeLine.Live()) u->gameObject()->SetActive(focused && !composing.empty());
  if (GameObject* p = placeholder.Live()) p->SetActive(text.empty() && composing.empty());
}

LW_REGISTER_COMPONENT(TextField) {
  type.Field("text", &TextField::text)
      .Field("maxLength", &TextField::maxLength)
      .Field("label", &TextField::label)
      .Field("caret", &TextField::caret)
      .Field("composeLine", &TextField::composeLine)
      .Field("placeholder", &TextField::placeholder)
      .Field("onSubmit", &TextField::onSubmit)
      .Field("onLimit", &TextField::onLimit)
      .Field("focused", &TextField::focused)
      .Action("Focus", &TextField::Focus)
      .Action("Blur", &TextField::Blur);
}

}  // namespace engine

// The reference sits in a function static that lasts as long as the program, so it has to be
// emptied explicitly.
LW_STATIC_RESET("TextField", Engine, [] { engine::FocusedRef().Reset(); })
