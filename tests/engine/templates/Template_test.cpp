// Object templates: fields, references, action lists, nested templates, and
// what a broken template says while it still builds.
#include "engine/templates/Template.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

#include "TestSupport.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Ref;
using engine::Vector2;

// Builds templates from fixture files, inline text and a temporary resource root, then checks the
// objects, references and warnings that result. The Tpl components are registered by name so that
// template JSON can create them, set their fields and call their actions. During the fixture's
// tests TplWidget::Awake reports into this journal, a global pointer because the component has no
// link to the fixture; it is null outside them, and Awake then records nothing. The later tests
// build no objects: they ask for a template's pictures ahead of time and check which were asked
// for, in what order and by which loader.
std::vector<std::string>* awakeJournal = nullptr;

// Serves as a registered base type: its field and action must work on TplDerived, and a reference
// typed to it must accept a TplDerived.
class TplBase : public engine::Component {
 public:
  int depth = 0;
  Ref<GameObject> followed;
  void Follow(GameObject* o) { followed = o; }
};

class TplDerived : public TplBase {
 public:
  float speed = 0;
};

class TplWidget : public engine::Component {
 public:
  int count = 0;
  float speed = 0;
  std::string label;
  bool flag = false;
  Vector2 offset;
  engine::Color tint;
  Ref<GameObject> target;
  // Names a component rather than an object: the template gives an object path, and the component
  // is looked up there by type.
  Ref<TplBase> peer;
  std::vector<Ref<GameObject>> items;
  engine::ActionList onTap;
  // Holds the raw arguments of the last Echo call, so a test can see exactly what JSON arrived.
  nlohmann::json echoed;

  void Add(int n) { count += n; }
  void SetLabel(const std::string& s) { label = s; }
  void Follow(GameObject* o) { target = o; }

 protected:
  // Writes label(count>target), for example "screen(1>Close)", or "card(0)" when there is no
  // target. The text is made at the moment of waking, so a field set later would show up as a
  // wrong entry.
  void Awake() override {
    if (awakeJournal)
      awakeJournal->push_back(label + "(" + std::to_string(count) + (target ? ">" + target->name : "") + ")");
  }
};

LW_REGISTER_COMPONENT(TplBase) {
  type.Field("depth", &TplBase::depth).Field("followed", &TplBase::followed).Action("Follow", &TplBase::Follow);
}
// The base is given by its registered name; this link is what lets a template set "depth" on a
// TplDerived.
LW_REGISTER_COMPONENT(TplDerived) { type.Base("TplBase").Field("speed", &TplDerived::speed); }
// Add, SetLabel and Follow are registered as member functions, so their arguments are checked and
// converted to the parameter types. Echo takes the JSON array itself and so accepts arguments of
// any number and kind.
LW_REGISTER_COMPONENT(TplWidget) {
  type.Field("count", &TplWidget::count)
      .Field("speed", &TplWidget::speed)
      .Field("label", &TplWidget::label)
      .Field("flag", &TplWidget::flag)
      .Field("offset", &TplWidget::offset)
      .Field("tint", &TplWidget::tint)
      .Field("target", &TplWidget::target)
      .Field("peer", &TplWidget::peer)
      .Field("items", &TplWidget::items)
      .Field("onTap", &TplWidget::onTap)
      .Action("Add", &TplWidget::Add)
      .Action("SetLabel", &TplWidget::SetLabel)
      .Action("Follow", &TplWidget::Follow)
      .Action("Echo", [](TplWidget& w, const nlohmann::json& args) { w.echoed = args; });
}

class Templates : public ::testing::Test {
 protected:
  // The root must be set before a test names a template, since names such as "Screens/Menu" are
  // looked up beneath it. The journal points at this fixture's own vector, which starts empty for
  // each test.
  void SetUp() override {
    engine::ResourceStore::SetRoot(testsupport::Fixture("templates"));
    awakeJournal = &awake;
  }
  // Clears the pointer before the vector it points to is destroyed with the fixture. Releasing the
  // resources keeps loaded templates from carrying over into the next test.
  void TearDown() override {
    awakeJournal = nullptr;
    engine::ResourceStore::ReleaseAll();
  }
  std::vector<std::string> awake;
  Engine engine;
};

