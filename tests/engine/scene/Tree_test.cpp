// Transforms, rect layout, Instantiate and the type registry.
#include <gtest/gtest.h>

#include "engine/SceneTestSupport.h"
#include "engine/log/Log.h"
#include "engine/scene/TypeRegistry.h"

using engine::Engine;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace {

void ExpectNear(Vector2 a, Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

// With the pivot at the lower-left corner the panel covers 0 to w and 0 to h. A centred pivot
// would put a 1000 x 500 panel at -500, -250 and shift every expected rectangle.
GameObject* Panel(float w, float h) {
  auto* panel = GameObject::CreateUI("Panel");
  panel->rectTransform()->SetPivot({0, 0});
  panel->rectTransform()->SetSizeDelta({w, h});
  return panel;
}

struct RectCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  engine::Rect expectedWorld;  // inside a 1000 x 500 parent at the origin
};

// The size is the anchor span plus sizeDelta, and the pivot point sits at the anchors plus
// anchoredPosition. Top right: 1000 - 5 - 100 = 895 and 500 - 5 - 50 = 445. Stretched: the width
// is 1000 - 40 = 960, so x is 500 - 480 = 20.
TEST(RectTransform, LayoutInsideTheParent) {
  const RectCase cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {450, 225, 100, 50}},
      {"corner pivot", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
      {"top right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 50}, {895, 445, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {20, 10, 960, 480}},
      {"horizontal band", {0, .5f}, {1, .5f}, {.5f, 0}, {0, 30}, {0, 60}, {0, 280, 1000, 60}},
  };
  for (const auto& c : cases) {
    Engine engine;
    auto* parent = Panel(1000, 500);
    auto* rt = GameObject::CreateUI("child", parent)->rectTransform();
    rt->SetAnchorMin(c.anchorMin);
    rt->SetAnchorMax(c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetAnchoredPosition(c.anchoredPosition);
    rt->SetSizeDelta(c.sizeDelta);
    engine::Rect r = rt->WorldRect();
    EXPECT_NEAR(r.x, c.expectedWorld.x, 1e-3f) << c.name;
    EXPECT_NEAR(r.y, c.expectedWorld.y, 1e-3f) << c.name;
    EXPECT_NEAR(r.width, c.expectedWorld.width, 1e-3f) << c.name;
    EXPECT_NEAR(r.height, c.expectedWorld.height, 1e-3f) << c.name;
  }
}

TEST(RectTransform, OffsetsMoveEdgesAndParentResizeKeepsAnchoredPosition) {
  Engine engine;
  auto* parent = Panel(1000, 500);
  auto* rt = GameObject::CreateUI("child", parent)->rectTransform();
  // Ties the edges to those of the parent, so the offsets that follow act as margins: the width is
  // 1000 - 10 - 30 = 960 and the height 500 - 20 - 40 = 440.
  rt->Stretch();
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  ExpectNear(rt->offsetMin(), {10, 20});
  ExpectNear(rt->offsetMax(), {-30, -40});
  EXPECT_NEAR(rt->rect().width, 960, 1e-3f);
  EXPECT_NEAR(rt->rect().height, 440, 1e-3f);
  // The margins stay and the size is worked out again: 2000 - 10 - 30 = 1960.
  parent->rectTransform()->SetSizeDelta({2000, 500});
  EXPECT_NEAR(rt->rect().width, 1960, 1e-3f) << "stretched children follow the parent";
}

TEST(Transform, WorldPlacementThroughParentsAndReparentingKeepsIt) {
  Engine engine;
  auto* a = GameObject::Create("a");
  a->transform()->SetLocalPosition({10, 0, 0});
  a->transform()->SetLocalEulerAngles({0, 0, 90});
  a->transform()->SetLocalScale({2, 2, 2});
  auto* b = GameObject::Create("b", a);
  // The parent's scale applies first, then its rotation, then its position: (1, 0) becomes (2, 0),
  // turns by 90 degrees to (0, 2) and ends at (10, 2).
  b->transform()->SetLocalPosition({1, 0, 0});
  Vector3 p = b->transform()->position();
  EXPECT_NEAR(p.x, 10, 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-4f);
  // With true the world placement is kept, so the local values have to take over what the parent
  // supplied; the local scale becomes 2.
  b->SetParent(nullptr, true);
  p = b->transform()->position();
  EXPECT_NEAR(p.x, 10, 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-4f);
  EXPECT_NEAR(b->transform()->localScale().x, 2, 1e-4f);
}

TEST(GameObject, FindSiblingOrderAndCycles) {
  Engine engine;
  auto* root = GameObject::Create("root");
  auto* menu = GameObject::Create("Menu", root);
  auto* buttons = GameObject::Create("Buttons", menu);
  GameObject::Create("Play", buttons);
  EXPECT_EQ(engine.Find("root/Menu/Buttons/Play")->Path(), "root/Menu/Buttons/Play");
  EXPECT_EQ(root->Find("Menu/Nope"), nullptr);
  engine::LogCapture log;
  // This would close a ring from root through Menu and Buttons back to root, and walking up the
  // parents would never end. The call logs an error and leaves the tree as it was.
  root->SetParent(buttons);
  EXPECT_EQ(root->parent(), nullptr) << "an object cannot move under its own descendant";
  EXPECT_TRUE(log.Contains("own descendant", engine::LogLevel::Error));
}

// Has one field of each sort that copying must handle: plain values, references to an object and
// to a component, a list of references and an action list.
class Linker : public engine::Component {
 public:
  int value = 0;
  std::string label;
  Ref<GameObject> other;
  Ref<Linker> peer;
  std::vector<Ref<GameObject>> list;
  engine::ActionList onGo;
  // Not registered below, so it serves as a tally for each instance of the Poke calls that reached
  // it.
  int calls = 0;
  void Poke(int by) { calls += by; }
};

// The strings are the names by which FindField and AddCall find these members. Poke takes its
// number from the first JSON argument, and at(0) throws if the list is empty.
LW_REGISTER_COMPONENT(Linker) {
  type.Field("value", &Linker::value)
      .Field("label", &Linker::label)
      .Field("other", &Linker::other)
      .Field("peer", &Linker::peer)
      .Field("list", &Linker::list)
      .Field("onGo", &Linker::onGo)
      .Action("Poke", [](Linker& l, const nlohmann::json& args) { l.Poke(args.at(0).get<int>()); });
}

using testsupport::Recorder;
LW_REGISTER_COMPONENT(Recorder) {}

TEST(Instantiate, DeepCopiesAndPointsInnerReferencesIntoTheCopy) {
  testsupport::Journal journal;
  Engine engine;
  auto* outside = GameObject::Create("outside");
  auto* original = GameObject::Create("card");
  auto* face = GameObject::Create("face", original);
  face->SetActive(false);
  auto* link = original->AddComponent<Linker>();
  auto* faceLink = face->AddComponent<Linker>();
  link->value = 5;
  link->label = "cat";
  link->other = face;
  link->peer = faceLink;
  // One reference into the tree that is copied and one out of it, so a single list shows both
  // treatments.
  link->list = {Ref<GameObject>(face), Ref<GameObject>(outside)};
  link->onGo.AddCall(faceLink, "Poke", {2});
  original->AddComponent<Recorder>(&journal);
  // Drops the hooks of the original, so that what the journal holds later comes from the copy
  // alone.
  journal.Clear();

  GameObject* copy = engine.Instantiate(original);
  auto* copyLink = copy->GetComponent<Linker>();
  GameObject* copyFace = copy->Find("face");
  ASSERT_TRUE(copyLink && copyFace);
  EXPECT_EQ(copyLink->value, 5);
  EXPECT_EQ(copyLink->label, "cat");
  EXPECT_EQ(copyLink->other.Get(), copyFace);
  EXPECT_EQ(copyLink->peer.Get(), copyFace->GetComponent<Linker>());
  EXPECT_EQ(copyLink->list[0].Get(), copyFace);
  EXPECT_EQ(copyLink->list[1].Get(), outside) << "references outside the copied tree stay";
  EXPECT_FALSE(copyFace->activeSelf());
  EXPECT_EQ(journal.Joined(), "Awake OnEnable") << "the copy wakes once built";
  // The call was added with faceLink of the original as its target. In the copy it must reach the
  // copied face, whose tally becomes 2, and leave the original at 0.
  copyLink->onGo.Invoke();
  EXPECT_EQ(copyFace->GetComponent<Linker>()->calls, 2);
  EXPECT_EQ(faceLink->calls, 0);
}

TEST(TypeRegistry, FieldsReadAndWriteByName) {
  Engine engine;
  auto* link = GameObject::Create("x")->AddComponent<Linker>();
  const auto* type = engine::TypeRegistry::Instance().Find("Linker");
  ASSERT_TRUE(type);
  engine::FieldContext ctx;
  // Here read carries JSON into the component, and write further down gives the member back as
  // JSON.
  EXPECT_TRUE(type->FindField("value")->read(*link, 9, ctx));
  // The refused text must not disturb the member, which still holds the 9 from the line above.
  EXPECT_FALSE(type->FindField("value")->read(*link, "nine", ctx)) << "a wrong kind is refused";
  EXPECT_EQ(link->value, 9);
  EXPECT_EQ(type->FindField("label")->write(*link, ctx), "");
  EXPECT_TRUE(type->FindField("other")->isReference);
  EXPECT_FALSE(type->FindField("value")->isReference);
}

TEST(ActionList, MissingTargetIsSkippedWithAWarningAndOthersRun) {
  Engine engine;
  auto* a = GameObject::Create("a")->AddComponent<Linker>();
  auto* b = GameObject::Create("b")->AddComponent<Linker>();
  engine::ActionList list;
  // The call whose target will be gone stands first, so the list has to get past it to reach the
  // others.
  list.AddCall(b, "Poke", {1}, "b");
  list.AddCall(a, "Nope", {}, "a");
  list.AddCall(a, "Poke", {3}, "a");
  engine::Destroy(b->gameObject());
  // Destroy alone would leave b reachable until the end of the frame; the step frees it, and the
  // list then finds its target missing.
  engine.Step(0.1f);
  engine::LogCapture log;
  // The first call warns, the second logs an error for the unknown operation, and the third still
  // adds 3.
  list.Invoke();
  EXPECT_EQ(a->calls, 3);
  EXPECT_TRUE(log.Contains("missing or destroyed", engine::LogLevel::Warning));
  EXPECT_TRUE(log.Contains("'Nope' is not an operation of Linker", engine::LogLevel::Error));
}

TEST(Scenes, LoadSceneKeepsSurvivorsAndBuildsTheNewOne) {
  Engine engine;
  engine.RegisterScene("Game", [] { GameObject::Create("GameRoot"); });
  auto* keep = GameObject::Create("App");
  // Only the child is named, yet App has to survive too, since the child hangs below it and is
  // looked up as App/child.
  engine::DontDestroyOnLoad(GameObject::Create("child", keep));
  GameObject::Create("Old");
  EXPECT_TRUE(engine.LoadScene("Game"));
  engine::LogCapture log;
  // An unknown name returns false and logs, and must not upset the switch to "Game" already asked
  // for: after the step that scene is the active one.
  EXPECT_FALSE(engine.LoadScene("Nowhere"));
  EXPECT_TRUE(log.Contains("no scene named 'Nowhere'"));
  engine.Step(0.1f);
  EXPECT_TRUE(engine.Find("App/child"));
  EXPECT_FALSE(engine.Find("Old"));
  EXPECT_TRUE(engine.Find("GameRoot"));
  EXPECT_EQ(engine.activeSceneName(), "Game");
}

}  // namespace
