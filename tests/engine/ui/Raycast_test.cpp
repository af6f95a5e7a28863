// Hit testing of graphics: their rect, masks, canvas groups, the raycast
// switch, active flags, and which target is on top.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::Image;
using engine::Vector2;
using testsupport::MakeRect;
using testsupport::RectPlacement;

// Places images on the canvas and asks them directly, through RaycastHit, whether a canvas point
// hits them. No pointer events are involved; TopmostAt stands in for the choice among several
// hits.
class RaycastTest : public testsupport::UiTest {
 protected:
  Image* MakeImage(const std::string& name, GameObject* parent, const RectPlacement& placement) {
    return MakeRect(name, parent, placement)->AddComponent<Image>();
  }
  // As the event system decides: of all targets in hierarchy order, the last hit.
  std::string TopmostAt(Vector2 p) {
    std::string top = "(none)";
    // A later hit overwrites an earlier one, so the order in which the graphics are listed decides
    // the result. An image that is drawn on top but listed earlier would lose.
    for (auto* g : engine.FindObjectsOfType<engine::Graphic>())
      if (g->RaycastHit(p)) top = g->gameObject()->name;
    return top;
  }
  // 200 x 100 centred on the canvas: x 924..1124, y 526..626.
  RectPlacement Centred() { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}; }
};

