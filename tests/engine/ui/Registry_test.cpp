// Every UI and rendering component is known to the type registry with its
// fields and actions, so templates can build them, Instantiate can copy them
// and the scene dump can describe them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/resources/ResourceStore.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/TestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::TypeRegistry;

// Checks the type registry from two sides: the list of fields and actions each component declares,
// and the use of those entries to set real components from JSON. FieldNames reads the declared
// lists, while the fixture's Read finds a field by name and lets it parse its value, as template
// loading would. The last test takes a button set up this way through Instantiate and checks that
// its action follows the copy.
std::vector<std::string> FieldNames(const std::string& type) {
  std::vector<std::string> out;
  // An unknown type gives an empty list, the same as a type without fields such as RectMask, so
  // callers must check separately that the type exists.
  if (const engine::ComponentType* t = TypeRegistry::Instance().Find(type))
    for (const engine::FieldInfo* f : t->AllFields()) out.push_back(f->name);
  return out;
}

// Fields must match in full and in order, so adding, renaming or moving one in a component means
// changing its row here. Actions are only looked up by name, so further ones pass unnoticed.
TEST(UiRegistryTest, EveryComponentIsRegisteredWithItsFields) {
  struct Case {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> actions;
  } cases[] = {
      {"Image",
       {"color", "raycastTarget", "sprite", "imageType", "preserveAspect", "fillCenter", "border"},
       {"SetNativeSize"}},
      {"Text",
       {"color", "raycastTarget", "text", "font", "fontStyle", "fontSize", "alignment", "wrap", "lineSpacing",
        "bestFit", "bestFitMinSize", "bestFitMaxSize"},
       {"SetText"}},
      {"CanvasGroup", {"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"}, {"SetAlpha"}},
      {"Button", {"onClick", "interactable"}, {"Click"}},
      {"RectMask", {}, {}},
      {"Canvas", {"sortingOrder", "worldCamera"}, {}},
      {"HorizontalLayout",
       {"padding", "childAlignment", "spacing", "childControlWidth", "childControlHeight", "reverseArrangement"},
       {}},
      {"GridLayout",
       {"padding", "childAlignment", "cellSize", "spacing", "startCorner", "startAxis", "constraint", "constraintCount",
        "fitCells", "scaleChildren"},
       {}},
      {"ParticleBurst",
       {"color", "raycastTarget", "count", "lifetime", "speedMin", "speedMax", "direction", "spread", "gravity",
        "startSize", "endSize", "spin", "colors", "sprite", "playOnEnable"},
       {"Play"}},
      {"Camera", {"orthographicSize", "backgroundColor", "clearBackground"}, {}},
      {"SpriteRenderer", {"sortingOrder", "sprite", "color", "flipX", "flipY"}, {}},
      {"TextMesh", {"sortingOrder", "text", "font", "fontStyle", "fontSize", "color", "anchor", "lineSpacing"}, {}},
  };
  for (const Case& c : cases) {
    const engine::ComponentType* t = TypeRegistry::Instance().Find(c.type);
    // Fatal, because the lines below use the pointer.
    ASSERT_TRUE(t) << c.type;
    EXPECT_TRUE(t->add) << c.type << " can be added by name";
    EXPECT_TRUE(t->clone) << c.type << " can be copied";
    EXPECT_EQ(FieldNames(c.type), c.fields) << c.type;
    for (auto& a : c.actions) EXPECT_TRUE(t->FindAction(a)) << c.type << "." << a;
  }
}

class UiFieldsTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The root is shared by the whole process, so it is kept here and put back in TearDown for the
    // tests that follow.
    savedRoot = engine::ResourceStore::Root();
    // This folder holds the sprite that the tests load as \"UI/panel\".
    engine::ResourceStore::SetRoot(testsupport::Fixture("render"));
  }
  void TearDown() override {
    engine::ResourceStore::SetRoot(savedRoot);
    UiTest::TearDown();
  }
  // Sets fields by name as a template would; returns the names that failed.
  std::vector<std::string> Read(engine::Component& c, const nlohmann::json& fields) {
    std::vector<std::string> failed;
    const engine::ComponentType* t = TypeRegistry::Instance().FindFor(c);
    engine::FieldContext ctx;
    // Turns a target path into an object: \".\" is the canvas object itself, and other paths are
    // searched for below it. Without a type the object is the answer; with one, it is the first
    // component whose type name matches exactly, or null.
    ctx.resolve = [this](const std::string& path, const std::string& type) -> engine::Object* {
      engine::GameObject* o = path == "." ? canvasObject : canvasObject->Find(path);
      if (!o || type.empty()) return o;
      for (auto& comp : o->Components())
        if (comp->TypeName() == type) return comp.get();
      return nullptr;
    };
    // The JSON object yields its keys in sorted order, not as written, and the list of failures
    // comes out in that order.
    for (auto& [name, value] : fields.items()) {
      const engine::FieldInfo* f = t ? t->FindField(name) : nullptr;
      if (!f || !f->read(c, value, ctx)) failed.push_back(name);
    }
    return failed;
  }
  std::filesystem::path savedRoot;
};

