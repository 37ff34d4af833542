#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// Boundary loops of a mesh as runs of vertex indices: loop i is getLength(i) vertices from
// getStart(i) up to getEnd(i), one past its last vertex.
class ZO_GEOMDEFS_API MeshBoundaries : public zo::ReferenceCount {
public:
  MeshBoundaries() = default;

  // Replaces the content by numLoops loops, loop i holding lengths[i] vertices taken in turn from
  // vertices. A negative count or length, or a null array with loops to read, leaves the content
  // empty and returns false.
  bool assign(int numLoops, int const* lengths, int const* vertices);

  // Number of loops.
  int size() const { return static_cast<int>(m_lengths.size()); }
  // Loop i's length; 0 when i is out of range.
  int getLength(int i) const { return i >= 0 && i < size() ? m_lengths[i] : 0; }
  // First vertex of loop i; null when i is out of range.
  int const* getStart(int i) const;
  // One past the last vertex of loop i; null when i is out of range.
  int const* getEnd(int i) const;
  // Vertex j of loop i; -1 when either is out of range.
  int get(int i, int j) const;

  void swap(MeshBoundaries& other) noexcept;

private:
  zo::vector<int> m_lengths;
  zo::vector<int> m_starts;
  zo::vector<int> m_vertices;
};

} // namespace zoGeom
