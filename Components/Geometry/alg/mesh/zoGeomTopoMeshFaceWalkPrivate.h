#pragma once

// The walk around a half-edge face shared by the modelling operations.

#include "Base/zo/zoContainers.h"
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

// Walks the faces reached from seed breadth first over twins, queueing a neighbour when
// inside(face) holds; each face not visited yet (visited: a flag per face id, covering every
// face id) is marked, its neighbours queued and then visit(face) called, so visit may delete it.
// queue is scratch, reused between calls.
template <class Inside, class Visit>
void breadthFirstFaces(TopoMeshFace seed, zo::vector<char>& visited,
                       zo::vector<TopoMeshFace>& queue, Inside&& inside, Visit&& visit) {
  if (visited[seed.id()])
    return;
  queue.clear();
  queue.push_back(seed);
  for (std::size_t head = 0; head < queue.size(); ++head) {
    TopoMeshFace const f = queue[head];
    if (visited[f.id()])
      continue;
    visited[f.id()] = 1;
    forEachFaceEdge(f, [&](TopoMeshEdge h) {
      TopoMeshEdge const t = h.twin();
      if (t && inside(t.face()) && !visited[t.face().id()])
        queue.push_back(t.face());
    });
    visit(f);
  }
}

} // namespace detail
} // namespace zoGeom
