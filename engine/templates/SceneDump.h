#pragma once
// SceneDump: the whole scene as JSON, for the automation runner's `dump`
// command and for tests that look at a running game from outside.
//
//   { "frame": 120, "time": 2.0, "unscaledTime": 2.0, "timeScale": 1, "scene": "Main",
//     "screen": { "width": 1280, "height": 720 }, "canvas": { "width": 2048, "height": 1152 },
//     "input": { "selected": "Canvas/Menu/Play" or null,
//                "touches": [ { "fingerId": 0, "phase": "Began", "position": [x, y] } ],
//                "pointers": [ { "id": 0, "position": [x, y], "pressed": true, "dragging": false,
//                                "enter": path, "press": path, "drag": path } ] },
//     "objects": [ { "path": "Canvas/Menu", "name": "Menu", "index": 0,
//                    "activeSelf": true, "activeInHierarchy": true, "layer": 0,
//                    "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],   // world
//                    "rect": [x, y, width, height],        // UI objects: canvas units, y up
//                    "screenRect": [x, y, width, height],  // the same in window pixels, y down
//                    "components": [ { "type": "Image", "enabled": true,
//                                      "fields": { "color": [1, 1, 1, 1], "onClick": [ ...actions... ] } } ] } ],
//     "services": { "ScreenManager": { ... } } }
//
// Objects come in hierarchy order, inactive ones included; references are
// written as scene paths. Numbers are rounded to six significant digits.
// Other parts of the game describe their own state in "services" through
// AddSection.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Engine;
class GameObject;

class SceneDump {
 public:
  // Adds (or replaces) a named part of "services"; `describe` runs each time
  // a dump is made (guarded: an exception becomes { "error": "..." }).
  static void AddSection(const std::string& name, std::function<nlohmann::json()> describe);
  static void RemoveSection(const std::string& name);

  static nlohmann::json Write(const Engine& engine);
  static nlohmann::json DescribeObject(const GameObject& object);
  // Writes Write(engine) to `file`, making its folder; false (with `error`)
  // when it cannot be written.
  static bool WriteFile(const Engine& engine, const std::filesystem::path& file, std::string& error);
};

}  // namespace engine
