#pragma once

// Writing half-edge faces as compact triangles, shared by the conversions and the write-back.

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomMeshRecords.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {
namespace detail {

// Writes face f at tris as a fan from its first corner, with corner indices from indexOfId
// (by vertex id); returns the triangles written, n - 2, and none below three corners.
inline int writeFan(TopoMeshFace f, zo::vector<int> const& indexOfId, MeshTriangle* tris) {
  int const n = f.numVertices();
  if (n < 3)
    return 0;
  TopoMeshEdge e = f.firstEdge();
  int const c0 = indexOfId[e.origin().id()];
  e = e.next();
  int prev = indexOfId[e.origin().id()];
  for (int k = 2; k < n; ++k) {
    e = e.next();
    int const cur = indexOfId[e.origin().id()];
    tris[k - 2].set(c0, prev, cur);
    prev = cur;
  }
  return n - 2;
}

} // namespace detail
} // namespace zoGeom
