// The scene and the frame loop.
// [SECTION] engine lifetime and phases
// [SECTION] the frame
// [SECTION] lifecycle delivery
// [SECTION] destroy and scenes
// [SECTION] instantiate
// [SECTION] routines
// [SECTION] delayed calls
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <unordered_map>

#include "engine/log/Log.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
Engine* current = nullptr;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// [SECTION] engine lifetime and phases ---------------------------------------------

Engine::Engine() {
  assert(!current && "Only one Engine may exist at a time");
  current = this;
  Time::Reset();
}

// OnDestroy hooks may create new root objects, so destroying is repeated for up to eight rounds
// while roots remain.
Engine::~Engine() {
  // Let every live component say goodbye, then free the whole scene.
  for (int round = 0; round < 8 && !roots.empty(); ++round) {
    std::vector<GameObject*> snapshot;
    for (auto& r : roots) snapshot.push_back(r.get());
    for (GameObject* r : snapshot) Destroy(r);
    ProcessDestroys();
  }
  // From here Wake, ActiveChanged and StartRoutine do nothing for the scene, so freeing what is
  // left sends no more hooks. Routine frames go before the roots because their locals may refer to
  // scene objects, and `current` is cleared last so that destructors can still reach the Engine.
  tearingDown = true;
  for (auto& [id, record] : routines)
    if (record.handle) record.handle.destroy();
  routines.clear();
  delayedCalls.clear();
  roots.clear();
  current = nullptr;
}

Engine& Engine::Current() {
  assert(current && "No engine: create an engine::Engine before using the scene");
  return *current;
}

// Lets code that may run before or after the Engine's lifetime check first, since Current asserts.
bool Engine::HasCurrent() { return current != nullptr; }

// Handlers of all phases share one list sorted by `order`. The stable sort keeps equal orders in
// the sequence they were added: A(0), B(10), then C(0) run as A, C, B. The returned id is what
// RemovePhaseHandler takes.
int Engine::AddPhaseHandler(Phase phase, std::function<void()> handler, int order) {
  int id = nextHandlerId++;
  phaseHandlers.push_back({id, phase, order, std::move(handler)});
  std::stable_sort(phaseHandlers.begin(), phaseHandlers.end(),
                   [](const PhaseHandler& a, const PhaseHandler& b) { return a.order < b.order; });
  return id;
}

void Engine::RemovePhaseHandler(int id) {
  phaseHandlers.erase(
      std::remove_if(phaseHandlers.begin(), phaseHandlers.end(), [id](const PhaseHandler& h) { return h.id == id; }),
      phaseHandlers.end());
}

void Engine::RunPhase(Phase phase) {
  // Handlers may add or remove handlers while the phase runs. The copy keeps the loop valid, and
  // such changes count from the next run of a phase.
  auto snapshot = phaseHandlers;
  for (auto& h : snapshot)
    if (h.phase == phase) Guard(nullptr, "a frame phase", h.fn);
}

// Hooks, phase handlers, scene builders and delayed calls run through here, so an exception in one
// is logged and the frame goes on. False tells the caller that `fn` threw; ResumeRoutines uses
// that to end a routine whose condition fails.
bool Engine::Guard(const Object* where, const char* what, const std::function<void()>& fn) noexcept {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in ") + what + " of " + Describe(where) + ": " + e.what());
  } catch (...) {
    Log::Error(std::string("Exception in ") + what + " of " + Describe(where) + ": unknown exception");
  }
  return false;
}

std::string Engine::Describe(const Object* object) {
  if (!object) return "(no object)";
  std::string out = "'";
  if (auto* go = dynamic_cast<const GameObject*>(object)) {
    out.append(go->Path()).append("'");
    return out;
  }
  if (auto* c = dynamic_cast<const Component*>(object)) {
    // A component without an owner is shown with "?" in place of a path.
    out.append(c->gameObject() ? c->gameObject()->Path() : std::string("?"))
        .append("' (")
        .append(c->TypeName())
        .append(")");
    return out;
  }
  return "(object)";
}

