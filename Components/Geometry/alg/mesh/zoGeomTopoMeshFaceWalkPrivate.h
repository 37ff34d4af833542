#pragma once

// The walk around a half-edge face shared by the modelling operations.

#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {
namespace detail {

// Calls visit(h) for every half-edge of f from its first one, at most numVertices() of them, so
// a broken loop cannot make the walk endless.
template <class F> void forEachFaceEdge(TopoMeshFace f, F&& visit) {
  TopoMeshEdge const first = f.firstEdge();
  TopoMeshEdge h = first;
  int n = f.numVertices();
  do {
    TopoMeshEdge const next = h.next();
    visit(h);
    h = next;
  } while (h != first && --n > 0);
}

} // namespace detail
} // namespace zoGeom
