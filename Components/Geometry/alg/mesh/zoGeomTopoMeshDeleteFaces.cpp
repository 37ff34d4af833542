// Face-set deletion: re-point the first half-edges of the set's corners at faces that stay, then
// delete the faces by breadth-first walks over twins inside the set, one notice at the end.

#include "Geometry/alg/mesh/zoGeomTopoMeshDeleteFaces.h"

#include "Geometry/alg/mesh/zoGeomTopoMeshAdjacency.h"

namespace zoGeom {

void deleteTopoMeshFaces(TopoMesh& mesh, zo::unordered_set<TopoMeshFace> const& faces) {
  auto inSet = [&](TopoMeshFace f) { return f.mesh() == &mesh && !f.isDeleted() && faces.count(f) != 0; };
  zo::unordered_set<TopoMeshFace> own;
  for (TopoMeshFace f : faces)
    if (f.mesh() == &mesh && !f.isDeleted())
      own.insert(f);
  zo::vector<TopoMeshVertex> corners;
  getAdjacentVertices(own, corners);
  for (TopoMeshVertex v : corners) {
    for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge h = it.next();) {
      if (!faces.count(h.face())) {
        mesh.setFirstEdge(v, h);
        break;
      }
    }
  }
  zo::unordered_set<TopoMeshFace> visited;
  zo::vector<TopoMeshFace> queue;
  for (TopoMeshFace seed : faces) {
    if (!inSet(seed) || visited.count(seed))
      continue;
    queue.clear();
    queue.push_back(seed);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      TopoMeshFace const f = queue[head];
      if (!visited.insert(f).second)
        continue;
      TopoMeshEdge const first = f.firstEdge();
      TopoMeshEdge h = first;
      int n = f.numVertices();
      do {
        TopoMeshEdge const t = h.twin();
        if (t && !visited.count(t.face()) && inSet(t.face()))
          queue.push_back(t.face());
        h = h.next();
      } while (h != first && --n > 0);
      mesh.deleteFace(f);
    }
  }
  TopoMeshModification mod(mesh, TopoMeshModification::Topology);
  mesh.modified(mod);
}

} // namespace zoGeom
