#pragma once

#include <memory>

#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// Vertex to incident triangles: row v lists, ascending, the triangles with v at a corner, a
// triangle once per corner at v.
class ZO_GEOMDEFS_API MeshAdjTris : public zo::ReferenceCount {
public:
  MeshAdjTris() = default;
  // Takes over the sets: one per vertex.
  explicit MeshAdjTris(ArrayOfSets&& sets);

  int getNumVertices() const { return m_data.getNumSets(); }
  // Length of row v; 0 when v is out of range.
  int getRowSize(int v) const { return m_data.getSetSize(v); }
  // Length of row v, with tris pointing at its first triangle (null when v is out of range).
  int getRow(int v, int const*& tris) const { return m_data.getSet(v, tris); }

  // The raw layout: per-vertex starts and the flat triangle list.
  int const* getStarts() const { return m_data.getStarts(); }
  int const* getElements() const { return m_data.getElements(); }
  ArrayOfSets const& getData() const { return m_data; }

  void swap(MeshAdjTris& other) noexcept { m_data.swap(other.m_data); }

private:
  ArrayOfSets m_data;
};

// Vertex to distinct neighbouring vertices. Row v = rows + offsets[v] = [k, n1 .. nk].
class ZO_GEOMDEFS_API MeshAdjVertices : public zo::ReferenceCount {
public:
  MeshAdjVertices() = default;
  // Takes ownership of offsets (numVertices entries) and rows, both allocated with new[]; the
  // offsets and row counts are trusted to lie within rows. Negative numVertices is taken as 0.
  MeshAdjVertices(int numVertices, int maxCount, int* offsets, int* rows);
  // Copies the rows array up to the end of the row that ends last; rows may lie in any order.
  // O(V) to find that end, plus the copy.
  MeshAdjVertices(MeshAdjVertices const& other);
  MeshAdjVertices& operator=(MeshAdjVertices const& other);
  ~MeshAdjVertices() override;

  int getNumVertices() const { return m_numVertices; }
  // The largest neighbour count over all vertices.
  int getMaxCount() const { return m_maxCount; }

  // Row v as [k, n1 .. nk]; a vertex out of range gives the row [0].
  int const* getRow(int v) const;
  // Neighbour count k of v, with neighbours pointing at n1 (never null).
  int getNeighbours(int v, int const*& neighbours) const {
    int const* row = getRow(v);
    neighbours = row + 1;
    return row[0];
  }

  int const* getOffsets() const { return m_offsets.get(); }
  int const* getRows() const { return m_rows.get(); }

  void swap(MeshAdjVertices& other) noexcept;

private:
  std::unique_ptr<int[]> m_offsets;
  std::unique_ptr<int[]> m_rows;
  int m_numVertices = 0;
  int m_maxCount = 0;
};

// Triangle to triangles across its edges: row t lists, for edges 0, 1, 2 in turn, the other
// triangles on that edge, ascending.
class ZO_GEOMDEFS_API MeshTriAdjTris : public zo::ReferenceCount {
public:
  MeshTriAdjTris() = default;
  // Takes over the sets: one per triangle.
  explicit MeshTriAdjTris(ArrayOfSets&& sets);

  int getNumTriangles() const { return m_data.getNumSets(); }
  // Length of row t; 0 when t is out of range.
  int getRowSize(int t) const { return m_data.getSetSize(t); }
  // Length of row t, with tris pointing at its first triangle (null when t is out of range).
  int getRow(int t, int const*& tris) const { return m_data.getSet(t, tris); }

  ArrayOfSets const& getData() const { return m_data; }

  void swap(MeshTriAdjTris& other) noexcept { m_data.swap(other.m_data); }

private:
  ArrayOfSets m_data;
};

} // namespace zoGeom