long long Engine::FrameCount() const { return Time::frameCount; }

// [SECTION] the frame ------------------------------------------------------------------

void Engine::RefreshOrder() {
  // `ordered` is a cache: whatever changes the set of objects or components must raise
  // treeVersion, or the frame loops would go on using a stale list with pointers to freed
  // components.
  if (orderedVersion == treeVersion) return;
  ordered.clear();
  std::vector<GameObject*> stack;
  // Roots and children are pushed in reverse so that the stack pops them in their listed order.
  // The result is depth first, an object's components before those of its children.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components) ordered.push_back(c.get());
    for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) stack.push_back(it->get());
  }
  orderedVersion = treeVersion;
}

void Engine::Step(float dt) {
  // The negated comparison also catches NaN, which fails every comparison; infinity is caught by
  // isfinite. A bad dt becomes a frame of zero length.
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  inFrame = true;
  ++Time::frameCount;
  Time::unscaledDeltaTime = dt;
  // The cap applies before the scale, and to scaled time only. With dt 0.5, a maximum of 0.1 and a
  // scale of 2, deltaTime is 0.2 while unscaled time advances by 0.5.
  Time::deltaTime = std::min(dt, Time::maximumDeltaTime) * Time::timeScale;
  Time::timeExact += Time::deltaTime;
  Time::unscaledTimeExact += dt;
  // The float clocks are derived from the double sums each frame, so rounding errors do not pile
  // up in them.
  Time::time = static_cast<float>(Time::timeExact);
  Time::unscaledTime = Time::realtimeSinceStartup = static_cast<float>(Time::unscaledTimeExact);
  const long long frame = Time::frameCount;

  // 1. Input
  RunPhase(Phase::Input);

  // 2. Fixed steps
  fixedAccumulator += Time::deltaTime;
  // Each fixed step overwrites Time::deltaTime with the step length; the frame's own value is kept
  // here and put back before Update.
  const float frameDelta = Time::deltaTime;
  // A step of zero or less would never use up the accumulator and the loop would not end, so 0.02
  // takes its place.
  const double step = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02;
  // Runs as many whole steps as fit and carries the rest over. With a step of 0.02 and 0.05
  // accumulated, two steps run and 0.01 waits for the next frame. The epsilon lets a sum that
  // rounding left just short of a step still count.
  while (fixedAccumulator + kTimeEpsilon >= step) {
    fixedAccumulator -= step;
    Time::deltaTime = static_cast<float>(step);
    Time::fixedTime += static_cast<float>(step);
    RefreshOrder();
    // Hooks can change the tree, so the loop walks a copy. Its pointers stay valid because
    // destroyed components are freed only in ProcessDestroys, and the check before each call skips
    // those marked in the meantime.
    auto snapshot = ordered;
    for (Component* c : snapshot)
      if (c->started && c->isActiveAndEnabled()) Guard(c, "FixedUpdate", [c] { c->FixedUpdate(); });
    RunPhase(Phase::PhysicsStep);
  }
  Time::deltaTime = frameDelta;

  // 3. Start, then Update
  RefreshOrder();
  {
    auto snapshot = ordered;
    // All due Starts run before the first Update of the frame. A component created in frame 10 has
    // createdFrame 10 and so starts in frame 11 at the earliest.
    for (Component* c : snapshot)
      if (!c->started && c->awoken && c->createdFrame < frame && c->isActiveAndEnabled()) {
        // Set before the call, so a Start that throws is not tried again.
        c->started = true;
        Guard(c, "Start", [c] { c->Start(); });
      }
    for (Component* c : snapshot)
      if (c->started && c->isActiveAndEnabled()) Guard(c, "Update", [c] { c->Update(); });
  }

  // 4. Routines, then delayed calls
  ResumeRoutines(false);
  // Runs after Update and the routines, so a call they add with delay 0 still runs this frame. One
  // added in LateUpdate waits for the next frame.
  RunDelayedCalls();

  // 5. LateUpdate
  RefreshOrder();
  {
    auto snapshot = ordered;
    for (Component* c : snapshot)
      if (c->started && c->isActiveAndEnabled()) Guard(c, "LateUpdate", [c] { c->LateUpdate(); });
  }

  // 6. Layout and rendering
  RunPhase(Phase::Layout);
  RunPhase(Phase::Render);

  // 7. End of frame
  ResumeRoutines(true);

  // 8. Destroys, then a scene load
  ProcessDestroys();
  if (!pendingScene.empty()) {
    // The name is taken out before the builder runs, so a LoadScene made by the builder is kept
    // and carried out at the end of the next frame.
    std::string name = std::exchange(pendingScene, {});
    ClearScene();
    sceneName = name;
    auto it = scenes.find(name);
    if (it != scenes.end()) Guard(nullptr, ("building scene " + name).c_str(), it->second);
  }
  inFrame = false;
}

