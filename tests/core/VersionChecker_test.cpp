/*
 * Runs a VersionChecker through one engine step under a forced build kind and looks at what became
 * of its GameObject. With the flag at 1 the object stays and the text of a sibling component
 * becomes "v" plus the app version; with 0 the object is gone, whether it had a text or not. The
 * flag is set before any object is created, and the outcome is read after Step.
 */
#include "core/VersionChecker.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CoreTestSupport.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"

using namespace lw;

namespace {

// A text element: any registered component with a "text" field.
class LabelProbe : public engine::Component {
 public:
  std::string text = "label";
};

class VersionCheckerTest : public ::testing::Test {
 protected:
  testsupport::CoreStatics statics;
  engine::Engine engine;
};

TEST_F(VersionCheckerTest, ADevelopmentBuildShowsTheVersion) {
  engine::Platform::SetDevelopmentBuildForTests(1);
  auto* object = engine::GameObject::Create("Version");
  auto* label = object->AddComponent<LabelProbe>();
  object->AddComponent<VersionChecker>();
  engine.Step(0.1f);
  EXPECT_NE(engine.Find("Version"), nullptr);
  EXPECT_EQ(label->text, "v" + engine::Platform::appVersion());
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(label->text.rfind("v0.", 0), 0u);
}

TEST_F(VersionCheckerTest, ADevelopmentBuildWithoutATextChangesNothing) {
  engine::Platform::SetDevelopmentBuildForTests(1);
  auto* object = engine::GameObject::Create("Version");
  object->AddComponent<VersionChecker>();
  engine.Step(0.1f);
  EXPECT_NE(engine.Find("Version"), nullptr);
  EXPECT_TRUE(object->activeSelf());
}

TEST_F(VersionCheckerTest, AReleaseBuildRemovesItsObjectTextOrNot) {
  engine::Platform::SetDevelopmentBuildForTests(0);
  auto* withText = engine::GameObject::Create("WithText");
  auto* label = withText->AddComponent<LabelProbe>();
  withText->AddComponent<VersionChecker>();
  engine::GameObject::Create("WithoutText")->AddComponent<VersionChecker>();
  // Adding the component changes nothing yet. The label is not read after the step, because its
  // object should be gone by then.
  EXPECT_EQ(label->text, "label");
  engine.Step(0.1f);
  EXPECT_EQ(engine.Find("WithText"), nullptr);
  EXPECT_EQ(engine.Find("WithoutText"), nullptr);
}

}  // namespace

LW_REGISTER_COMPONENT_NAMED(LabelProbe, "VersionCheckerTestLabel") { type.Field("text", &LabelProbe::text); }
