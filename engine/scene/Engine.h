#pragma once
// Engine: the scene and its frame loop. One engine is current at a time (the
// game has one; each test makes its own). Step(dt) runs one frame:
//
//   1. Input handlers (platform events become pointer and key events)
//   2. Fixed steps: as many as the accumulated scaled time allows; each runs
//      FixedUpdate, then the physics-step handlers
//   3. Start for components created before this frame, then Update, in
//      hierarchy order
//   4. Routines waiting for the next frame, for time or for a predicate,
//      then due delayed calls
//   5. LateUpdate
//   6. Layout handlers, then render handlers
//   7. Routines waiting for the end of the frame
//   8. Deferred destroys; then a requested scene load
//
// Every call into a component (hook, routine step, delayed call) is guarded:
// an exception is logged with the object's path and the frame goes on.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/time/Routine.h"

namespace engine {

enum class Phase { Input, PhysicsStep, Layout, Render };

class Engine {
 public:
  Engine();
  // Tears the scene down: OnDisable and OnDestroy for every live component,
  // then frees everything. Routines and delayed calls are dropped.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The current engine; asserts that there is one.
  static Engine& Current();
  static bool HasCurrent();

  // Runs one frame of `dt` unscaled seconds.
  void Step(float dt);
  // True while Step runs (between its first and last phase).
  bool InFrame() const { return inFrame; }

  // Other parts of the engine hook into the frame here. Handlers of a phase
  // run in ascending `order`. Returns an id for RemovePhaseHandler.
  int AddPhaseHandler(Phase phase, std::function<void()> handler, int order = 0);
  void RemovePhaseHandler(int id);

  // --- The scene --------------------------------------------------------------
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots; }
  // A registered scene is built by its builder after the current one is cleared.
  void RegisterScene(const std::string& name, std::function<void()> builder);
  // Asks for `name` to replace every object not marked to survive loads; the
  // load happens at the end of this frame (or of the next one, between
  // frames). An unknown name is logged and changes nothing.
  bool LoadScene(const std::string& name);
  const std::string& activeSceneName() const { return sceneName; }

  // Finds an object by path from a root ("Canvas/MainMenu/Buttons"); skips
  // objects being destroyed.
  GameObject* Find(const std::string& path) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& root : roots)
      if (!root->IsDestroying())
        if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& root : roots)
      if (!root->IsDestroying())
        for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }

  // Marks an object (with its children and components) or a component for
  // destruction at the end of the frame; with a delay, after that many
  // seconds of scaled time.
  void Destroy(Object* object, float delay = 0);
  // Deep copy of `original` with its children and components, under
  // `parent` (null: a scene root). References between objects of the copied
  // tree point into the copy. Wakes the copy's components in tree order.
  GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);

  // While a build scope is open, added components do not wake; closing the
  // outermost scope wakes `root`'s tree (templates build through this).
  void BeginBuild() { ++buildDepth; }
  void EndBuild(GameObject* root);

  // Runs `fn`, logging an exception with the object's path and `what`.
  // Returns false if it threw.
  static bool Guard(const Object* where, const char* what, const std::function<void()>& fn) noexcept;
  static std::string Describe(const Object* object);

  // --- Used by GameObject, Component and routines ------------------------------
  void AddRoot(std::unique_ptr<GameObject> root);
  std::unique_ptr<GameObject> DetachRoot(GameObject* root);
  void TreeChanged() { ++treeVersion; }
  void ComponentAttached(Component* component);
  void ActiveChanged(GameObject* object, bool nowActive);
  void EnabledChanged(Component* component);
  long long FrameCount() const;

  RoutineId StartRoutine(Component* owner, Routine routine);
  RoutineId StartChildRoutine(Routine&& routine, int* outId);
  void StopRoutine(Component* owner, RoutineId id);
  void StopAllRoutines(Component* owner);
  int RoutineCount(const Component* owner) const;

  void AddDelayedCall(Component* owner, const std::string& name, float delay, float rate, std::function<void()> fn);
  void CancelDelayedCalls(const Component* owner, const std::string* name);
  bool HasDelayedCall(const Component* owner, const std::string* name) const;

 private:
  struct PhaseHandler {
    int id;
    Phase phase;
    int order;
    std::function<void()> fn;
  };
  struct RoutineRecord {
    RoutineId id;
    Ref<Component> owner;
    Routine::Handle handle;
    RoutineId parent = 0;  // a routine awaiting this one
    bool stopped = false;  // stop asked while it was running
  };
  struct DelayedCall {
    int id;
    Ref<Component> owner;
    bool ownerless;
    std::string name;
    double due;
    float rate;
    std::function<void()> fn;
    bool cancelled = false;
  };

  void RunPhase(Phase phase);
  void RefreshOrder();
  void WakeTree(GameObject* object);
  void Wake(Component* component);
  void SendEnable(Component* component);
  void SendDisable(Component* component);
  void MarkDestroying(GameObject* object);
  void ProcessDestroys();
  void FinishDestroy(Object* object);
  void DisableTree(GameObject* object);
  void DestroyHooksTree(GameObject* object);
  void ResumeRoutines(bool endOfFrame);
  void Resume(RoutineId id);
  void FinishRoutine(RoutineId id);
  void KillRoutine(RoutineId id);
  bool IsRunning(RoutineId id) const;
  void PruneDeadOwners();
  RoutineRecord* FindRoutine(RoutineId id);
  void RunDelayedCalls();
  void ClearScene();

  std::vector<std::unique_ptr<GameObject>> roots;
  std::vector<PhaseHandler> phaseHandlers;
  int nextHandlerId = 1;
  std::vector<Component*> ordered;  // every component in hierarchy order
  unsigned long long treeVersion = 1, orderedVersion = 0;
  int buildDepth = 0;
  bool inFrame = false;
  bool tearingDown = false;
  double fixedAccumulator = 0;

  std::vector<Object*> destroyQueue;
  std::map<std::string, std::function<void()>> scenes;
  std::string sceneName;
  std::string pendingScene;

  std::map<RoutineId, RoutineRecord> routines;
  std::vector<RoutineId> runningStack;
  RoutineId nextRoutineId = 1;
  std::vector<DelayedCall> delayedCalls;
  int nextDelayedId = 1;
};

// Shorthands for the current engine.
inline void Destroy(Object* object, float delay = 0) { Engine::Current().Destroy(object, delay); }
inline GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr) {
  return Engine::Current().Instantiate(original, parent);
}
// Keeps `object`'s root across scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
