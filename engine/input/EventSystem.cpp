// Pointer routing.
// [SECTION] handlers and raycasts
// [SECTION] the frame
// [SECTION] one pointer
#include "engine/input/EventSystem.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// The one live system, set by the constructor and cleared by the destructor of that same instance.
// It belongs to this file alone; other code reads it through current().
EventSystem* currentSystem = nullptr;

// [SECTION] handlers and raycasts ----------------------------------------------------------

bool Receives(const Component& c) { return c.isActiveAndEnabled(); }

// Uses the same conditions as Send, so an object found by HandlerAbove has at least one receiver
// at that moment. An inactive object never matches, whatever its components say.
template <class H>
bool HasHandler(const GameObject* o) {
  if (!o || o->IsDestroying() || !o->activeInHierarchy()) return false;
  for (auto& c : o->Components())
    if (dynamic_cast<H*>(c.get()) && Receives(*c)) return true;
  return false;
}

// The object, from `o` up through its parents, that handles H.
template <class H>
GameObject* HandlerAbove(GameObject* o) {
  // The search starts at `o` itself and ends at the nearest match. With a label inside a button, a
  // hit on the label finds the button when the label has no handler of its own. A null `o` gives
  // null.
  for (; o; o = o->parent())
    if (HasHandler<H>(o)) return o;
  return nullptr;
}

// Sends to every component of `o` that handles H. True if one did.
template <class H, class Fn>
bool Send(GameObject* o, PointerEvent& event, const char* what, Fn fn) {
  if (!o || o->IsDestroying() || !o->activeInHierarchy()) return false;
  // Receivers are gathered before the first call, because a handler may change the component list
  // being walked. They are held as Refs so that one destroyed by an earlier handler reads as null
  // in the loop below.
  std::vector<Ref<Component>> receivers;
  for (auto& c : o->Components())
    if (dynamic_cast<H*>(c.get()) && Receives(*c)) receivers.emplace_back(c.get());
  for (auto& r : receivers) {
    Component* c = r.Get();
    if (!c || !Receives(*c)) continue;  // an earlier handler turned it off
    H* handler = dynamic_cast<H*>(c);
    Engine::Guard(c, what, [&] { fn(*handler, event); });
  }
  return !receivers.empty();
}

// Walks parent first, then children in order, so whatever comes later in `out` lies on top. An
// inactive or dying object ends the walk for its whole subtree.
void CollectTargets(const GameObject* o, std::vector<std::pair<GameObject*, const IRaycastTarget*>>& out) {
  if (o->IsDestroying() || !o->activeInHierarchy()) return;
  for (auto& c : o->Components())
    if (auto* t = dynamic_cast<const IRaycastTarget*>(c.get()); t && Receives(*c)) out.emplace_back(c->gameObject(), t);
  for (auto& child : o->Children()) CollectTargets(child.get(), out);
}

// A target that throws counts as not hit, so the search goes on to the targets beneath it and the
// frame's other samples are still routed.
bool Hits(const IRaycastTarget* t, Vector2 point) {
  try {
    return t->RaycastHit(point);
  } catch (const std::exception& e) {
    Log::WarningOnce("raycast-exception", std::string("A raycast target threw: ") + e.what());
  } catch (...) {
    Log::WarningOnce("raycast-exception", "A raycast target threw");
  }
  return false;
}

bool Contains(const std::vector<GameObject*>& list, const GameObject* o) {
  return std::find(list.begin(), list.end(), o) != list.end();
}

}  // namespace

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 canvasPoint) const {
  std::vector<std::pair<GameObject*, const IRaycastTarget*>> targets;
  for (auto& root : engine.Roots()) CollectTargets(root.get(), targets);
  std::vector<GameObject*> out;
  // Going backwards through the hierarchy order gives topmost first. An object with two targets
  // under the point is listed once, at the place of its upper one.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    if (Hits(it->second, canvasPoint) && !Contains(out, it->first)) out.push_back(it->first);
  return out;
}

GameObject* EventSystem::RaycastTop(Vector2 canvasPoint) const {
  std::vector<std::pair<GameObject*, const IRaycastTarget*>> targets;
  for (auto& root : engine.Roots()) CollectTargets(root.get(), targets);
  // Targets are asked from the top down and the search stops at the first hit, so those underneath
  // are not asked at all.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    if (Hits(it->second, canvasPoint)) return it->first;
  return nullptr;
}

