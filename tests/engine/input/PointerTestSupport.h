#pragma once
// Test-only pointer targets: a rectangle that can be hit (standing in for the
// graphics) and a component that writes every pointer event it gets into a
// journal, so tests compare whole event sequences.
#include <optional>
#include <string>
#include <vector>

#include "engine/SceneTestSupport.h"
#include "engine/input/EventSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/PointerEvents.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace testsupport {

// Hit where the point falls inside the object's rectangle (rotation and
// scale included).
class HitRect : public engine::Component, public engine::IRaycastTarget {
 public:
  bool RaycastHit(engine::Vector2 p) const override {
    auto* rt = rectTransform();
    if (!rt) return false;
    const std::optional<engine::Vector3> local = rt->InverseTransformPoint({p.x, p.y, 0});
    return local && rt->rect().Contains({local->x, local->y});
  }
};

class PointerLog : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerClickHandler,
                   public engine::IPointerEnterHandler,
                   public engine::IPointerExitHandler,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler,
                   public engine::IDropHandler {
 public:
  explicit PointerLog(Journal* journal_ = nullptr, std::string tag_ = "") : journal(journal_), tag(std::move(tag_)) {}
  Journal* journal;
  std::string tag;
  bool withPointerId = false;  // "tag.Down#1"
  std::vector<engine::PointerEvent> events;
  std::vector<std::string> kinds;  // "Down", "Drag", ... beside each event
  std::function<void(const std::string&, engine::PointerEvent&)> onEvent;

  void OnPointerDown(engine::PointerEvent& e) override { Note("Down", e); }
  void OnPointerUp(engine::PointerEvent& e) override { Note("Up", e); }
  void OnPointerClick(engine::PointerEvent& e) override { Note("Click", e); }
  void OnPointerEnter(engine::PointerEvent& e) override { Note("Enter", e); }
  void OnPointerExit(engine::PointerEvent& e) override { Note("Exit", e); }
  void OnBeginDrag(engine::PointerEvent& e) override { Note("BeginDrag", e); }
  void OnDrag(engine::PointerEvent& e) override { Note("Drag", e); }
  void OnEndDrag(engine::PointerEvent& e) override { Note("EndDrag", e); }
  void OnDrop(engine::PointerEvent& e) override { Note("Drop", e); }

 private:
  void Note(const std::string& what, engine::PointerEvent& e) {
    events.push_back(e);
    kinds.push_back(what);
    if (journal) {
      std::string line = tag + "." + what;
      if (withPointerId) {
        line += '#';
        line += std::to_string(e.pointerId);
      }
      journal->Add(line);
    }
    if (onEvent) onEvent(what, e);
  }
};

// A drop slot and nothing else.
class DropOnly : public engine::Component, public engine::IDropHandler {
 public:
  explicit DropOnly(Journal* journal_ = nullptr, std::string tag_ = "") : journal(journal_), tag(std::move(tag_)) {}
  Journal* journal;
  std::string tag;
  void OnDrop(engine::PointerEvent&) override { journal->Add(tag + ".Drop"); }
};

// A UI object at (x, y) with size (w, h) inside its parent's lower-left
// corner; with a parent rect of the canvas, those are canvas units.
inline engine::GameObject* Box(const std::string& name, engine::GameObject* parent, float x, float y, float w,
                               float h) {
  auto* o = engine::GameObject::CreateUI(name, parent);
  auto* rt = o->rectTransform();
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0, 0});
  rt->SetAnchoredPosition({x, y});
  rt->SetSizeDelta({w, h});
  return o;
}

// The canvas root: 2048 x 1152 units (the default 1280 x 720 window).
inline engine::GameObject* CanvasRoot(const std::string& name = "Canvas") {
  return Box(name, nullptr, 0, 0, 2048, 1152);
}

}  // namespace testsupport
