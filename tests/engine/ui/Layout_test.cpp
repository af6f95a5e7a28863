// Canvas sizing, rect layout under the canvas, and the layout groups.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/GridLayout.h"
#include "engine/ui/HorizontalLayout.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using testsupport::MakeRect;
using testsupport::RectPlacement;

class LayoutTest : public testsupport::UiTest {
 protected:
  // The object's rect in canvas units (lower-left origin), from its world corners.
  Rect CanvasRect(GameObject* o) {
    Vector3 c[4];
    o->rectTransform()->GetWorldCorners(c);
    Vector2 a = canvas->WorldToCanvas(c[0]), b = canvas->WorldToCanvas(c[2]);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  }
  // Left and top distance of a child's rect from its parent's upper-left corner.
  static Vector2 OffsetInParent(GameObject* child) {
    RectTransform* rt = child->rectTransform();
    Rect parent = rt->parentRect(), r = rt->rect();
    Vector3 p = rt->localPosition();
    return {p.x + r.x - parent.x, (parent.y + parent.height) - (p.y + r.y + r.height)};
  }
};

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
  EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
  EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

// The width is fixed and the height is 2048 * h / w: 1280 x 720 gives 1152 and 720 x 1280 gives
// 3640.889.
TEST_F(LayoutTest, CanvasIs2048WideWithHeightFromTheAspect) {
  struct Case {
    int w, h;
    float height;
  } cases[] = {
      {1024, 768, 1536}, {1280, 720, 1152}, {2340, 1080, 945.2308f}, {720, 1280, 3640.889f}, {2048, 2048, 2048}};
  // Made once, before the loop, so the same stretched element has to follow each new screen size.
  GameObject* fill = testsupport::MakeFill("Fill", canvasObject);
  for (const Case& c : cases) {
    engine::Screen::SetSize(c.w, c.h);
    Frame();
    std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    Rect root = canvasObject->rectTransform()->rect();
    EXPECT_FLOAT_EQ(root.width, 2048) << what;
    EXPECT_NEAR(root.height, c.height, 0.01f) << what;
    ExpectRect(CanvasRect(fill), {0, 0, 2048, c.height}, what);
  }
}

// A placement lists the two anchors, the pivot, the position and the size delta. The delta is
// added to the span between the anchors: "stretched, shifted" is 2048 - 100 = 1948 wide, its pivot
// is at 1024 + 30, and so its left edge is 1054 - 974 = 80. Where the anchors coincide the delta
// is the size itself: the upper-right corner case starts at 2048 - 10 - 100 = 1938 and 1152 - 20 -
// 50 = 1082.
TEST_F(LayoutTest, AnchorsPivotsAndOffsetsPlaceRectsOnTheCanvas) {
  struct Case {
    const char* name;
    RectPlacement placement;
    Rect expected;  // canvas units on the 2048 x 1152 canvas
  } cases[] = {
      {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}, {924, 526, 200, 100}},
      {"lower-left corner", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {10, 20, 100, 50}},
      {"upper-right corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}}, {1938, 1082, 100, 50}},
      {"stretched with insets", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}}, {20, 30, 2008, 1092}},
      {"top band", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}}, {0, 1052, 2048, 100}},
      {"pivot at its upper-left", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 100}}, {1024, 476, 100, 100}},
      {"middle half", {{0.25f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {512, 288, 1024, 576}},
      {"stretched, shifted", {{0, 0}, {1, 0}, {0.5f, 0}, {30, 40}, {-100, 80}}, {80, 40, 1948, 80}},
  };
  for (const Case& c : cases) {
    GameObject* o = MakeRect(c.name, canvasObject, c.placement);
    Frame();
    ExpectRect(CanvasRect(o), c.expected, c.name);
  }
}

