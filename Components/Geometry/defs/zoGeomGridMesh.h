#pragma once

#include "Geometry/defs/zoGeomDefsExport.h"
#include "Geometry/defs/zoGeomPointMesh.h"

namespace zoGeom {

// A regular grid of C columns and R rows of vertices; the vertex of row i, column j has index
// j + i * C. Resizing the vertex array directly breaks that numbering: use resizeGrid.
// Sizes are the caller's: one the system cannot allocate throws std::bad_alloc, as with any
// container.
class ZO_GEOMDEFS_API GridMesh : public PointMesh {
public:
  GridMesh() = default;
  // Negative counts are taken as 0; a grid of more than INT_MAX vertices is left empty.
  GridMesh(int columns, int rows);
  ~GridMesh() override;

  int getNumColumns() const { return m_columns; }
  int getNumRows() const { return m_rows; }
  // Index of the vertex at (row, column); -1 outside the grid.
  int getIndex(int row, int column) const {
    return row >= 0 && row < m_rows && column >= 0 && column < m_columns ? column + row * m_columns
                                                                         : -1;
  }
  // Resizes every per-vertex array to columns * rows. Entries are kept by index, not by
  // (row, column), so a change of the column count reshuffles them.
  void resizeGrid(int columns, int rows);

private:
  int m_columns = 0;
  int m_rows = 0;
};

} // namespace zoGeom
