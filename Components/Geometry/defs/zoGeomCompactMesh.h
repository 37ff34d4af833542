#pragma once

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomDefsExport.h"
#include "Geometry/defs/zoGeomMeshRecords.h"
#include "Geometry/defs/zoGeomMeshSequence.h"
#include "Geometry/defs/zoGeomPointMesh.h"

namespace zoGeom {

// A PointMesh with triangles, triangle normals, lines, line strips, triangle strips, triangle
// fans, polygons and a per-triangle selection. Reference counted: hold it in
// zo::Reference<CompactMesh> or own it directly.
// Negative sizes given to the resize functions are treated as 0, and every resize keeps the
// leading entries and zero-fills new ones.
// Sizes are the caller's: one the system cannot allocate throws std::bad_alloc, as with any
// container.
class ZO_GEOMDEFS_API CompactMesh : public PointMesh {
public:
  CompactMesh();
  // nV vertices at the origin.
  explicit CompactMesh(int nV);
  // nV vertices copied from the given arrays; a null array is absent (null positions give
  // vertices at the origin).
  CompactMesh(int nV, MeshVertex const* vertices, MeshNormal const* normals, MeshUV const* uvs,
              MeshColour const* colours);
  // Deep: every array, attribute, flag and both selections; never the signals or the count.
  CompactMesh(CompactMesh const& other);
  CompactMesh& operator=(CompactMesh const& other);
  ~CompactMesh() override;

  // Exchanges all content; each mesh keeps its own signals and connections.
  void swap(CompactMesh& other);

  // Triangles; null when there are none.
  int getNumTriangles() const { return static_cast<int>(m_triangles.size()); }
  MeshTriangle* getTriangles() { return m_triangles.empty() ? nullptr : m_triangles.data(); }
  MeshTriangle const* getTriangles() const {
    return m_triangles.empty() ? nullptr : m_triangles.data();
  }
  int* getTrianglesRaw() { return reinterpret_cast<int*>(getTriangles()); }
  int const* getTrianglesRaw() const { return reinterpret_cast<int const*>(getTriangles()); }
  // The triangle selection and the triangle normals follow the resize; new triangles are
  // (0, 0, 0), unselected, with zero normals.
  void resizeTriangleArray(int n);
  // Resizes to n triangles and copies n index triples (null: the triangles become (0, 0, 0)).
  void copyTriangles(int n, int const* indices);

  // Triangle normals, three floats per triangle; null when absent.
  float* getTriangleNormals() {
    return m_hasTriangleNormals ? dataOrNull(m_triangleNormals) : nullptr;
  }
  float const* getTriangleNormals() const {
    return m_hasTriangleNormals ? dataOrNull(m_triangleNormals) : nullptr;
  }
  // Creates them zero-filled, or keeps existing ones; null when there are no triangles.
  float* allocTriangleNormalArray();
  bool hasTriangleNormals() const { return m_hasTriangleNormals; }
  void deleteTriangleNormals();

  // Lines; null when there are none.
  int getNumLines() const { return static_cast<int>(m_lines.size()); }
  MeshLine* getLines() { return m_lines.empty() ? nullptr : m_lines.data(); }
  MeshLine const* getLines() const { return m_lines.empty() ? nullptr : m_lines.data(); }
  int* getLinesRaw() { return reinterpret_cast<int*>(getLines()); }
  int const* getLinesRaw() const { return reinterpret_cast<int const*>(getLines()); }
  void resizeLineArray(int n);
  bool hasLines() const { return !m_lines.empty(); }

  // Line strips: one length per strip, the points of all strips one after another.
  MeshSequence& getLineStrips() { return m_lineStrips; }
  MeshSequence const& getLineStrips() const { return m_lineStrips; }
  int getNumLineStrips() const { return m_lineStrips.getNumRows(); }
  int getNumLineStripPoints() const { return m_lineStrips.getNumPoints(); }
  // Call getLineStrips().clearRowStarts() after writing lengths through this pointer.
  int* getLineStripLengths() { return m_lineStrips.getLengths(); }
  int const* getLineStripLengths() const { return m_lineStrips.getLengths(); }
  int* getLineStripPoints() { return m_lineStrips.getPoints(); }
  int const* getLineStripPoints() const { return m_lineStrips.getPoints(); }
  void resizeLineStripArrays(int numPoints, int numStrips) {
    m_lineStrips.resize(numPoints, numStrips);
  }
  bool hasLineStrips() const { return !m_lineStrips.empty(); }

