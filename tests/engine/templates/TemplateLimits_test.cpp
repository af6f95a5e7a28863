// Damaged or hostile templates: nesting that would exhaust the stack,
// includes that would build billions of objects, JSON the parser rejects,
// numbers too large for their field. Each builds what it safely can, says
// so in a bounded number of lines and never throws.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "core/CoreTestSupport.h"
#include "engine/log/Log.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"

using namespace lw;

namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

enum class LimitMode { Off, On, Auto };

class LimitWidget : public engine::Component {
 public:
  int size = 5;
  float speed = 2;
  unsigned char alpha = 9;
  LimitMode mode = LimitMode::Auto;
  bool flag = false;
  engine::Vector2 offset{1, 1};
};

LW_REGISTER_COMPONENT(LimitWidget) {
  type.Field("size", &LimitWidget::size)
      .Field("speed", &LimitWidget::speed)
      .Field("alpha", &LimitWidget::alpha)
      .Field("mode", &LimitWidget::mode)
      .Field("flag", &LimitWidget::flag)
      .Field("offset", &LimitWidget::offset);
}

class TemplateLimits : public ::testing::Test {
 protected:
  testsupport::ResourceRoot resources;
  engine::Engine engine;
  LogCapture log;
};

int Depth(const GameObject* o) {
  int deepest = 0;
  for (auto& c : o->Children()) deepest = std::max(deepest, Depth(c.get()));
  return deepest + 1;
}

int Count(const GameObject* o) {
  int n = 1;
  for (auto& c : o->Children()) n += Count(c.get());
  return n;
}

std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"name":"L","children":[)";
  text += "{}";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

// Ten thousand levels of children overflowed the stack. So deep a text is
// refused whole; a tree within the reader's reach builds down to 64 levels,
// with one warning.
TEST_F(TemplateLimits, ChildrenNestedDeeperThanTheLimitAreLeftOut) {
  EXPECT_FALSE(engine::Template::Parse(Nested(10000), "Deep"));
  EXPECT_TRUE(log.Contains("nest deeper than 512 levels", LogLevel::Warning));
  auto source = engine::Template::Parse(Nested(200), "Deep");
  ASSERT_TRUE(source);
  log.Clear();
  GameObject* root = engine::Instantiate(*source);
  ASSERT_TRUE(root);
  EXPECT_EQ(Depth(root), 65);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("objects nest deeper than 64 levels", LogLevel::Warning));
}

// 16 levels of templates, each including the next four times, are 4^16
// objects; the build stops at 10,000 with a bounded log.
TEST_F(TemplateLimits, IncludesManyTimesOverStopAtTheObjectLimit) {
  for (int i = 0; i < 16; ++i) {
    const std::string next = "\"Objects/Fan" + std::to_string(i + 1) + "\"";
    std::string children;
    for (int k = 0; k < 4; ++k) children += std::string(k ? "," : "") + "{\"template\":" + next + "}";
    resources.Put("Objects/Fan" + std::to_string(i) + ".json", "{\"children\":[" + children + "]}");
  }
  GameObject* root = engine::InstantiateTemplate("Objects/Fan0");
  ASSERT_TRUE(root);
  EXPECT_LE(Count(root), 10000);
  EXPECT_GT(Count(root), 9000);
  EXPECT_TRUE(log.Contains("builds more than 10000 objects", LogLevel::Warning));
  EXPECT_LE(log.Count(LogLevel::Warning), 53);
}

// Every JSON problem is a template error naming the template, with the line
// where the reader can tell; nothing throws.
TEST_F(TemplateLimits, EveryJsonErrorIsATemplateErrorWithItsName) {
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  } cases[] = {
      {"a number too large", "{\n  \"name\": 1e400 }", "line 2, column"},
      {"a number too small", "{ \"a\": -1e400 }", "number overflow"},
      {"invalid UTF-8", "{ \"name\": \"\xff\xfe\" }", "line 1"},
      {"cut short", "{ \"children\": [ {", "line 1"},
      {"nothing", "", "is not JSON"},
      {"too deep", std::string(600, '[') + std::string(600, ']'), "nest deeper than 512"},
      {"trailing text", "{} {}", "line 1"},
  };
  for (const Case& c : cases) {
    log.Clear();
    std::shared_ptr<const engine::Template> parsed;
    EXPECT_NO_THROW(parsed = engine::Template::Parse(c.text, "Screens/Damaged")) << c.what;
    EXPECT_FALSE(parsed) << c.what;
    ASSERT_EQ(log.Entries().size(), 1u) << c.what;
    EXPECT_NE(log.Entries()[0].text.find("Template 'Screens/Damaged' is not JSON"), std::string::npos) << c.what;
    EXPECT_NE(log.Entries()[0].text.find(c.says), std::string::npos) << c.what << ": " << log.Entries()[0].text;
  }
}

// A number outside its field's type was undefined behaviour (a float into an
// int); now it is a template error naming the place, and the field keeps its
// value.
TEST_F(TemplateLimits, ANumberOutsideItsFieldsTypeIsATemplateError) {
  struct Case {
    const char* field;
    const char* value;
    std::function<bool(const LimitWidget&)> untouched;
  } cases[] = {
      {"size", "1e20", [](const LimitWidget& w) { return w.size == 5; }},
      {"size", "-1e20", [](const LimitWidget& w) { return w.size == 5; }},
      {"size", "2147483648", [](const LimitWidget& w) { return w.size == 5; }},
      {"size", "-2147483649", [](const LimitWidget& w) { return w.size == 5; }},
      {"size", "18446744073709551615", [](const LimitWidget& w) { return w.size == 5; }},
      {"speed", "1e300", [](const LimitWidget& w) { return w.speed == 2; }},
      {"alpha", "256", [](const LimitWidget& w) { return w.alpha == 9; }},
      {"alpha", "-1", [](const LimitWidget& w) { return w.alpha == 9; }},
      {"mode", "4294967297", [](const LimitWidget& w) { return w.mode == LimitMode::Auto; }},
      {"offset", "[1e300, 0]",
       [](const LimitWidget& w) {
         return w.offset == engine::Vector2{1, 1};
       }},
  };
  for (const Case& c : cases) {
    const std::string text =
        std::string(R"({ "components": [ { "type": "LimitWidget", ")") + c.field + "\": " + c.value + " } ] }";
    auto source = engine::Template::Parse(text, "Objects/Numbers");
    ASSERT_TRUE(source) << text;
    log.Clear();
    GameObject* root = engine::Instantiate(*source);
    ASSERT_TRUE(root);
    const LimitWidget* w = root->GetComponent<LimitWidget>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(c.untouched(*w)) << text;
    EXPECT_TRUE(log.Contains(std::string("components[0].") + c.field, LogLevel::Warning)) << text;
  }
  // In range, fractions going into whole numbers are cut as before.
  auto fits = engine::Template::Parse(
      R"({ "components": [ { "type": "LimitWidget", "size": 2147483647.0, "alpha": 255, "flag": 4294967296,
           "speed": -3.4e38, "mode": 1 } ] })",
      "Objects/Fits");
  ASSERT_TRUE(fits);
  log.Clear();
  const LimitWidget* w = engine::Instantiate(*fits)->GetComponent<LimitWidget>();
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(w->size, INT_MAX);
  EXPECT_EQ(w->alpha, 255);
  EXPECT_TRUE(w->flag) << "a large whole number is true, not wrapped to 0";
  EXPECT_FLOAT_EQ(w->speed, -3.4e38f);
  EXPECT_EQ(w->mode, LimitMode::On);
}

}  // namespace