// An empty path means the root itself. The result is null both when the object is missing and when
// it has no TplWidget.
TplWidget* Widget(GameObject* root, const std::string& path) {
  GameObject* o = path.empty() ? root : root->Find(path);
  return o ? o->GetComponent<TplWidget>() : nullptr;
}

TEST_F(Templates, FieldsAndPlacementAreSetBeforeAwakeWhichRunsInTreeOrder) {
  LogCapture log;
  GameObject* menu = engine::InstantiateTemplate("Screens/Menu");
  ASSERT_TRUE(menu);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Entries().empty() ? "" : log.Entries()[0].text);
  EXPECT_EQ(menu->name, "Menu") << "the root is named after the template";

  // Awake sees every field set, forward references included; the inactive
  // object does not wake.
  std::vector<std::string> expected{"screen(1>Close)", "close(0>Hidden)", "badge(0>Star)", "gold(0>Panel)",
                                    "badge(0>Star)",   "star(0>BadgeB)",  "extra(0>Star)"};
  // A parent wakes before its children, and siblings wake in order: the root, Close, BadgeA and
  // its Star, then BadgeB with Star and Extra. BadgeA's Star reports "gold" and Panel, so
  // overrides from the outer template are already in place when it wakes.
  EXPECT_EQ(awake, expected);

  GameObject* panel = menu->Find("Panel");
  ASSERT_TRUE(panel && panel->rectTransform());
  auto* rt = panel->rectTransform();
  EXPECT_EQ(rt->pivot(), (Vector2{0, 1}));
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{-300, 200}));
  EXPECT_EQ(rt->sizeDelta(), (Vector2{600, 400}));
  EXPECT_NEAR(rt->localEulerAngles().z, 10, 1e-3);
  EXPECT_NEAR(rt->localScale().x, 0.5, 1e-6);
  EXPECT_NEAR(rt->localScale().z, 0.5, 1e-6);
  EXPECT_EQ(panel->layer, 5);
  EXPECT_EQ(panel->tag, "popup");

  auto* close = menu->Find("Panel/Close")->rectTransform();
  EXPECT_EQ(close->anchorMin(), (Vector2{0, 0}));
  EXPECT_EQ(close->anchorMax(), (Vector2{1, 1}));
  EXPECT_EQ(close->offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(close->offsetMax(), (Vector2{-30, -40}));
  // The anchors stretch Close over its parent, and the offsets take 10 from the left and 30 from
  // the right: 600 - 40 = 560. Panel's scale of 0.5 does not enter, because the rect is in local
  // units.
  EXPECT_NEAR(close->rect().width, 600 - 40, 1e-3);

  GameObject* toy = menu->Find("Toy");
  ASSERT_TRUE(toy);
  EXPECT_EQ(toy->rectTransform(), nullptr) << "\"transform\" makes a plain transform";
  EXPECT_EQ(toy->transform()->localPosition().z, 3);
  EXPECT_EQ(toy->transform()->localScale().z, 1) << "a 2D scale keeps z at 1";
  EXPECT_EQ(menu->Find("Toy/Wheel")->rectTransform(), nullptr) << "a child takes its parent's kind";
  EXPECT_FALSE(menu->Find("Hidden")->activeSelf());

  TplWidget* w = Widget(menu, "Panel/Close");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->flag);
  EXPECT_EQ(w->offset, (Vector2{4, -2}));
  EXPECT_NEAR(w->tint.r, 1, 1e-6);
  EXPECT_NEAR(w->tint.g, 128 / 255.0, 1e-6);
  EXPECT_NEAR(w->tint.a, 128 / 255.0, 1e-6);
  auto* derived = panel->GetComponent<TplDerived>();
  ASSERT_TRUE(derived);
  EXPECT_EQ(derived->depth, 3) << "fields of the registered base apply";
  EXPECT_EQ(derived->speed, 2.5f);
}