// [SECTION] the frame -----------------------------------------------------------------------

EventSystem::EventSystem(Engine& engine_) : engine(engine_) {
  assert(!currentSystem && "Only one EventSystem may exist at a time");
  currentSystem = this;
  Input::Reset();
  handlerId = engine.AddPhaseHandler(Phase::Input, [this] { Update(); });
}

EventSystem::~EventSystem() {
  // The engine is touched only while it is still the current one. Otherwise just its address is
  // compared, since the engine may already be gone by the time this runs.
  if (Engine::HasCurrent() && &Engine::Current() == &engine) engine.RemovePhaseHandler(handlerId);
  if (currentSystem == this) currentSystem = nullptr;
  Input::Reset();
}

EventSystem* EventSystem::current() { return currentSystem; }

// Input has to update first: it clears the previous frame's samples and builds the ones routed
// here. It also runs while the system is disabled, so key and touch state stay up to date.
void EventSystem::Update() {
  Input::Update();
  if (!enabled) {
    // Pointers that were down when input was switched off are let go quietly
    // enough: they get their release (no click, no drop) and exits once.
    std::vector<int> ids;
    // The ids are copied because Process erases a finger's entry on Cancel, which would break a
    // loop over the map itself.
    for (auto& [id, p] : pointers) ids.push_back(id);
    for (int id : ids) Process({PointerSample::Kind::Cancel, id, pointers[id].event.screenPosition});
    // The mouse entry survives a Cancel, so it is dropped here. With the map empty, later disabled
    // frames send nothing, and a finger still down when input is enabled again stays unknown until
    // its next press.
    pointers.clear();
    return;
  }
  const std::vector<PointerSample> samples = Input::FrameSamples();  // handlers may inject more
  for (const PointerSample& s : samples) Process(s);
}

std::vector<EventSystem::PointerInfo> EventSystem::Pointers() const {
  std::vector<PointerInfo> out;
  for (auto& [id, p] : pointers)
    out.push_back({id, p.event.position, p.pressed, p.event.dragging, p.event.pointerEnter.Get(),
                   p.event.pointerPress.Get(), p.event.pointerDrag.Get()});
  return out;
}

// False for an id that is not tracked, such as a finger that has been lifted. The default id of -1
// asks about the mouse.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers.find(pointerId);
  return it != pointers.end() && it->second.event.pointerEnter;
}

// [SECTION] one pointer ------------------------------------------------------------------------

void EventSystem::Process(const PointerSample& s) {
  using Kind = PointerSample::Kind;
  const bool isMouse = s.pointerId == -1;
  auto it = pointers.find(s.pointerId);
  if (it == pointers.end()) {
    // A finger is known from its press on; the mouse from its first report.
    if (s.kind == Kind::Up || s.kind == Kind::Cancel || s.kind == Kind::Leave) return;
    // A finger's move without a known press is ignored. This happens, for example, when the finger
    // went down while the system was disabled.
    if (s.kind == Kind::Move && !isMouse) return;
    it = pointers.emplace(s.pointerId, PointerState{}).first;
    it->second.event.pointerId = s.pointerId;
    it->second.event.screenPosition = s.screenPosition;
    it->second.event.position = Input::ScreenToCanvas(s.screenPosition);
  }
  PointerState& p = it->second;
  // The event object lives as long as its pointer, so the mark left by the previous sample's
  // handlers must be cleared.
  p.event.used = false;

  switch (s.kind) {
    case Kind::Down: {
      // A press on top of a press first closes the old one as cancelled: up and end of drag are
      // sent, but no click or drop.
      if (p.pressed) Release(p, p.event.pointerEnter.Get(), true);
      MoveTo(p, s.screenPosition);
      GameObject* target = RaycastTop(p.event.position);
      // Enter events come before OnPointerDown, also for a finger, which had no hover before its
      // press.
      UpdateHover(p, target);
      Press(p, target);
      return;
    }
    case Kind::Move: {
      MoveTo(p, s.screenPosition);
      UpdateHover(p, RaycastTop(p.event.position));
      if (p.pressed) Drag(p);
      return;
    }
    case Kind::Up:
    case Kind::Cancel: {
      const bool cancelled = s.kind == Kind::Cancel;
      GameObject* target = nullptr;
      if (!cancelled) {
        MoveTo(p, s.screenPosition);
        target = RaycastTop(p.event.position);
        UpdateHover(p, target);
        if (p.pressed) Drag(p);  // the last stretch of a drag arrives before the release
      }
      if (p.pressed) Release(p, target, cancelled);
      // The mouse goes on hovering after a button release, so it keeps its entry and its hovered
      // objects. A finger no longer points at anything, so it exits and is forgotten. A cancelled
      // mouse exits but stays known.
      if (!isMouse || cancelled) {
        ExitAll(p);
        if (!isMouse) pointers.erase(s.pointerId);
      }
      return;
    }
    case Kind::Leave:
      // While the button is held, leaving the window changes nothing, so a drag can go out and
      // come back.
      if (!p.pressed) ExitAll(p);
      return;
  }
}

