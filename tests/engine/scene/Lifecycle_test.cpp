// The order in which the engine calls component hooks, as whole sequences.
#include <gtest/gtest.h>

#include <functional>

#include "engine/SceneTestSupport.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

using engine::Engine;
using engine::GameObject;
using testsupport::Journal;
using testsupport::Recorder;

namespace {

// One row of the table: the script acts on a fresh engine, and the whole journal, joined with
// spaces, must equal the expected text. A bar marks the start of each frame, so hooks that a
// script triggers between frames land before the next bar, in the section of the frame already
// over.
struct LifecycleCase {
  const char* name;
  // Builds the scene and drives it; `frame` steps one frame and marks it.
  std::function<void(Journal&, const std::function<void()>& frame)> script;
  const char* expected;
};

// GoogleTest finds this by the type of its argument and prints a failing case by name, not as raw
// bytes.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class LifecycleTest : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTest, HookSequence) {
  Journal journal;  // outlives the engine, which says goodbye to every component
  Engine engine;
  // The value is static, so it is set again for each case; otherwise the 0.04 of one case would
  // carry over into later ones.
  engine::Time::fixedDeltaTime = 1.0f;  // no fixed steps unless a case wants them
  auto frame = [&] {
    journal.Add("|");
    engine.Step(0.1f);
  };
  GetParam().script(journal, frame);
  EXPECT_EQ(journal.Joined(), GetParam().expected);
}