TEST_F(LayoutTest, AnElementsCanvasAndScreenRectsAreItsBox) {
  // The box hangs 50 below the top of a canvas 1152 high, so its bottom edge is at 1152 - 50 - 100
  // = 1002. In pixels y counts from the top, and 50 units become 25.
  GameObject* box = MakeRect("Box", canvasObject, {{0, 1}, {0, 1}, {0, 1}, {100, -50}, {200, 100}});
  Frame();
  auto c = engine::Canvas::CanvasRectOf(box);
  auto s = engine::Canvas::ScreenRectOf(box);
  ASSERT_TRUE(c && s);
  ExpectRect(*c, {100, 1002, 200, 100}, "canvas units");
  ExpectRect(*s, {50, 25, 100, 50}, "pixels: half a pixel per unit, from the top");
  // Turned about the pivot at (100, 1102), the 200 wide side points up and the 100 high side
  // points right. No frame is run in between, so the rect must follow the transform at once.
  box->transform()->SetLocalEulerAngles({0, 0, 90});
  ExpectRect(*engine::Canvas::CanvasRectOf(box), {100, 1102, 100, 200}, "turned about its upper-left pivot");
  // An element outside a canvas has no canvas rect, and the result is empty.
  EXPECT_FALSE(engine::Canvas::CanvasRectOf(GameObject::CreateUI("Loose")));
}

// The child sits in its parent's upper-right corner, so its own corner is (200, 200) from the
// parent's centre, which is the canvas centre at (1024, 576). A quarter turn makes that (-200,
// 200); half the scale with half a turn makes it (-100, -100).
TEST_F(LayoutTest, ScaledAndRotatedParentsCarryTheirChildren) {
  struct Case {
    const char* name;
    float scale, angle;
    Vector2 upperRight;  // the child's upper-right world corner, in canvas units
  } cases[] = {
      {"plain", 1, 0, {1024 + 200, 576 + 200}},
      {"scaled twice", 2, 0, {1024 + 400, 576 + 400}},
      {"turned a quarter", 1, 90, {1024 - 200, 576 + 200}},
      {"scaled and turned half", 0.5f, 180, {1024 - 100, 576 - 100}},
  };
  for (const Case& c : cases) {
    GameObject* parent = MakeRect(std::string("parent ") + c.name, canvasObject,
                                  {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
    parent->transform()->SetLocalScale({c.scale, c.scale, 1});
    parent->transform()->SetLocalEulerAngles({0, 0, c.angle});
    GameObject* child = MakeRect("child", parent, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}});
    Frame();
    Vector3 corners[4];
    child->rectTransform()->GetWorldCorners(corners);
    Vector2 upperRight = canvas->WorldToCanvas(corners[2]);
    EXPECT_NEAR(upperRight.x, c.upperRight.x, 0.01f) << c.name;
    EXPECT_NEAR(upperRight.y, c.upperRight.y, 0.01f) << c.name;
    parent->SetActive(false);
  }
}

TEST_F(LayoutTest, AResizedScreenKeepsFixedSizesAndRefitsStretchedOnes) {
  GameObject* square = MakeRect("Square", canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}});
  GameObject* band = MakeRect("Band", canvasObject, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}});
  Frame();
  engine::Screen::SetSize(800, 1200);  // turned to portrait
  Frame();
  // The canvas is now 3072 units high: the square's bottom edge moves to 1386 and the band's to
  // 2972, while the width stays 2048.
  float h = 2048.0f * 1200 / 800;
  ExpectRect(CanvasRect(square), {874, h / 2 - 150, 300, 300}, "square keeps its size, centred");
  ExpectRect(CanvasRect(band), {0, h - 100, 2048, 100}, "band stays at the top, full width");
}

// One set-up of a row with its expected result. Offsets are measured from the row's upper-left
// corner, y downwards, and the last child is the last in sibling order even when the row is
// reversed.
struct HorizontalCase {
  const char* name;
  engine::TextAnchor alignment;
  bool controlWidth, controlHeight, reverse;
  Vector2 first, last;  // offsets of the first and last child (sibling order)
  Vector2 firstSize;
};

