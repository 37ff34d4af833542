// MeshSubset: two index lists, copied in.
#include "Geometry/defs/zoGeomMeshSubset.h"

namespace zoGeom {

// Each list is tested separately, so a null vertex array still lets the triangles be copied. Index
// values are stored unchecked.
MeshSubset::MeshSubset(int numVertices, int const* vertices, int numTriangles,
                       int const* triangles) {
  if (numVertices > 0 && vertices)
    m_vertices.assign(vertices, vertices + numVertices);
  if (numTriangles > 0 && triangles)
    m_triangles.assign(triangles, triangles + numTriangles);
}

// Only the lists change places; the reference-count base is not touched.
void MeshSubset::swap(MeshSubset& other) noexcept {
  m_vertices.swap(other.m_vertices);
  m_triangles.swap(other.m_triangles);
}

} // namespace zoGeom
