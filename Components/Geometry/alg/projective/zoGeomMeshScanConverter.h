#pragma once

#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshRecords.h"

namespace zoGeom {

// Rasterises triangles lying in the unit square onto a width x height grid of samples,
// reporting every covered sample with the barycentric weights of the triangle's second and
// third corners. Sample (column i, row j) lies at
//   x = (i + margin) / (width - 1 + 2 margin),   y = (j + margin) / (height - 1 + 2 margin),
// so margin 0 puts samples on both borders of the square and a positive margin pulls them in.
// A sample is covered when both weights are >= 0 and their sum <= 1: edges are included, so a
// sample on an edge shared by two triangles may be reported by both, and a sample within
// rounding of an edge is solved again from the triangle's other corners, so that samples on a
// mesh's edges and border are not lost. The weights are solved in grid units (a cell is 1 x 1),
// so only triangles with less than a millionth of a cell of doubled area count as degenerate,
// whatever the grid's size. Samples of one triangle come row by row, upwards, each row left to
// right. Holds no mesh and allocates nothing; one object serves one thread at a time.
class ZO_GEOMALG_API MeshScanConverter {
public:
  // (user, column, row, b, c): b and c the weights of the second and third corner as passed
  // to scanTriangle (the first corner's is 1 - b - c).
  using PointSampleFunc = void (*)(void*, int, int, float, float);
  // (user, columns, rows) of the triangle's sample box, clamped to the grid.
  using TriangleFunc = void (*)(void*, int, int);

  // A grid with width or height below 1, or width - 1 + 2 margin (or height - 1 + 2 margin)
  // not positive and finite, has no samples: every triangle then yields 0.
  MeshScanConverter(int width, int height, float margin);
  ~MeshScanConverter();

  // func may be null: samples are then counted and nothing is called.
  void setPointSampleCB(PointSampleFunc func, void* user);
  // When set, called once per scanned triangle, before its samples.
  void setTriangleCB(TriangleFunc func, void* user);

  // The samples of row `row` from column first to last (inclusive) covered by the triangle
  // a, b, c (unit-square coordinates, weights as in scanTriangle); the row ends at the first
  // uncovered sample after a covered one. Returns the row's count; first > last gives 0, and
  // columns or a row outside the grid are not tested.
  int scanSpan(zoLinear::Point2Flt const& a, zoLinear::Point2Flt const& b,
               zoLinear::Point2Flt const& c, int first, int last, int row);

  // Rasterises the triangle (x and y of the vertices; z is ignored) and returns the number of
  // samples reported. A triangle wholly outside the unit square, or with a non-finite corner,
  // yields 0 and no triangle callback; a degenerate one covers no sample (the triangle callback
  // is still called). Cost: the rows of its sample box plus the samples it meets in each row.
  int scanTriangle(MeshVertex const& a, MeshVertex const& b, MeshVertex const& c);

private:
  // Unit-square coordinates to grid units, where sample (i, j) sits at (i, j).
  zoLinear::Point2Flt toGrid(MeshVertex const& p) const;
  zoLinear::Point2Flt toGrid(zoLinear::Point2Flt const& p) const;
  int scanGridSpan(zoLinear::Point2Flt const& a, zoLinear::Point2Flt const& b,
                   zoLinear::Point2Flt const& c, int first, int last, int row);

  int m_lastColumn;
  int m_lastRow;
  float m_margin;
  // width - 1 + 2 margin and height - 1 + 2 margin: the grid units per unit of x and y.
  float m_xSpan, m_ySpan;
  PointSampleFunc m_pointFunc = nullptr;
  void* m_pointUser = nullptr;
  TriangleFunc m_triangleFunc = nullptr;
  void* m_triangleUser = nullptr;
  bool m_valid;
};

} // namespace zoGeom