TEST_F(Templates, ReferencesResolveFromTheirObjectFromTheRootAndByComponentType) {
  GameObject* menu = engine::InstantiateTemplate("Screens/Menu");
  ASSERT_TRUE(menu);
  TplWidget* screen = Widget(menu, "");
  EXPECT_EQ(screen->target.Get(), menu->Find("Panel/Close"));
  ASSERT_EQ(screen->items.size(), 3u);
  EXPECT_EQ(screen->items[0].Get(), menu->Find("Panel"));
  EXPECT_EQ(screen->items[1].Get(), menu->Find("Panel/Close"));
  EXPECT_EQ(screen->items[2].Get(), menu->Find("Toy"));
  // The field is typed to TplBase but Panel carries a TplDerived, so the lookup has to match
  // derived types as well as the exact one.
  EXPECT_EQ(screen->peer.Get(), menu->Find("Panel")->GetComponent<TplDerived>())
      << "a component found by its base type";
  EXPECT_EQ(Widget(menu, "Hidden")->target.Get(), menu) << "\"..\" is the parent";
}

TEST_F(Templates, ActionListsCallTheirTargetsWithConvertedArguments) {
  GameObject* menu = engine::InstantiateTemplate("Screens/Menu");
  ASSERT_TRUE(menu);
  TplWidget* close = Widget(menu, "Panel/Close");
  // The four entries are checked one by one below: Add and SetLabel on the screen, Follow on
  // Panel's component, and Echo on Close itself.
  ASSERT_EQ(close->onTap.Count(), 4);
  LogCapture log;
  close->onTap.Invoke();
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Entries().empty() ? "" : log.Entries()[0].text);
  TplWidget* screen = Widget(menu, "");
  // The template sets count to 1 and the action adds 3.
  EXPECT_EQ(screen->count, 1 + 3);
  EXPECT_EQ(screen->label, "tapped") << "without a component, the one offering the operation";
  EXPECT_EQ(menu->Find("Panel")->GetComponent<TplDerived>()->followed.Get(), menu->Find("Toy"))
      << "an object argument is resolved in the template";
  EXPECT_EQ(close->echoed, nlohmann::json::parse(R"([{"any": "value"}, 7])")) << "the owner itself by default";

  // A copy's actions call into the copy, object arguments included.
  GameObject* copy = engine.Instantiate(menu);
  // The copy was made after the first tap, so it starts with a count of 4 and reaches 7. Had its
  // actions still pointed at the original, the original would have moved to 7 instead.
  Widget(copy, "Panel/Close")->onTap.Invoke();
  EXPECT_EQ(Widget(copy, "")->count, 4 + 3);
  EXPECT_EQ(screen->count, 4) << "the original is left alone";
  EXPECT_EQ(copy->Find("Panel")->GetComponent<TplDerived>()->followed.Get(), copy->Find("Toy"));
}

// The same nested template is used twice in one menu. A path written inside it resolves within its
// own copy, while a path written in an override belongs to the outer template, so '/' means a
// different root in each.
TEST_F(Templates, NestedTemplatesAreSeparateCopiesWithTheirOwnPathsAndOverrides) {
  GameObject* menu = engine::InstantiateTemplate("Screens/Menu");
  ASSERT_TRUE(menu);
  GameObject* a = menu->Find("BadgeA");
  GameObject* b = menu->Find("BadgeB");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Widget(a, "")->label, "badge");
  EXPECT_EQ(Widget(a, "")->target.Get(), a->Find("Star"));
  EXPECT_EQ(Widget(b, "")->target.Get(), b->Find("Star")) << "each copy refers into itself";
  EXPECT_EQ(Widget(b, "Star")->target.Get(), b) << "'/' in the nested template is the copy's root";
  EXPECT_EQ(a->rectTransform()->anchoredPosition(), (Vector2{100, 0}));
  EXPECT_EQ(a->rectTransform()->sizeDelta(), (Vector2{80, 80})) << "the outer rect replaces the copy's";
  EXPECT_EQ(b->rectTransform()->sizeDelta(), (Vector2{50, 50}));
  EXPECT_EQ(Widget(a, "Star")->label, "gold");
  // Contrast with BadgeB's Star, which has no such override and keeps the nested template's own
  // target, the copy's root.
  EXPECT_EQ(Widget(a, "Star")->target.Get(), menu->Find("Panel")) << "an override's '/' is the outer root";
  EXPECT_EQ(Widget(b, "Star")->label, "star");
  EXPECT_EQ(Widget(b, "Extra")->target.Get(), b->Find("Star"));
}

