#pragma once

// Rasterisation of a segment of the unit square onto a grid of samples.

#include "Base/zoLinear/zoLinearPlane.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

struct MeshVertex;

// Calls back for every sample of a width x height grid that a segment covers. Sample (i, j) lies
// at ((i + margin) / (width - 1 + 2 margin), (j + margin) / (height - 1 + 2 margin)); an axis
// whose denominator is not positive has all its samples at 0.5. A grid with no column or no row
// reports nothing.
class ZO_GEOMALG_API LineScanConverter {
public:
  // callback(user, column, row, t, reversed): t in [0, 1] is the parameter of the sample's
  // projection on the segment (0 for a zero-length segment); reversed is true when the walk
  // runs against the segment's direction.
  using Callback = void (*)(void* user, int column, int row, double t, bool reversed);

  LineScanConverter(int width, int height, float margin, Callback callback, void* user);
  ~LineScanConverter();

  // Rasterises (a.x, a.y) to (b.x, b.y); z is ignored. The end cells come from x (width - 1)
  // and y (height - 1), rounded outward along the segment and clamped to the grid (the margin
  // does not enter them). Returns the number of samples reported: one per step along the
  // major axis.
  int scanLine(MeshVertex const& a, MeshVertex const& b);
  // Walks the grid line between two cells (Bresenham), reporting each cell; returns their number.
  int bresenhams(int x0, int y0, int x1, int y1);

private:
  int m_lastColumn;
  int m_lastRow;
  float m_sx;
  float m_sy;
  float m_offsetX;
  float m_offsetY;
  zoLinear::ParamLine m_segment;
  Callback m_callback;
  void* m_user;
};

} // namespace zoGeom