void EventSystem::MoveTo(PointerState& p, Vector2 screenPosition) {
  Vector2 canvas = Input::ScreenToCanvas(screenPosition);
  // During a press the deltas are left to Drag, which measures from the last reported drag
  // position rather than from the last sample. The differences must be taken before the positions
  // are overwritten.
  if (!p.pressed) {
    p.event.delta = canvas - p.event.position;
    p.event.screenDelta = screenPosition - p.event.screenPosition;
  }
  p.event.position = canvas;
  p.event.screenPosition = screenPosition;
}

// Compares the old and new ancestor chains and tells just the objects that differ. If A holds B
// and C and the pointer goes from B to C, the chains are {B, A} and {C, A}: B exits, C enters and
// A hears nothing. A null target makes the chain empty, so everything exits.
void EventSystem::UpdateHover(PointerState& p, GameObject* target) {
  std::vector<GameObject*> chain;
  for (GameObject* o = target; o; o = o->parent()) chain.push_back(o);

  std::vector<GameObject*> old;
  for (auto& h : p.hovered)
    if (GameObject* o = h.Get(); o && !o->IsDestroying()) old.push_back(o);

  p.hovered.clear();
  for (GameObject* o : chain) p.hovered.emplace_back(o);
  for (GameObject* o : old)
    if (!Contains(chain, o)) {
      // Exit handlers already see the new object in pointerEnter, so they can tell where the
      // pointer went.
      p.event.pointerEnter = target;
      Send<IPointerExitHandler>(o, p.event, "OnPointerExit",
                                [](IPointerExitHandler& h, PointerEvent& e) { h.OnPointerExit(e); });
    }
  p.event.pointerEnter = target;
  for (GameObject* o : chain)
    if (!Contains(old, o))
      Send<IPointerEnterHandler>(o, p.event, "OnPointerEnter",
                                 [](IPointerEnterHandler& h, PointerEvent& e) { h.OnPointerEnter(e); });
}

void EventSystem::ExitAll(PointerState& p) {
  std::vector<Ref<GameObject>> old;
  // The list is emptied before any handler runs, so no object can get its exit twice from it.
  old.swap(p.hovered);
  p.event.pointerEnter = nullptr;
  for (auto& h : old)
    if (GameObject* o = h.Get())
      Send<IPointerExitHandler>(o, p.event, "OnPointerExit",
                                [](IPointerExitHandler& h, PointerEvent& e) { h.OnPointerExit(e); });
}

void EventSystem::Press(PointerState& p, GameObject* target) {
  p.pressed = true;
  p.eligibleForClick = true;
  p.event.dragging = false;
  p.event.delta = {0, 0};
  p.event.screenDelta = {0, 0};
  p.event.pressPosition = p.event.position;
  p.event.pressTime = Time::unscaledTime;
  p.pressScreenPosition = p.event.screenPosition;
  // The drag baseline starts at the press and stays there until a drag begins, so the first OnDrag
  // covers the whole way from the press.
  p.lastDragPosition = p.event.position;
  p.lastDragScreenPosition = p.event.screenPosition;
  p.rawPress = target;

  GameObject* pressed = HandlerAbove<IPointerDownHandler>(target);
  const bool handlesDown = pressed != nullptr;
  // The click handler stands in as the pressed object so that it can be clicked and gets
  // OnPointerUp, but it is sent no OnPointerDown.
  if (!pressed) pressed = HandlerAbove<IPointerClickHandler>(target);
  p.event.pointerPress = pressed;
  p.event.pointerDrag = HandlerAbove<IDragHandler>(target);
  // A press where neither handler is found clears the selection.
  selected = pressed;
  if (handlesDown)
    Send<IPointerDownHandler>(pressed, p.event, "OnPointerDown",
                              [](IPointerDownHandler& h, PointerEvent& e) { h.OnPointerDown(e); });
}

