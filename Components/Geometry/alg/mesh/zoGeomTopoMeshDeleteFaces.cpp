// Face-set deletion: re-point the first half-edges of the set's corners at faces that stay, then
// delete the faces by breadth-first walks over twins inside the set, one notice at the end.

#include "Geometry/alg/mesh/zoGeomTopoMeshDeleteFaces.h"

#include <algorithm>

#include "Geometry/alg/mesh/zoGeomTopoMeshFaceWalkPrivate.h"

namespace zoGeom {

void deleteTopoMeshFaces(TopoMesh& mesh, zo::unordered_set<TopoMeshFace> const& faces) {
  // Membership and visits by face id: the set is asked once per ring half-edge and face side.
  std::size_t const nf = topo_detail::Records::faces(mesh).size();
  zo::vector<char> inSet(nf, 0), visited(nf, 0);
  zo::vector<TopoMeshVertex> corners;
  for (TopoMeshFace f : faces) {
    if (f.mesh() != &mesh || f.isDeleted() || inSet[f.id()])
      continue;
    inSet[f.id()] = 1;
    detail::forEachFaceEdge(f, [&](TopoMeshEdge h) { corners.push_back(h.origin()); });
  }
  // The corners in handle order without repeats, as getAdjacentVertices gives them.
  std::sort(corners.begin(), corners.end(), zo::less<TopoMeshVertex>());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  for (TopoMeshVertex v : corners) {
    for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge h = it.next();) {
      if (!inSet[h.face().id()]) {
        mesh.setFirstEdge(v, h);
        break;
      }
    }
  }
  zo::vector<TopoMeshFace> queue;
  for (TopoMeshFace seed : faces) {
    if (seed.mesh() != &mesh || !inSet[seed.id()] || visited[seed.id()])
      continue;
    queue.clear();
    queue.push_back(seed);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      TopoMeshFace const f = queue[head];
      if (visited[f.id()])
        continue;
      visited[f.id()] = 1;
      detail::forEachFaceEdge(f, [&](TopoMeshEdge h) {
        TopoMeshEdge const t = h.twin();
        if (t && inSet[t.face().id()] && !visited[t.face().id()])
          queue.push_back(t.face());
      });
      mesh.deleteFace(f);
    }
  }
  TopoMeshModification mod(mesh, TopoMeshModification::Topology);
  mesh.modified(mod);
}

} // namespace zoGeom