// The padding is left 10, right 20, top 5 and bottom 5, which leaves 570 x 90 of the 600 x 100
// row. Three children of 100 with two gaps of 10 take 320. Centred, they start at 10 + (570 - 320)
// / 2 = 135; at the right they start at 600 - 20 - 320 = 260. With shared width each gets (570 -
// 20) / 3 = 183.33, so the third starts at 10 + 2 * 193.33 = 396.67.
TEST_F(LayoutTest, HorizontalLayoutPlacesChildrenInARow) {
  const HorizontalCase cases[] = {
      {"upper left", engine::TextAnchor::UpperLeft, false, false, false, {10, 5}, {230, 5}, {100, 50}},
      {"middle centre", engine::TextAnchor::MiddleCenter, false, false, false, {135, 25}, {355, 25}, {100, 50}},
      {"lower right", engine::TextAnchor::LowerRight, false, false, false, {260, 45}, {480, 45}, {100, 50}},
      {"shared width", engine::TextAnchor::UpperLeft, true, false, false, {10, 5}, {396.6667f, 5}, {183.3333f, 50}},
      {"full height", engine::TextAnchor::MiddleCenter, false, true, false, {135, 5}, {355, 5}, {100, 90}},
      {"reversed", engine::TextAnchor::UpperLeft, false, false, true, {230, 5}, {10, 5}, {100, 50}},
  };
  for (const HorizontalCase& c : cases) {
    GameObject* row = MakeRect(std::string("Row ") + c.name, canvasObject,
                               {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100}});
    auto* layout = row->AddComponent<engine::HorizontalLayout>();
    layout->padding = {10, 20, 5, 5};
    layout->spacing = 10;
    layout->childAlignment = c.alignment;
    layout->childControlWidth = c.controlWidth;
    layout->childControlHeight = c.controlHeight;
    layout->reverseArrangement = c.reverse;
    // The odd pivot and the far-off position are there to be overridden: the row must place the
    // rect's edges and not its pivot.
    GameObject* a = MakeRect("a", row, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.3f, 0.8f}, {999, 999}, {100, 50}});
    // Ends up anchored to the lower-left corner, unlike its siblings, so the row has to cope with
    // mixed anchors.
    MakeRect("b", row, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {100, 50}})->rectTransform()->SetAnchorMax({0, 0});
    GameObject* hidden = MakeRect("hidden", row, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}});
    // Sits between b and c but must take no slot; if it did, the last child would start at 340 and
    // not at 230 in the first case.
    hidden->SetActive(false);
    GameObject* c3 = MakeRect("c", row, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}});
    Frame();
    Vector2 first = OffsetInParent(a), last = OffsetInParent(c3);
    EXPECT_NEAR(first.x, c.first.x, 0.01f) << c.name;
    EXPECT_NEAR(first.y, c.first.y, 0.01f) << c.name;
    EXPECT_NEAR(last.x, c.last.x, 0.01f) << c.name;
    EXPECT_NEAR(last.y, c.last.y, 0.01f) << c.name;
    EXPECT_NEAR(a->rectTransform()->rect().width, c.firstSize.x, 0.01f) << c.name;
    EXPECT_NEAR(a->rectTransform()->rect().height, c.firstSize.y, 0.01f) << c.name;
    // All rows share the canvas centre, so each one is switched off once it has been checked.
    row->SetActive(false);
  }
}

// One set-up of a grid of five cells with its expected result. The fifth child is the one that
// shows how cells wrap; its offset is from the grid's upper-left corner, y downwards.
struct GridCase {
  const char* name;
  engine::GridConstraint constraint;
  int count;
  engine::GridAxis axis;
  engine::GridCorner corner;
  engine::TextAnchor alignment;
  int columns, rows;
  Vector2 child0, child4;  // offsets of the first and fifth child
};