// Every kind of mistake warns once with the template, the JSON path and the
// object, and the rest of the template still builds.
TEST_F(Templates, EveryBrokenPartIsNamedWithItsJsonPathAndTheRestBuilds) {
  LogCapture log;
  GameObject* root = engine::InstantiateTemplate("Broken/Errors");
  ASSERT_TRUE(root);
  struct Case {
    const char* where;
    const char* says;
  };
  // Each row pairs a place with a complaint. The place is the path in the JSON, followed where it
  // matters by the path of the object being built; several rows leave the object out because the
  // match is on part of the text.
  const Case cases[] = {
      {"Template 'Broken/Errors' colour (object 'Errors')", "unknown key 'colour'"},
      {"children[0].components[0].type (object 'Errors/UnknownType')", "unknown component type 'NoSuchThing'"},
      {"children[0].components[1] (object 'Errors/UnknownType')", "needs \"type\""},
      {"children[1].components[0].count (object 'Errors/Fields')",
       "TplWidget.count wants a whole number, got \"seven\""},
      {"children[1].components[0].speeed", "TplWidget has no field 'speeed'"},
      {"children[1].components[0].enabled", "enabled must be true or false"},
      {"children[1].components[0].tint", "TplWidget.tint wants [r, g, b]"},
      {"children[1].components[0].target", "no object at 'Nowhere/Else'"},
      {"children[1].components[0].items", "no object at 'Missing'"},
      {"children[1].components[0].peer", "'..' has no TplWidget"},
      {"children[2].components[0].onTap[0].target (object 'Errors/Actions')", "no object at 'Ghost'"},
      {"children[2].components[0].onTap[1].component", "'.' has no TplBase"},
      {"children[2].components[0].onTap[2].component", "no component type 'Nonexistent'"},
      {"children[2].components[0].onTap[3].call", "no component on '.' offers 'Fly'"},
      {"children[2].components[0].onTap[4].args[0]", "Add wants a whole number, got \"many\""},
      {"children[2].components[0].onTap[5].args", "Add wants 1 argument(s) (a whole number), got 2"},
      {"children[2].components[0].onTap[6].args[0]", "no object at 'Gone'"},
      {"children[2].components[0].onTap[7].when", "unknown key"},
      {"children[2].components[0].onTap[8]", "an action needs \"call\""},
      {"children[2].components[0].onTap[9].call", "no component on '..' offers 'Add'"},
      {"children[3].components[0].target (object 'Errors/Escape')", "'../../..' leads out of the template"},
      {"children[4].rect.pivot (object 'Errors/BadRect')", "pivot wants [x, y], got \"middle\""},
      {"children[4].rect.size", "unknown rect key 'size'"},
      {"children[5] (object 'Errors/Mixed')", "has both \"rect\" and \"transform\""},
      {"children[6].template (object 'Errors/MissingNested')", "template 'Objects/DoesNotExist' cannot be loaded"},
      {"children[7].overrides[0].path (object 'Errors/BadOverride')", "no object at 'Moon'"},
      {"children[7].overrides[1].lable (object 'Errors/BadOverride/Star')", "TplWidget has no field 'lable'"},
      {"Template 'Broken/Errors' children[8]", "an object must be a JSON object, not a string"},
      {"children[9].active (object 'Errors/Last')", "active must be true or false"},
      {"children[9].layer", "layer must be a whole number from 0 to 31"},
  };
  for (const Case& c : cases) {
    bool found = false;
    // Both texts must be in the same warning. Otherwise the place from one message and the
    // complaint from another could together pass for a match.
    for (auto& e : log.Entries())
      if (e.level == LogLevel::Warning && e.text.find(c.where) != std::string::npos &&
          e.text.find(c.says) != std::string::npos)
        found = true;
    EXPECT_TRUE(found) << "no warning at " << c.where << " saying " << c.says;
  }

  // What was sound is there.
  EXPECT_EQ(Widget(root, "Fields")->label, "kept");
  // One unresolved entry rejects the whole list, so the field keeps its previous value, here
  // empty, rather than a list with a gap in it.
  EXPECT_EQ(Widget(root, "Fields")->items.size(), 0u) << "a list with a bad entry is left alone";
  EXPECT_TRUE(Widget(root, "Fields")->enabled());
  EXPECT_EQ(root->Find("BadRect")->rectTransform()->anchoredPosition(), (Vector2{5, 6}));
  EXPECT_TRUE(root->Find("MissingNested")) << "an empty object stands in for a missing template";
  EXPECT_EQ(Widget(root, "Last")->label, "last");
  // Neither the unknown type nor the entry without a type leaves a component behind, yet the
  // object itself is built.
  EXPECT_EQ(root->Find("UnknownType")->Components().size(), 0u);

  // Bad action entries stay in the list (the dump shows them) and invoking
  // warns instead of failing.
  TplWidget* actions = Widget(root, "Actions");
  EXPECT_EQ(actions->onTap.Count(), 9) << "only the entry that is not an object is dropped";
  // Drops the warnings from building, so that what is found next comes from invoking the list.
  log.Clear();
  actions->onTap.Invoke();
  EXPECT_EQ(actions->count, 5) << "the sound entry (with an unknown key) still runs";
  // Building reports this mistake as a warning, but calling the entry reports an error: the call
  // is refused at that point, and the other entries still run.
  EXPECT_TRUE(log.Contains("not called: it wants 1 argument(s), got 2", LogLevel::Error));
}