TEST_F(UiFieldsTest, TemplatesSetFieldsByNameAndEnumsByName) {
  auto* image = testsupport::MakeRect("Panel", canvasObject, {})->AddComponent<engine::Image>();
  EXPECT_TRUE(Read(*image, {{"sprite", "UI/panel"},
                            {"imageType", "Sliced"},
                            {"color", "#ff000080"},
                            {"border", {1, 2, 3, 4}},
                            {"raycastTarget", false}})
                  .empty());
  EXPECT_EQ(image->sprite, engine::Sprite::Load("UI/panel"));
  EXPECT_EQ(image->type, engine::ImageType::Sliced);
  // Compared as bytes, since the hex digits 80 stand for 128 of 255, which has no exact float
  // value.
  EXPECT_EQ(engine::Color32::From(image->color), (engine::Color32{255, 0, 0, 128}));
  EXPECT_EQ(image->border, (engine::Edges{1, 2, 3, 4}));
  EXPECT_FALSE(image->raycastTarget);

  auto* text = testsupport::MakeRect("Label", canvasObject, {})->AddComponent<engine::Text>();
  EXPECT_TRUE(
      Read(*text, {{"alignment", "MiddleCenter"}, {"fontStyle", "Bold"}, {"text", "ねこ"}, {"bestFit", true}}).empty());
  EXPECT_EQ(text->alignment, engine::TextAnchor::MiddleCenter);
  EXPECT_EQ(text->fontStyle, engine::FontStyle::Bold);

  auto* grid = testsupport::MakeRect("Grid", canvasObject, {})->AddComponent<engine::GridLayout>();
  // Shows the short forms too: an enum may be given by number, so 3 selects LowerRight, and a
  // single 5 fills all four edges of the padding.
  EXPECT_TRUE(
      Read(*grid, {{"constraint", "FixedColumnCount"}, {"startCorner", 3}, {"cellSize", {50, 60}}, {"padding", 5}})
          .empty());
  EXPECT_EQ(grid->constraint, engine::GridConstraint::FixedColumnCount);
  EXPECT_EQ(grid->startCorner, engine::GridCorner::LowerRight);
  EXPECT_EQ(grid->padding, (engine::Edges{5, 5, 5, 5}));

  // Both values are refused, and \"constraint\" is listed first although it was given second,
  // because the keys are sorted.
  EXPECT_EQ(Read(*grid, {{"startAxis", "Diagonal"}, {"constraint", 7}}),
            (std::vector<std::string>{"constraint", "startAxis"}))
      << "an unknown name or number does not fit";
  EXPECT_EQ(grid->constraint, engine::GridConstraint::FixedColumnCount) << "a bad value leaves the field alone";
}

TEST_F(UiFieldsTest, AButtonRunsItsActionsAndCopiesKeepThemInsideTheCopy) {
  engine::GameObject* panel = testsupport::MakeRect("Panel", canvasObject, {});
  auto* group = panel->AddComponent<engine::CanvasGroup>();
  panel->AddComponent<engine::Image>()->sprite = engine::Sprite::Load("UI/panel");
  auto* button = testsupport::MakeRect("Close", panel, {})->AddComponent<engine::Button>();
  // The target is found by its path from the canvas and the component by its type name, so the
  // action ends up on the panel's group.
  ASSERT_TRUE(
      Read(*button,
           {{"onClick", {{{"target", "Panel"}, {"component", "CanvasGroup"}, {"call", "SetAlpha"}, {"args", {0.25}}}}}})
          .empty());
  button->Click();
  EXPECT_FLOAT_EQ(group->alpha, 0.25f);
  button->interactable = false;
  // Back to 1 first, so a click that still ran the action would show as 0.25.
  group->alpha = 1;
  button->Click();
  EXPECT_FLOAT_EQ(group->alpha, 1) << "a button that is not interactable does nothing";
  // Switched on again before copying, so the copy's button can act; the group's alpha is still 1
  // at this point.
  button->interactable = true;

  // The button's target is the root of the copied tree. The reference must therefore move to the
  // new panel, or the copy would fade the original.
  engine::GameObject* copy = engine::Instantiate(panel, canvasObject);
  auto* copiedGroup = copy->GetComponent<engine::CanvasGroup>();
  auto* copiedButton = copy->Find("Close")->GetComponent<engine::Button>();
  auto* copiedImage = copy->GetComponent<engine::Image>();
  ASSERT_TRUE(copiedGroup && copiedButton && copiedImage);
  EXPECT_EQ(copiedImage->sprite, engine::Sprite::Load("UI/panel"));
  // No frame has run since the copy was made, so a count above 0 could only have come over from
  // the original.
  EXPECT_EQ(copiedImage->meshBuildCount(), 0) << "a copy builds its own mesh";
  copiedButton->Click();
  EXPECT_FLOAT_EQ(copiedGroup->alpha, 0.25f);
  EXPECT_FLOAT_EQ(group->alpha, 1) << "the copy's button acts on the copy";
}

}  // namespace