TEST_F(RaycastTest, APointHitsInsideTheRectOnly) {
  Image* image = MakeImage("Box", canvasObject, Centred());
  Frame();
  // The lower left corner (924, 526) belongs to the rect. The other edges are tried 0.1 to either
  // side, so whether the exact right or top edge hits is left open.
  struct Case {
    Vector2 p;
    bool hit;
  } cases[] = {{{1024, 576}, true},     {{924, 526}, true},      {{1123.9f, 625.9f}, true}, {{923.9f, 576}, false},
               {{1124.1f, 576}, false}, {{1024, 626.1f}, false}, {{1024, 525.9f}, false}};
  for (const Case& c : cases) EXPECT_EQ(image->RaycastHit(c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST_F(RaycastTest, ARotatedElementIsHitInItsTurnedRect) {
  Image* image = MakeImage("Bar", canvasObject, Centred());
  // Turned about its centre, the box covers x 974..1074 and y 476..676. The point 90 above the
  // centre is hit only because of the turn, and the point 90 to the right, x 1114, would be hit
  // only without it.
  image->transform()->SetLocalEulerAngles({0, 0, 90});  // now 100 wide, 200 high
  Frame();
  EXPECT_TRUE(image->RaycastHit({1024, 576 + 90}));
  EXPECT_FALSE(image->RaycastHit({1024 + 90, 576}));
}

// An element scaled to nothing (a matched card shrunk away, a bubble not yet
// popped) is hit nowhere, itself or through its parent; one squashed flat on
// one axis likewise.
TEST_F(RaycastTest, AnElementScaledToNothingIsNeverHit) {
  struct Case {
    const char* what;
    engine::Vector3 ownScale, parentScale;
  } cases[] = {
      {"its own scale 0", {0, 0, 0}, {1, 1, 1}},
      {"its parent's scale 0", {1, 1, 1}, {0, 0, 0}},
      {"flat along x", {0, 1, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    GameObject* parent = testsupport::MakeFill(std::string("Parent ") + c.what, canvasObject);
    Image* image = MakeImage("Card", parent, Centred());
    parent->transform()->SetLocalScale(c.parentScale);
    image->transform()->SetLocalScale(c.ownScale);
    Frame();
    // The centre, a point inside, the corner of the unscaled rect and a point outside it. The
    // centre matters most, because a rect shrunk to nothing collapses onto it.
    for (Vector2 p : {Vector2{1024, 576}, Vector2{1000, 570}, Vector2{1124, 626}, Vector2{900, 400}})
      EXPECT_FALSE(image->RaycastHit(p)) << c.what << " at " << p.x << "," << p.y;
    EXPECT_EQ(TopmostAt({1024, 576}), "(none)") << c.what;
    // All cases share one canvas, so a finished case is hidden to keep its card out of the next
    // call of TopmostAt.
    parent->SetActive(false);
  }
}

TEST_F(RaycastTest, TheSwitchesThatTakeATargetOutOfHitTesting) {
  // Each change gets the image and reaches its parent from there. The parent is made afresh for
  // each case, so a group added to it or a switch left off does not carry over.
  struct Case {
    const char* name;
    std::function<void(Image&)> change;
  } cases[] = {
      {"raycast target off", [](Image& i) { i.raycastTarget = false; }},
      {"disabled", [](Image& i) { i.SetEnabled(false); }},
      {"object inactive", [](Image& i) { i.gameObject()->SetActive(false); }},
      {"parent inactive", [](Image& i) { i.gameObject()->parent()->SetActive(false); }},
      {"group not interactable",
       [](Image& i) { i.gameObject()->parent()->AddComponent<engine::CanvasGroup>()->interactable = false; }},
      {"group lets pointers through",
       [](Image& i) { i.gameObject()->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false; }},
  };
  for (const Case& c : cases) {
    GameObject* parent = testsupport::MakeFill(std::string("Parent ") + c.name, canvasObject);
    Image* image = MakeImage("Box", parent, Centred());
    Frame();
    // The hit has to work before the change, or the miss after it would prove nothing.
    ASSERT_TRUE(image->RaycastHit({1024, 576})) << c.name;
    // No frame runs between the change and the check: a switch must count at once, not from the
    // next update.
    c.change(*image);
    EXPECT_FALSE(image->RaycastHit({1024, 576})) << c.name;
    parent->SetActive(false);
  }
}

TEST_F(RaycastTest, GroupsCountUpToOneThatIgnoresItsParents) {
  GameObject* outer = testsupport::MakeFill("Outer", canvasObject);
  // Inner and its image are switched on themselves; only this group further up keeps the image
  // from being hit.
  outer->AddComponent<engine::CanvasGroup>()->interactable = false;
  GameObject* inner = testsupport::MakeFill("Inner", outer);
  auto* fresh = inner->AddComponent<engine::CanvasGroup>();
  Image* image = MakeImage("Box", inner, Centred());
  Frame();
  EXPECT_FALSE(image->RaycastHit({1024, 576}));
  // The search upwards now ends at the inner group, which is interactable, so the outer one no
  // longer counts.
  fresh->ignoreParentGroups = true;
  EXPECT_TRUE(image->RaycastHit({1024, 576}));
  // With the inner group disabled its ignoreParentGroups is void too, and the outer group blocks
  // the image again.
  fresh->SetEnabled(false);
  EXPECT_FALSE(image->RaycastHit({1024, 576})) << "a disabled group neither blocks nor shields";
}

TEST_F(RaycastTest, AGroupThatIsNotInteractableSilencesItsButtons) {
  GameObject* panel = testsupport::MakeFill("Panel", canvasObject);
  auto* group = panel->AddComponent<engine::CanvasGroup>();
  Image* image = MakeImage("Box", panel, Centred());
  int clicks = 0;
  auto* button = image->gameObject()->AddComponent<engine::Button>();
  button->onClick.Add([&clicks] { ++clicks; });
  Frame();
  group->interactable = false;
  EXPECT_FALSE(image->RaycastHit({1024, 576}));
  // Click is called directly, past all hit testing, so the button itself has to ask the group
  // whether it may fire.
  button->Click();
  EXPECT_EQ(clicks, 0);
  group->interactable = true;
  button->Click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(RaycastTest, AMaskClipsHitsOfEverythingBelowIt) {
  // A strip wider than its masked window, as in a scrolling menu.
  GameObject* window = MakeRect("Window", canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}});
  // The window is 400 wide around x 1024. The item below it reaches from 700 to 1000, so it can be
  // hit only from 824 on, where the window begins.
  auto* mask = window->AddComponent<engine::RectMask>();
  Image* windowImage = window->AddComponent<Image>();
  GameObject* strip = MakeRect("Strip", window, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1200, 200}});
  // The strip spans x 424..1624, the item 700..1000, the window 824..1224.
  Image* item = MakeImage("Item", strip, {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {276, 0}, {300, 100}});
  Frame();
  EXPECT_TRUE(item->RaycastHit({830, 576})) << "inside the window";
  EXPECT_FALSE(item->RaycastHit({750, 576})) << "outside the window";
  EXPECT_TRUE(windowImage->RaycastHit({1000, 576})) << "the mask does not clip its own graphic";
  // x 750 lies in the item but left of the window, so it becomes a hit as soon as the mask stops
  // counting.
  mask->SetEnabled(false);
  EXPECT_TRUE(item->RaycastHit({750, 576}));
  mask->SetEnabled(true);
  // Nested masks: the overlap counts.
  GameObject* inner =
      MakeRect("Inner", strip, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {-300, 0}, {200, 200}});  // 724..924
  // The inner mask starts 300 left of the strip's centre: 1024 - 300 = 724, and 200 wide makes
  // 724..924. Cut by the window's 824..1224, only 824..924 remains.
  inner->AddComponent<engine::RectMask>();
  // Stretched anchors take the parent's width of 200 and add the 400 given here. The 600 are
  // centred on x 824, so the image overhangs both masks' left edges and the inner one's right
  // edge.
  Image* deep = MakeImage("Deep", inner, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {400, 0}});  // 524..1124
  Frame();
  EXPECT_FALSE(deep->RaycastHit({800, 576})) << "inside the inner mask, outside the window";
  EXPECT_TRUE(deep->RaycastHit({900, 576}));
  EXPECT_FALSE(deep->RaycastHit({950, 576})) << "inside the window, outside the inner mask";
}

