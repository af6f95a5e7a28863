// The scene as JSON.
#include "engine/templates/SceneDump.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/CanvasSpace.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

using nlohmann::json;

// The map is a function-local static, so it is built on first use and a section added during
// static initialisation already finds it. Being ordered by name, it also gives the sections of a
// dump a stable order.
std::map<std::string, std::function<json()>>& Sections() {
  static std::map<std::string, std::function<json()>> sections;
  return sections;
}

// Six significant digits: 0.30000001192092896 (a float's 0.3) reads 0.3.
void Tidy(json& j) {
  // Works in place and walks down through arrays and objects. Integers, strings, booleans and null
  // pass through unchanged.
  if (j.is_number_float()) {
    double v = j.get<double>();
    // JSON has no NaN or infinity, so null stands in for them.
    if (!std::isfinite(v)) {
      j = nullptr;
      return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    // Going back through a number keeps the value a JSON number rather than a string. Large values
    // lose digits too: 1234567.0 prints as 1.23457e+06 and becomes 1234570.
    j = std::strtod(buffer, nullptr);
  } else if (j.is_array() || j.is_object()) {
    for (auto& e : j) Tidy(e);
  }
}

json PathOrNull(const GameObject* o) { return o ? json(o->Path()) : json(nullptr); }

json Vec(Vector3 v) { return {v.x, v.y, v.z}; }

// Appends the object before its children, giving one flat list in which the path shows the
// nesting. An object being destroyed is left out with its whole subtree.
void Collect(const GameObject& o, json& out) {
  if (o.IsDestroying()) return;
  out.push_back(SceneDump::DescribeObject(o));
  for (auto& child : o.Children()) Collect(*child, out);
}

const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "Began";
    case TouchPhase::Moved:
      return "Moved";
    case TouchPhase::Stationary:
      return "Stationary";
    case TouchPhase::Ended:
      return "Ended";
    case TouchPhase::Canceled:
      return "Canceled";
  }
  // Reached only by a value that no case names.
  return "?";
}

}  // namespace

// A name already present has its function replaced. The function is kept and called at each Write,
// so whatever it captures must live until RemoveSection.
void SceneDump::AddSection(const std::string& name, std::function<json()> describe) {
  Sections()[name] = std::move(describe);
}

void SceneDump::RemoveSection(const std::string& name) { Sections().erase(name); }

// The result is already rounded by Tidy, so it can be used alone as well as inside Write.
json SceneDump::DescribeObject(const GameObject& o) {
  json out;
  out["path"] = o.Path();
  out["name"] = o.name;
  out["index"] = o.GetSiblingIndex();
  out["activeSelf"] = o.activeSelf();
  out["activeInHierarchy"] = o.activeInHierarchy();
  out["layer"] = o.layer;
  if (!o.tag.empty()) out["tag"] = o.tag;
  const Transform* t = o.transform();
  out["position"] = Vec(t->position());
  out["rotation"] = Vec(t->eulerAngles());
  out["scale"] = Vec(t->lossyScale());
  if (const RectTransform* rt = o.rectTransform()) {
    // Canvas units under a canvas; a bare rect tree is taken as canvas units.
    Rect r = rt->WorldRect();
    if (auto canvasRect = Canvas::CanvasRectOf(&o)) r = *canvasRect;
    out["rect"] = {r.x, r.y, r.width, r.height};
    float s = CanvasSpace::Scale(Input::screenWidth());
    // Turns the y axis over, from a bottom edge measured upwards to a top edge measured downwards.
    // With a screen 1080 high, scale 2, y 10 and height 40, the top is 1080 - (10 + 40) * 2 = 980
    // and the height 80.
    out["screenRect"] = {r.x * s, static_cast<float>(Input::screenHeight()) - (r.y + r.height) * s, r.width * s,
                         r.height * s};
  }

  FieldContext ctx;
  // Fields that refer to objects are written as paths. A component gives the path of its game
  // object; null, or a component without one, gives "?".
  ctx.pathOf = [](const Object* obj) -> std::string {
    if (auto* go = dynamic_cast<const GameObject*>(obj)) return go->Path();
    if (auto* c = dynamic_cast<const Component*>(obj)) return c->gameObject() ? c->gameObject()->Path() : "?";
    return "?";
  };
  json components = json::array();
  for (auto& c : o.Components()) {
    if (c->IsDestroying()) continue;
    json entry;
    entry["type"] = c->TypeName();
    entry["enabled"] = c->enabled();
    const ComponentType* type = TypeRegistry::Instance().FindFor(*c);
    if (!type) {
      // This key appears only for a type the registry doesn't know, and then there is no "fields"
      // key.
      entry["registered"] = false;
    } else {
      json fields = json::object();
      for (const FieldInfo* f : type->AllFields()) {
        json value;
        // Caught for each field, so one that throws shows its error in place of its value and the
        // rest of the dump survives.
        try {
          value = f->write(*c, ctx);
        } catch (const std::exception& e) {
          value = {{"error", e.what()}};
        } catch (...) {
          value = {{"error", "unknown exception"}};
        }
        fields[f->name] = std::move(value);
      }
      entry["fields"] = std::move(fields);
    }
    components.push_back(std::move(entry));
  }
  out["components"] = std::move(components);
  Tidy(out);
  return out;
}