// [SECTION] lifecycle delivery -----------------------------------------------------------

void Engine::AddRoot(std::unique_ptr<GameObject> root) {
  roots.push_back(std::move(root));
  ++treeVersion;
}

// Hands ownership to the caller, or returns null when the object is not a root. Dropping the
// result frees the object, as FinishDestroy does on purpose.
std::unique_ptr<GameObject> Engine::DetachRoot(GameObject* root) {
  auto it = std::find_if(roots.begin(), roots.end(), [root](auto& r) { return r.get() == root; });
  if (it == roots.end()) return nullptr;
  auto owned = std::move(*it);
  roots.erase(it);
  ++treeVersion;
  return owned;
}

// Inside a build the component is only stamped and counted; its Awake comes from WakeTree when the
// outermost build ends.
void Engine::ComponentAttached(Component* component) {
  component->createdFrame = Time::frameCount;
  ++treeVersion;
  if (buildDepth == 0 && component->owner->activeInHierarchy()) Wake(component);
}

void Engine::Wake(Component* c) {
  if (buildDepth > 0 || tearingDown || c->destroying) return;
  if (!c->awoken) {
    // Set before the hook so that an Awake which toggles its own state cannot bring about a second
    // Awake.
    c->awoken = true;
    Guard(c, "Awake", [c] { c->Awake(); });
  }
  // Everything is checked again because Awake may have disabled, deactivated or destroyed the
  // component, or already caused its OnEnable. enableSent keeps OnEnable and OnDisable strictly
  // paired.
  if (c->isEnabled && !c->enableSent && c->owner && c->owner->activeInHierarchy() && !c->destroying) SendEnable(c);
}

void Engine::SendEnable(Component* c) {
  c->enableSent = true;
  Guard(c, "OnEnable", [c] { c->OnEnable(); });
}

void Engine::SendDisable(Component* c) {
  c->enableSent = false;
  Guard(c, "OnDisable", [c] { c->OnDisable(); });
}

// Sends the hooks for one object, then passes the new state down to its children. During a build
// or teardown the hooks are left out, but the children's state is still refreshed.
void Engine::ActiveChanged(GameObject* object, bool nowActive) {
  if (buildDepth == 0 && !tearingDown) {
    std::vector<Component*> snapshot;
    for (auto& c : object->components) snapshot.push_back(c.get());
    for (Component* c : snapshot) {
      // An earlier hook in this loop may have flipped the object back; the remaining components
      // then get nothing from this outdated change.
      if (c->destroying || object->hierarchyActive != nowActive) continue;
      if (nowActive)
        Wake(c);
      else if (c->enableSent)
        SendDisable(c);
    }
  }
  std::vector<GameObject*> children;
  // Children are copied first because hooks may reparent them; the parent check then skips those
  // that have moved away.
  for (auto& child : object->children) children.push_back(child.get());
  for (GameObject* child : children)
    if (child->parentObject == object) child->RefreshActive(object->hierarchyActive);
}

