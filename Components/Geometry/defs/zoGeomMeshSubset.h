#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// A part of a mesh as a list of vertex indices and a list of triangle indices.
class ZO_GEOMDEFS_API MeshSubset : public zo::ReferenceCount {
public:
  MeshSubset() = default;
  // Copies both lists. A list with a negative count or a null pointer is taken as empty.
  MeshSubset(int numVertices, int const* vertices, int numTriangles, int const* triangles);

  int getNumVertices() const { return static_cast<int>(m_vertices.size()); }
  int const* getVertices() const { return m_vertices.data(); }
  int getNumTriangles() const { return static_cast<int>(m_triangles.size()); }
  int const* getTriangles() const { return m_triangles.data(); }

  void swap(MeshSubset& other) noexcept;

private:
  zo::vector<int> m_vertices;
  zo::vector<int> m_triangles;
};

} // namespace zoGeom