json SceneDump::Write(const Engine& engine) {
  json out;
  out["frame"] = Time::frameCount;
  out["time"] = Time::time;
  out["unscaledTime"] = Time::unscaledTime;
  out["timeScale"] = Time::timeScale;
  out["scene"] = engine.activeSceneName();
  out["screen"] = {{"width", Input::screenWidth()}, {"height", Input::screenHeight()}};
  Vector2 canvas = Input::canvasSize();
  out["canvas"] = {{"width", canvas.x}, {"height", canvas.y}};

  json input;
  const EventSystem* events = EventSystem::current();
  input["selected"] = PathOrNull(events ? events->selectedGameObject() : nullptr);
  json touches = json::array();
  for (const Touch& t : Input::touches())
    touches.push_back({{"fingerId", t.fingerId},
                       {"phase", PhaseName(t.phase)},
                       {"position", {t.canvasPosition.x, t.canvasPosition.y}}});
  input["touches"] = std::move(touches);
  // Without a current event system this stays an empty array and "selected" is null; touches come
  // from Input and are listed regardless.
  json pointers = json::array();
  if (events)
    for (const auto& p : events->Pointers())
      pointers.push_back({{"id", p.pointerId},
                          {"position", {p.position.x, p.position.y}},
                          {"pressed", p.pressed},
                          {"dragging", p.dragging},
                          {"enter", PathOrNull(p.enter)},
                          {"press", PathOrNull(p.press)},
                          {"drag", PathOrNull(p.drag)}});
  input["pointers"] = std::move(pointers);
  out["input"] = std::move(input);

  json objects = json::array();
  for (auto& root : engine.Roots()) Collect(*root, objects);
  out["objects"] = std::move(objects);

  json services = json::object();
  // A section's function must not remove its own section, since the loop still stands on that
  // entry.
  for (auto& [name, describe] : Sections()) {
    json value;
    try {
      // Calling an empty function would throw, so it is written as null.
      value = describe ? describe() : json(nullptr);
    } catch (const std::exception& e) {
      value = {{"error", e.what()}};
    } catch (...) {
      value = {{"error", "unknown exception"}};
    }
    services[name] = std::move(value);
  }
  out["services"] = std::move(services);
  // Rounds the times, input and services. The objects were rounded before, and a second pass
  // leaves them the same.
  Tidy(out);
  return out;
}

bool SceneDump::WriteFile(const Engine& engine, const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  // By default dump throws on invalid UTF-8; with replace, a bad name or string gets U+FFFD and
  // the dump is still written.
  out << Write(engine).dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  // Closing flushes the buffer, so the check below also catches a write that fails only at this
  // point, such as on a full disk.
  out.close();
  if (!out) {
    error = "writing " + file.string() + " failed";
    return false;
  }
  return true;
}

}  // namespace engine