TEST_F(Templates, ATemplateThatIsNotJsonWarnsWithItsLineAndBuildsNothing) {
  LogCapture log;
  EXPECT_EQ(engine::InstantiateTemplate("Broken/NotJson"), nullptr);
  EXPECT_TRUE(log.Contains("Template 'Broken/NotJson' is not JSON: line 5, column", LogLevel::Warning))
      << (log.Entries().empty() ? "" : log.Entries()[0].text);
  // The parse fails before any object is created, so the scene holds no partly built root.
  EXPECT_TRUE(engine.Roots().empty());
  // Without this the first attempt's message would still be in the log and the check for silence
  // below could not hold.
  log.Clear();
  EXPECT_EQ(engine::InstantiateTemplate("Broken/NotJson"), nullptr);
  EXPECT_FALSE(log.Contains("is not JSON")) << "the parse is remembered while the file stays loaded";
  // A missing file also gives null but has its own message, so it can be told apart from one that
  // cannot be parsed.
  EXPECT_EQ(engine::InstantiateTemplate("Nowhere/Missing"), nullptr);
  EXPECT_TRUE(log.Contains("Template 'Nowhere/Missing' not found", LogLevel::Warning));
}

// The inclusion is refused at the child that asks for it: Again stays as an empty object, and its
// sibling After is still built.
TEST_F(Templates, ATemplateThatIncludesItselfIsCutThere) {
  LogCapture log;
  GameObject* loop = engine::InstantiateTemplate("Broken/Loop");
  ASSERT_TRUE(loop);
  EXPECT_TRUE(log.Contains("children[0].template (object 'Loop/Again')", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("'Broken/Loop' includes itself", LogLevel::Warning));
  EXPECT_TRUE(loop->Find("Again"));
  EXPECT_TRUE(loop->Find("After"));
  EXPECT_EQ(loop->Find("Again")->childCount(), 0);
}

TEST_F(Templates, ParsedTextBuildsUnderAParentAndATemplateSceneLoads) {
  GameObject* holder = GameObject::CreateUI("Holder");
  // The second argument is the name the template goes by in messages; no resource is read for it.
  auto t = engine::Template::Parse(R"({ "name": "Card", "components": [ { "type": "TplWidget", "label": "card" } ] })",
                                   "inline");
  ASSERT_TRUE(t);
  GameObject* card = engine::Instantiate(*t, holder);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->parent(), holder);
  // Waking happens within Instantiate, without an engine step. The entry has no '>' part because
  // the template sets no target.
  EXPECT_EQ(awake, std::vector<std::string>{"card(0)"});

  engine::RegisterTemplateScene(engine, "Start", "Scenes/Start");
  EXPECT_TRUE(engine.LoadScene("Start"));
  // The checks come after a step, so the test does not depend on the new scene being in place as
  // soon as LoadScene returns.
  engine.Step(0.02f);
  EXPECT_TRUE(engine.Find("Start"));
  EXPECT_FALSE(engine.Find("Holder")) << "loading a scene replaces the old one";
  EXPECT_EQ(engine.activeSceneName(), "Start");
}

