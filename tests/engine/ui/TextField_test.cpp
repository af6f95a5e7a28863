// The text field as a person uses it: a tap focuses it, typing arrives as
// the platform's text input events (injected the way SDL sends them), an
// input method's composition shows underlined, backspace takes a whole
// grapheme, Enter finishes and a press elsewhere ends the editing.
#include "engine/ui/TextField.h"

#include <gtest/gtest.h>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Input;
using engine::TextField;
using testsupport::MakeRect;

// Feeds injected touches, keys and text through Input to an EventSystem, one frame at a time, and
// watches two fields on one canvas. The second field is there to show that input reaches only the
// one with the focus.
class TextFieldTest : public testsupport::UiTest {
 protected:
  // The base class goes first because the event system and the fields need its engine and canvas.
  // The last frame lets the new objects settle before a test taps them.
  void SetUp() override {
    UiTest::SetUp();
    Input::SetScreenSize(1024, 576);
    events = std::make_unique<engine::EventSystem>(engine);
    // In canvas units this field covers x 224..1024 and y 706..846, the other x 1024..1824 and y
    // 306..446. They do not overlap, so a tap on one centre cannot reach the other.
    field = MakeField("Name", {-400, 200});
    other = MakeField("Other", {400, -200});
    Frame();
  }
  void TearDown() override {
    // The event system was built on the engine, so it has to go before the base class takes the
    // engine down.
    events.reset();
    UiTest::TearDown();
  }

  // Builds a field from a box that takes the taps and a label holding the caret and the underline.
  // The three inner graphics are no raycast targets; lying above the box, they would otherwise be
  // hit in its place.
  TextField* MakeField(const std::string& name, engine::Vector2 at) {
    engine::GameObject* box = MakeRect(name, canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {800, 140}});
    box->AddComponent<engine::Image>();
    TextField* f = box->AddComponent<TextField>();
    engine::GameObject* label = MakeRect("Label", box, {{0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {-40, 0}});
    engine::Text* text = label->AddComponent<engine::Text>();
    text->alignment = engine::TextAnchor::MiddleLeft;
    text->wrap = false;
    text->raycastTarget = false;
    engine::GameObject* caret = MakeRect("Caret", label, {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {6, 80}});
    engine::GameObject* line = MakeRect("Underline", label, {{0, 0}, {0, 0}, {0, 0}, {0, 10}, {0, 5}});
    f->label = text;
    f->caret = caret->AddComponent<engine::Image>();
    f->composeLine = line->AddComponent<engine::Image>();
    f->caret->raycastTarget = false;
    f->composeLine->raycastTarget = false;
    return f;
  }

  // Press and release get a frame each, so that the event system sees them as two separate steps.
  void Tap(engine::Vector2 at) {
    Input::InjectTouchDown(0, at);
    Frame();
    Input::InjectTouchUp(0, at);
    Frame();
  }
  void TapField(TextField* f) {
    const auto r = engine::Canvas::CanvasRectOf(f->gameObject());
    // In a helper, ASSERT ends only the helper: after a failure here the test runs on without its
    // tap.
    ASSERT_TRUE(r);
    Tap(r->center());
  }
  void Type(const std::string& text) {
    Input::InjectText(text);
    Frame();
  }
  void Key(engine::Key key) {
    Input::InjectKey(key, true);
    Frame();
    Input::InjectKey(key, false);
    Frame();
  }
  // Caret and underline both hang from the label's left edge and have their pivot on their own
  // left side, so their x values can be compared directly.
  float X(engine::Image* image) { return image->gameObject()->rectTransform()->anchoredPosition().x; }

  std::unique_ptr<engine::EventSystem> events;
  TextField* field = nullptr;
  TextField* other = nullptr;
};

TEST_F(TextFieldTest, TypingGoesOnlyToTheFieldTapped) {
  // This text must be dropped, not kept until a field gets the focus: the field is still empty
  // afterwards.
  Type("lost");  // nothing has the focus: text input is off
  EXPECT_FALSE(Input::textInputActive());
  EXPECT_EQ(field->text, "");
  TapField(field);
  EXPECT_TRUE(field->focused);
  EXPECT_TRUE(Input::textInputActive());
  EXPECT_TRUE(field->caret->gameObject()->activeSelf());
  std::vector<std::string> seen;
  field->onTextChanged.Subscribe([&](const std::string& t) { seen.push_back(t); });
  Type("Grand-mère ");
  Type("猫と");
  Type("ねこ");
  EXPECT_EQ(field->text, "Grand-mère 猫とねこ");
  EXPECT_EQ(field->label->text, field->text);
  // One change is reported for each of the three pieces typed, not one for each character.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(other->text, "");

  TapField(other);  // the focus moves; the first field keeps its text
  EXPECT_FALSE(field->focused);
  EXPECT_TRUE(other->focused);
  EXPECT_FALSE(field->caret->gameObject()->activeSelf());
  Type("x");
  EXPECT_EQ(other->text, "x");
  EXPECT_EQ(field->text, "Grand-mère 猫とねこ");
}