// Cells of 100 with gaps of 10 repeat every 110 units in a rect of 500 x 400. A flexible grid
// filling by rows fits four columns (430 wide, five would need 540), so the fifth child starts row
// two at (0, 110). Filling by columns it fits three rows (320 high, four would need 430), so the
// fifth is the second in column two, at (110, 110). The centred block of 210 x 320 leaves 290 x 80
// over, half of it before the first cell: (145, 40).
TEST_F(LayoutTest, GridLayoutFillsCellsByItsConstraintAxisAndCorner) {
  using engine::GridAxis;
  using engine::GridConstraint;
  using engine::GridCorner;
  using engine::TextAnchor;
  const GridCase cases[] = {
      {"flexible rows",
       GridConstraint::Flexible,
       0,
       GridAxis::Horizontal,
       GridCorner::UpperLeft,
       TextAnchor::UpperLeft,
       4,
       2,
       {0, 0},
       {0, 110}},
      {"two columns",
       GridConstraint::FixedColumnCount,
       2,
       GridAxis::Horizontal,
       GridCorner::UpperLeft,
       TextAnchor::UpperLeft,
       2,
       3,
       {0, 0},
       {0, 220}},
      {"two rows, by columns",
       GridConstraint::FixedRowCount,
       2,
       GridAxis::Vertical,
       GridCorner::UpperLeft,
       TextAnchor::UpperLeft,
       3,
       2,
       {0, 0},
       {220, 0}},
      {"from the lower right",
       GridConstraint::FixedColumnCount,
       2,
       GridAxis::Horizontal,
       GridCorner::LowerRight,
       TextAnchor::UpperLeft,
       2,
       3,
       {110, 220},
       {110, 0}},
      {"centred block",
       GridConstraint::FixedColumnCount,
       2,
       GridAxis::Horizontal,
       GridCorner::UpperLeft,
       TextAnchor::MiddleCenter,
       2,
       3,
       {145, 40},
       {145, 260}},
      {"flexible columns",
       GridConstraint::Flexible,
       0,
       GridAxis::Vertical,
       GridCorner::UpperLeft,
       TextAnchor::UpperLeft,
       2,
       3,
       {0, 0},
       {110, 110}},
  };
  for (const GridCase& c : cases) {
    GameObject* grid = MakeRect(std::string("Grid ") + c.name, canvasObject,
                                {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 400}});
    auto* layout = grid->AddComponent<engine::GridLayout>();
    layout->cellSize = {100, 100};
    layout->spacing = {10, 10};
    layout->constraint = c.constraint;
    layout->constraintCount = c.count;
    layout->startAxis = c.axis;
    layout->startCorner = c.corner;
    layout->childAlignment = c.alignment;
    std::vector<GameObject*> kids;
    // The children start with another size and position, so the 100 x 100 checked below can only
    // come from the grid.
    for (int i = 0; i < 5; ++i)
      kids.push_back(
          MakeRect("cell" + std::to_string(i), grid, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {7, 7}, {30, 40}}));
    Frame();
    int columns = 0, rows = 0;
    layout->GridSize(5, columns, rows);
    EXPECT_EQ(columns, c.columns) << c.name;
    EXPECT_EQ(rows, c.rows) << c.name;
    Vector2 o0 = OffsetInParent(kids[0]), o4 = OffsetInParent(kids[4]);
    EXPECT_NEAR(o0.x, c.child0.x, 0.01f) << c.name;
    EXPECT_NEAR(o0.y, c.child0.y, 0.01f) << c.name;
    EXPECT_NEAR(o4.x, c.child4.x, 0.01f) << c.name;
    EXPECT_NEAR(o4.y, c.child4.y, 0.01f) << c.name;
    EXPECT_EQ(kids[3]->rectTransform()->rect().size(), (Vector2{100, 100})) << c.name;
    grid->SetActive(false);
  }
}

// With fitCells the cell size comes from the rect. At 500 x 400, three columns get (500 - 20 - 40)
// / 3 = 146.67 each and the two rows that five children need get (400 - 20 - 10) / 2 = 185. At 500
// x 220 the rows shrink to 95 while the columns stay as they are.
TEST_F(LayoutTest, AGridThatFitsItsCellsFillsTheRectAtAnyAspect) {
  for (const Vector2 size : {Vector2{500, 400}, Vector2{500, 220}}) {
    GameObject* grid = MakeRect("Fitted", canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size});
    auto* layout = grid->AddComponent<engine::GridLayout>();
    layout->fitCells = true;
    layout->cellSize = {100, 100};  // not used for a fixed count
    layout->spacing = {20, 10};
    layout->padding = {10, 10, 10, 10};
    layout->constraint = engine::GridConstraint::FixedColumnCount;
    layout->constraintCount = 3;
    std::vector<GameObject*> kids;
    for (int i = 0; i < 5; ++i) kids.push_back(MakeRect("cell" + std::to_string(i), grid, {}));
    Frame();
    const Vector2 cell{(size.x - 20 - 2 * 20) / 3, (size.y - 20 - 10) / 2};
    EXPECT_EQ(kids[4]->rectTransform()->rect().size(), cell) << size.y;
    // Index 4 is the middle cell of the second row, so one cell and one gap lie before it on both
    // axes.
    EXPECT_NEAR(OffsetInParent(kids[4]).x, 10 + cell.x + 20, 0.01f);
    EXPECT_NEAR(OffsetInParent(kids[4]).y, 10 + cell.y + 10, 0.01f) << "the last row ends at the padding";
    grid->SetActive(false);
  }
}

