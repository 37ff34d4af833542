/*
 * Clamps the requested counts, then sizes the inherited vertex array to their product.
 */
#include "Geometry/defs/zoGeomGridMesh.h"

#include <algorithm>
#include <climits>

namespace zoGeom {

GridMesh::GridMesh(int columns, int rows) { resizeGrid(columns, rows); }

GridMesh::~GridMesh() = default;

void GridMesh::resizeGrid(int columns, int rows) {
  long long const c = std::max(0, columns);
  long long const r = std::max(0, rows);
  // The long long product catches 65536 x 65536, which would overflow int.
  if (c * r > INT_MAX) {
    m_columns = m_rows = 0;
  } else {
    m_columns = static_cast<int>(c);
    m_rows = static_cast<int>(r);
  }
  resizeVertexArray(m_columns * m_rows);
}

} // namespace zoGeom
