// The scene dump: what each object and component says about itself, and the
// services other parts describe.
#include "engine/templates/SceneDump.h"

#include <gtest/gtest.h>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/PointerTestSupport.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"

namespace {

using engine::GameObject;
using nlohmann::json;

// Builds small scenes, writes them out with SceneDump::Write and checks the JSON that comes back.
// The first test covers objects: DumpProbe carries fields of several kinds plus an action, and
// results are looked up by hierarchy path through ObjectAt. The second covers what lies outside
// the objects: named sections supplied as callbacks, and the input state after one engine step.
// Sections are added through static calls rather than on an engine, so the test that adds them
// also removes them.
class DumpProbe : public engine::Component {
 public:
  float amount = 0.3f;
  std::string word = "cat";
  engine::Ref<GameObject> friendObject;
  engine::ActionList onDone;
  void Ping() {}
};

// Left out of the type registry, so the dump has no field list for it; the component must still be
// listed, marked as unregistered.
class Unlisted : public engine::Component {};

LW_REGISTER_COMPONENT(DumpProbe) {
  type.Field("amount", &DumpProbe::amount)
      .Field("word", &DumpProbe::word)
      .Field("friendObject", &DumpProbe::friendObject)
      .Field("onDone", &DumpProbe::onDone)
      .Action("Ping", &DumpProbe::Ping);
}

// The result points into dump, which must outlive it and stay unchanged. An unknown path gives
// null, so callers assert before they dereference.
const json* ObjectAt(const json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

TEST(SceneDump, ObjectsComponentsFieldsAndActionListsByPath) {
  engine::Engine engine;
  engine::EventSystem events(engine);
  GameObject* canvas = testsupport::CanvasRoot();
  GameObject* card = testsupport::Box("Card", canvas, 100, 200, 300, 400);
  GameObject* back = testsupport::Box("Back", card, 0, 0, 300, 400);
  back->SetActive(false);
  back->layer = 3;
  auto* probe = card->AddComponent<DumpProbe>();
  probe->friendObject = back;
  probe->onDone.AddCall(probe, "Ping", json::array(), ".");
  // A plain callable has no operation name or target to print, so the dump marks this second entry
  // with "code" instead.
  probe->onDone.Add([] {});
  card->AddComponent<Unlisted>()->SetEnabled(false);
  GameObject::Create("World")->transform()->SetLocalPosition({1, 2, 3});

  json dump = engine::SceneDump::Write(engine);
  ASSERT_EQ(dump["objects"].size(), 4u) << "inactive objects are listed too";
  EXPECT_EQ(dump["objects"][0]["path"], "Canvas");
  EXPECT_EQ(dump["canvas"]["height"], 1152);

  const json* c = ObjectAt(dump, "Canvas/Card");
  ASSERT_TRUE(c);
  EXPECT_EQ((*c)["rect"], json::parse("[100, 200, 300, 400]"));
  // The scale is 0.625: x 100 gives 62.5 and width 300 gives 187.5. The canvas height of 1152 is
  // then 720 pixels; the box's top edge, 200 + 400 = 600, lies 375 pixels up, which is 720 - 375 =
  // 345 from the top.
  EXPECT_EQ((*c)["screenRect"], json::parse("[62.5, 345, 187.5, 250]")) << "window pixels, y down";
  const json& fields = (*c)["components"][0]["fields"];
  EXPECT_EQ((*c)["components"][0]["type"], "DumpProbe");
  // 0.3f widened to double is about 0.30000001, which would not equal 0.3 without the rounding.
  EXPECT_EQ(fields["amount"], 0.3) << "floats are rounded to read as written";
  EXPECT_EQ(fields["word"], "cat");
  EXPECT_EQ(fields["friendObject"], "Canvas/Card/Back");
  EXPECT_EQ(fields["onDone"][0]["call"], "Ping");
  EXPECT_EQ(fields["onDone"][0]["target"], "Canvas/Card");
  EXPECT_EQ(fields["onDone"][1]["code"], true);
  EXPECT_EQ((*c)["components"][1]["registered"], false);
  EXPECT_EQ((*c)["components"][1]["enabled"], false);

  const json* b = ObjectAt(dump, "Canvas/Card/Back");
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)["activeSelf"], false);
  EXPECT_EQ((*b)["layer"], 3);
  const json* w = ObjectAt(dump, "World");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->contains("rect"));
  EXPECT_EQ((*w)["position"], json::parse("[1, 2, 3]"));
}

TEST(SceneDump, ServicesAndPointersAreDescribed) {
  engine::Engine engine;
  engine::EventSystem events(engine);
  GameObject* button = testsupport::Box("Button", testsupport::CanvasRoot(), 0, 0, 500, 500);
  button->AddComponent<testsupport::HitRect>();
  button->AddComponent<testsupport::PointerLog>();
  engine::SceneDump::AddSection("Settings", [] { return json{{"learningLang", "de"}}; });
  engine::SceneDump::AddSection("Broken", []() -> json { throw std::runtime_error("no state yet"); });
  engine::Input::InjectTouchDown(0, {100, 100});
  // The touch is injected before the step so that this step handles it; one step later the dump
  // still shows the phase as Began.
  engine.Step(1 / 60.0f);

  json dump = engine::SceneDump::Write(engine);
  EXPECT_EQ(dump["services"]["Settings"]["learningLang"], "de");
  EXPECT_EQ(dump["services"]["Broken"]["error"], "no state yet") << "a failing section does not spoil the dump";
  EXPECT_EQ(dump["input"]["selected"], "Canvas/Button");
  ASSERT_EQ(dump["input"]["pointers"].size(), 1u);
  EXPECT_EQ(dump["input"]["pointers"][0]["press"], "Canvas/Button");
  EXPECT_EQ(dump["input"]["touches"][0]["phase"], "Began");
  engine::SceneDump::RemoveSection("Settings");
  engine::SceneDump::RemoveSection("Broken");
  EXPECT_TRUE(engine::SceneDump::Write(engine)["services"].empty());
}

}  // namespace
