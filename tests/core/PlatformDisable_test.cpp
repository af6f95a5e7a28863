/*
 * Checks that a component's platform list decides whether its object is still active after a
 * build, and that templates can give the list by name. The first test builds an object for each
 * list, the second uses the field's registered read and write functions.
 */
#include "core/PlatformDisable.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"

using namespace lw;

using engine::RuntimePlatform;

namespace {

// Differs from the running platform on every machine.
RuntimePlatform OtherPlatform() {
  return engine::Platform::platform() == RuntimePlatform::Android ? RuntimePlatform::IPhonePlayer
                                                                  : RuntimePlatform::Android;
}

TEST(PlatformDisable, StaysOnlyOnAListedPlatform) {
  const RuntimePlatform here = engine::Platform::platform();
  const RuntimePlatform other = OtherPlatform();
  struct Case {
    std::vector<RuntimePlatform> enableWhen;
    bool active;
  };
  // An empty list switches the object off; it does not mean "everywhere". The WebGL row computes
  // its result because the test may run there.
  const Case cases[] = {
      {{}, false},
      {{other}, false},
      {{other, RuntimePlatform::WebGLPlayer}, here == RuntimePlatform::WebGLPlayer},
      {{here}, true},
      {{other, here}, true},
  };
  engine::Engine engine;
  for (const auto& c : cases) {
    auto* object = engine::GameObject::Create("Store link");
    engine.BeginBuild();
    // The list is set before EndBuild, after which the result is read.
    object->AddComponent<PlatformDisable>()->enableWhen = c.enableWhen;
    engine.EndBuild(object);
    EXPECT_EQ(object->activeSelf(), c.active) << c.enableWhen.size();
  }
}

TEST(PlatformDisable, TemplatesNameThePlatforms) {
  const auto* type = engine::TypeRegistry::Instance().Find("PlatformDisable");
  ASSERT_NE(type, nullptr);
  const auto* field = type->FindField("enableWhen");
  ASSERT_NE(field, nullptr);
  PlatformDisable component;
  // Numbers are accepted too: 0 is written back as "LinuxPlayer".
  ASSERT_TRUE(field->read(component, nlohmann::json::array({"Android", "IPhonePlayer", 0}), {}));
  EXPECT_EQ(component.enableWhen, (std::vector<RuntimePlatform>{RuntimePlatform::Android, RuntimePlatform::IPhonePlayer,
                                                                RuntimePlatform::LinuxPlayer}));
  EXPECT_EQ(field->write(component, {}), nlohmann::json::array({"Android", "IPhonePlayer", "LinuxPlayer"}));
  for (const nlohmann::json& bad : {nlohmann::json::array({"Amiga"}), nlohmann::json::array({6}),
                                    nlohmann::json::array({-1}), nlohmann::json("Android")})
    EXPECT_FALSE(field->read(component, bad, {})) << bad.dump();
  // Refused input leaves the three earlier values in place.
  EXPECT_EQ(component.enableWhen.size(), 3u);
}

}  // namespace
