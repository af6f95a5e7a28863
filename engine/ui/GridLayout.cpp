/*
 * Arranges child rectangles in a grid, in three steps that depend on each other: GridSize turns
 * the child count into columns and rows, CellSize derives the cell from those, and ApplyLayout
 * walks the children and turns an index into a column, a row and a position. Positions are
 * measured right and down from the parent's upper-left corner. The final write goes through Place,
 * which sets the child's size, or PlaceScaled, which sets its scale.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumCodec.h"

namespace engine {

void GridLayout::GridSize(int count, int& columns, int& rows) const {
  columns = rows = 0;
  if (count <= 0) return;
  const RectTransform* self = rectTransform();
  Rect r = self ? self->rect() : Rect{};
  // A constraintCount below 1 counts as 1, which keeps ceilDiv from dividing by zero.
  const int fixed = std::max(1, constraintCount);
  // Adds one gap to the inner length because n cells have n - 1 gaps: with inner 320, cell 100 and
  // gap 10, 330 / 110 gives 3. The 0.001 keeps an exact fit from losing a cell to rounding, and at
  // least one cell is returned even if none fits.
  auto fitting = [](float inner, float cell, float gap) {
    return cell + gap > 0 ? std::max(1, static_cast<int>(std::floor((inner + gap + 0.001f) / (cell + gap)))) : 1;
  };
  auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
  switch (constraint) {
    case GridConstraint::FixedColumnCount:
      // Ten children with fixed 4 give 4 columns and 3 rows; three children give 3 columns and 1
      // row, so unused columns don't widen the grid that gets aligned.
      columns = std::min(fixed, count);
      rows = ceilDiv(count, fixed);
      break;
    case GridConstraint::FixedRowCount:
      rows = std::min(fixed, count);
      columns = ceilDiv(count, fixed);
      break;
    case GridConstraint::Flexible:
      if (startAxis == GridAxis::Horizontal) {
        int perRow = fitting(r.width - padding.horizontal(), cellSize.x, spacing.x);
        columns = std::min(perRow, count);
        rows = ceilDiv(count, perRow);
      } else {
        int perColumn = fitting(r.height - padding.vertical(), cellSize.y, spacing.y);
        rows = std::min(perColumn, count);
        columns = ceilDiv(count, perColumn);
      }
      break;
  }
}

Vector2 GridLayout::CellSize(int columns, int rows) const {
  if (!fitCells || columns <= 0 || rows <= 0) return cellSize;
  const RectTransform* self = rectTransform();
  const Rect r = self ? self->rect() : Rect{};
  const float innerW = r.width - padding.horizontal(), innerH = r.height - padding.vertical();
  // Takes the gaps off first, then shares out the rest: 400 wide with 3 columns and spacing 20
  // gives (400 - 40) / 3 = 120. Gaps wider than the rect give 0, not a negative size.
  return {std::max(0.0f, (innerW - static_cast<float>(columns - 1) * spacing.x) / static_cast<float>(columns)),
          std::max(0.0f, (innerH - static_cast<float>(rows - 1) * spacing.y) / static_cast<float>(rows))};
}

void GridLayout::PlaceScaled(RectTransform* child, float x, float y, Vector2 cell) {
  child->SetAnchorMin({0, 1});
  child->SetAnchorMax({0, 1});
  // With both anchors on one point, sizeDelta is read as the child's full size. It is left
  // unchanged, so repeated layouts start from the same size and the scale doesn't build up.
  const Vector2 own = child->sizeDelta();
  float s = 1;
  // The smaller ratio wins so that both sides fit: a 200 x 100 child in a 100 x 100 cell gets 0.5.
  // A child without width or height keeps scale 1, which avoids dividing by zero.
  if (own.x > 0 && own.y > 0) s = std::min(cell.x / own.x, cell.y / own.y);
  const Vector2 pivot = child->pivot();
  // The position is that of the pivot, so its scaled distance from the child's middle is added to
  // the cell's middle. For own width 200, scale 0.5, cell 100, x 0 and pivot 0, that is 50 - 50 =
  // 0, the cell's left edge.
  child->SetAnchoredPosition(
      {x + cell.x / 2 + (pivot.x - 0.5f) * own.x * s, -(y + cell.y / 2) + (pivot.y - 0.5f) * own.y * s});
  const Vector3 scale{s, s, child->localScale().z};
  if (!(child->localScale() == scale)) child->SetLocalScale(scale);
}

void GridLayout::ApplyLayout() {
  const RectTransform* self = rectTransform();
  if (!self) return;
  std::vector<RectTransform*> children = LayoutChildren();
  const int n = static_cast<int>(children.size());
  // Past this point columns and rows are at least 1, which the divisions and remainders in the
  // loop rely on.
  if (n == 0) return;
  int columns = 0, rows = 0;
  GridSize(n, columns, rows);
  Rect r = self->rect();
  const Vector2 cell = CellSize(columns, rows);
  const float innerW = r.width - padding.horizontal(), innerH = r.height - padding.vertical();
  const float gridW = static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * spacing.x;
  const float gridH = static_cast<float>(rows) * cell.y + static_cast<float>(rows - 1) * spacing.y;
  const float startX = padding.left + (innerW - gridW) * HorizontalFraction(childAlignment);
  // The vertical fraction counts upward while startY counts downward, hence 1 minus it: a fraction
  // of 1 puts the grid at the top padding.
  const float startY = padding.top + (innerH - gridH) * (1 - VerticalFraction(childAlignment));
  const bool fromRight = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
  const bool fromBottom = startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int col = 0, row = 0;
    if (startAxis == GridAxis::Horizontal) {
      // With 3 columns, child 4 lands in column 1, row 1.
      col = i % columns;
      row = i / columns;
    } else {
      row = i % rows;
      col = i / rows;
    }
    // Mirrors the finished index, so with 3 columns column 0 becomes 2 and an incomplete last row
    // leaves its hole on the left.
    if (fromRight) col = columns - 1 - col;
    if (fromBottom) row = rows - 1 - row;
    const float x = startX + static_cast<float>(col) * (cell.x + spacing.x);
    const float y = startY + static_cast<float>(row) * (cell.y + spacing.y);
    if (scaleChildren)
      PlaceScaled(children[static_cast<size_t>(i)], x, y, cell);
    else
      Place(children[static_cast<size_t>(i)], x, y, cell);
  }
}

namespace {
// These tables list names in the order the enumerators are declared; keep both in step when adding
// one.
const char* const kCorners[] = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
const char* const kAxes[] = {"Horizontal", "Vertical"};
const char* const kConstraints[] = {"Flexible", "FixedColumnCount", "FixedRowCount"};
}  // namespace

bool FieldCodec<GridCorner>::Read(const nlohmann::json& j, GridCorner& v, const FieldContext&) {
  return ReadEnum(j, v, kCorners);
}
nlohmann::json FieldCodec<GridCorner>::Write(const GridCorner& v, const FieldContext&) {
  return WriteEnum(v, kCorners);
}
bool FieldCodec<GridAxis>::Read(const nlohmann::json& j, GridAxis& v, const FieldContext&) {
  return ReadEnum(j, v, kAxes);
}
nlohmann::json FieldCodec<GridAxis>::Write(const GridAxis& v, const FieldContext&) { return WriteEnum(v, kAxes); }
bool FieldCodec<GridConstraint>::Read(const nlohmann::json& j, GridConstraint& v, const FieldContext&) {
  return ReadEnum(j, v, kConstraints);
}
nlohmann::json FieldCodec<GridConstraint>::Write(const GridConstraint& v, const FieldContext&) {
  return WriteEnum(v, kConstraints);
}

LW_REGISTER_COMPONENT(GridLayout) {
  type.Base("LayoutGroup")
      .Field("cellSize", &GridLayout::cellSize)
      .Field("spacing", &GridLayout::spacing)
      .Field("startCorner", &GridLayout::startCorner)
      .Field("startAxis", &GridLayout::startAxis)
      .Field("constraint", &GridLayout::constraint)
      .Field("constraintCount", &GridLayout::constraintCount)
      .Field("fitCells", &GridLayout::fitCells)
      .Field("scaleChildren", &GridLayout::scaleChildren);
}

}  // namespace engine