void Engine::EnabledChanged(Component* c) {
  if (buildDepth > 0 || tearingDown || c->destroying || !c->owner->activeInHierarchy()) return;
  if (c->isEnabled)
    Wake(c);
  else if (c->enableSent)
    SendDisable(c);
}

// Wakes parents before children. An inactive object ends the descent, since nothing below it is
// active in the hierarchy; its components wake through ActiveChanged later.
void Engine::WakeTree(GameObject* object) {
  if (!object->hierarchyActive || object->destroying) return;
  std::vector<Component*> snapshot;
  for (auto& c : object->components) snapshot.push_back(c.get());
  for (Component* c : snapshot)
    if (object->hierarchyActive) Wake(c);
  std::vector<GameObject*> children;
  for (auto& child : object->children) children.push_back(child.get());
  for (GameObject* child : children) WakeTree(child);
}

void Engine::EndBuild(GameObject* root) {
  assert(buildDepth > 0 && "EndBuild without BeginBuild");
  // Builds nest, and only the outermost end wakes anything. An Instantiate inside another build
  // brings the depth from 2 to 1, and its copy wakes with the outer root if it belongs to that
  // tree.
  if (--buildDepth == 0 && root) WakeTree(root);
}

// [SECTION] destroy and scenes --------------------------------------------------------------

void Engine::MarkDestroying(GameObject* object) {
  object->destroying = true;
  for (auto& c : object->components) c->destroying = true;
  for (auto& child : object->children) MarkDestroying(child.get());
}

// Marks and queues; the memory is freed by ProcessDestroys, so pointers remain usable for the rest
// of the frame.
void Engine::Destroy(Object* object, float delay) {
  if (!object || object->destroying) return;
  if (delay > 0) {
    // The delayed call has no owner and holds a Ref, so it does nothing if the object is gone
    // before the delay ends. The delay counts scaled time, like other delayed calls.
    Ref<Object> target(object);
    AddDelayedCall(nullptr, "Destroy", delay, 0, [this, target] {
      if (target) Destroy(target.Get());
    });
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(object))
    MarkDestroying(go);
  else
    object->destroying = true;
  destroyQueue.push_back(object);
  ++treeVersion;
}

void Engine::DisableTree(GameObject* object) {
  for (auto& c : object->components)
    if (c->enableSent) SendDisable(c.get());
  for (size_t i = 0; i < object->children.size(); ++i) DisableTree(object->children[i].get());
}

void Engine::DestroyHooksTree(GameObject* object) {
  for (size_t i = 0; i < object->components.size(); ++i) {
    Component* c = object->components[i].get();
    if (c->awoken) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
  }
  for (size_t i = 0; i < object->children.size(); ++i) DestroyHooksTree(object->children[i].get());
}

// The whole subtree gets its OnDisable calls before the first OnDestroy, so an OnDestroy hook
// finds the objects around it still allocated.
void Engine::FinishDestroy(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DisableTree(go);
    DestroyHooksTree(go);
    if (GameObject* parent = go->parentObject) {
      auto& siblings = parent->children;
      auto it = std::find_if(siblings.begin(), siblings.end(), [go](auto& c) { return c.get() == go; });
      if (it != siblings.end()) {
        // Ownership is moved out and the empty slot erased before the object is freed, so its
        // destructor never meets a half-changed sibling list.
        auto owned = std::move(*it);
        siblings.erase(it);
        owned.reset();
      }
    } else {
      DetachRoot(go).reset();
    }
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->enableSent) SendDisable(c);
    if (c->awoken) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
    if (GameObject* owner = c->owner) {
      auto& list = owner->components;
      auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
      if (it != list.end()) {
        auto owned = std::move(*it);
        list.erase(it);
        owned.reset();
      }
    }
  }
  ++treeVersion;
}

