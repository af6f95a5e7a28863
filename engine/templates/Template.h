#pragma once
// Object templates: screens, popups and reusable objects written as JSON in
// the resource store (kind Template: "Screens/MainMenu", "Objects/MatchPin").
//
// A template is one object, and an object is:
//   {
//     "name": "MainMenu",            // default: the template's last path part
//                                    // (the root) or "Object"
//     "active": true, "layer": 0, "tag": "",
//     "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//               "anchoredPosition": [0, 0], "sizeDelta": [0, 0],
//               "offsetMin": [0, 0], "offsetMax": [0, 0],   // after the others
//               "stretch": true,                           // before the others
//               "rotation": 15 or [x, y, z], "scale": 1.2 or [x, y] or [x, y, z] },
//     "transform": { "position": [x, y, z], "rotation": ..., "scale": ... },
//     "components": [ { "type": "DynamicUI", "enabled": true, "springStrength": 2,
//                       "onExecute": [ { "target": "..", "component": "UIScreen",
//                                        "call": "MainMenuSelectMode", "args": [1] } ] } ],
//     "children": [ ...objects... ],
//     "comment": "ignored"
//   }
// An object with "rect" has a RectTransform, one with "transform" a plain
// Transform; with neither it takes its parent's kind (a root: RectTransform).
// Component fields are set by name through the type registry, in the order
// the type declares them, once the whole tree exists (so references may
// point forward).
//
// Paths (references, action targets, object arguments) are names separated
// by '/', read from the object that owns the component: "" or "." is that
// object, ".." its parent, "Panel/Close" a descendant, "../Title" a sibling;
// a leading '/' starts at the template's root ("/Buttons/Play"). A path
// never leads out of the template it is written in. A reference to a
// component names the object path and the type:
// { "path": "Panel/Close", "component": "Image" }.
//
// Nested templates: an object with "template": "Objects/Star" is a copy of
// that template's root; its own "name", "active", "layer", "tag", "rect" or
// "transform" replace the copy's, its "components" and "children" are added,
// and "overrides": [ { "path": "Label", "component": "Text", "text": "Hi" } ]
// sets fields of components inside the copy (paths from the copy's root;
// references in the values read from the overridden object, with '/'
// meaning the outer template's root).
//
// A broken template still builds what it can: an unknown key, component
// type, field or operation, a value of the wrong kind or a path that leads
// nowhere is skipped with one warning naming the template, the place in the
// JSON ("children[1].components[0].onExecute[0].call") and the object path.
// A file that is not JSON warns with its line and column and builds nothing.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Engine;
class GameObject;

class Template {
 public:
  Template(nlohmann::json root_, std::string name_) : json(std::move(root_)), templateName(std::move(name_)) {}

  // Loads the template at resource path `path`; nothing (with a warning) when
  // it is missing or not JSON. The parsed form is kept while the resource
  // store holds the file.
  [[nodiscard]] static std::shared_ptr<const Template> Load(const std::string& path);
  // From text; `name` names it in messages. Nothing (with a warning naming
  // the line and column) when the text is not JSON.
  [[nodiscard]] static std::shared_ptr<const Template> Parse(const std::string& text, const std::string& name);

  // Starts decoding, on the loading thread (ResourceStore::LoadAhead), the
  // pictures its components name, nested templates' and overrides' too: a
  // screen built soon after only takes them; those under a component whose
  // type reduces its pictures (ComponentType::reducesPictures) come with
  // their first halving made. Before them, what its components build as
  // soon as they start (ComponentType::asksAhead). A picture or nested
  // template that is missing says so when the template is built, not here.
  void LoadPicturesAhead() const;
  // The same for the template at `path`, when the store has it (a missing
  // one says so when it is built).
  static void LoadPicturesAhead(const std::string& path);

  const std::string& name() const { return templateName; }
  const nlohmann::json& root() const { return json; }

 private:
  nlohmann::json json;
  std::string templateName;
};

// Builds the template's tree under `parent` (null: a scene root) and returns
// its root. The tree is built whole before anything wakes: Awake then runs
// for each active component in tree order (unless an enclosing build scope
// is still open). Null when the root is not an object.
GameObject* Instantiate(const Template& source, GameObject* parent = nullptr);
// Loads the template at `path` and builds it; null when it cannot be loaded.
GameObject* InstantiateTemplate(const std::string& path, GameObject* parent = nullptr);

// Registers scene `sceneName` with `engine`: loading it builds the template
// at `templatePath` as a scene root (a missing template leaves the scene
// empty, with a warning).
void RegisterTemplateScene(Engine& engine, const std::string& sceneName, const std::string& templatePath);

}  // namespace engine