// The scale is the smaller of the two ratios of cell to child. The wide child has 200 / 100 = 2
// and 200 / 50 = 4, so it takes 2; the tall one has 200 / 40 = 5 and 200 / 400 = 0.5, so it takes
// 0.5.
TEST_F(LayoutTest, AGridThatScalesItsChildrenKeepsTheirSizeAndCentresThemInTheirCells) {
  GameObject* grid = MakeRect("Scaled", canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200}});
  auto* layout = grid->AddComponent<engine::GridLayout>();
  layout->fitCells = true;
  layout->scaleChildren = true;
  layout->constraint = engine::GridConstraint::FixedColumnCount;
  layout->constraintCount = 3;
  // Cells of 200 x 200: a wide child is held by the width, a tall one by
  // the height, whatever its pivot.
  GameObject* wide = MakeRect("wide", grid, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}});
  GameObject* tall = MakeRect("tall", grid, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 400}});
  MakeRect("third", grid, {});
  Frame();
  EXPECT_EQ(wide->rectTransform()->sizeDelta(), (Vector2{100, 50})) << "its own size";
  EXPECT_EQ(wide->rectTransform()->localScale(), (Vector3{2, 2, 1}));
  EXPECT_EQ(tall->rectTransform()->localScale(), (Vector3{0.5f, 0.5f, 1}));
  // These rects come from world corners, so they include the scale: the wide child measures 200
  // here although its size delta is still 100.
  const Rect w = CanvasRect(wide), t = CanvasRect(tall), g = CanvasRect(grid);
  EXPECT_NEAR(w.center().x - g.x, 100, 0.01f);
  EXPECT_NEAR(w.center().y - g.y, 100, 0.01f);
  EXPECT_NEAR(w.width, 200, 0.01f);
  // The second cell runs from 200 to 400, so its centre is 300 from the grid's left edge.
  EXPECT_NEAR(t.center().x - g.x, 300, 0.01f);
  EXPECT_NEAR(t.height, 200, 0.01f);
}

TEST_F(LayoutTest, NestedGroupsLayOutParentsFirstInOneFrame) {
  // The row gives each column half its width; each column's flexible grid
  // then fits as many cells as that width allows, within the same frame.
  GameObject* row = MakeRect("Row", canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 400}});
  auto* h = row->AddComponent<engine::HorizontalLayout>();
  h->childControlWidth = true;
  h->childControlHeight = true;
  GameObject* column = MakeRect("Column", row, {});
  auto* grid = column->AddComponent<engine::GridLayout>();
  grid->cellSize = {100, 100};
  MakeRect("Other", row, {});
  std::vector<GameObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("cell" + std::to_string(i), column, {}));
  // A single frame on purpose: if the grid were laid out before the row had set the column's
  // width, its cells would wrap by the old width and the checks below would fail.
  Frame();
  // Half of the row's 900, shared with the other child. Five cells would need 500, so the fifth
  // goes to the start of the second row, 100 down.
  EXPECT_FLOAT_EQ(column->rectTransform()->rect().width, 450);
  EXPECT_NEAR(OffsetInParent(cells[4]).x, 0, 0.01f) << "four cells fit in 450 units, the fifth starts a row";
  EXPECT_NEAR(OffsetInParent(cells[4]).y, 100, 0.01f);
}

}  // namespace
