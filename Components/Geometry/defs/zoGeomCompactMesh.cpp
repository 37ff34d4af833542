/*
 * Copies, exchanges and resizes the triangle, line and strip data that a mesh holds on top of its
 * PointMesh base. The triangle array leads: resizeTriangleArray() brings the triangle normals and
 * the triangle selection along, and copyTriangles() goes through it for that reason. Assignment is
 * a deep copy followed by swap().
 */
#include "Geometry/defs/zoGeomCompactMesh.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zoGeom {

CompactMesh::CompactMesh() = default;

CompactMesh::CompactMesh(int nV) : PointMesh(nV) {}

CompactMesh::CompactMesh(int nV, MeshVertex const* vertices, MeshNormal const* normals,
                         MeshUV const* uvs, MeshColour const* colours)
    : PointMesh(nV) {
  int const n = getNumVertices();
  if (n == 0)
    return;
  std::size_t const count = static_cast<std::size_t>(n);
  if (vertices)
    std::memcpy(getVertices(), vertices, count * sizeof(MeshVertex));
  if (normals)
    std::memcpy(allocNormalArray(), normals, count * sizeof(MeshNormal));
  if (uvs)
    std::memcpy(allocUVArray(), uvs, count * sizeof(MeshUV));
  if (colours)
    std::memcpy(allocColourArray(), colours, count * sizeof(MeshColour));
}

CompactMesh::CompactMesh(CompactMesh const& other) = default;

CompactMesh& CompactMesh::operator=(CompactMesh const& other) {
  if (this != &other) {
    // If copying throws, this mesh is still unchanged.
    CompactMesh copy(other);
    swap(copy);
  }
  return *this;
}

CompactMesh::~CompactMesh() = default;

// Assignment relies on this list too, so a new data member must be added here or assignment will
// silently miss it.
void CompactMesh::swap(CompactMesh& other) {
  if (this == &other)
    return;
  swapPointData(other);
  m_triangles.swap(other.m_triangles);
  m_triangleNormals.swap(other.m_triangleNormals);
  std::swap(m_hasTriangleNormals, other.m_hasTriangleNormals);
  m_lines.swap(other.m_lines);
  m_lineStrips.swap(other.m_lineStrips);
  m_triStrips.swap(other.m_triStrips);
  m_triFans.swap(other.m_triFans);
  m_polys.swap(other.m_polys);
  m_selectedTriangles.swap(other.m_selectedTriangles);
}

void CompactMesh::resizeTriangleArray(int n) {
  // Clamped before the conversion, since a negative n would turn into a huge size_t.
  std::size_t const count = static_cast<std::size_t>(std::max(0, n));
  m_triangles.resize(count, MeshTriangle());
  // The flag, not the array, records that normals exist. A mesh with normals resized to 0 and then
  // to 4 triangles has 12 zero floats again.
  if (m_hasTriangleNormals)
    m_triangleNormals.resize(count * 3, 0.0f);
  m_selectedTriangles.resize(static_cast<int>(count));
}

void CompactMesh::copyTriangles(int n, int const* indices) {
  resizeTriangleArray(n);
  if (m_triangles.empty())
    return;
  // The resize zeroes new entries only, so without indices the kept triangles have to be reset
  // explicitly.
  if (indices)
    std::memcpy(static_cast<void*>(m_triangles.data()), indices,
                m_triangles.size() * sizeof(MeshTriangle));
  else
    std::fill(m_triangles.begin(), m_triangles.end(), MeshTriangle());
}

float* CompactMesh::allocTriangleNormalArray() {
  // With no triangles the flag is still set, so normals appear with a later resize even though
  // this call returns null.
  if (!m_hasTriangleNormals) {
    m_hasTriangleNormals = true;
    m_triangleNormals.assign(m_triangles.size() * 3, 0.0f);
  }
  return getTriangleNormals();
}

void CompactMesh::deleteTriangleNormals() {
  m_hasTriangleNormals = false;
  // Swapping with a temporary releases the memory, whereas clear() would keep the capacity.
  zo::vector<float>().swap(m_triangleNormals);
}

void CompactMesh::resizeLineArray(int n) {
  m_lines.resize(static_cast<std::size_t>(std::max(0, n)), MeshLine());
}

void CompactMesh::clearSelection() {
  getSelectedVertices().clearAll();
  m_selectedTriangles.clearAll();
}

} // namespace zoGeom
