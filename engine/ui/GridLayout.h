#pragma once
// GridLayout: places its active children in a grid of cells of cellSize,
// `spacing` apart, filling rows first (startAxis Horizontal) or columns first,
// from startCorner. The number of columns (or rows) is fixed by the
// constraint, or, when Flexible, is as many as fit the inner width (height).
// The grid as a whole sits inside the padded rect by childAlignment; every
// child takes the cell size. With fitCells the cells share the padded rect
// out instead (cellSize is then only used to count columns or rows when the
// constraint is Flexible): the grid fills the rect at any aspect. With
// scaleChildren a child keeps its own size and is scaled uniformly to fit
// its cell instead, centred in it: a child drawn for one size fits any.

#include "engine/math/Vector.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayout : public LayoutGroup {
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
  bool fitCells = false;
  bool scaleChildren = false;

  void ApplyLayout() override;
  // Columns and rows the current children take.
  void GridSize(int childCount, int& columns, int& rows) const;
  // The size each cell has.
  Vector2 CellSize(int columns, int rows) const;

 private:
  // Puts `child` at its own size, scaled to fit the cell at (x, y) below and
  // right of the upper-left corner, centred in it.
  static void PlaceScaled(RectTransform* child, float x, float y, Vector2 cell);
};

template <>
struct FieldCodec<GridCorner> {
  static bool Read(const nlohmann::json& j, GridCorner& v, const FieldContext&);
  static nlohmann::json Write(const GridCorner& v, const FieldContext&);
};
template <>
struct FieldCodec<GridAxis> {
  static bool Read(const nlohmann::json& j, GridAxis& v, const FieldContext&);
  static nlohmann::json Write(const GridAxis& v, const FieldContext&);
};
template <>
struct FieldCodec<GridConstraint> {
  static bool Read(const nlohmann::json& j, GridConstraint& v, const FieldContext&);
  static nlohmann::json Write(const GridConstraint& v, const FieldContext&);
};

}  // namespace engine