void EventSystem::Drag(PointerState& p) {
  GameObject* drag = p.event.pointerDrag.Get();
  if (!drag || drag->IsDestroying()) return;
  Vector2 delta = p.event.position - p.lastDragPosition;
  Vector2 screenDelta = p.event.screenPosition - p.lastDragScreenPosition;
  if (!p.event.dragging) {
    Vector2 travel = p.event.screenPosition - p.pressScreenPosition;
    // Squares are compared to avoid a root. With the threshold at 10, moves of 6 and then 6 pixels
    // along x give 36, which is below 100, and then 144, which starts the drag with a screenDelta
    // of 12. Exactly 10 pixels is enough.
    if (travel.x * travel.x + travel.y * travel.y < dragThreshold * dragThreshold) return;
    p.event.dragging = true;
    p.event.delta = delta;
    p.event.screenDelta = screenDelta;
    Send<IBeginDragHandler>(drag, p.event, "OnBeginDrag",
                            [](IBeginDragHandler& h, PointerEvent& e) { h.OnBeginDrag(e); });
  } else if (delta.x == 0 && delta.y == 0) {
    // A release runs Drag once more at its final position. If the move before it already reported
    // that position, no empty OnDrag follows.
    return;
  }
  if (GameObject* pressed = p.event.pointerPress.Get(); pressed && pressed != drag) {
    // Dragging something else than what was pressed lets the press go.
    Send<IPointerUpHandler>(pressed, p.event, "OnPointerUp",
                            [](IPointerUpHandler& h, PointerEvent& e) { h.OnPointerUp(e); });
    p.eligibleForClick = false;
    p.event.pointerPress = nullptr;
    p.rawPress = nullptr;
  }
  p.event.delta = delta;
  p.event.screenDelta = screenDelta;
  p.lastDragPosition = p.event.position;
  p.lastDragScreenPosition = p.event.screenPosition;
  // Looked up again because the begin or up handler may have destroyed the object. The sample that
  // starts a drag gets here too, so OnBeginDrag is followed by an OnDrag at once.
  if (GameObject* still = p.event.pointerDrag.Get())
    Send<IDragHandler>(still, p.event, "OnDrag", [](IDragHandler& h, PointerEvent& e) { h.OnDrag(e); });
}

void EventSystem::Release(PointerState& p, GameObject* target, bool cancelled) {
  p.event.pointerEnter = target;
  GameObject* pressed = p.event.pointerPress.Get();
  if (pressed)
    Send<IPointerUpHandler>(pressed, p.event, "OnPointerUp",
                            [](IPointerUpHandler& h, PointerEvent& e) { h.OnPointerUp(e); });
  if (!cancelled) {
    GameObject* clickHandler = HandlerAbove<IPointerClickHandler>(target);
    pressed = p.event.pointerPress.Get();  // the up handler may have destroyed it
    // A click needs the pressed object itself to be the nearest click handler under the release
    // point. Pressing one button and releasing on another fails this. A drag of the pressed object
    // that ends over it still clicks, and then there is no drop.
    if (pressed && pressed == clickHandler && p.eligibleForClick) {
      Send<IPointerClickHandler>(pressed, p.event, "OnPointerClick",
                                 [](IPointerClickHandler& h, PointerEvent& e) { h.OnPointerClick(e); });
    } else if (p.event.pointerDrag && p.event.dragging) {
      if (GameObject* drop = HandlerAbove<IDropHandler>(target))
        Send<IDropHandler>(drop, p.event, "OnDrop", [](IDropHandler& h, PointerEvent& e) { h.OnDrop(e); });
    }
  }
  p.eligibleForClick = false;
  p.event.pointerPress = nullptr;
  p.rawPress = nullptr;
  // The end of the drag comes after click or drop, and dragging and pointerDrag are cleared only
  // afterwards, so those handlers can still see what was dragged.
  if (GameObject* drag = p.event.pointerDrag.Get(); drag && p.event.dragging)
    Send<IEndDragHandler>(drag, p.event, "OnEndDrag", [](IEndDragHandler& h, PointerEvent& e) { h.OnEndDrag(e); });
  p.event.dragging = false;
  p.event.pointerDrag = nullptr;
  p.pressed = false;
}

}  // namespace engine