const LifecycleCase kCases[] = {
    {"CreatedBetweenFrames",
     [](Journal& j, auto& frame) {
       GameObject::Create("a")->AddComponent<Recorder>(&j);
       frame();
       frame();
     },
     "Awake OnEnable | Start Update LateUpdate | Update LateUpdate"},
    {"AddedToInactiveObjectWakesOnActivation",
     [](Journal& j, auto& frame) {
       auto* go = GameObject::Create("a");
       go->SetActive(false);
       // On an inactive object even Awake waits, so nothing stands before the first bar.
       // SetActive(true) then runs Awake and OnEnable at once, between the frames.
       go->AddComponent<Recorder>(&j);
       frame();
       go->SetActive(true);
       frame();
     },
     "| Awake OnEnable | Start Update LateUpdate"},
    {"InactiveParentKeepsChildAsleep",
     [](Journal& j, auto& frame) {
       auto* parent = GameObject::Create("p");
       auto* child = GameObject::Create("c", parent);
       parent->SetActive(false);
       child->AddComponent<Recorder>(&j);
       // Switched off before the parent comes back, so that from then on only the child's own flag
       // holds back Awake.
       child->SetActive(false);
       parent->SetActive(true);  // child still inactive by itself
       frame();
       child->SetActive(true);
     },
     "| Awake OnEnable"},
    {"DeactivateAndReactivate",
     [](Journal& j, auto& frame) {
       auto* go = GameObject::Create("a");
       go->AddComponent<Recorder>(&j);
       frame();
       // OnDisable runs inside this call, before the next bar. The second frame records nothing,
       // and reactivation brings OnEnable but no second Awake or Start.
       go->SetActive(false);
       frame();
       go->SetActive(true);
       frame();
     },
     "Awake OnEnable | Start Update LateUpdate OnDisable | OnEnable | Update LateUpdate"},
    {"DisabledComponentAwakesButIsNotEnabled",
     [](Journal& j, auto& frame) {
       auto* go = GameObject::Create("a");
       go->SetActive(false);
       auto* r = go->AddComponent<Recorder>(&j);
       // A disabled component still gets Awake when its object is activated; OnEnable waits for
       // SetEnabled(true), and Start for the frame after that.
       r->SetEnabled(false);
       go->SetActive(true);
       frame();
       r->SetEnabled(true);
       frame();
     },
     "Awake | OnEnable | Start Update LateUpdate"},
    {"DestroyBetweenFrames",
     [](Journal& j, auto& frame) {
       auto* go = GameObject::Create("a");
       go->AddComponent<Recorder>(&j);
       frame();
       // Destroy runs no hook by itself: OnDisable and OnDestroy come within the next frame, which
       // gives the object no Update.
       engine::Destroy(go);
       frame();
       frame();
     },
     "Awake OnEnable | Start Update LateUpdate | OnDisable OnDestroy |"},
    {"DestroyDuringUpdateSkipsTheRestOfTheFrame",
     [](Journal& j, auto& frame) {
       auto* go = GameObject::Create("a");
       auto* r = go->AddComponent<Recorder>(&j);
       // LateUpdate is skipped, but OnDisable and OnDestroy still come within this same frame.
       r->onUpdate = [](Recorder& self) { engine::Destroy(self.gameObject()); };
       frame();
     },
     "Awake OnEnable | Start Update OnDisable OnDestroy"},
    {"CreatedDuringUpdateStartsNextFrame",
     [](Journal& j, auto& frame) {
       auto* go = GameObject::Create("a");
       auto* r = go->AddComponent<Recorder>(nullptr);
       r->onUpdate = [&j](Recorder& self) {
         // The new component wakes inside the running Update, yet its Start and Update wait for
         // the next frame.
         GameObject::Create("b")->AddComponent<Recorder>(&j, "b.");
         // Otherwise the second frame would create another "b" and add its hooks to the journal.
         self.onUpdate = nullptr;
       };
       frame();
       frame();
     },
     "| b.Awake b.OnEnable | b.Start b.Update b.LateUpdate"},
    {"DestroyParentTakesChildren",
     [](Journal& j, auto& frame) {
       auto* parent = GameObject::Create("p");
       parent->AddComponent<Recorder>(&j, "p.");
       GameObject::Create("c", parent)->AddComponent<Recorder>(&j, "c.");
       // The parent's hooks come before the child's, and both get OnDisable before either gets
       // OnDestroy.
       engine::Destroy(parent);
       frame();
     },
     "p.Awake p.OnEnable c.Awake c.OnEnable | p.OnDisable c.OnDisable p.OnDestroy c.OnDestroy"},
    {"DestroyedBeforeStartNeverStarts",
     [](Journal& j, auto& frame) {
       auto* go = GameObject::Create("a");
       go->AddComponent<Recorder>(&j);
       // Destroys the component, not its object. It was enabled, so it still gets OnDisable
       // although Start never ran.
       engine::Destroy(go->GetComponent<Recorder>());
       frame();
     },
     "Awake OnEnable | OnDisable OnDestroy"},
    {"FixedUpdateRunsPerAccumulatedStep",
     [](Journal& j, auto& frame) {
       engine::Time::fixedDeltaTime = 0.04f;
       GameObject::Create("a")->AddComponent<Recorder>(&j);
       frame();  // 0.1 s: two fixed steps, none for the unstarted component
       frame();  // accumulator 0.02 + 0.1: three steps
     },
     "Awake OnEnable | Start Update LateUpdate | FixedUpdate FixedUpdate FixedUpdate Update LateUpdate"},
    {"UpdateInHierarchyOrderAfterSiblingChange",
     [](Journal& j, auto& frame) {
       auto* root = GameObject::Create("root");
       auto* a = GameObject::Create("a", root);
       auto* b = GameObject::Create("b", root);
       a->AddComponent<Recorder>(&j, "a.");
       b->AddComponent<Recorder>(&j, "b.");
       frame();
       // Drops the wake-up hooks and the first frame, so that only the order after the move is
       // compared.
       j.Clear();
       b->SetSiblingIndex(0);
       frame();
     },
     "| b.Update a.Update b.LateUpdate a.LateUpdate"},
};

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engine, LifecycleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EngineGuard, ExceptionInHookIsLoggedWithTheObjectAndTheFrameGoesOn) {
  Journal journal;
  Engine engine;
  engine::Time::fixedDeltaTime = 1.0f;
  engine::LogCapture log;
  // Without a journal this recorder leaves no trace, so the text compared below holds the hooks of
  // "Fine" alone, over two frames and without bars.
  auto* bad = GameObject::Create("Broken")->AddComponent<Recorder>(nullptr);
  bad->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  GameObject::Create("Fine")->AddComponent<Recorder>(&journal);
  engine.Step(0.1f);
  engine.Step(0.1f);
  EXPECT_TRUE(log.Contains("Exception in Update of 'Broken'", engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("boom"));
  EXPECT_EQ(journal.Joined(), "Awake OnEnable Start Update LateUpdate Update LateUpdate");
}

TEST(EngineRefs, RefEmptiesWhenTheObjectIsFreedAtTheEndOfTheFrame) {
  Engine engine;
  auto* go = GameObject::Create("a");
  auto* child = GameObject::Create("b", go);
  // A Ref answers two questions: as a bool, whether the object still exists, and through Live(),
  // whether it exists and is not being destroyed. Between Destroy and the end of the frame the two
  // differ.
  engine::Ref<GameObject> ref(go), childRef(child);
  EXPECT_EQ(ref.Live(), go);
  engine::Destroy(go);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  EXPECT_TRUE(ref->IsDestroying());
  EXPECT_TRUE(childRef->IsDestroying());
  EXPECT_EQ(ref.Live(), nullptr) << "on its way out: no longer live";
  EXPECT_EQ(childRef.Live(), nullptr) << "its children with it";
  // The raw pointer is valid only until the Step below, which frees the child; after that only the
  // Refs may be asked.
  EXPECT_FALSE(engine::IsLive(child));
  engine.Step(0.1f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(ref.Live(), nullptr);
  EXPECT_EQ(engine.Roots().size(), 0u);
}

TEST(EngineTree, DestroyingSiblingsDuringIterationIsSafe) {
  Engine engine;
  auto* root = GameObject::Create("root");
  // Refs, not raw pointers, because later frames look at components that have been freed by then.
  std::vector<engine::Ref<Recorder>> recs;
  for (int i = 0; i < 10; ++i)
    recs.emplace_back(GameObject::Create("c" + std::to_string(i), root)->AddComponent<Recorder>());
  int updates = 0;
  // Every component destroys all its later siblings and adds a new child.
  for (int i = 0; i < 10; ++i)
    recs[static_cast<size_t>(i)]->onUpdate = [&, i](Recorder&) {
      ++updates;
      // In the first frame c0 destroys c1 to c9; in the second their Refs are empty and the loop
      // does nothing.
      for (int k = i + 1; k < 10; ++k)
        if (auto& r = recs[static_cast<size_t>(k)]) engine::Destroy(r->gameObject());
      // Grows the child list while the engine is walking it. The new recorder has no onUpdate, so
      // it does not add to the count.
      GameObject::Create("new", root)->AddComponent<Recorder>();
    };
  engine.Step(0.1f);
  EXPECT_EQ(updates, 1) << "destroyed siblings receive no Update";
  engine.Step(0.1f);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(root->childCount(), 3);  // c0 and the two it made
}

}  // namespace