TEST_F(RaycastTest, TheLastTargetInHierarchyOrderIsOnTop) {
  MakeImage("Back", canvasObject, Centred());
  GameObject* panel = testsupport::MakeFill("Panel", canvasObject);
  MakeImage("Front", panel, Centred());
  // Shifted 80 to the right and 40 wide, the label covers x 1084..1124, the right end of the front
  // box. Thus x 1104 lies in all three images and x 1024 only in the two boxes.
  Image* label = MakeImage("Label", canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 0}, {40, 40}});
  Frame();
  EXPECT_EQ(TopmostAt({1024, 576}), "Front");
  EXPECT_EQ(TopmostAt({1104, 576}), "Label");
  label->raycastTarget = false;
  EXPECT_EQ(TopmostAt({1104, 576}), "Front") << "a label that takes no pointer lets the press reach what is under it";
  // Moving the panel takes its child along: the order becomes Front, Back, Label, and Back is now
  // the last hit at the centre.
  panel->transform()->SetSiblingIndex(0);
  EXPECT_EQ(TopmostAt({1024, 576}), "Back") << "moved behind, the front box is covered";
  // The panel fills the canvas, but it is no target by itself, so a point beside the three images
  // hits nothing.
  EXPECT_EQ(TopmostAt({10, 10}), "(none)");
}

TEST_F(RaycastTest, GraphicsOutsideACanvasAreNotHit) {
  // The object is never given a parent, so no canvas stands above it.
  GameObject* loose = GameObject::CreateUI("Loose");
  Image* image = loose->AddComponent<Image>();
  Frame();
  EXPECT_FALSE(image->RaycastHit({0, 0}));
}

TEST_F(RaycastTest, ACanvasFollowingACameraIsHitInCanvasUnitsAllTheSame) {
  GameObject* cameraObject = GameObject::Create("Camera");
  // The camera stands well away from the origin, so world positions and canvas units cannot agree
  // by chance.
  cameraObject->transform()->SetPosition({500, -300, -10});
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->orthographicSize = 5;
  canvas->worldCamera = camera;
  Image* image = MakeImage("Box", canvasObject, Centred());
  Frame();
  EXPECT_TRUE(image->RaycastHit({1024, 576}));
  EXPECT_FALSE(image->RaycastHit({900, 576}));
  // The box's world centre is where the camera sees the screen's middle.
  engine::Vector3 world = image->transform()->position();
  // The screen is 1024 x 576, so (512, 288) is its middle, while the same place in canvas units is
  // (1024, 576). Only x and y are compared, as the depth depends on where the canvas lies before
  // the camera.
  engine::Vector3 seen = camera->ScreenToWorldPoint({512, 288, 0});
  EXPECT_NEAR(world.x, seen.x, 1e-3f);
  EXPECT_NEAR(world.y, seen.y, 1e-3f);
}

}  // namespace