void Engine::ProcessDestroys() {
  if (destroyQueue.empty()) return;
  // Hooks may destroy more; those join this same pass. An object queued after
  // one of its ancestors cannot happen: marking covers the whole subtree.
  for (size_t i = 0; i < destroyQueue.size(); ++i) FinishDestroy(destroyQueue[i]);
  destroyQueue.clear();
  // Must follow the frees: only then do Refs to the freed components read as empty.
  PruneDeadOwners();
}

void Engine::RegisterScene(const std::string& name, std::function<void()> builder) {
  scenes[name] = std::move(builder);
}

// Only records the name; Step changes the scene after the frame's destroys. With several calls in
// one frame the last registered name wins, and an unknown one leaves an earlier request standing.
bool Engine::LoadScene(const std::string& name) {
  if (!scenes.count(name)) {
    Log::Error("LoadScene: no scene named '" + name + "'");
    return false;
  }
  pendingScene = name;
  return true;
}

// Frees the old roots right away, so the next scene's builder starts with only the
// dontDestroyOnLoad objects left. The list is gathered first because freeing a root changes
// `roots`.
void Engine::ClearScene() {
  std::vector<GameObject*> doomed;
  for (auto& r : roots)
    if (!r->dontDestroyOnLoad) doomed.push_back(r.get());
  for (GameObject* r : doomed) Destroy(r);
  ProcessDestroys();
}

// Several roots may share a name: for "A/B", each live root called "A" is tried until one has a
// "B" below it.
GameObject* Engine::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (auto& r : roots)
    if (r->name == first && !r->destroying) {
      if (slash == std::string::npos) return r.get();
      if (GameObject* found = r->Find(path.substr(slash + 1))) return found;
    }
  return nullptr;
}

// [SECTION] instantiate ---------------------------------------------------------------------

namespace {
// Copies an object and its subtree, recording each original and its copy in `map` for the remap
// step. It must run inside a build, or components would wake before their references are
// corrected.
GameObject* CloneTree(const GameObject* original, GameObject* parent, std::unordered_map<const Object*, Object*>& map) {
  GameObject* copy = GameObject::Create(original->name, parent,
                                        original->rectTransform() ? TransformKind::Rect : TransformKind::Plain);
  map[original] = copy;
  copy->layer = original->layer;
  copy->tag = original->tag;
  copy->transform()->CopyFrom(*original->transform());
  copy->SetActive(original->activeSelf());
  for (auto& c : original->Components()) {
    if (c->IsDestroying()) continue;
    const ComponentType* type = TypeRegistry::Instance().FindFor(*c);
    if (!type || !type->clone) {
      Log::WarningOnce("instantiate-" + c->TypeName(),
                       "Instantiate: component type " + c->TypeName() + " is not registered; copies go without it");
      continue;
    }
    Component* clone = copy->AttachComponent(type->clone(*c));
    map[c.get()] = clone;
  }
  for (auto& child : original->Children())
    if (!child->IsDestroying()) CloneTree(child.get(), copy, map);
  return copy;
}
}  // namespace

GameObject* Engine::Instantiate(const GameObject* original, GameObject* parent) {
  if (!original) {
    Log::Error("Instantiate: nothing to copy");
    return nullptr;
  }
  BeginBuild();
  std::unordered_map<const Object*, Object*> map;
  GameObject* copy = CloneTree(original, parent, map);
  // A pointer to something inside the copied tree is switched to its copy; any other, null
  // included, stays as it is. A field naming a sibling in the template thus names the copied
  // sibling, while one naming an outside object still shares it.
  RemapFn remap = [&map](Object* o) -> Object* {
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  };
  for (auto& [from, to] : map)
    if (auto* clone = dynamic_cast<Component*>(to))
      if (const ComponentType* type = TypeRegistry::Instance().FindFor(*clone))
        for (const FieldInfo* f : type->AllFields())
          if (f->remap) f->remap(*clone, remap);
  // Comes after the remap so that Awake already sees the corrected references.
  EndBuild(copy);
  return copy;
}

// [SECTION] routines ------------------------------------------------------------------------

