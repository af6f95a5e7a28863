#pragma once
// What the menus' tests share: the UI framework's scene (a canvas with the
// screen manager) with a physics world, the templates of tests/fixtures/ui
// and tests/fixtures/menus, a dictionary with the child lock's question and
// number words read in English, and calls to registered actions by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../ui/UiFrameworkSupport.h"
#include "core/LanguageManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/TypeRegistry.h"

using namespace lw;

namespace testsupport {

class MenuTest : public UiFrameworkTest {
 protected:
  MenuTest() {
    const std::filesystem::path from = Fixture("menus");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
      if (entry.is_regular_file() && entry.path().parent_path() != from)
        statics.resources.Put(std::filesystem::relative(entry.path(), from).generic_string(), ReadFile(entry.path()));
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::English);
    ResourcesManager::Init();
    // Touches arrive in window pixels of the same size the camera sees.
    engine::Input::SetScreenSize(engine::Screen::width(), engine::Screen::height());
  }

  // Runs the registered action `name` of `target` with `args`.
  static void Call(engine::Component& target, const std::string& name,
                   const nlohmann::json& args = nlohmann::json::array()) {
    const engine::ComponentType* type = engine::TypeRegistry::Instance().FindFor(target);
    ASSERT_TRUE(type);
    const engine::ActionInfo* action = type->FindAction(name);
    ASSERT_TRUE(action) << name;
    action->call(target, args);
  }

  engine::PhysicsWorld physics{engine};
};

}  // namespace testsupport
