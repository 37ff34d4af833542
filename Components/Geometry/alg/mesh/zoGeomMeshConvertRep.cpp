// The compact/half-edge bridge. extract() turns a region of a compact mesh (a triangle subset and
// a vertex subset) into a TopoMesh and keeps sorted index maps both ways; the write-back,
// MeshModifyRep, is in zoGeomMeshModifyRep.cpp.
//
// Cost: extract is O((V + T) log(V + T)) in the region's counts plus the twin pairing. The
// persistent maps are sorted arrays searched by bisection.

#include "Geometry/alg/mesh/zoGeomMeshConvertRep.h"

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshConvertRepPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

TopoMesh* MeshConvertRep::ConvertImpl::extract() {
  if (extracted)
    return &topoMesh;
  extracted = true;
  zoOS::StopWatch watch;
  CompactMesh const& mesh = *sourceMesh;
  int const numVertices = mesh.getNumVertices();
  MeshTriangle const* tris = mesh.getTriangles();
  MeshVertex const* verts = mesh.getVertices();

  // A region triangle brings its corners into the region; one that cannot become a face (a
  // corner outside the mesh, or a repeated corner) leaves the region and stays as it is.
  zo::vector<int> dropped;
  forEachSet(triangleSubset, [&](int t) {
    MeshTriangle const& tri = tris[t];
    bool ok = tri.v0 != tri.v1 && tri.v1 != tri.v2 && tri.v0 != tri.v2;
    for (int c = 0; c < 3 && ok; ++c)
      ok = tri[c] >= 0 && tri[c] < numVertices;
    if (!ok) {
      dropped.push_back(t);
      return;
    }
    for (int c = 0; c < 3; ++c)
      vertexSubset.set(tri[c]);
  });
  for (int t : dropped)
    triangleSubset.clear(t);

  // Position of each region vertex's entry in vertexToTopo, for the corner lookups below.
  zo::vector<int> slot(static_cast<std::size_t>(numVertices), -1);
  int const nv = vertexSubset.count();
  vertexToTopo.reserve(nv);
  topoToVertex.reserve(nv);
  dropped.clear();
  forEachSet(vertexSubset, [&](int v) {
    MeshVertex const& p = verts[v];
    TopoMeshVertex const h =
        topoMesh.allocVertex(zoLinear::Point(zoLinear::PointFlt(p.x, p.y, p.z)));
    if (!h) { // the TopoMesh is full
      dropped.push_back(v);
      return;
    }
    slot[static_cast<std::size_t>(v)] = vertexToTopo.size();
    vertexToTopo.append(v, h);
    topoToVertex.append(h, v);
  });
  for (int v : dropped)
    vertexSubset.clear(v);
  finishSorted(vertexToTopo);
  finishSorted(topoToVertex);

  int const nt = triangleSubset.count();
  triangleToFace.reserve(nt);
  faceToTriangle.reserve(nt);
  dropped.clear();
  forEachSet(triangleSubset, [&](int t) {
    MeshTriangle const& tri = tris[t];
    TopoMeshVertex c[3];
    for (int k = 0; k < 3; ++k) {
      int const s = slot[static_cast<std::size_t>(tri[k])];
      c[k] = s >= 0 ? vertexToTopo[s].value : TopoMeshVertex();
    }
    TopoMeshFace const f = topoMesh.allocTriangle(c[0], c[1], c[2]);
    if (!f) {
      dropped.push_back(t);
      return;
    }
    triangleToFace.append(t, f);
    faceToTriangle.append(f, t);
  });
  for (int t : dropped)
    triangleSubset.clear(t);
  finishSorted(triangleToFace);
  finishSorted(faceToTriangle);

  meshTwin(topoMesh);
  debugChannel().print("MeshConvertRep::extract: %f s\n", watch.stop());
  return &topoMesh;
}

// ---------------------------------------------------------------------------------------------
// MeshConvertRep

MeshConvertRep::MeshConvertRep(CompactMesh const& mesh, MeshAdjTris const& adjTris)
    : impl(new ConvertImpl(mesh, mesh.getSelectedTriangles(), mesh.getSelectedVertices(),
                           adjTris)) {}

MeshConvertRep::MeshConvertRep(CompactMesh const& mesh, BitVector const& triangles,
                               BitVector const& vertices, MeshAdjTris const& adjTris)
    : impl(new ConvertImpl(mesh, triangles, vertices, adjTris)) {}

MeshConvertRep::MeshConvertRep(ConvertImpl* impl_) : impl(impl_) {}

MeshConvertRep::~MeshConvertRep() {
  delete impl;
  impl = nullptr;
}

TopoMesh* MeshConvertRep::extract() { return impl->extract(); }

int MeshConvertRep::getCompactMeshIndex(TopoMeshVertex v) const {
  return impl->topoToVertex.find(v);
}

int MeshConvertRep::getCompactMeshIndex(TopoMeshFace f) const {
  return impl->faceToTriangle.find(f);
}

void MeshConvertRep::getCompactMeshIndices(zo::vector<TopoMeshVertex> const& vertices,
                                           Array<int>& out) const {
  out.resize(static_cast<int>(vertices.size()));
  for (std::size_t i = 0; i < vertices.size(); ++i)
    out[static_cast<int>(i)] = impl->topoToVertex.find(vertices[i]);
}

void MeshConvertRep::getCompactMeshIndices(zo::unordered_set<TopoMeshFace> const& faces,
                                           Array<int>& out) const {
  out.resize(static_cast<int>(faces.size()));
  int i = 0;
  for (TopoMeshFace f : faces)
    out[i++] = impl->faceToTriangle.find(f);
}

TopoMeshVertex MeshConvertRep::getTopoMeshVertex(int vertex) const {
  return impl->vertexToTopo.find(vertex);
}

void MeshConvertRep::copy(TopoMeshCoord& out, MeshCoord const& coord) const {
  TopoMeshFace const f = impl->triangleToFace.find(coord.triangle);
  if (!f) {
    out = TopoMeshCoord();
    return;
  }
  out = TopoMeshCoord(f, coord.weights[0], coord.weights[1], coord.weights[2]);
}

TopoMeshCoord MeshConvertRep::copy(MeshCoord const& coord) const {
  TopoMeshCoord out;
  copy(out, coord);
  return out;
}
} // namespace zoGeom