Routine::promise_type::Waiter Routine::promise_type::await_transform(NextFrame) {
  wait = RoutineWait::NextFrame;
  // ResumeRoutines passes over waits begun in the current frame, so the earliest resume is the
  // next frame.
  waitFrame = Time::frameCount;
  return {};
}
Routine::promise_type::Waiter Routine::promise_type::await_transform(EndOfFrame) {
  wait = RoutineWait::EndOfFrame;
  // The end-of-frame pass does not look at waitFrame: a wait begun in Update ends this same frame.
  // One begun during that pass is not in its list and waits for the next frame.
  waitFrame = Time::frameCount;
  return {};
}
Routine::promise_type::Waiter Routine::promise_type::await_transform(Seconds s) {
  wait = RoutineWait::Seconds;
  waitFrame = Time::frameCount;
  // An absolute moment on the scaled clock: 0.5 seconds awaited at 10.0 wakes in the first frame
  // that reaches 10.5. A time scale of 0 holds it back, and 0 seconds still waits one frame.
  wakeTime = Time::timeExact + s.seconds;
  return {};
}
Routine::promise_type::Waiter Routine::promise_type::await_transform(RealSeconds s) {
  wait = RoutineWait::RealSeconds;
  waitFrame = Time::frameCount;
  // Uses the unscaled clock, so this wait also runs out while the time scale is 0.
  wakeTime = Time::unscaledTimeExact + s.seconds;
  return {};
}
Routine::promise_type::Waiter Routine::promise_type::await_transform(Until u) {
  wait = RoutineWait::Until;
  waitFrame = Time::frameCount;
  until = std::move(u.predicate);
  return {};
}
Routine::promise_type::ChildWaiter Routine::promise_type::await_transform(Routine&& child) {
  return ChildWaiter{this, &child};
}
// The child starts here, before the parent suspends, and runs to its first wait. If it ends within
// that run, the parent carries on without suspending.
bool Routine::promise_type::ChildWaiter::await_ready() const noexcept {
  int id = 0;
  Engine::Current().StartChildRoutine(std::move(*child), &id);
  if (id == 0) return true;  // finished at once
  parent->wait = RoutineWait::Child;
  parent->childId = id;
  return false;
}
void Routine::promise_type::ChildWaiter::await_suspend(Handle) const noexcept {}

// Takes over the coroutine frame and runs it at once to its first wait. Returns 0 when it was
// refused or has already ended, so a nonzero id means it is still listed.
RoutineId Engine::StartRoutine(Component* owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  if (!handle) return 0;
  if (!owner || owner->destroying || tearingDown) {
    handle.destroy();
    return 0;
  }
  RoutineId id = nextRoutineId++;
  routines[id] = RoutineRecord{id, Ref<Component>(owner), handle};
  Resume(id);
  return routines.count(id) ? id : 0;
}

RoutineId Engine::StartChildRoutine(Routine&& routine, int* outId) {
  *outId = 0;
  Routine::Handle handle = routine.Release();
  if (!handle) return 0;
  if (runningStack.empty()) {
    handle.destroy();
    return 0;
  }
  // The routine on top of the stack is the one executing the await, hence the parent. The child
  // takes its owner, so StopAllRoutines reaches both.
  RoutineId parentId = runningStack.back();
  RoutineRecord& parentRecord = routines.at(parentId);
  RoutineId id = nextRoutineId++;
  routines[id] = RoutineRecord{id, parentRecord.owner, handle, parentId};
  Resume(id);
  *outId = routines.count(id) ? id : 0;
  return *outId;
}

bool Engine::IsRunning(RoutineId id) const {
  return std::find(runningStack.begin(), runningStack.end(), id) != runningStack.end();
}

