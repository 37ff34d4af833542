// The adjacency tables: thin owners of flat arrays filled by the adjacency builders.
#include "Geometry/defs/zoGeomAdjacency.h"

#include <cstring>
#include <utility>

namespace zoGeom {

namespace {

// The row of a vertex that has none.
int const emptyRow[1] = {0};

} // namespace

MeshAdjTris::MeshAdjTris(ArrayOfSets&& sets) : m_data(std::move(sets)) {}

MeshTriAdjTris::MeshTriAdjTris(ArrayOfSets&& sets) : m_data(std::move(sets)) {}

MeshAdjVertices::MeshAdjVertices(int numVertices, int maxCount, int* offsets, int* rows)
    : m_offsets(offsets), m_rows(rows),
      m_numVertices(numVertices > 0 && offsets && rows ? numVertices : 0), m_maxCount(maxCount) {}

MeshAdjVertices::MeshAdjVertices(MeshAdjVertices const& other)
    : zo::ReferenceCount(other), m_numVertices(other.m_numVertices), m_maxCount(other.m_maxCount) {
  if (m_numVertices == 0)
    return;
  // The rows array ends after the row that ends last, wherever it lies: rows need not be in
  // vertex order. A negative count is read as 0, as the row of no neighbours.
  int const* offsets = other.m_offsets.get();
  int const* rows = other.m_rows.get();
  std::size_t rowsSize = 0;
  for (int v = 0; v < m_numVertices; ++v) {
    std::size_t const offset = static_cast<std::size_t>(offsets[v]);
    int const count = rows[offset];
    std::size_t const end = offset + 1 + static_cast<std::size_t>(count > 0 ? count : 0);
    if (end > rowsSize)
      rowsSize = end;
  }
  m_offsets.reset(new int[static_cast<std::size_t>(m_numVertices)]);
  std::memcpy(m_offsets.get(), other.m_offsets.get(),
              sizeof(int) * static_cast<std::size_t>(m_numVertices));
  m_rows.reset(new int[rowsSize]);
  std::memcpy(m_rows.get(), other.m_rows.get(), sizeof(int) * rowsSize);
}

MeshAdjVertices& MeshAdjVertices::operator=(MeshAdjVertices const& other) {
  if (this != &other) {
    MeshAdjVertices copy(other);
    swap(copy);
  }
  return *this;
}

MeshAdjVertices::~MeshAdjVertices() = default;

int const* MeshAdjVertices::getRow(int v) const {
  if (v < 0 || v >= m_numVertices)
    return emptyRow;
  return m_rows.get() + m_offsets[v];
}

void MeshAdjVertices::swap(MeshAdjVertices& other) noexcept {
  m_offsets.swap(other.m_offsets);
  m_rows.swap(other.m_rows);
  std::swap(m_numVertices, other.m_numVertices);
  std::swap(m_maxCount, other.m_maxCount);
}

} // namespace zoGeom