TEST_F(TextFieldTest, LongTextSplitAcrossEventsStaysWhole) {
  TapField(field);
  // More than SDL's 31 bytes an event: split between characters, never inside one.
  const std::string long_ = "ÉléphantÉléphantÉléphant日本語のことば";
  // Each "Éléphant" takes 10 bytes and the seven Japanese characters 3 each, 51 in all. The 31st
  // byte is the first of 日, so a cut by bytes alone would tear that character apart.
  Type(long_);
  EXPECT_EQ(field->text, long_);
}

TEST_F(TextFieldTest, BackspaceTakesAWholeGrapheme) {
  TapField(field);
  struct Case {
    const char* typed;
    const char* after;
  };
  const Case cases[] = {
      {"cafe\xCC\x81", "caf"},                       // e + combining acute: composed, one character
      {"ok\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "ok"},  // thumbs up with a skin tone
      {"ねこ", "ね"},
      {"a", ""},
  };
  for (const Case& c : cases) {
    // Clearing the text leaves the focus where it is, so one tap serves all the cases.
    field->SetText("");
    Type(c.typed);
    Key(engine::Key::Backspace);
    EXPECT_EQ(field->text, c.after) << c.typed;
  }
  Key(engine::Key::Backspace);  // on an empty field: nothing, no fault
  EXPECT_EQ(field->text, "");
}

TEST_F(TextFieldTest, CompositionShowsUnderlinedAndIsNotText) {
  TapField(field);
  Type("My ");
  const float caretBefore = X(field->caret.Get());
  Input::InjectComposition("ねこ", 2);
  Frame();
  EXPECT_EQ(field->text, "My ");
  EXPECT_EQ(field->label->text, "My ねこ");
  EXPECT_TRUE(field->composeLine->gameObject()->activeSelf());
  const float lineStart = X(field->composeLine.Get());
  EXPECT_NEAR(lineStart, caretBefore, 0.5f) << "the underline starts where the text ends";
  EXPECT_GT(field->composeLine->gameObject()->rectTransform()->sizeDelta().x, 20);
  EXPECT_GT(X(field->caret.Get()), lineStart) << "the caret stands after the composition";
  // While a composition is showing, the key belongs to the input method; the field must not take
  // the space off the end of "My ".
  Key(engine::Key::Backspace);  // the input method's own
  EXPECT_EQ(field->text, "My ");
  // The end of the composition and the chosen text arrive within one frame, and the field has to
  // handle both: the underline goes and 猫 is added.
  Input::InjectComposition("", 0);
  Input::InjectText("猫");
  Frame();
  EXPECT_EQ(field->text, "My 猫");
  EXPECT_FALSE(field->composeLine->gameObject()->activeSelf());
}

TEST_F(TextFieldTest, EnterFinishesAndAPressElsewhereEnds) {
  int submitted = 0;
  field->onSubmit.Add([&] { ++submitted; });
  TapField(field);
  Type("Mum");
  Key(engine::Key::Return);
  EXPECT_EQ(submitted, 1);
  EXPECT_FALSE(field->focused);
  EXPECT_FALSE(Input::textInputActive());
  Type("!");
  EXPECT_EQ(field->text, "Mum");

  TapField(field);
  // The point lies left of and below both fields, whose nearest edges are at x 224 and y 306.
  Tap({100, 100});  // on nothing
  EXPECT_FALSE(field->focused);
  EXPECT_FALSE(Input::textInputActive());
  // Leaving the field by a press elsewhere ends the editing but does not submit, so the count
  // stays at the one from Return.
  EXPECT_EQ(submitted, 1);

  TapField(field);
  field->gameObject()->SetActive(false);
  Frame();
  EXPECT_FALSE(Input::textInputActive()) << "a hidden field gives its focus up";
  EXPECT_EQ(TextField::Focused(), nullptr);
}

TEST_F(TextFieldTest, TypingBeyondTheLimitIsCut) {
  field->maxLength = 5;
  int limits = 0;
  field->onLimit.Add([&] { ++limits; });
  TapField(field);
  // Exactly five characters fill the field without passing the limit, so nothing is reported yet.
  Type("Teddy");
  EXPECT_EQ(limits, 0);
  Type("bear");
  EXPECT_EQ(field->text, "Teddy");
  // Four characters were refused, but the limit is reported once for the whole piece of text.
  EXPECT_EQ(limits, 1);
}

TEST(Input, DroppedFilesAreRaisedInOrder) {
  // Input keeps its state for the whole process and no fixture cleans up here, so the test resets
  // it both before and after.
  engine::Input::Reset();
  std::vector<std::string> got;
  engine::Input::onFileDropped().Subscribe([&](const std::string& p) { got.push_back(p); });
  engine::Input::InjectDropFile("/photos/cat.png");
  engine::Input::InjectDropFile("/photos/grandma é.jpg");
  EXPECT_TRUE(got.empty()) << "raised in the frame's update, not when fed";
  engine::Input::Update();
  EXPECT_EQ(got, (std::vector<std::string>{"/photos/cat.png", "/photos/grandma é.jpg"}));
  engine::Input::Reset();
}

}  // namespace