void Engine::Resume(RoutineId id) {
  auto it = routines.find(id);
  if (it == routines.end()) return;
  RoutineRecord& record = it->second;
  Component* owner = record.owner.Get();
  if (!owner || owner->destroying || record.stopped) {
    KillRoutine(id);
    return;
  }
  auto& promise = record.handle.promise();
  // Cleared before resuming; the next await fills in the new wait.
  promise.wait = RoutineWait::None;
  promise.until = nullptr;
  runningStack.push_back(id);
  // The routine may start or stop others while it runs, so the handle is copied and the record
  // looked up afresh afterwards.
  Routine::Handle handle = record.handle;
  handle.resume();
  runningStack.pop_back();
  it = routines.find(id);
  if (it == routines.end()) return;
  if (handle.done()) {
    if (handle.promise().error) {
      std::exception_ptr error = handle.promise().error;
      // Rethrown inside Guard just to log it; the routine then finishes as usual and its waiting
      // parent continues.
      Guard(owner, "a routine", [error] { std::rethrow_exception(error); });
    }
    FinishRoutine(id);
  } else if (it->second.stopped) {
    KillRoutine(id);
  }
}

void Engine::FinishRoutine(RoutineId id) {
  auto it = routines.find(id);
  if (it == routines.end()) return;
  RoutineId parent = it->second.parent;
  if (it->second.handle) it->second.handle.destroy();
  routines.erase(it);
  auto p = routines.find(parent);
  // Resumes the parent only if it is suspended on exactly this child. A child that ends during its
  // first run finds the parent still on the running stack, and await_ready lets that one continue.
  if (p != routines.end() && !IsRunning(parent) && p->second.handle.promise().wait == RoutineWait::Child &&
      p->second.handle.promise().childId == id)
    Resume(parent);
}

void Engine::KillRoutine(RoutineId id) {
  if (IsRunning(id)) {
    // A coroutine frame must not be destroyed while it executes, so a running routine is only
    // flagged; Resume kills it once control comes back.
    routines.at(id).stopped = true;
    return;
  }
  // Children awaited by this routine end with it.
  std::vector<RoutineId> children;
  for (auto& [cid, r] : routines)
    if (r.parent == id) children.push_back(cid);
  auto it = routines.find(id);
  if (it != routines.end()) {
    if (it->second.handle) it->second.handle.destroy();
    routines.erase(it);
  }
  for (RoutineId c : children) KillRoutine(c);
}

void Engine::StopRoutine(Component* owner, RoutineId id) {
  auto it = routines.find(id);
  if (it != routines.end() && it->second.owner.Get() == owner) KillRoutine(id);
}

void Engine::StopAllRoutines(Component* owner) {
  // Ids are gathered first because KillRoutine erases from `routines`.
  std::vector<RoutineId> ids;
  for (auto& [id, r] : routines)
    if (r.owner.Get() == owner) ids.push_back(id);
  for (RoutineId id : ids) KillRoutine(id);
}

int Engine::RoutineCount(const Component* owner) const {
  int n = 0;
  for (auto& [id, r] : routines)
    if (r.owner.Get() == owner && !r.stopped) ++n;
  return n;
}

void Engine::ResumeRoutines(bool endOfFrame) {
  const long long frame = Time::frameCount;
  // Resuming can add and remove routines, so the due ids are collected first and each is looked up
  // again before use.
  std::vector<RoutineId> due;
  for (auto& [id, r] : routines) {
    auto& p = r.handle.promise();
    if (r.stopped || IsRunning(id)) continue;
    if (endOfFrame) {
      if (p.wait == RoutineWait::EndOfFrame) due.push_back(id);
      continue;
    }
    if (p.waitFrame >= frame) continue;
    switch (p.wait) {
      case RoutineWait::NextFrame:
      case RoutineWait::Until:
        due.push_back(id);
        break;
      case RoutineWait::Seconds:
        if (Time::timeExact + kTimeEpsilon >= p.wakeTime) due.push_back(id);
        break;
      case RoutineWait::RealSeconds:
        if (Time::unscaledTimeExact + kTimeEpsilon >= p.wakeTime) due.push_back(id);
        break;
      default:
        break;
    }
  }
  for (RoutineId id : due) {
    auto it = routines.find(id);
    if (it == routines.end()) continue;
    Component* owner = it->second.owner.Get();
    if (!owner || owner->destroying) {
      KillRoutine(id);
      continue;
    }
    auto& p = it->second.handle.promise();
    if (p.wait == RoutineWait::Until) {
      bool ready = false;
      // The condition may stop its own routine, which destroys the promise holding it; the copy
      // keeps the function alive during the call.
      auto predicate = p.until;
      if (!Guard(owner, "a routine's wait condition", [&] { ready = predicate && predicate(); })) {
        KillRoutine(id);
        continue;
      }
      if (!ready) continue;
    }
    Resume(id);
  }
}