// Holds pictures singly and in a list, next to a plain string. Asking ahead must go by the
// registered field type, since all three are written as strings in the JSON.
class TplPictures : public engine::Component {
 public:
  std::shared_ptr<engine::Sprite> picture;
  std::vector<std::shared_ptr<engine::Sprite>> frames;
  std::string label;
};
LW_REGISTER_COMPONENT(TplPictures) {
  type.Field("picture", &TplPictures::picture)
      .Field("frames", &TplPictures::frames)
      .Field("label", &TplPictures::label);
}

// Asked ahead: the pictures named by picture fields, in nested templates and
// overrides too; not a string field that happens to name a picture, not a
// field of an unknown type, and nothing said of what is missing.
TEST(TemplatePicturesAhead, EveryPictureFieldIsAskedForAndNothingElse) {
  testsupport::ResourceRoot root;
  // The content is not a real image. These files need to exist, because the test is about which
  // are asked for and not what they show.
  for (const char* name : {"a", "b", "c", "d", "e", "named"}) root.Put(std::string("pics/") + name + ".png", "x");
  root.Put("T/inner.json", R"({"components": [{"type": "TplPictures", "picture": "pics/b"}],
                               "children": [{"name": "Deep", "components": [{"type": "TplPictures", "picture": "pics/c"}]}]})");
  // Each picture sits in a different place: a in a field, d in a list beside an empty entry, b and
  // c in the nested template, e in an override. c is asked for even though the override on Deep
  // replaces it. "named" appears in a string field and under an unknown type, and "none" has no
  // file.
  const auto outer = engine::Template::Parse(R"({
    "components": [{"type": "TplPictures", "picture": "pics/a", "frames": ["pics/d", ""], "label": "pics/named"}],
    "children": [
      {"template": "T/inner", "overrides": [{"path": "Deep", "component": "TplPictures", "picture": "pics/e"}]},
      {"template": "T/missing"},
      {"components": [{"type": "TplPictures", "picture": "pics/none"}, {"type": "NoSuchType", "picture": "pics/named"}]}
    ]})",
                                             "outer");
  ASSERT_TRUE(outer);
  {
    LogCapture log;
    outer->LoadPicturesAhead();
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "what is missing says so when it is built";
  }
  EXPECT_EQ(engine::ResourceStore::aheadCount(), 5);
  // Loading a picture takes it off the ahead count. Five were counted, so reaching 0 after loading
  // a to e shows they were exactly those; had "named" been asked in place of one, a request would
  // be left over.
  for (const char* name : {"a", "b", "c", "d", "e"})
    (void)engine::ResourceStore::Load<engine::Sprite>(std::string("pics/") + name);
  EXPECT_EQ(engine::ResourceStore::aheadCount(), 0) << "the five asked for are a to e";
  engine::ResourceStore::ReleaseAll();
}

class TplOpensFirst : public engine::Component {};
// Global because the hook below is registered once, outside any test; the test clears it before
// use.
std::vector<std::pair<std::string, int>> openedFirst;  // what it named, and how many were asked after it
LW_REGISTER_COMPONENT(TplOpensFirst) {
  // The hook receives the component's JSON entry, and no component is created. A missing "first"
  // reads as an empty name. The count is taken after the inner request returns, so it includes the
  // pictures which that request added.
  type.AsksAhead([](const nlohmann::json& entry) {
    const std::string first = entry.value("first", std::string());
    engine::Template::LoadPicturesAhead(first);
    openedFirst.emplace_back(first, engine::ResourceStore::aheadCount());
  });
}

// A component that builds another template as soon as it starts asks for
// that template's pictures before its own template's; one that names a
// template being asked already (here, its own) stops there.
TEST(TemplatePicturesAhead, WhatComponentsOpenFirstIsAskedBeforeTheTemplatesPictures) {
  testsupport::ResourceRoot root;
  for (const char* name : {"first", "own"}) root.Put(std::string("pics/") + name + ".png", "x");
  root.Put("T/first.json", R"({"components": [{"type": "TplPictures", "picture": "pics/first"},
                                                {"type": "TplOpensFirst", "first": "T/outer"}]})");
  root.Put("T/outer.json", R"({"children": [{"components": [{"type": "TplPictures", "picture": "pics/own"}]},
                                            {"components": [{"type": "TplOpensFirst", "first": "T/first"}]}]})");
  openedFirst.clear();
  engine::Template::LoadPicturesAhead("T/outer");
  // Asking for T/outer runs its hook, which asks for T/first, whose hook asks for T/outer again.
  // That one is already in progress and returns at once, giving {"T/outer", 0}. T/first then asks
  // for its own picture, giving {"T/first", 1}, and T/outer's picture comes last, making 2. In
  // both files the picture is listed ahead of the hook's component, so the order comes from hooks
  // running first.
  const std::vector<std::pair<std::string, int>> expected{{"T/outer", 0}, {"T/first", 1}};
  EXPECT_EQ(openedFirst, expected) << "the first screen's picture is asked before the template's own";
  EXPECT_EQ(engine::ResourceStore::aheadCount(), 2);
  engine::ResourceStore::ReleaseAll();
}