  // Triangle strips. Strip p0 .. p(n-1) stands for the triangles (p(j-2), p(j-1), p(j)) for even
  // j and (p(j-1), p(j-2), p(j)) for odd j, j = 2 .. n-1.
  MeshSequence& getTriStrips() { return m_triStrips; }
  MeshSequence const& getTriStrips() const { return m_triStrips; }
  int getNumTriStrips() const { return m_triStrips.getNumRows(); }
  int getNumTriStripPoints() const { return m_triStrips.getNumPoints(); }
  // Call getTriStrips().clearRowStarts() after writing lengths through this pointer.
  int* getTriStripLengths() { return m_triStrips.getLengths(); }
  int const* getTriStripLengths() const { return m_triStrips.getLengths(); }
  int* getTriStripPoints() { return m_triStrips.getPoints(); }
  int const* getTriStripPoints() const { return m_triStrips.getPoints(); }
  void resizeTriStripArrays(int numPoints, int numStrips) {
    m_triStrips.resize(numPoints, numStrips);
  }
  bool hasTriStrips() const { return !m_triStrips.empty(); }

  // Triangle fans; all triangles of a fan share its first point.
  MeshSequence& getTriFans() { return m_triFans; }
  MeshSequence const& getTriFans() const { return m_triFans; }
  int getNumTriFans() const { return m_triFans.getNumRows(); }
  int getNumTriFanPoints() const { return m_triFans.getNumPoints(); }
  // Call getTriFans().clearRowStarts() after writing lengths through this pointer.
  int* getTriFanLengths() { return m_triFans.getLengths(); }
  int const* getTriFanLengths() const { return m_triFans.getLengths(); }
  int* getTriFanPoints() { return m_triFans.getPoints(); }
  int const* getTriFanPoints() const { return m_triFans.getPoints(); }
  void resizeTriFanArrays(int numPoints, int numFans) { m_triFans.resize(numPoints, numFans); }
  bool hasTriFans() const { return !m_triFans.empty(); }

  // Polygons: one corner count per polygon, the corners of all polygons one after another.
  MeshSequence& getPolys() { return m_polys; }
  MeshSequence const& getPolys() const { return m_polys; }
  int getNumPolys() const { return m_polys.getNumRows(); }
  int getNumPolyIndices() const { return m_polys.getNumPoints(); }
  // Call getPolys().clearRowStarts() after writing sizes through this pointer.
  int* getPolySizes() { return m_polys.getLengths(); }
  int const* getPolySizes() const { return m_polys.getLengths(); }
  int* getPolyIndices() { return m_polys.getPoints(); }
  int const* getPolyIndices() const { return m_polys.getPoints(); }
  void resizePolyArrays(int numIndices, int numPolys) { m_polys.resize(numIndices, numPolys); }
  bool hasPolys() const { return !m_polys.empty(); }

  // One bit per triangle, edited in place; resizeTriangleArray keeps it sized to the count.
  BitVector& getSelectedTriangles() { return m_selectedTriangles; }
  BitVector const& getSelectedTriangles() const { return m_selectedTriangles; }
  // Clears both selections and keeps their sizes.
  void clearSelection();

private:
  static float* dataOrNull(zo::vector<float>& v) { return v.empty() ? nullptr : v.data(); }
  static float const* dataOrNull(zo::vector<float> const& v) {
    return v.empty() ? nullptr : v.data();
  }

  zo::vector<MeshTriangle> m_triangles;
  zo::vector<float> m_triangleNormals;
  bool m_hasTriangleNormals = false;
  zo::vector<MeshLine> m_lines;
  MeshSequence m_lineStrips;
  MeshSequence m_triStrips;
  MeshSequence m_triFans;
  MeshSequence m_polys;
  BitVector m_selectedTriangles;
};

} // namespace zoGeom
