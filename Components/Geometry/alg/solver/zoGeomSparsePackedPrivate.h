#pragma once

// Flat copy of a SparseMatrix's rows (count, prefix sum, fill), keeping each row's order, for
// the solver's hot loops. Private to the solver folder.

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/solver/zoGeomSparseMatrix.h"

namespace zoGeom {

class SparsePacked {
public:
  // Row i holds entries start[i] .. start[i + 1] - 1 of column / value, in the matrix's order.
  void assign(SparseMatrix const& m) {
    n = m.m_n;
    start.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i)
      start[i + 1] = start[i] + static_cast<long>(m.m_rows[static_cast<std::size_t>(i)].size());
    column.resize(static_cast<std::size_t>(start[n]));
    value.resize(static_cast<std::size_t>(start[n]));
    for (int i = 0; i < n; ++i) {
      long k = start[i];
      for (SparseElement const& e : m.m_rows[static_cast<std::size_t>(i)]) {
        column[k] = e.column;
        value[k++] = e.value;
      }
    }
  }

  // Row i of m becomes the packed row i, for i < min(n, m.size()).
  void writeTo(SparseMatrix& m) const {
    for (int i = 0; i < n && i < m.m_n; ++i) {
      auto& row = m.m_rows[static_cast<std::size_t>(i)];
      row.clear();
      for (long k = start[i]; k < start[i + 1]; ++k)
        row.emplace_back(column[k], value[k]);
    }
  }

  // Appends (column, value) to row c of m.
  static void append(SparseMatrix& m, int row, int c, double v) {
    m.m_rows[static_cast<std::size_t>(row)].emplace_back(c, v);
  }

  int n = 0;
  zo::vector<long> start;
  zo::vector<int> column;
  zo::vector<double> value;
};

} // namespace zoGeom