class TplShrinks : public engine::Component {};
class TplShrinksMore : public TplShrinks {};
// Marks the type itself. TplShrinksMore gets the same treatment through its registered base,
// without repeating the mark.
LW_REGISTER_COMPONENT(TplShrinks) { type.ReducesPictures(); }
LW_REGISTER_COMPONENT(TplShrinksMore) { type.Base("TplShrinks"); }

// Under a component that keeps its pictures reduced (or one based on it),
// the object's own pictures and every child's, nested templates' too, are
// asked with their first halving; the rest plainly.
TEST(TemplatePicturesAhead, PicturesKeptReducedAreAskedPrepared) {
  testsupport::ResourceRoot root;
  for (const char* name : {"plain", "own", "child", "nested", "based", "after"})
    root.Put(std::string("pics/") + name + ".png", "x");
  root.Put("T/leaf.json", R"({"components": [{"type": "TplPictures", "picture": "pics/nested"}]})");
  // Guards the map below, since the loaders that write to it may run on a loading thread while the
  // test goes on.
  std::mutex mutex;
  std::map<std::string, bool> prepared;
  // Makes a loader that notes which of the two variants handled a path. ready is captured by value
  // because it is gone once this call returns; the map and mutex are captured by reference, so
  // these loaders must not be used after the test ends.
  const auto loader = [&](bool ready) {
    return [&, ready](const std::filesystem::path&, const std::string& path) -> std::shared_ptr<engine::Asset> {
      std::lock_guard lock(mutex);
      prepared[path] = ready;
      // An empty sprite is enough: the files hold no image data, and the test looks at the choice
      // of loader.
      return std::make_shared<engine::Sprite>();
    };
  };
  // The first loader serves plain requests and the second those asked with their first halving, so
  // true in the map means the reduced route was taken.
  engine::ResourceStore::SetLoader(engine::AssetKind::Sprite, loader(false), loader(true));
  // The shrinking component comes after the picture in one object and before it in another, so its
  // position in the list must not matter. "after" is a later sibling and shows that the reduction
  // ends with the subtree it began in.
  const auto t = engine::Template::Parse(R"({
    "components": [{"type": "TplPictures", "picture": "pics/plain"}],
    "children": [
      {"components": [{"type": "TplPictures", "picture": "pics/own"}, {"type": "TplShrinks"}],
       "children": [{"components": [{"type": "TplPictures", "picture": "pics/child"}]}, {"template": "T/leaf"}]},
      {"components": [{"type": "TplShrinksMore"}, {"type": "TplPictures", "frames": ["pics/based"]}]},
      {"components": [{"type": "TplPictures", "picture": "pics/after"}]}
    ]})",
                                         "shrinking");
  ASSERT_TRUE(t);
  t->LoadPicturesAhead();
  // Loading all six makes sure each has been through a loader before the map is compared.
  for (const char* name : {"plain", "own", "child", "nested", "based", "after"})
    (void)engine::ResourceStore::Load<engine::Sprite>(std::string("pics/") + name);
  const std::map<std::string, bool> expected{{"pics/plain", false}, {"pics/own", true},   {"pics/child", true},
                                             {"pics/nested", true}, {"pics/based", true}, {"pics/after", false}};
  EXPECT_EQ(prepared, expected);
  engine::ResourceStore::ReleaseAll();
  // The loaders set above refer to this test's local map and mutex. Left in place, the next sprite
  // loaded by another test would write to variables that no longer exist.
  engine::Sprite::RegisterLoader();  // the real picture loader again
}

}  // namespace