// Ends routines and drops calls whose owner has been freed. Ownerless calls, such as a delayed
// Destroy, stay.
void Engine::PruneDeadOwners() {
  std::vector<RoutineId> dead;
  for (auto& [id, r] : routines)
    if (!r.owner && !IsRunning(id)) dead.push_back(id);
  for (RoutineId id : dead) KillRoutine(id);
  delayedCalls.erase(std::remove_if(delayedCalls.begin(), delayedCalls.end(),
                                    [](const DelayedCall& d) { return !d.ownerless && !d.owner; }),
                     delayedCalls.end());
}

// [SECTION] delayed calls --------------------------------------------------------------------

void Engine::AddDelayedCall(Component* owner, const std::string& name, float delay, float rate,
                            std::function<void()> fn) {
  if (owner && owner->destroying) return;
  // A negative delay counts as zero; a delay of 2 added at time 10 is due at 12.
  DelayedCall call{
      nextDelayedId++, Ref<Component>(owner), owner == nullptr, name, Time::timeExact + std::max(0.0f, delay), rate,
      std::move(fn)};
  delayedCalls.push_back(std::move(call));
}

// A null `name` matches every name of this owner. Ownerless calls are never matched, so a delayed
// Destroy cannot be cancelled here.
void Engine::CancelDelayedCalls(const Component* owner, const std::string* name) {
  for (auto& d : delayedCalls)
    if (!d.ownerless && d.owner.Get() == owner && (!name || d.name == *name)) d.cancelled = true;
  delayedCalls.erase(std::remove_if(delayedCalls.begin(), delayedCalls.end(), [](auto& d) { return d.cancelled; }),
                     delayedCalls.end());
}

bool Engine::HasDelayedCall(const Component* owner, const std::string* name) const {
  for (auto& d : delayedCalls)
    if (!d.cancelled && !d.ownerless && d.owner.Get() == owner && (!name || d.name == *name)) return true;
  return false;
}

void Engine::RunDelayedCalls() {
  // Ids stay usable when a callback adds or cancels calls and the vector shifts. Calls added
  // during this pass wait for the next frame.
  std::vector<int> due;
  for (auto& d : delayedCalls)
    if (!d.cancelled && Time::timeExact + kTimeEpsilon >= d.due) due.push_back(d.id);
  for (int id : due) {
    auto it = std::find_if(delayedCalls.begin(), delayedCalls.end(), [id](auto& d) { return d.id == id; });
    if (it == delayedCalls.end() || it->cancelled) continue;
    Component* owner = it->owner.Get();
    if (!it->ownerless && (!owner || owner->destroying)) {
      delayedCalls.erase(it);
      continue;
    }
    // Copied because the entry is erased below, or may move or vanish while the callback runs.
    auto fn = it->fn;
    std::string what = "delayed call " + it->name;
    if (it->rate > 0) {
      // Counts from the due time, not from now, which keeps the rhythm. Due at 1.0 with a rate of
      // 0.5, a frame at 2.2 calls once and sets 1.5; missed calls catch up one per frame.
      it->due += it->rate;
    } else {
      // Removed before the call, so the callback can schedule the same name again and IsInvoking
      // does not count the call in progress.
      delayedCalls.erase(it);
    }
    Guard(owner, what.c_str(), fn);
  }
}

}  // namespace engine
